// TOSHIBA_D_AVR: digital voltage regulator with active and reactive current droop, an
// under-excitation limiter (UEL) that bounds the voltage error from below, and two timed, latching
// limiters that pull it down: over-excitation (OEL) on the field current and over-flux (VPFL) on
// volts per hertz, the latter only while the unit is practically unloaded. The error drives a
// lead-lag on the gain K and the thyristor-bridge lag into the exciter back end (static,
// pilot-fed brushless or self-excited brushless). The stabilizer signal is always admitted.
//
// States x0..x12 = STATE(K..K+12), cells V0..V6 = VAR(L..L+6):
//   x0 measured voltage       x5 UEL stabilizing lag       x10 VPFL timer integrator
//   x1 regulator lead-lag     x6 main-exciter voltage VE   x11 VPFL lead-lag
//   x2 regulator output VR    x7 field-current meas.       x12 measured speed
//   x3 measured P             x8 OEL timer integrator
//   x4 measured Q             x9 OEL lead-lag
//   V0 regulator lead-lag output, V1 unfiltered field-current feedback, V2 UEL signal, V3 OEL
//   output, V4 VPFL output, V5 OEL off timer, V6 VPFL off timer.
//   INTICN(M..M+3): OEL latch, OEL active, VPFL latch, VPFL active.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "exciters/backend_texts.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

constexpr const char *kName = "TOSHIBA_D_AVR";

// ---- Cells ----------------------------------------------------------------------------------

constexpr int kVoltage = 0, kLeadLag = 1, kVR = 2, kPower = 3, kReactive = 4, kUelLag = 5;
constexpr int kVE = 6, kField = 7, kSpeed = 12;
constexpr int vLeadLag = 0, vFieldFeedback = 1, vUel = 2;

// The UEL signal of a switched-off UEL: the inactive gate value, still a lower bound of the error.
constexpr float kUelIdle = -1.024f;

// The VPFL works only up to this active power, pu.
constexpr float kNoLoad = 0.01f;

// ---- Parameters -----------------------------------------------------------------------------

// A latched timer limiter's parameters.
struct LimiterParams {
  float max, set, hys, T, Toff, gain, T1, T2f, Lmax;
};

struct Params {
  float VREFMAX, VREFMIN, TU, TP, TQ, TF, K1, K2, K, T1, T2f, VRMAX, VRMIN, TR, TIF;
  float KP, KI, XL, THETAP, KA, KB, KC, KD, KE, KF, TE, E1, SE1, E2, SE2;
  float UEL_a, UEL_b, UEL_K, UEL_KF, UEL_TF;
  LimiterParams oel, vpfl;
};

// The parameters as the model uses them: the three lag constants of its lead-lags floored at
// 2*DELT.
Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  auto f = [&s](int n) { return floored_2delt(s.con(n - 1)); };
  return Params{
      .VREFMAX = c(1),
      .VREFMIN = c(2),
      .TU = c(3),
      .TP = c(4),
      .TQ = c(5),
      .TF = c(6),
      .K1 = c(7),
      .K2 = c(8),
      .K = c(9),
      .T1 = c(10),
      .T2f = f(11),
      .VRMAX = c(12),
      .VRMIN = c(13),
      .TR = c(14),
      .TIF = c(15),
      .KP = c(16),
      .KI = c(17),
      .XL = c(18),
      .THETAP = c(19),
      .KA = c(20),
      .KB = c(21),
      .KC = c(22),
      .KD = c(23),
      .KE = c(24),
      .KF = c(25),
      .TE = c(26),
      .E1 = c(27),
      .SE1 = c(28),
      .E2 = c(29),
      .SE2 = c(30),
      .UEL_a = c(31),
      .UEL_b = c(32),
      .UEL_K = c(33),
      .UEL_KF = c(34),
      .UEL_TF = c(35),
      .oel = {c(36), c(37), c(38), c(39), c(40), c(41), c(42), f(43), c(44)},
      .vpfl = {c(45), c(46), c(47), c(48), c(49), c(50), c(51), f(52), c(53)},
  };
}

int TIPO(const Slot &s) { return s.icon(0); }
bool uel_on(const Slot &s) { return s.icon(1) == 1; }
int oel_switch(const Slot &s) { return s.icon(2); }
// The VPFL switch counts only while the active power is at most 0.01 pu.
int vpfl_enable(const Slot &s, float P) { return P <= kNoLoad ? s.icon(3) : 0; }

// ---- Back end -------------------------------------------------------------------------------

exciter::BackEnd back_end(const Slot &s, const Params &p) {
  exciter::BackEnd b;
  b.stage = exciter::stage_of(TIPO(s));
  b.source = {p.KP, p.KI, p.XL, p.THETAP};
  b.KA = p.KA, b.KB = p.KB, b.KC = p.KC, b.KD = p.KD, b.KE = p.KE, b.KF = p.KF, b.TE = p.TE;
  b.sat = {p.E1, p.SE1, p.E2, p.SE2};
  b.TIF = p.TIF;
  b.VRmax = p.VRMAX;
  b.VRmin = p.VRMIN;
  b.kVR = s.k(kVR);
  b.kVE = s.k(kVE);
  b.kIF = s.k(kField);
  b.output_floor = exciter::BackEnd::OutputFloor::GainFirst; // (-100*KB)*XADIFD in MODE 3
  return b;
}

// ---- Measurements ---------------------------------------------------------------------------

// A current from a power at the measured voltage. With no measured voltage (a bolted terminal
// fault seen through a bypassed voltage lag) the current has no value and is taken as 0.
float current(float power, float V) {
  const float i = power / V;
  return __builtin_isfinite(i) ? i : 0.0f;
}

struct Currents {
  float Ip, Iq, Vc;
};
Currents currents(const Slot &s, const Params &p) {
  const float x0 = s.state(kVoltage);
  const float Ip = current(s.state(kPower), x0), Iq = current(s.state(kReactive), x0);
  return {Ip, Iq, (p.K2 * Ip + p.K1 * Iq) + x0};
}

// ---- Latched timer limiter ------------------------------------------------------------------

// The cells of one latched timer limiter.
struct LimiterCells {
  int timer;     // state of the timer integrator, 0 to 1
  int lead_lag;  // state of its lead-lag
  int latch;     // INTICN of the latch flag
  int active;    // INTICN of the active flag
  int output;    // VAR of its output
  int off_timer; // VAR of its off timer
  const char *lead;
};
constexpr LimiterCells kOel{8, 9, 0, 1, 3, 5, " OEL "};
constexpr LimiterCells kVpfl{10, 11, 2, 3, 4, 6, " VPFL "};

// The limited quantities: the field-current measurement over its maximum, the volts per hertz
// over theirs.
float oel_excess(const Slot &s, const Params &p) { return s.state(kField) - p.oel.max; }
float vpfl_excess(const Slot &s, const Params &p) {
  return s.state(kVoltage) / s.state(kSpeed) - p.vpfl.max;
}

// MODE 1: a limiter switched on whose excess is above its timed threshold starts latched and
// active, its lead-lag at rest on the excess; its initial output, weighted by the switch value,
// enters the reference. Any other starts empty. Returns the initial output.
float limiter_init(const Slot &s, const LimiterCells &c, const LimiterParams &p, float e, int sw) {
  float out = 0.0f;
  if (e > p.set && sw != 0) {
    s.state(c.timer) = 1.0f;
    s.inticn(c.latch) = 1;
    s.inticn(c.active) = 1;
    s.state(c.lead_lag) = p.gain * (p.T2f - p.T1) * e;
    out = clamp_low_wins(static_cast<float>(sw) * p.gain * e, 0.0f, p.Lmax);
  } else {
    s.state(c.timer) = 0.0f;
    s.state(c.lead_lag) = 0.0f;
    s.inticn(c.latch) = 0;
    s.inticn(c.active) = 0;
  }
  s.var(c.off_timer) = kTimerOff;
  return out;
}

// MODE 2: the timer integrator fills at (e - set)/T; full, it latches the limiter and is held
// empty until the excess falls to the hysteresis. While active the lead-lag pulls on the excess;
// the limiter goes inactive Toff after it last wanted to act (output 0 and no latch).
void limiter(const Slot &s, const LimiterCells &c, const LimiterParams &p, float e, int sw) {
  integrate(s.k(c.timer), e - p.set, p.T);
  clamp_state(s.k(c.timer), 0.0f, 1.0f);

  int &latch = s.inticn(c.latch), &active = s.inticn(c.active);
  int flag = latch;
  if (s.state(c.timer) >= 1.0f) flag = latch = 1;
  if (e - p.set <= p.hys)
    flag = latch = 0;
  else if (flag == 1)
    force_zero(s.k(c.timer));

  const float in = active != 0 ? e : 0.0f;
  const float y = clamp_low_wins(
      lead_lag_gain(s.k(c.lead_lag), in, p.gain, p.T1, p.T2f, LeadLagBypass::Never), 0.0f, p.Lmax);
  s.var(c.output) = y;

  float &off = s.var(c.off_timer);
  if ((y > 0.0f || flag == 1) && sw != 0) {
    if (active == 0) event(s, kName, c.lead, "activado");
    active = 1;
    off = kTimerOff;
    return;
  }
  if (active == 1 && off == kTimerOff) off = TIME;
  if (TIME - off >= p.Toff) {
    off = kTimerOff;
    if (active != 0) event(s, kName, c.lead, "desactivado");
    active = 0;
  }
}

// ---- Operations -----------------------------------------------------------------------------

void report_init_fault(const Slot &s, const Params &p, exciter::InitFault fault) {
  if (fault == exciter::InitFault::BridgeSupplyZero)
    init_error(s, kName, "VB = 0.");
  else if (fault == exciter::InitFault::PilotNotPositive)
    init_error_positive(s, kName, "KA = ", p.KA, "  debe ser positivo!.");
}

// MODE 1: every block at rest for the load flow, VREF so that the regulator holds VR0 with the
// limiters' initial outputs.
void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // The VPFL enable on the active power as the engine holds it (system base, unfiltered); the
  // derivative step tests the measured machine-base power.
  const int vpfl_sw = vpfl_enable(s, PELEC(mc));

  // Back end: VE (brushless), the field-current measurement x7 and VR0.
  const exciter::InitResult r = exciter::initialise(back_end(s, p), mc);
  report_init_fault(s, p, r.fault);
  const float VR0 = r.VR0;

  s.state(kVoltage) = ECOMP(mc);
  s.state(kSpeed) = 1.0f + SPEED(mc);

  const float OEL0 = limiter_init(s, kOel, p.oel, oel_excess(s, p), oel_switch(s));
  const float VPFL0 = limiter_init(s, kVpfl, p.vpfl, vpfl_excess(s, p), vpfl_sw);

  s.state(kPower) = machine_p(mc);
  s.state(kReactive) = machine_q(mc);
  const Currents i = currents(s, p);

  // The UEL's stabilizing lag at rest on UEL.KF times the regulator output.
  s.state(kUelLag) = p.UEL_KF * VR0;

  lead_lag_init(s.k(kLeadLag), VR0, p.T1, p.T2f);

  // A regulator gain of 0 leaves no error that holds VR0: the reference then holds the present
  // compensated voltage.
  const float u0 = p.K != 0.0f ? VR0 / p.K : 0.0f;
  VREF(mc) =
      clamp_low_wins(u0 - VOTHSG(mc) + s.state(kVoltage) + OEL0 + p.K2 * i.Ip + p.K1 * i.Iq + VPFL0,
                     p.VREFMIN, p.VREFMAX);
}

// MODE 2: the derivatives, in signal order.
void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  const int vpfl_sw = vpfl_enable(s, s.state(kPower));

  // Measurements.
  lag(s.k(kVoltage), ECOMP(mc), p.TU);
  lag(s.k(kPower), machine_p(mc), p.TP);
  lag(s.k(kReactive), machine_q(mc), p.TQ);
  lag(s.k(kSpeed), 1.0f + SPEED(mc), p.TF);
  const Currents i = currents(s, p);

  // UEL, with the rate feedback of the regulator output through its stabilizing lag: the lag of
  // UEL.KF*VR with UEL.TF, fed back as -UEL.TF times its derivative (0 at rest; no feedback with
  // UEL.TF at or below DELT).
  if (p.UEL_TF > DELT)
    first_order_lag(s.k(kUelLag), p.UEL_KF * s.state(kVR), p.UEL_TF);
  else
    freeze(s.k(kUelLag));
  const float sF = derivative_of_lag(s.k(kUelLag), -p.UEL_TF);
  const float UELsig =
      uel_on(s) ? p.UEL_K * (p.UEL_b * i.Ip - p.UEL_a * s.state(kVoltage) - i.Iq) + sF : kUelIdle;
  s.var(vUel) = UELsig;

  // The timed limiters, OEL first.
  limiter(s, kOel, p.oel, oel_excess(s, p), oel_switch(s));
  limiter(s, kVpfl, p.vpfl, vpfl_excess(s, p), vpfl_sw);

  // Error gate: the reference within its limits (never written back), the stabilizer signal and
  // the compensated voltage, bounded below by the UEL, less the two limiter outputs.
  const float ref = clamp_low_wins(VREF(mc), p.VREFMIN, p.VREFMAX);
  float u = ref + VOTHSG(mc) - i.Vc;
  u = fmax2(u, UELsig);
  u = u - s.var(kOel.output) - s.var(kVpfl.output);

  // Regulator lead-lag on K*u, never bypassed, and the bridge lag.
  const float y = lead_lag_gain(s.k(kLeadLag), u, p.K, p.T1, p.T2f, LeadLagBypass::Never);
  s.var(vLeadLag) = y;
  lag(s.k(kVR), y, p.TR);

  s.var(vFieldFeedback) = exciter::derivative(back_end(s, p), mc);
}

// MODE 3: the field voltage alone.
void output(const Slot &s) { exciter::output(back_end(s, load(s)), s.MC); }

// ---- Texts ----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "VREFMAX [pu] Máxima referencia de tensión",                                   // 1
    "VREFMIN [pu] Mínima referencia de tensión",                                   // 2
    "TU [s] Constante de tiempo de medición de tensión",                           // 3
    "TP [s] Constante de tiempo de medición de potencia activa",                   // 4
    "TQ [s] Constante de tiempo de medición de potencia reactiva",                 // 5
    "TF [s] Constante de tiempo de medición de frecuencia",                        // 6
    "K1 [pu] Estatismo de corriente reactiva",                                     // 7
    "K2 [pu] Estatismo de corriente activa",                                       // 8
    "K [pu] Ganancia del regulador de tensión",                                    // 9
    "T1 [s] Constante de tiempo de adelanto del regulador de tensión",             // 10
    "T2 [s] Constante de tiempo de atraso del regulador de tensión",               // 11
    "VRMAX [pu] Límite máximo del regulador",                                      // 12
    "VRMIN [pu] Límite mínimo del regulador",                                      // 13
    "TR [s] Constante de tiempo del puente de tiristores",                         // 14
    "TIF [s] Constante de tiempo de medición de corriente de excitación",          // 15
    "KP [pu] Factor de aporte de la fuente de tensión",                            // 16
    "KI [pu] Factor de aporte de la fuente de corriente",                          // 17
    "XL [pu] Reactancia de compensación",                                          // 18
    "THETAP [º] Ángulo de la fuente de tensión",                                   // 19
    "KA [pu] Constante de la excitatriz auxiliar",                                 // 20
    "KB [pu] Factor de normalización de la corriente de excitación",               // 21
    "KC [pu] Factor de caída de tensión por conmutación",                          // 22
    "KD [pu] Factor por reacción de armadura",                                     // 23
    "KE [pu] Factor de saturación de la exctatriz principal",                      // 24
    "KF [pu] Factor de magnetización de la exctatriz principal",                   // 25
    "TE [s] Constante de tiempo de la excitatriz principal",                       // 26
    "E1 [pu] Punto de saturación 1 de la excitatriz principal",                    // 27
    "S(E1) [pu] Factor de saturación en el punto 1 de la excitatriz principal",    // 28
    "E2 [pu] Punto de saturación 2 de la excitatriz principal",                    // 29
    "S(E2) [pu] Factor de saturación en el punto 2 de la excitatriz principal",    // 30
    "UEL.a [pu] Coeficiente para la tensión",                                      // 31
    "UEL.b [pu] Coeficiente para la corriente activa",                             // 32
    "UEL.K [pu] Ganancia del limitador de subexcitación",                          // 33
    "UEL.KF [pu] Ganancia de estabilización del limitador de subexcitación",       // 34
    "UEL.TF [s] Constante de tiempo de filtrado del limitador de subexcitación",   // 35
    "OEL.Imax [pu] Corriente de campo máxima",                                     // 36
    "OEL.set [pu] Corriente de campo umbral temporizado",                          // 37
    "OEL.hys [pu] Histéresis de desactivación",                                    // 38
    "OEL.T [s] Tiempo de actuación retardada",                                     // 39
    "OEL.Toff [s] Tiempo de desactivación del limitador",                          // 40
    "OEL.K [pu] Ganancia del limitador de sobreexcitación",                        // 41
    "OEL.T1 [s] Constante de tiempo de adelanto del limitador de sobreexcitación", // 42
    "OEL.T2 [s] Constante de tiempo de atraso del limitador de sobreexcitación",   // 43
    "OEL.Lmax [pu] Límite máximo de salida del limitador de sobreexcitación",      // 44
    "VPFL.Vmax [pu] Sobreflujo máximo",                                            // 45
    "VPFL.set [pu] Sobreflujo umbral temporizado",                                 // 46
    "VPFL.hys [pu] Histéresis de desactivación",                                   // 47
    "VPFL.T [s] Tiempo de actuación retardada",                                    // 48
    "VPFL.Toff [s] Tiempo de desactivación del limitador",                         // 49
    "VPFL.K [pu] Ganancia del limitador de sobreflujo",                            // 50
    "VPFL.T1 [s] Constante de tiempo de adelanto del limitador de sobreflujo",     // 51
    "VPFL.T2 [s] Constante de tiempo de atraso del limitador de sobreflujo",       // 52
    "VPFL.Lmax [pu] Límite máximo de salida del limitador de sobreflujo",          // 53
};

const char *const kIconTexts[] = {
    "Tipo de excitatriz: 0 - Estática, 1 - Brushless PMG, 2 - Brushless autoexcitada.",
    "UEL:  0-OFF, 1-ON.",
    "OEL:  0-OFF, 1-ON.",
    "VPFL: 0-OFF, 1-ON.",
};

const RecordRow kRecordRows[] = {
    icon_row(4, 10), // ICON 1-4
    con_rows(5),     // CON 1-50 five to a line, CON 51-53
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = "  VREFmax   VREFmin   TU        TP        TQ        TF        K1",
     .values = cons(1, 7)},
    {.titles = "  K2        K         T1        T2        VRmax     VRmin     TR        TIF",
     .values = cons(8, 8)},
    exciter::static_stage_group(16),
    exciter::brushless_stage_group(20),
    {.section = "- UEL.",
     .titles = "  UEL_a     UEL_b     UEL_K     UEL_KF    UEL_TF",
     .values = cons(31, 5)},
    {.section = "- OEL.",
     .titles = "  OEL_Imax  OEL_set   OEL_hys   OEL_T     OEL_Toff  OEL_K     OEL_T1    OEL_T2    "
               "OEL_Lmax",
     .values = cons(36, 9)},
    {.section = "- VPFL.",
     .titles = "  VPFL_Vmax VPFL_set  VPFL_hys  VPFL_T    VPFL_Toff VPFL_K    VPFL_T1   VPFL_T2   "
               "VPFL_Lmax",
     .values = cons(45, 9)},
    exciter::kStageChoiceGroup,
    {.section = "- ACTIVACION DE LIMITADORES",
     .titles = "    UEL       OEL       VPFL",
     .values = icons(2, 3, Iw(10))},
};

// One rule per parameter, each failing unless its test holds (a value that is not a number
// fails); the three lag constants are tested as entered.
const Rule kRules[] = {
    passes(" VREFMAX =", con(1), ge(1.0f)),    passes(" VREFMIN =", con(2), le(1.0f)),
    passes(" TU =", con(3), ge(0.0f)),         passes(" TP =", con(4), ge(0.0f)),
    passes(" TQ =", con(5), ge(0.0f)),         passes(" TF =", con(6), ge(0.0f)),
    passes(" K1 =", con(7), ge(0.0f)),         passes(" K2 =", con(8), ge(0.0f)),
    passes(" K =", con(9), ge(0.0f)),          passes(" T1 =", con(10), ge(0.0f)),
    passes(" T2 =", con(11), ge(0.0f)),        passes(" VRMAX =", con(12), ge(0.0f)),
    passes(" VRMIN =", con(13), le(0.0f)),     passes(" TR =", con(14), ge(0.0f)),
    passes(" TIF =", con(15), ge(0.0f)),       passes(" KP =", con(16), ge(0.0f)),
    passes(" KI =", con(17), ge(0.0f)),        passes(" XL =", con(18), ge(0.0f)),
    passes(" THETAP =", con(19), ge(0.0f)),    passes(" KA =", con(20), ge(0.0f)),
    passes(" KB =", con(21), ge(0.0f)),        passes(" KC =", con(22), ge(0.0f)),
    passes(" KD =", con(23), ge(0.0f)),        passes(" KE =", con(24), ge(0.0f)),
    passes(" KF =", con(25), ge(0.0f)),        passes(" TE =", con(26), ge(0.0f)),
    passes(" E1 =", con(27), ge(0.0f)),        passes(" S(E1) =", con(28), ge(0.0f)),
    passes(" E2 =", con(29), ge(0.0f)),        passes(" S(E2) =", con(30), ge(0.0f)),
    passes(" UEL.a =", con(31), ge(0.0f)),     passes(" UEL.b =", con(32), ge(0.0f)),
    passes(" UEL.K =", con(33), ge(0.0f)),     passes(" UEL.KF =", con(34), ge(0.0f)),
    passes(" UEL.TF =", con(35), ge(0.0f)),    passes(" OEL.imax =", con(36), ge(0.5f)),
    passes(" OEL.set =", con(37), le(1.0f)),   passes(" OEL.hys =", con(38), le(0.0f)),
    passes(" OEL.T =", con(39), ge(0.0f)),     passes(" OEL.Toff =", con(40), ge(0.0f)),
    passes(" OEL.K =", con(41), ge(0.0f)),     passes(" OEL.T1 =", con(42), ge(0.0f)),
    passes(" OEL.T2 =", con(43), ge(0.0f)),    passes(" OEL.Lmax =", con(44), ge(0.0f)),
    passes(" VPFL.Vmax =", con(45), ge(1.0f)), passes(" VPFL.set =", con(46), le(1.0f)),
    passes(" VPFL.hys =", con(47), le(0.0f)),  passes(" VPFL.T =", con(48), ge(0.0f)),
    passes(" VPFL.Toff =", con(49), ge(0.0f)), passes(" VPFL.K =", con(50), ge(0.0f)),
    passes(" VPFL.T1 =", con(51), ge(0.0f)),   passes(" VPFL.T2 =", con(52), ge(0.0f)),
    passes(" VPFL.Lmax =", con(53), ge(1.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'TOSHIBA_D_AVR' 4 0    4 53 13 7", .rows = kRecordRows},
    .report = exciter::spaced_report(" ** TOSHIBA_D_AVR **  BUS X-- NAME --X BASEKV MC    "
                                     "I C O N S     C O N S     S T A T E S     V A R S",
                                     kGroups),
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model TOSHIBA_D_AVR;
constinit const Model TOSHIBA_D_AVR =
    machine_model(kName, kExciter, {4, 53, 13, 7}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
