// ALSTOM_HPC840: digital voltage regulator of a hydro unit. A PID regulator on the compensated
// terminal voltage with an adaptation gain and a thyristor-bridge lag drives the exciter back end
// (static, pilot-fed brushless or self-excited brushless). A reactive-power control walks the
// voltage reference; a stabilizer switch admits VOTHSG by power and blocks it on the governor's
// request; four limiters (field current, stator current, volts per hertz, under-excitation)
// enter the regulator through a min gate, a max gate and a cap on the reference.
//
// States S0..S13 = STATE(K..K+13), cells V0..V17 = VAR(L..L+17):
//   S0 measured voltage        S5 measured Q            S10 SCL thermal integrator
//   S1 field-current feedback  S6 main-exciter voltage  S11 measured stator current
//   S2 regulator integrator    S7 field-current meas.   S12 measured frequency
//   S3 regulator output VR     S8 ramped Q reference    S13 VHz thermal integrator
//   S4 measured P              S9 FCL thermal integrator
//   V0 Q set-point, V2 last field-current feedback, V3..V7 limiter gate inputs, V8 PSS blocking
//   timer (written by the unit's ALSTOM_HPC640), V9..V17 limiter event timers.
//   INTICN(M..M+6): FCL active, FCL dead band, FCL instantaneous, SCL active, SCL dead band,
//   UEL active, VHz active.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "exciters/backend_texts.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

// ---- Parameters ---------------------------------------------------------------------------------

// The limiter times that the regulator uses with 0.2 s added.
constexpr float kTimeAdded = 0.2f;

struct Params {
  // Voltage regulator.
  float VREFmax, VREFmin, TU, KPU, TIU, KFU, TFU, INTmax, INTmin, KAD, VRmax, VRmin, TR, TIF;
  // Reactive-power control.
  float QREFmax, QREFmin, RQ, TQ, QDB, DQU;
  // Exciter.
  float KP, KI, XL, THETAP, KA, KB, KC, KD, KE, KF, TE, E1, SE1, E2, SE2;
  struct {
    float IFTOP, IFN, TUP, TDN, TON, T1, T2, BM0, BM1, ON, OFF, K;
  } fcl;
  float PSSon, TPSSoff;
  struct {
    float IGN, TUP, TDN, TON, T1, T2, BM0, BM1, KO, KU;
  } scl;
  float TIG, TF;
  struct {
    float TUP, TDN, TON, T1;
  } vhz;
  float TP;
  struct {
    float M, T1, BM0, BM1, K;
  } uel;
};

// The parameters as the regulator uses them: the nine limiter times loaded with 0.2 s added.
Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); };              // CON n, counted from 1
  auto t = [&s](int n) { return s.con(n - 1) + kTimeAdded; }; // a time loaded +0.2 s
  return Params{
      .VREFmax = c(1),
      .VREFmin = c(2),
      .TU = c(3),
      .KPU = c(4),
      .TIU = c(5),
      .KFU = c(6),
      .TFU = c(7),
      .INTmax = c(8),
      .INTmin = c(9),
      .KAD = c(10),
      .VRmax = c(11),
      .VRmin = c(12),
      .TR = c(13),
      .TIF = c(14),
      .QREFmax = c(15),
      .QREFmin = c(16),
      .RQ = c(17),
      .TQ = c(18),
      .QDB = c(19),
      .DQU = c(20),
      .KP = c(21),
      .KI = c(22),
      .XL = c(23),
      .THETAP = c(24),
      .KA = c(25),
      .KB = c(26),
      .KC = c(27),
      .KD = c(28),
      .KE = c(29),
      .KF = c(30),
      .TE = c(31),
      .E1 = c(32),
      .SE1 = c(33),
      .E2 = c(34),
      .SE2 = c(35),
      .fcl = {.IFTOP = c(36),
              .IFN = c(37),
              .TUP = c(38),
              .TDN = c(39),
              .TON = t(40),
              .T1 = t(41),
              .T2 = t(42),
              .BM0 = c(43),
              .BM1 = c(44),
              .ON = c(45),
              .OFF = c(46),
              .K = c(47)},
      .PSSon = c(48),
      .TPSSoff = c(49),
      .scl = {.IGN = c(50),
              .TUP = c(52),
              .TDN = c(53),
              .TON = t(54),
              .T1 = t(55),
              .T2 = t(56),
              .BM0 = c(57),
              .BM1 = c(58),
              .KO = c(59),
              .KU = c(60)},
      .TIG = c(51),
      .TF = c(61),
      .vhz = {.TUP = c(62), .TDN = c(63), .TON = t(64), .T1 = t(65)},
      .TP = c(74),
      .uel = {.M = c(75), .T1 = t(76), .BM0 = c(77), .BM1 = c(78), .K = c(79)},
  };
}

// The U-vs-F curve of the volts-per-hertz limiter (CON 66..73) and the Q-vs-P curve of the
// under-excitation limiter (CON 80..99), stored as point pairs.
Curve vhz_curve(const Slot &s) { return pairs(&s.con(65)); }
Curve uel_curve(const Slot &s) { return pairs(&s.con(79)); }

// Exciter type and switches.
int TIPO(const Slot &s) { return s.icon(0); }
int &mvar_on(const Slot &s) { return s.icon(1); }
int &pss_state(const Slot &s) { return s.icon(2); }
int fcl_on(const Slot &s) { return s.icon(3); }
int scl_on(const Slot &s) { return s.icon(4); }
int uel_on(const Slot &s) { return s.icon(5); }
int vhz_on(const Slot &s) { return s.icon(6); }

// Inactive gate values: what an idle limiter feeds its gate so that it never wins.
constexpr float kFclIdle = 10.0f;
constexpr float kSclMinIdle = 15.0f;
constexpr float kSclMaxIdle = -15.0f;
constexpr float kVhzIdle = 1.5f;
constexpr float kUelIdle = -10.0f;

// The integrator is cleared when the voltage error exceeds this.
constexpr float kResetError = 0.2f;

// ---- Messages -----------------------------------------------------------------------------------

constexpr const char *kName = "ALSTOM_HPC840";

// An event message: the limiter's or the stabilizer's lead (" FCL ", " PSS ", ...) and the
// status word.
void announce(const Slot &s, const char *lead, const char *status) {
  event(s, kName, lead, status);
}

// An announced flag: set when `set`, then cleared when `clear`, each change with its message.
void switch_flag(const Slot &s, int &flag, bool set, bool clear, const char *lead) {
  if (flag_set_then_clear(flag, set, false)) announce(s, lead, "activado");
  if (flag_set_then_clear(flag, false, clear)) announce(s, lead, "desactivado");
}

// ---- Back end -----------------------------------------------------------------------------------

exciter::BackEnd back_end(const Slot &s, const Params &p) {
  exciter::BackEnd b;
  b.stage = exciter::stage_of(TIPO(s));
  b.source = {p.KP, p.KI, p.XL, p.THETAP};
  b.KA = p.KA, b.KB = p.KB, b.KC = p.KC, b.KD = p.KD, b.KE = p.KE, b.KF = p.KF, b.TE = p.TE;
  b.sat = {p.E1, p.SE1, p.E2, p.SE2};
  b.TIF = p.TIF;
  b.VRmax = p.VRmax;
  b.VRmin = p.VRmin;
  b.kVR = s.k(3);
  b.kVE = s.k(6);
  b.kIF = s.k(7);
  return b;
}

// ---- Stabilizer switch --------------------------------------------------------------------------

// Switches the PSS state by the filtered power S4 and the blocking timer V8; returns the weight
// of VOTHSG in the reference.
float stabilizer_switch(const Slot &s, const Params &p) {
  int &pss = pss_state(s);
  float &V8 = s.var(8);
  const float S4 = s.state(4);
  if (pss > 0) {
    if (V8 != kTimerOff) {
      pss = -1;
      announce(s, " PSS ", "bloqueado");
    }
    if (p.PSSon > S4) {
      pss = -1;
      announce(s, " PSS ", "desactivado");
    }
  } else {
    if (S4 >= p.PSSon && V8 == kTimerOff) {
      pss = 1;
      announce(s, " PSS ", "activado");
    }
    if (timer_reached(V8, p.TPSSoff) && S4 >= p.PSSon) {
      V8 = kTimerOff;
      pss = 1;
      announce(s, " PSS ", "restablecido");
    }
  }
  return pss > 0 ? 1.0f : 0.0f;
}

// ---- Limiters -----------------------------------------------------------------------------------

// A thermal integrator: heating or cooling at the margin over its time constant (TUP while
// heating, TDN while cooling), then held within [lo, hi], at hi while hold_hi and at lo while
// hold_lo. A constant of exactly 0 heats or cools at once: the state takes the bound its margin
// points to (hi for a positive margin, lo for a negative one) in the engine's next step, as an
// unbounded rate would; a margin of exactly 0 leaves it where it is. Returns the held state.
float thermal(int k, float margin, bool heating, float TUP, float TDN, float lo, float hi,
              bool hold_hi, bool hold_lo) {
  const float T = heating ? TUP : TDN;
  integrate(k, margin, T);
  const float held = clamp_state_held(k, lo, hi, hold_hi, hold_lo);
  if (T == 0.0f && margin != 0.0f) force_deferred(k, margin > 0.0f ? hi : lo);
  return held;
}

// Field-current limiter: V3, the input of the min gate.
void field_current_limiter(const Slot &s, const Params &p) {
  const auto &f = p.fcl;
  const int on = fcl_on(s);
  int &active = s.inticn(0), &band = s.inticn(1), &instant = s.inticn(2);
  float &V9 = s.var(9), &V10 = s.var(10), &V11 = s.var(11);

  const float S7 = s.state(7);
  const float eT = f.IFN - S7;
  const float S9 = thermal(s.k(9), eT, eT <= 0.0f, f.TUP, f.TDN, -1.0f, 0.0f, on == 0, false);

  timer_update(V9, eT <= 0.0f);
  timer_update(V10, active == 1);
  timer_update(V11, band == 1);
  const float BM = timer_elapsed_strict(V11, f.T2) ? f.BM1 : f.BM0;
  const bool margin = BM <= eT;
  const bool trig = timer_elapsed(V9, f.TON) || S9 <= -1.0f;
  const bool rel = margin && timer_elapsed(V10, f.T1);

  flag_set_then_clear(band, trig, margin);
  switch_flag(s, active, trig && on == 1, rel || on == 0, " FCL ");

  const float e = active == 1 ? f.IFN - S7 : f.IFTOP - S7;
  flag_set_then_clear(instant, e >= f.ON, e < f.OFF);
  s.var(3) = active == 1 || instant == 1 ? f.K * e : kFclIdle;
}

// Stator-current limiter: V4 into the min gate (over-excited), V5 into the max gate
// (under-excited).
void stator_current_limiter(const Slot &s, const Params &p) {
  const auto &c = p.scl;
  const int on = scl_on(s);
  int &active = s.inticn(3), &band = s.inticn(4);
  float &V12 = s.var(12), &V13 = s.var(13), &V14 = s.var(14);

  const float eS = c.IGN - s.state(11);
  const float S10 = thermal(s.k(10), eS, eS <= 0.0f, c.TUP, c.TDN, -1.0f, 0.0f, on == 0, false);

  timer_update(V12, eS <= 0.0f);
  timer_update(V13, active == 1);
  timer_update(V14, band == 1);
  const float BM = timer_elapsed_strict(V14, c.T2) ? c.BM1 : c.BM0;
  const bool margin = BM <= eS;
  const bool trig = timer_elapsed(V12, c.TON) || S10 <= -1.0f;
  const bool rel = margin && timer_elapsed(V13, c.T1);

  flag_set_then_clear(band, trig, margin);
  switch_flag(s, active, trig && on == 1, rel || on == 0, " SCL ");

  const float S5 = s.state(5);
  if (active == 1) {
    s.var(4) = S5 >= 0.001f ? c.KO * eS : kSclMinIdle;
    s.var(5) = S5 <= -0.001f ? c.KU * eS : kSclMaxIdle;
  } else {
    s.var(4) = kSclMinIdle;
    s.var(5) = kSclMaxIdle;
  }
}

// Volts-per-hertz limiter: V6, the cap on the voltage reference.
void volts_per_hertz_limiter(const Slot &s, const Params &p) {
  const auto &v = p.vhz;
  const int on = vhz_on(s);
  int &active = s.inticn(6);
  float &V15 = s.var(15), &V16 = s.var(16);

  const float Umax = fixed_table(vhz_curve(s), 4, s.state(12));
  const float eV = s.state(0) - Umax;
  const float S13 = thermal(s.k(13), eV, eV >= 0.0f, v.TUP, v.TDN, 0.0f, 1.0f, false, on == 0);

  timer_update(V15, eV >= 0.0f);
  timer_update(V16, active == 1);
  const bool trig = timer_elapsed(V15, v.TON) || S13 >= 1.0f;
  const bool rel = eV <= -0.01f && timer_elapsed(V16, v.T1);

  switch_flag(s, active, trig && on == 1, rel || on == 0, " VHz ");
  s.var(6) = active != 0 ? Umax : kVhzIdle;
}

// Under-excitation limiter: V7, the input of the max gate.
void under_excitation_limiter(const Slot &s, const Params &p) {
  const auto &u = p.uel;
  int &active = s.inticn(5);
  float &V17 = s.var(17);

  const float S0 = s.state(0);
  const float x = fpow(S0, -u.M) * s.state(4);
  const float Qc = fixed_table(uel_curve(s), 10, x);
  const float mU = fpow(S0, -u.M) * s.state(5) + Qc;
  // With no filtered voltage the voltage exponent is infinite: a margin without a value (0 times
  // infinity) or of minus infinity would trip the limiter onto an infinite gate input, so the
  // limiter holds its state and its gate input for this step. A margin of plus infinity lies far
  // above the curve and releases the limiter as any large margin does.
  if (__builtin_isnan(mU) || mU == -__builtin_inff()) return;

  timer_update(V17, active == 1);
  const bool trig = mU <= 0.0f;
  const float BM = timer_elapsed_strict(V17, u.T1) ? u.BM1 : u.BM0;
  const bool rel = mU >= BM;

  switch_flag(s, active, trig && uel_on(s) == 1, rel || uel_on(s) == 0, " UEL ");
  s.var(7) = active != 0 ? u.K * mU : kUelIdle;
}

// ---- Reactive-power control ---------------------------------------------------------------------

void reactive_power_control(const Slot &s, const Params &p) {
  const float target = clamp_low_wins(s.var(0), p.QREFmin, p.QREFmax);
  track_no_unlimited(s.k(8), target, p.RQ);
  if (mvar_on(s) == 0) return;
  // VREF walks at DQU while the measured Q is off the ramp by more than QDB; the reference
  // limits bound only the regulator's use of it.
  float &vref = VREF(s.MC);
  if (s.state(8) - s.state(5) > p.QDB) vref = vref + DELT * p.DQU;
  if (-p.QDB > s.state(8) - s.state(5)) vref = vref - DELT * p.DQU;
}

// ---- Operations ---------------------------------------------------------------------------------

void report_init_fault(const Slot &s, const Params &p, exciter::InitFault fault) {
  if (fault == exciter::InitFault::BridgeSupplyZero)
    init_error(s, kName, "VB = 0.");
  else if (fault == exciter::InitFault::PilotNotPositive)
    init_error_positive(s, kName, "KA = ", p.KA, "  debe ser positivo!.");
}

void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Stabilizer switch.
  s.var(8) = kTimerOff;
  if (pss_state(s) < 0) pss_state(s) = 1;
  if (p.PSSon > SBASE * PELEC(mc) / MBASE(mc)) pss_state(s) = -1;

  // Back end: S6 (brushless), S7 and VR0 into S3.
  const exciter::BackEnd b = back_end(s, p);
  const exciter::InitResult r = exciter::initialise(b, mc);
  report_init_fault(s, p, r.fault);

  // Limiters idle.
  s.var(2) = s.state(7);
  s.state(9) = 0.0f;
  s.var(9) = s.var(10) = s.var(11) = kTimerOff;
  s.inticn(0) = s.inticn(1) = s.inticn(2) = 0;
  s.state(11) = exciter::magnitude(exciter::terminal_phasors(mc).it);
  s.state(10) = 0.0f;
  s.var(12) = s.var(13) = s.var(14) = kTimerOff;
  s.inticn(3) = s.inticn(4) = 0;
  s.state(12) = 1.0f + SPEED(mc);
  s.state(13) = 0.0f;
  s.var(15) = s.var(16) = kTimerOff;
  s.inticn(6) = 0;
  s.state(4) = machine_p(mc);
  s.var(17) = kTimerOff;
  s.inticn(5) = 0;

  // Regulator backwards from VR0.
  const float U0 = p.KAD != 0.0f ? s.state(3) / p.KAD : p.VRmax;
  s.state(0) = ECOMP(mc);
  s.state(1) = s.state(7);
  if (p.TIU == 0.0f) {
    s.state(2) = 0.0f;
    if (p.KPU != 0.0f) VREF(mc) = s.state(0) - VOTHSG(mc) + U0 / p.KPU;
  } else {
    s.state(2) = p.TFU != 0.0f ? U0 + p.KFU * (s.state(7) - s.state(1)) / p.TFU : U0;
    VREF(mc) = ECOMP(mc) - VOTHSG(mc);
  }
  VREF(mc) = clamp_low_wins(VREF(mc), p.VREFmin, fmin2(p.VREFmax, kVhzIdle));

  // Reactive-power control.
  const float Q = machine_q(mc);
  s.state(4) = machine_p(mc);
  s.state(5) = Q;
  s.state(8) = Q;
  s.var(0) = clamp_low_wins(Q, p.QREFmin, fmin2(p.QREFmax, 1.5f));
}

void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  const float w = stabilizer_switch(s, p);

  // Measurements.
  const float S0 = lag(s.k(0), ECOMP(mc), p.TU);
  lag(s.k(4), machine_p(mc), p.TP);
  lag(s.k(5), machine_q(mc), p.TQ);
  lag_double(s.k(11), exciter::magnitude_double(exciter::terminal_phasors(mc).it), p.TIG);
  lag(s.k(12), 1.0f + SPEED(mc), p.TF);

  reactive_power_control(s, p);

  field_current_limiter(s, p);
  stator_current_limiter(s, p);
  volts_per_hertz_limiter(s, p);
  under_excitation_limiter(s, p);

  // Derivative feedback of the field-current measurement.
  lag(s.k(1), s.state(7), p.TFU);
  const float D = derivative_of_lag(s.k(1), p.KFU);

  // Reference with the VHz cap and the admitted stabilizer signal.
  const float ref =
      clamp_low_wins(VREF(mc), p.VREFmin, fmin2(p.VREFmax, s.var(6))) + w * VOTHSG(mc);

  // Gated error: the min gate (FCL, SCL over-excited), then the max gate (UEL, SCL
  // under-excited), which wins.
  const float pe =
      clamp_low_wins(p.KPU * (ref - S0), fmax2(s.var(7), s.var(5)), fmin2(s.var(3), s.var(4)));

  // Integrator, cleared on a large error.
  integrate(s.k(2), pe, p.TIU);
  clamp_state(s.k(2), p.INTmin, p.INTmax);
  if (ref - S0 > kResetError) force_zero(s.k(2));

  // Regulator sum through the adaptation gain and the bridge lag into VR.
  const float u = pe + s.state(2) + D;
  lag(s.k(3), p.KAD * u, p.TR);

  s.var(2) = exciter::derivative(back_end(s, p), mc);
}

void output(const Slot &s) {
  const Params p = load(s);
  exciter::output(back_end(s, p), s.MC);
}

// ---- Texts --------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "VREFmax [pu] Máxima referencia de tensión.",                                // 1
    "VREFmin [pu] Mínima referencia de tensión.",                                // 2
    "TU [s] Constante de tiempo de medición de tensión.",                        // 3
    "KPU [pu] Ganancia proporcional del regulador de tensión.",                  // 4
    "TIU [s] Tiempo integral del regulador de tensión.",                         // 5
    "KFU [s] Ganancia derivativa del regulador de tensión.",                     // 6
    "TFU [s] Tiempo derivativo del regulador de tensión.",                       // 7
    "INTmax [pu] Límite máximo del regulador de tensión.",                       // 8
    "INTmin [pu] Límite mínimo del regulador de tensión.",                       // 9
    "KAD [pu] Ganancia de adaptación.",                                          // 10
    "VRmax [pu] Límite máximo del regulador.",                                   // 11
    "VRmin [pu] Límite mínimo del regulador.",                                   // 12
    "TR [s] Constante de tiempo del puente de tiristores.",                      // 13
    "TIF [s] Constante de tiempo de medición de corriente de excitación.",       // 14
    "QREFmax [pu] Máxima referencia de potencia reactiva.",                      // 15
    "QREFmin [pu] Mínima referencia de potencia reactiva.",                      // 16
    "RQ [pu/s] Máximo gradiente de referencia de potencia reactiva.",            // 17
    "TQ [s] Constante de tiempo de medición de potencia reactiva.",              // 18
    "QDB [pu] Banda muerta del control de potencia reactiva.",                   // 19
    "DQU [pu] Gradiente del regulador de potencia reactiva.",                    // 20
    "KP [pu] Factor de aporte de la fuente de tensión.",                         // 21
    "KI [pu] Factor de aporte de la fuente de corriente.",                       // 22
    "XL [pu] Reactancia de compensación.",                                       // 23
    "THETAP [º] Ángulo de la fuente de tensión.",                                // 24
    "KA [pu] Constante de la excitatriz auxiliar.",                              // 25
    "KB [pu] Factor de normalización de la corriente de excitación.",            // 26
    "KC [pu] Factor de caída de tensión por conmutación.",                       // 27
    "KD [pu] Factor por reacción de armadura.",                                  // 28
    "KE [pu] Factor de saturación de la exctatriz principal.",                   // 29
    "KF [pu] Factor de magnetización de la exctatriz principal.",                // 30
    "TE [s] Constante de tiempo de la excitatriz principal.",                    // 31
    "E1 [pu] Punto de saturación 1 de la excitatriz principal.",                 // 32
    "S(E1) [pu] Factor de saturación en el punto 1 de la excitatriz principal.", // 33
    "E2 [pu] Punto de saturación 2 de la excitatriz principal.",                 // 34
    "S(E2) [pu] Factor de saturación en el punto 2 de la excitatriz principal.", // 35
    "FCL.IFTOP [pu] Máxima corriente de campo instantánea.",                     // 36
    "FCL.IFN [pu] Máxima corriente de campo temporizada.",                       // 37
    "FCL.TUP [s] Tiempo de calentamiento del campo.",                            // 38
    "FCL.TDN [s] Tiempo de enfriamiento del campo.",                             // 39
    "FCL.TON [s] Tiempo máximo de activación del limitador.",                    // 40
    "FCL.T1 [s] Tiempo de reset del limitador.",                                 // 41
    "FCL.T2 [s] Tiempo de banda muerta temporizada.",                            // 42
    "FCL.BM0 [pu] Banda muerta inicial.",                                        // 43
    "FCL.BM1 [pu] Banda muerta temporizada.",                                    // 44
    "FCL.ON [pu] Umbral de activación del limitador de corriente de campo.",     // 45
    "FCL.OFF [pu] Umbral de desactivación del limitador de corriente de campo.", // 46
    "FCL.K [pu] Ganancia del limitador de corriente de campo.",                  // 47
    "PSSon [pu] Potencia de activación del PSS.",                                // 48
    "TPSSoff [s] Tiempo de desactivación del PSS.",                              // 49
    "SCL.IGN [pu] Máxima corriente de estator temporizada.",                     // 50
    "TIG [s] Constante de tiempo de medición de corriente de estator.",          // 51
    "SCL.TUP [s] Tiempo de calentamiento del estator.",                          // 52
    "SCL.TDN [s] Tiempo de enfriamiento del estator.",                           // 53
    "SCL.TON [s] Tiempo máximo de activación del limitador.",                    // 54
    "SCL.T1 [s] Tiempo de reset del limitador.",                                 // 55
    "SCL.T2 [s] Tiempo de banda muerta temporizada.",                            // 56
    "SCL.BM0 [pu] Banda muerta inicial.",                                        // 57
    "SCL.BM1 [pu] Banda muerta temporizada.",                                    // 58
    "SCL.KO [pu] Ganancia del limitador de corriente de estator sobreexitado.",  // 59
    "SCL.KU [pu] Ganancia del limitador de corriente de estator subexitado.",    // 60
    "TF [s] Constante de tiempo de medición de frecuencia.",                     // 61
    "VHz.TUP [s] Tiempo de calentamiento.",                                      // 62
    "VHz.TDN [s] Tiempo de enfriamiento.",                                       // 63
    "VHz.TON [s] Tiempo máximo de activación del limitador.",                    // 64
    "VHz.T1 [s] Tiempo de reset del limitador.",                                 // 65
    "VHz.F1 [pu] Punto F1 de la curva U vs F.",                                  // 66
    "VHz.U1 [pu] Punto U1 de la curva U vs F.",                                  // 67
    "VHz.F2 [pu] Punto F1 de la curva U vs F.",                                  // 68
    "VHz.U2 [pu] Punto U1 de la curva U vs F.",                                  // 69
    "VHz.F3 [pu] Punto F1 de la curva U vs F.",                                  // 70
    "VHz.U3 [pu] Punto U1 de la curva U vs F.",                                  // 71
    "VHz.F4 [pu] Punto F1 de la curva U vs F.",                                  // 72
    "VHz.U4 [pu] Punto U1 de la curva U vs F.",                                  // 73
    "TP [s] Constante de tiempo de medición de potencia activa.",                // 74
    "UEL.M [pu] Exponente para cálculo de curva PQ: 0-P, 1-I, 2-Y.",             // 75
    "UEL.T1 [s] Tiempo de reset del limitador.",                                 // 76
    "UEL.BM0 [pu] Banda muerta inicial.",                                        // 77
    "UEL.BM1 [pu] Banda muerta temporizada.",                                    // 78
    "UEL.K [pu] Ganancia del limitador de subexcitación.",                       // 79
    "UEL.P1 [pu] Punto P1 de la curva Q vs P.",                                  // 80
    "UEL.Q1 [pu] Punto Q1 de la curva Q vs P.",                                  // 81
    "UEL.P2 [pu] Punto P2 de la curva Q vs P.",                                  // 82
    "UEL.Q2 [pu] Punto Q2 de la curva Q vs P.",                                  // 83
    "UEL.P3 [pu] Punto P3 de la curva Q vs P.",                                  // 84
    "UEL.Q3 [pu] Punto Q3 de la curva Q vs P.",                                  // 85
    "UEL.P4 [pu] Punto P4 de la curva Q vs P.",                                  // 86
    "UEL.Q4 [pu] Punto Q4 de la curva Q vs P.",                                  // 87
    "UEL.P5 [pu] Punto P5 de la curva Q vs P.",                                  // 88
    "UEL.Q5 [pu] Punto Q5 de la curva Q vs P.",                                  // 89
    "UEL.P6 [pu] Punto P6 de la curva Q vs P.",                                  // 90
    "UEL.Q6 [pu] Punto Q6 de la curva Q vs P.",                                  // 91
    "UEL.P7 [pu] Punto P7 de la curva Q vs P.",                                  // 92
    "UEL.Q7 [pu] Punto Q7 de la curva Q vs P.",                                  // 93
    "UEL.P8 [pu] Punto P8 de la curva Q vs P.",                                  // 94
    "UEL.Q8 [pu] Punto Q8 de la curva Q vs P.",                                  // 95
    "UEL.P9 [pu] Punto P9 de la curva Q vs P.",                                  // 96
    "UEL.Q9 [pu] Punto Q9 de la curva Q vs P.",                                  // 97
    "UEL.P10 [pu] Punto P10 de la curva Q vs P.",                                // 98
    "UEL.Q10 [pu] Punto Q10 de la curva Q vs P.",                                // 99
};

const char *const kIconTexts[] = {
    "Tipo de excitatriz: 0 - Estática, 1 - Brushless PMG, 2 - Brushless autoexcitada.",
    "MVAr CTRL: 0-OFF, 1-ON.",
    "PSS: 0-OFF, 1-ON.",
    "FCL: 0-OFF, 1-ON.",
    "SCL: 0-OFF, 1-ON.",
    "UEL: 0-OFF, 1-ON.",
    "VHz: 0-OFF, 1-ON.",
};

const RecordRow kRecordRows[] = {
    icon_row(5, 10), // ICON 1-5
    icon_row(2, 10), // ICON 6-7
    con_rows(5),     // CON 1-95 five to a line, CON 96-99
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = "  VREFmax   VREFmin   TU        KPU       TIU       KFU       TFU",
     .values = cons(1, 7)},
    {.titles = "  INTmax    INTmin    KAD       VRmax     VRmin     TR        TIF",
     .values = cons(8, 7)},
    {.section = "- REGULADOR DE POTENCIA REACTIVA",
     .titles = "  QREFmax   QREFmin   RQ        TQ        QDB       DQU",
     .values = cons(15, 6)},
    exciter::static_stage_group(21),
    exciter::brushless_stage_group(25),
    {.section = "- FCL.",
     .titles = "  IFTOP     IFN       TUP       TDN       TON       T1",
     .values = cons(36, 6)},
    {.titles = "  T2        BM0       BM1       ON        OFF       K", .values = cons(42, 6)},
    {.section = "- PSS.", .titles = "  Pon       Toff", .values = cons(48, 2)},
    {.section = "- SCL.",
     .titles = "  IGN       TIG       TUP       TDN       TON       T1",
     .values = cons(50, 6)},
    {.titles = "  T2        BM0       BM1       KO        KU", .values = cons(56, 5)},
    {.section = "- VHz.",
     .titles = "  TF        TUP       TDN       TON       T1",
     .values = cons(61, 5)},
    {.section = "-  PUNTOS F vs Umax  -",
     .rule = "----------------------",
     .values = cons(66, 8, Fw(10, 3), 2)},
    {.section = "- UEL.",
     .titles = "  TP        M         T1        BM0       BM1       K",
     .values = cons(74, 6)},
    {.section = "-  PUNTOS P vs Qmin  -",
     .rule = "----------------------",
     .values = cons(80, 20, Fw(10, 3), 2)},
    exciter::kStageChoiceGroup,
    {.section = "- CONTROL DE POTENCIA REACTIVA: 0 - No, 1 - Si",
     .titles = "  MVAr_ON",
     .values = icons(2, 1, Iw(6))},
    {.section = "- PSS: 0 - No, 1 - Si", .titles = "  PSS_ON", .values = icons(3, 1, Iw(6))},
    {.section = "- ACTIVACION DE LIMITADORES",
     .titles = "    FCL       SCL       UEL       VHz",
     .values = icons(4, 4, Iw(10))},
};

// One rule per CON in CON order: a value below 0 fails, except the reference minimum (above 2),
// the gains and limits that must be zero or negative (above 0), the rising abscissae of the
// Q-vs-P curve, and the limiter times, which are tested as loaded.
const Rule kRules[] = {
    fails(" VREFMAX =", con(1), lt(0.0f)),
    fails(" VREFMIN =", con(2), gt(2.0f)),
    fails(" TU =", con(3), lt(0.0f)),
    fails(" KPU =", con(4), lt(0.0f)),
    fails(" TIU =", con(5), lt(0.0f)),
    fails(" KFU =", con(6), gt(0.0f)),
    fails(" TFU =", con(7), lt(0.0f)),
    fails(" INTMAX =", con(8), lt(0.0f)),
    fails(" INTMIN =", con(9), gt(0.0f)),
    fails(" KAD =", con(10), lt(0.0f)),
    fails(" VRMAX =", con(11), lt(0.0f)),
    fails(" VRMIN =", con(12), gt(0.0f)),
    fails(" TR =", con(13), lt(0.0f)),
    fails(" TIF =", con(14), lt(0.0f)),
    fails(" QREFMAX =", con(15), lt(0.0f)),
    fails(" QREFMIN =", con(16), gt(0.0f)),
    fails(" RQ =", con(17), lt(0.0f)),
    fails(" TQ =", con(18), lt(0.0f)),
    fails(" QDB =", con(19), lt(0.0f)),
    fails(" DQU =", con(20), lt(0.0f)),
    fails(" KP =", con(21), lt(0.0f)),
    fails(" KI =", con(22), lt(0.0f)),
    fails(" XL =", con(23), lt(0.0f)),
    fails(" THETAP =", con(24), lt(0.0f)),
    fails(" KA =", con(25), lt(0.0f)),
    fails(" KB =", con(26), lt(0.0f)),
    fails(" KC =", con(27), lt(0.0f)),
    fails(" KD =", con(28), lt(0.0f)),
    fails(" KE =", con(29), lt(0.0f)),
    fails(" KF =", con(30), lt(0.0f)),
    fails(" TE =", con(31), lt(0.0f)),
    fails(" E1 =", con(32), lt(0.0f)),
    fails(" S(E1) =", con(33), lt(0.0f)),
    fails(" E2 =", con(34), lt(0.0f)),
    fails(" S(E2) =", con(35), lt(0.0f)),
    fails(" FCL.IFTOP =", con(36), lt(0.0f)),
    fails(" FCL.IFN =", con(37), lt(0.0f)),
    fails(" FCL.TUP =", con(38), lt(0.0f)),
    fails(" FCL.TDN =", con(39), lt(0.0f)),
    fails(" FCL.TON =", loaded(40, kTimeAdded), lt(0.0f)),
    fails(" FCL.T1 =", loaded(41, kTimeAdded), lt(0.0f)),
    fails(" FCL.T2 =", loaded(42, kTimeAdded), lt(0.0f)),
    fails(" FCL.BM0 =", con(43), lt(0.0f)),
    fails(" FCL.BM1 =", con(44), lt(0.0f)),
    fails(" FCL.ON =", con(45), lt(0.0f)),
    fails(" FCL.OFF =", con(46), gt(0.0f)),
    fails(" FCL.K =", con(47), lt(0.0f)),
    fails(" PSSon =", con(48), lt(0.0f)),
    fails(" TPSSoff =", con(49), lt(0.0f)),
    fails(" SCL.IGN =", con(50), lt(0.0f)),
    fails(" TIG =", con(51), lt(0.0f)),
    fails(" SCL.TUP =", con(52), lt(0.0f)),
    fails(" SCL.TDN =", con(53), lt(0.0f)),
    fails(" SCL.TON =", loaded(54, kTimeAdded), lt(0.0f)),
    fails(" SCL.T1 =", loaded(55, kTimeAdded), lt(0.0f)),
    fails(" SCL.T2 =", loaded(56, kTimeAdded), lt(0.0f)),
    fails(" SCL.BM0 =", con(57), lt(0.0f)),
    fails(" SCL.BM1 =", con(58), lt(0.0f)),
    fails(" SCL.KO =", con(59), lt(0.0f)),
    fails(" SCL.KU =", con(60), gt(0.0f)),
    fails(" TF =", con(61), lt(0.0f)),
    fails(" VHz.TUP =", con(62), lt(0.0f)),
    fails(" VHz.TDN =", con(63), lt(0.0f)),
    fails(" VHz.TON =", loaded(64, kTimeAdded), lt(0.0f)),
    fails(" VHz.T1 =", loaded(65, kTimeAdded), lt(0.0f)),
    fails(" VHz.F1 =", con(66), lt(0.0f)),
    fails(" VHz.U1 =", con(67), lt(0.0f)),
    fails(" VHz.F2 =", con(68), lt(0.0f)),
    fails(" VHz.U2 =", con(69), lt(0.0f)),
    fails(" VHz.F3 =", con(70), lt(0.0f)),
    fails(" VHz.U3 =", con(71), lt(0.0f)),
    fails(" VHz.F4 =", con(72), lt(0.0f)),
    fails(" VHz.U4 =", con(73), lt(0.0f)),
    fails(" TP =", con(74), lt(0.0f)),
    fails(" UEL.M =", con(75), lt(0.0f)),
    fails(" UEL.T1 =", loaded(76, kTimeAdded), lt(0.0f)),
    fails(" UEL.BM0 =", con(77), lt(0.0f)),
    fails(" UEL.BM1 =", con(78), lt(0.0f)),
    fails(" UEL.K =", con(79), gt(0.0f)),
    fails(" UEL.P1 =", con(80), lt(0.0f)),
    fails(" UEL.Q1 =", con(81), lt(0.0f)),
    fails(" UEL.P2 =", con(82), le(con(80))),
    fails(" UEL.Q2 =", con(83), lt(0.0f)),
    fails(" UEL.P3 =", con(84), le(con(82))),
    fails(" UEL.Q3 =", con(85), lt(0.0f)),
    fails(" UEL.P4 =", con(86), le(con(84))),
    fails(" UEL.Q4 =", con(87), lt(0.0f)),
    fails(" UEL.P5 =", con(88), le(con(86))),
    fails(" UEL.Q5 =", con(89), lt(0.0f)),
    fails(" UEL.P6 =", con(90), le(con(88))),
    fails(" UEL.Q6 =", con(91), lt(0.0f)),
    fails(" UEL.P7 =", con(92), le(con(90))),
    fails(" UEL.Q7 =", con(93), lt(0.0f)),
    fails(" UEL.P8 =", con(94), le(con(92))),
    fails(" UEL.Q8 =", con(95), lt(0.0f)),
    fails(" UEL.P9 =", con(96), le(con(94))),
    fails(" UEL.Q9 =", con(97), lt(0.0f)),
    fails(" UEL.P10 =", con(98), le(con(96))),
    fails(" UEL.Q10 =", con(99), gt(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'ALSTOM_HPC840' 4 0    7 99 14 18", .rows = kRecordRows},
    .report = exciter::spaced_report(" ** ALSTOM_HPC840 **  BUS X-- NAME --X BASEKV MC    "
                                     "I C O N S     C O N S     S T A T E S     V A R S",
                                     kGroups),
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model ALSTOM_HPC840;
constinit const Model ALSTOM_HPC840 =
    machine_model(kName, kExciter, {7, 99, 14, 18}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
