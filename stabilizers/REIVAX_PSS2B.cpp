// REIVAX_PSS2B: power-system stabilizer of one machine (model type 3).
//
// A washed-out speed measure and a washed-out, inertia-scaled power measure are summed and passed
// through a ramp-tracking filter and three lead-lags; the power term is taken out again, a gain
// reduced inside a band of electrical power is applied, the result is washed out once more and
// limited into VOTHSG. Hysteresis flags on the stabilizer's own previous output and on the
// terminal voltage block the stabilizer (output 0) when a high output meets a high voltage, or a
// low output a low voltage, for longer than Tdpu2, and switch the last washout to Tw2p
// (non-linear reset) when the output beyond +-SR meets them for longer than Tdpu1.
#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/timers.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

constexpr const char *kName = "REIVAX_PSS2B";

// States, from K.
enum : int {
  kSpeed = 0,        // speed measure, lag Tfw of SPEED
  kSpeedWashout = 1, // washout 1 of the speed measure, lag Tw1 of state 0
  kPower = 2,        // power measure, lag Tp of P on the machine base
  kPowerWashout = 3, // washout 1 of the power term, lag Tw1 of state 2 / M
  kRamp1 = 4,        // ramp-tracking filter, states 4 to 7
  kRamp2 = 5,
  kRamp3 = 6,
  kRamp4 = 7,
  kLeadLag1 = 8,       // T3 / T4
  kLeadLag2 = 9,       // T5 / T6
  kLeadLag3 = 10,      // T7 / T8
  kOutputWashout = 11, // washout 2, Tw2 (Tw2p in non-linear reset)
  kVoltage = 12,       // terminal-voltage measure, lag Tv of ETERM
};

// Working cells, from L.
enum : int {
  kHighOutput = 0,    // v >= SA sets, v <= SP clears
  kLowOutput = 1,     // v <= SB sets, v >= SN clears
  kBlocked = 2,       // stabilizer blocked
  kHighVoltage = 3,   // Vt >= Vta sets, Vt <= Vtar clears
  kHighOutputRnl = 4, // v >= SR sets, v <= SP clears
  kLowVoltage = 5,    // Vt <= Vtb sets, Vt >= Vtbr clears
  kLowOutputRnl = 6,  // v <= -SR sets, v >= SN clears
  kRnl = 7,           // non-linear reset active
  kBlockTimer = 8,    // event timer of the blocking delay Tdpu2
  kRnlTimer = 9,      // event timer of the non-linear reset delay Tdpu1
};

// The parameters, CON(J) to CON(J+30), under their own names.
struct Data {
  explicit Data(const Slot &slot) : s(slot) {}
  const Slot &s;
  const float Tfw = s.con(0);
  const float Tw1 = s.con(1);
  const float Tp = s.con(2);
  const float M = s.con(3);
  const float Tr = s.con(4);
  const float T3 = s.con(5);
  const float T4 = s.con(6);
  const float T5 = s.con(7);
  const float T6 = s.con(8);
  const float T7 = s.con(9);
  const float T8 = s.con(10);
  const float K1 = s.con(11);
  const float K2 = s.con(12);
  const float Pemax = s.con(13);
  const float Pemin = s.con(14);
  const float Lmax = s.con(15);
  const float Lmin = s.con(16);
  const float SP = s.con(17);
  const float SA = s.con(18);
  const float SB = s.con(19);
  const float SN = s.con(20);
  const float Tdpu2 = s.con(21);
  const float Tv = s.con(22);
  const float Vta = s.con(23);
  const float Vtar = s.con(24);
  const float Vtb = s.con(25);
  const float Vtbr = s.con(26);
  const float SR = s.con(27);
  const float Tdpu1 = s.con(28);
  const float Tw2 = s.con(29);
  const float Tw2p = s.con(30);
};

// Electrical power on the machine base.
float power(const Slot &s) { return machine_p(s.MC); }

// The power term taken out after the filters: the washed-out power measure scaled by 1/M, or the
// power measure itself when M is exactly 0.
float power_term(const Slot &s, const Data &d) {
  const float x2 = s.state(kPower);
  if (d.M == 0.0f) return x2;
  return x2 / d.M - s.state(kPowerWashout);
}

// The gain: K2 inside the band Pemin < P < Pemax of the power measure, K1 outside it.
float gain(const Slot &s, const Data &d) {
  const float x2 = s.state(kPower);
  return d.Pemin < x2 && x2 < d.Pemax ? d.K2 : d.K1;
}

// The output clamp, the high bound winning: o <= Lmin gives Lmin, then Lmax <= o gives Lmax.
float limited(float o, const Data &d) { return clamp_high_wins_inclusive(o, d.Lmin, d.Lmax); }

void init(const Slot &s) {
  const Data d(s);
  lag_init(s.k(kSpeed), SPEED(s.MC));
  washout_init(s.k(kSpeedWashout), s.state(kSpeed));
  const float P = power(s);
  lag_init(s.k(kPower), P);
  s.state(kPowerWashout) = d.M == 0.0f ? 0.0f : P / d.M;
  for (int i = kRamp1; i <= kOutputWashout; ++i) s.state(i) = 0.0f;
  lag_init(s.k(kVoltage), ETERM(s.MC));
  for (int i = kHighOutput; i <= kRnl; ++i) s.var(i) = 0.0f;
  s.var(kBlockTimer) = kTimerOff;
  s.var(kRnlTimer) = kTimerOff;
}

// The ramp-tracking filter (1 + 4*s*Tr)/(1 + s*Tr)^4 on u, states 4 to 7; forced to u when
// Tr <= 2*DELT. In steady state x4 = -3*Tr*u and x5 = x6 = x7 = u. Returns x7.
float ramp_tracking(const Slot &s, float u, float Tr) {
  if (bypassed(Tr)) {
    for (int i = kRamp1; i <= kRamp4; ++i) force(s.k(i), u);
    return s.state(kRamp4);
  }
  const float x4 = s.state(kRamp1), x5 = s.state(kRamp2), x6 = s.state(kRamp3),
              x7 = s.state(kRamp4);
  s.dstate(kRamp1) = -(x4 / Tr + 3.0f * u);
  s.dstate(kRamp2) = (x4 / Tr - x5 + 4.0f * u) / Tr;
  s.dstate(kRamp3) = (x5 - x6) / Tr;
  s.dstate(kRamp4) = (x6 - x7) / Tr;
  return x7;
}

void deriv(const Slot &s) {
  const Data d(s);
  const float v = VOTHSG(s.MC); // this stabilizer's most recent output

  // Speed path: measurement lag and washout 1.
  const float x0 = lag(s.k(kSpeed), SPEED(s.MC), d.Tfw);
  const float w = washout(s.k(kSpeedWashout), x0, d.Tw1);

  // Power path: measurement lag and washout 1 of the inertia-scaled power. With M = 0 the power
  // enters unscaled and unwashed. A bypassed washout blocks the power path as it blocks the speed
  // path: its state follows x2/M and it contributes nothing.
  const float x2 = lag(s.k(kPower), power(s), d.Tp);
  float u;
  if (d.M == 0.0f) {
    force(s.k(kPowerWashout), x2);
    u = w + x2;
  } else if (bypassed(d.Tw1)) {
    washout(s.k(kPowerWashout), x2 / d.M, d.Tw1);
    u = w;
  } else {
    const float x3 = s.state(kPowerWashout);
    washout(s.k(kPowerWashout), x2 / d.M, d.Tw1);
    u = (w + x2 / d.M) - x3;
  }

  // Ramp-tracking filter, the power term taken out again, three lead-lags and the gain.
  const float x7 = ramp_tracking(s, u, d.Tr);
  const float sig = x7 - power_term(s, d);
  const float y1 = lead_lag(s.k(kLeadLag1), sig, d.T3, d.T4, LeadLagBypass::Difference,
                            LeadLagDerivative::Expanded);
  const float y2 = lead_lag(s.k(kLeadLag2), y1, d.T5, d.T6, LeadLagBypass::Difference,
                            LeadLagDerivative::Expanded);
  const float y3 = lead_lag(s.k(kLeadLag3), y2, d.T7, d.T8, LeadLagBypass::Difference,
                            LeadLagDerivative::Expanded);
  const float g = gain(s, d) * y3;

  // Terminal-voltage measure.
  const float Vt = lag(s.k(kVoltage), ETERM(s.MC), d.Tv);

  // Hysteresis flags on the previous output and on the voltage, in this order.
  flag_set_then_clear(s.var(kHighOutput), v >= d.SA, v <= d.SP);
  flag_clear_then_set(s.var(kLowOutput), v >= d.SN, v <= d.SB);
  flag_set_then_clear(s.var(kHighOutputRnl), v >= d.SR, v <= d.SP);
  flag_clear_then_set(s.var(kLowOutputRnl), v >= d.SN, v <= -d.SR);
  flag_set_then_clear(s.var(kHighVoltage), Vt >= d.Vta, Vt <= d.Vtar);
  flag_clear_then_set(s.var(kLowVoltage), Vt >= d.Vtbr, Vt <= d.Vtb);

  // Blocking delay: a high output with a high voltage, or a low output with a low voltage.
  timer_update(s.var(kBlockTimer),
               s.var(kHighVoltage) * s.var(kHighOutput) + s.var(kLowVoltage) * s.var(kLowOutput) >=
                   1.0f);
  const bool E = timer_elapsed_strict(s.var(kBlockTimer), d.Tdpu2);
  // Non-linear reset delay: the same with the output beyond +-SR.
  timer_update(s.var(kRnlTimer), s.var(kHighVoltage) * s.var(kHighOutputRnl) +
                                         s.var(kLowVoltage) * s.var(kLowOutputRnl) >=
                                     1.0f);
  const bool D = timer_elapsed_strict(s.var(kRnlTimer), d.Tdpu1);
  // Both output flags of the non-linear reset clear.
  const bool R = s.var(kHighOutputRnl) + s.var(kLowOutputRnl) < 1.0f;

  // Blocking and reconnection; both may happen in one call, which ends connected.
  if (E) {
    if (s.var(kBlocked) == 0.0f) event(s, kName, ", estabilizador ", "bloqueado");
    s.var(kBlocked) = 1.0f;
  }
  if (R) {
    if (s.var(kBlocked) == 1.0f) event(s, kName, ", estabilizador ", "reconectado");
    s.var(kBlocked) = 0.0f;
  }
  // Non-linear reset on and off.
  if (D) {
    if (s.var(kRnl) == 0.0f) event(s, kName, ", reset no lineal ", "activado");
    s.var(kRnl) = 1.0f;
  }
  if (R) {
    if (s.var(kRnl) == 1.0f) event(s, kName, ", reset no lineal ", "desactivado");
    s.var(kRnl) = 0.0f;
  }

  // Washout 2, with Tw2p while the non-linear reset is active.
  const float Tw = s.var(kRnl) == 1.0f ? d.Tw2p : d.Tw2;
  const float o = washout(s.k(kOutputWashout), g, Tw);

  if (s.var(kBlocked) == 1.0f) {
    VOTHSG(s.MC) = 0.0f;
    return;
  }
  VOTHSG(s.MC) = limited(o, d);
}

void output(const Slot &s) {
  const Data d(s);
  const float sig = s.state(kRamp4) - power_term(s, d);
  const float y1 = lead_lag_out(s.k(kLeadLag1), sig, d.T3, d.T4, LeadLagBypass::Difference);
  const float y2 = lead_lag_out(s.k(kLeadLag2), y1, d.T5, d.T6, LeadLagBypass::Difference);
  const float y3 = lead_lag_out(s.k(kLeadLag3), y2, d.T7, d.T8, LeadLagBypass::Difference);
  const float K = gain(s, d);
  if (s.var(kBlocked) == 1.0f) {
    VOTHSG(s.MC) = 0.0f;
    return;
  }
  // Washout 2 from its present state, whatever its time constant or bypass.
  VOTHSG(s.MC) = limited(K * y3 - s.state(kOutputWashout), d);
}

// ---- Texts ----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "Tfw [s] Constante de tiempo de medición de velocidad.",
    "Tw1 [s] Constante de tiempo washout 1.",
    "Tp [s] Constante de tiempo de medición de potencia.",
    "M [s] Inercia.",
    "Tr [s] Constante de tiempo del filtro rastreador de rampa.",
    "T3 [s] Adelanto lead-lag 1.",
    "T4 [s] Atraso lead-lag 1.",
    "T5 [s] Adelanto lead-lag 2.",
    "T6 [s] Atraso lead-lag 2.",
    "T7 [s] Adelanto lead-lag 3.",
    "T8 [s] Atraso lead-lag 3.",
    "K1 [pu] Ganancia normal del estabilizador.",
    "K2 [pu] Ganancia reducida del estabilizador.",
    "Pemax [pu] Potencia máxima banda de reducción de ganancia.",
    "Pemin [pu] Potencia mínima banda de reducción de ganancia.",
    "Lmax [pu] Límite superior de la salida.",
    "Lmin [pu] Límite inferior de la salida.",
    "SP [pu] SP.",
    "SA [pu] SA.",
    "SB [pu] SB.",
    "SN [pu] SN.",
    "Tdpu2 [s] Retardo ON.",
    "Tv [s] Constante de tiempo de medición de tensión.",
    "Vta [pu] Vt alta.",
    "Vtar [pu] Vt alta reset.",
    "Vtb [pu] Vt baja.",
    "Vtbr [pu] Vt baja reset.",
    "SR [pu] SR.",
    "Tdpu1 [s] Retardo RNL.",
    "Tw2 [s] Constante de tiempo washout 2.",
    "Tw2p [s] Constante de tiempo washout 2 en RNL.",
};

// An empty line, then the 31 CONs five to a line, the last line with the one left.
const RecordRow kRecordRows[] = {empty_row(), con_rows(5)};

const Group kGroups[] = {
    {.titles = "  Tfw       Tw1       Tp        M         Tr        T3        T4        T5        "
               "T6        T7",
     .values = cons(1, 10)},
    {.titles = "  T8        K1        K2        Pemax     Pemin     Lmax      Lmin      SP        "
               "SA        SB",
     .values = cons(11, 10)},
    {.titles = "  SN        Tdpu2     Tv        Vta       Vtar      Vtb       Vtbr      SR        "
               "Tdpu1     Tw2",
     .values = cons(21, 10)},
    {.titles = "  Tw2p", .values = cons(31, 1)},
};

// One rule per parameter, in CON order.
const Rule kRules[] = {
    passes(" Tfw =", con(1), ge(0.0f)),
    passes(" Tw1 =", con(2), ge(0.0f)),
    passes(" Tp =", con(3), ge(0.0f)),
    passes(" M =", con(4), ge(0.0f)),
    passes(" Tr =", con(5), ge(0.0f)),
    passes(" T3 =", con(6), ge(0.0f)),
    passes(" T4 =", con(7), ge(0.0f)),
    passes(" T5 =", con(8), ge(0.0f)),
    passes(" T6 =", con(9), ge(0.0f)),
    passes(" T7 =", con(10), ge(0.0f)),
    passes(" T8 =", con(11), ge(0.0f)),
    passes(" K1 =", con(12), ge(0.0f)),
    passes(" K2 =", con(13), ge(0.0f)),
    passes(" Pemax =", con(14), ge(0.0f), ge(con(15))), // Pemax >= Pemin
    passes(" Pemin =", con(15), ge(0.0f), le(con(14))),
    passes(" Lmax =", con(16), ge(0.0f), ge(con(17))), // Lmax >= Lmin
    passes(" Lmin =", con(17), le(0.0f), le(con(16))),
    passes(" SP =", con(18), ge(0.0f), le(con(19))), // SA >= SP
    passes(" SA =", con(19), ge(0.0f), ge(con(18))),
    passes(" SB =", con(20), le(0.0f), le(con(21))), // SN >= SB
    passes(" SN =", con(21), le(0.0f), ge(con(20))),
    passes(" Tdpu2 =", con(22), ge(0.0f)),
    passes(" Tv =", con(23), ge(0.0f)),
    passes(" Vta =", con(24), ge(0.0f), ge(con(25))), // Vta >= Vtar
    passes(" Vtar =", con(25), ge(0.0f), le(con(24))),
    passes(" Vtb =", con(26), ge(0.0f), le(con(27))), // Vtbr >= Vtb
    passes(" Vtbr =", con(27), ge(0.0f), ge(con(26))),
    passes(" SR =", con(28), ge(0.0f)),
    passes(" Tdpu1 =", con(29), ge(0.0f)),
    passes(" Tw2 =", con(30), ge(0.0f)),
    passes(" Tw2p =", con(31), ge(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts},
    .record = {.fixed = " 'REIVAX_PSS2B' 3 0    0 31 13 10", .rows = kRecordRows},
    .report = {.header = {.title = " ** REIVAX_PSS2B **  BUS X-- NAME --X BASEKV MC     CONS    "
                                   "     STATES         VARS",
                          .bus_width = 24,
                          .ranges = Ranges::NoIcons},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model REIVAX_PSS2B;
const Model REIVAX_PSS2B{kName,
                         kStabilizer,
                         {0, 31, 13, 10},
                         Dispatch::DescriptionsFirst,
                         Guard::OffLineReturn,
                         false,
                         init,
                         deriv,
                         output,
                         nullptr,
                         &kTexts,
                         nullptr,
                         nullptr};

} // namespace zov::models
