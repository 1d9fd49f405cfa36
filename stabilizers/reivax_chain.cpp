// The stabilizing chain of the REIVAX stabilizers (stabilizers/reivax_chain.h).
#include "stabilizers/reivax_chain.h"

#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/timers.h"
#include "frame/machine.h"

namespace zov::reivax {
namespace {

// The gain: K2 inside the band Pemin < P < Pemax of the power measure, K1 outside it.
float gain(const Slot &s, const Data &d) {
  const float x2 = s.state(kPower);
  return d.Pemin < x2 && x2 < d.Pemax ? d.K2 : d.K1;
}

// The output clamp, the high bound winning: o <= Lmin gives Lmin, then Lmax <= o gives Lmax.
float limited(float o, const Data &d) { return clamp_high_wins_inclusive(o, d.Lmin, d.Lmax); }

// The ramp-tracking filter on u, states 4 to 7; forced to u when Tr <= 2*DELT. In steady state
// x4 = -3*Tr*u and x5 = x6 = x7 = u. Returns x7.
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

} // namespace

float power(const Slot &s) { return machine_p(s.MC); }

void init_chain(const Slot &s) {
  for (int i = kLeadLag1; i <= kOutputWashout; ++i) s.state(i) = 0.0f;
  lag_init(s.k(kVoltage), ETERM(s.MC));
  for (int i = kHighOutput; i <= kRnl; ++i) s.var(i) = 0.0f;
  s.var(kBlockTimer) = kTimerOff;
  s.var(kRnlTimer) = kTimerOff;
}

void ramp_tracking_init(const Slot &s, float u, float Tr) {
  s.state(kRamp1) = (-3.0f * Tr) * u;
  for (int i = kRamp2; i <= kRamp4; ++i) s.state(i) = u;
}

void stabilize(const Slot &s, const Data &d, const char *name, float u, float p) {
  const float v = VOTHSG(s.MC); // this stabilizer's most recent output

  // Ramp-tracking filter, the power term taken out again, three lead-lags and the gain.
  const float x7 = ramp_tracking(s, u, d.Tr);
  const float sig = x7 - p;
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
    if (s.var(kBlocked) == 0.0f) event(s, name, ", estabilizador ", "bloqueado");
    s.var(kBlocked) = 1.0f;
  }
  if (R) {
    if (s.var(kBlocked) == 1.0f) event(s, name, ", estabilizador ", "reconectado");
    s.var(kBlocked) = 0.0f;
  }
  // Non-linear reset on and off.
  if (D) {
    if (s.var(kRnl) == 0.0f) event(s, name, ", reset no lineal ", "activado");
    s.var(kRnl) = 1.0f;
  }
  if (R) {
    if (s.var(kRnl) == 1.0f) event(s, name, ", reset no lineal ", "desactivado");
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

void output(const Slot &s, const Data &d, float p) {
  const float sig = s.state(kRamp4) - p;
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

const char *const kConTexts[32] = {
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
    "Xq [pu] Reactancia en cuadratura para calculo de w.",
};

const Rule kRules[32] = {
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
    passes(" Xq =", con(32), ge(0.0f)),
};

} // namespace zov::reivax
