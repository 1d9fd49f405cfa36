// ALSTOM_P320: digital voltage regulator driving a thyristor bridge, with a static, a pilot-fed
// brushless or a self-excited brushless power stage (the exciter back end). The voltage reference
// VREF, compensated by active and reactive current droops, passes a volts-per-hertz band and the
// gates of the stator-current (STCL), timed over-excitation (OEXCL) and under-excitation (UEXCL)
// limiters and is clamped to Vset; the error of Vset and the stabilizer signal against the
// measured voltage drives a lead-lag whose integral action is the positive feedback of the
// filtered bridge output; an instantaneous field-current limiter (FCL) caps the bridge input.
// The stabilizer signal is admitted by a timed enable on the measured power or by a fixed factor.
//
// States S0..S16 = STATE(K..K+16), cells V0..V8 = VAR(L..L+8):
//   S0 measured voltage Vm           S6 main-exciter voltage VE   S12 Vset filtered for OEXCL
//   S1 voltage measurement lead-lag  S7 measured field current    S13 Vset filtered for UEXCL
//   S2 regulator lead-lag            S8 measured active power Pm  S14 measured stator current
//   S3 bridge output VR              S9 measured reactive power   S15 STCL current reference
//   S4 positive feedback of VR       S10 VR filtered for FCL      S16 STCL integrator
//   S5 measured speed fm             S11 FCL lead-lag
//   V0 reference after the limiter gates, V1 bridge input, V2 unfiltered field-current feedback,
//   V3..V6 FCL, OEXCL, UEXCL and STCL signals, V7 stabilizer enable timer, V8 OEXCL timer.
//   INTICN(M..M+6): stabilizer enabled, OEXCL active, OEXCL over its threshold, FCL active,
//   VHz active, UEXCL active, STCL active.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "exciters/backend_texts.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

constexpr const char *kName = "ALSTOM_P320";

// ---- Cells ----------------------------------------------------------------------------------

constexpr int kVoltage = 0, kVoltageLeadLag = 1, kLeadLag = 2, kVR = 3, kFeedback = 4;
constexpr int kSpeed = 5, kVE = 6, kField = 7, kPower = 8, kReactive = 9, kBridgeFiltered = 10;
constexpr int kFclLeadLag = 11, kOexclSet = 12, kUexclSet = 13, kStator = 14, kStclRef = 15;
constexpr int kStclInt = 16;

constexpr int vReference = 0, vBridgeInput = 1, vFieldFeedback = 2, vFcl = 3, vOexcl = 4;
constexpr int vUexcl = 5, vStcl = 6, vPssTimer = 7, vOexclTimer = 8;

// INTICN flags.
constexpr int fPss = 0, fOexcl = 1, fOexclOver = 2, fFcl = 3, fVhz = 4, fUexcl = 5, fStcl = 6;

// Inactive gate values: an idle limiter's signal that never wins its gate.
constexpr float kFclIdle = 9999.0f;
constexpr float kOexclIdle = 9999.0f;
constexpr float kUexclIdle = -9999.0f;

// Bounds of the STCL integrator: it shifts the reference by up to 0.1 pu.
constexpr float kStclMin = -0.1f;

// ---- Parameters -----------------------------------------------------------------------------

struct Params {
  // Voltage regulator.
  float VREFMAX, VREFMIN, GST1, GST2, TU, TP, TQ, TF, PRV6, TRV6, GRV1, TRV1, TRV3, TRV2;
  float VRMAX, VRMIN, TR, TIF;
  // Exciter.
  float KP, KI, XL, THETAP, KA, KB, KC, KD, KE, KF, TE;
  // FCL.
  float IFP, TIE1, TIE7, TIE3, GIE1;
  // OEXCL.
  float IFN1, TMPIE1, GIE2, TIE2, HYS;
  // Stabilizer enable.
  float PSSon, TPSSoff;
  // Volts per hertz.
  float FRMAX, GCA2, GCA3;
  // UEXCL.
  float GSE3, TSE1;
  // STCL.
  float TIS5, TIS8, Isth, Isp, GIS4, TIS3;
};

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  return Params{
      .VREFMAX = c(1),
      .VREFMIN = c(2),
      .GST1 = c(3),
      .GST2 = c(4),
      .TU = c(5),
      .TP = c(6),
      .TQ = c(7),
      .TF = c(8),
      .PRV6 = c(9),
      .TRV6 = c(10),
      .GRV1 = c(11),
      .TRV1 = c(12),
      .TRV3 = c(13),
      .TRV2 = c(14),
      .VRMAX = c(15),
      .VRMIN = c(16),
      .TR = c(17),
      .TIF = c(18),
      .KP = c(19),
      .KI = c(20),
      .XL = c(21),
      .THETAP = c(22),
      .KA = c(23),
      .KB = c(24),
      .KC = c(25),
      .KD = c(26),
      .KE = c(27),
      .KF = c(28),
      .TE = c(29),
      .IFP = c(34),
      .TIE1 = c(35),
      .TIE7 = c(36),
      .TIE3 = c(37),
      .GIE1 = c(38),
      .IFN1 = c(39),
      .TMPIE1 = c(40),
      .GIE2 = c(41),
      .TIE2 = c(42),
      .HYS = c(43),
      .PSSon = c(44),
      .TPSSoff = c(45),
      .FRMAX = c(46),
      .GCA2 = c(47),
      .GCA3 = c(48),
      .GSE3 = c(49),
      .TSE1 = c(50),
      .TIS5 = c(59),
      .TIS8 = c(60),
      .Isth = c(61),
      .Isp = c(62),
      .GIS4 = c(63),
      .TIS3 = c(64),
  };
}

// The UEXCL curve: the minimum reactive power at 1 pu voltage against the active power, four
// points (PA, QA) .. (PD, QD) at CON 51..58.
Curve uexcl_curve(const Slot &s) { return pairs(&s.con(50)); }

// Exciter type and switches. The stabilizer switch 1 is the timed enable, any other value the
// factor of VOTHSG itself; a limiter is on when its switch is not 0.
int TIPO(const Slot &s) { return s.icon(0); }
int pss_on(const Slot &s) { return s.icon(1); }
bool fcl_on(const Slot &s) { return s.icon(2) != 0; }
bool oexcl_on(const Slot &s) { return s.icon(3) != 0; }
bool vhz_on(const Slot &s) { return s.icon(4) != 0; }
bool uexcl_on(const Slot &s) { return s.icon(5) != 0; }
bool stcl_on(const Slot &s) { return s.icon(6) != 0; }

// ---- Messages -------------------------------------------------------------------------------

// Sets or clears an announced flag; each change writes its message.
void announce(const Slot &s, int &flag, int value, const char *lead) {
  if (flag == value) return;
  flag = value;
  event(s, kName, lead, value == 1 ? "activado" : "desactivado");
}

// ---- Back end -------------------------------------------------------------------------------

// The back end with its saturation left empty: this exciter's saturation points are data only.
exciter::BackEnd back_end(const Slot &s, const Params &p) {
  exciter::BackEnd b;
  b.stage = exciter::stage_of(TIPO(s));
  b.source = {p.KP, p.KI, p.XL, p.THETAP};
  b.KA = p.KA, b.KB = p.KB, b.KC = p.KC, b.KD = p.KD, b.KE = p.KE, b.KF = p.KF, b.TE = p.TE;
  b.TIF = p.TIF;
  b.VRmax = p.VRMAX;
  b.VRmin = p.VRMIN;
  b.kVR = s.k(kVR);
  b.kVE = s.k(kVE);
  b.kIF = s.k(kField);
  b.output_floor = exciter::BackEnd::OutputFloor::GainFirst; // (-100*KB)*XADIFD in MODE 3
  return b;
}

// ---- Droop compensation ---------------------------------------------------------------------

// A current from a power at the measured voltage. With no measured voltage (a bolted terminal
// fault seen through a bypassed voltage lag) the current has no value and adds no droop.
float current(float power, float Vm) {
  const float i = power / Vm;
  return __builtin_isfinite(i) ? i : 0.0f;
}

// ---- Stabilizer enable ----------------------------------------------------------------------

// The factor of VOTHSG. With the switch at 1 the stabilizer is cut at once when the measured power
// falls below PSSon and readmitted once the power has stayed at or above PSSon for TPSSoff.
float stabilizer_factor(const Slot &s, const Params &p) {
  if (pss_on(s) != 1) return static_cast<float>(pss_on(s));
  int &enabled = s.inticn(fPss);
  float &timer = s.var(vPssTimer);
  const float Pm = s.state(kPower);
  if (enabled > 0) {
    if (Pm < p.PSSon) announce(s, enabled, 0, " PSS ");
  } else {
    timer_update(timer, Pm >= p.PSSon);
    if (timer_reached(timer, p.TPSSoff)) {
      timer = kTimerOff;
      announce(s, enabled, 1, " PSS ");
    }
  }
  return static_cast<float>(enabled);
}

// ---- Limiters -------------------------------------------------------------------------------

// FCL: the filtered bridge output plus GIE1 times the lead-lag of the field-current margin.
float fcl_signal(const Slot &s, const Params &p) {
  const float uF = p.IFP - s.state(kField);
  const float y = lead_lag(s.k(kFclLeadLag), uF, p.TIE7, p.TIE3, LeadLagBypass::NonPositiveFreeze,
                           LeadLagDerivative::Expanded);
  if (!fcl_on(s)) return kFclIdle;
  return p.GIE1 * y + s.state(kBridgeFiltered);
}

// OEXCL: Vset filtered, lowered by GIE2 times the field current's excess over Iref.
float oexcl_signal(const Slot &s, const Params &p, float Iref) {
  return s.state(kOexclSet) + p.GIE2 * (Iref - s.state(kField));
}

// The timed over-excitation limiter. The timer is reset when it elapses; a release leaves it as it
// is, so that a unit started active (its timer preset two delays back) re-activates at once on a
// new excess in the step after a release.
float over_excitation_limiter(const Slot &s, const Params &p) {
  int &active = s.inticn(fOexcl), &over = s.inticn(fOexclOver);
  float &timer = s.var(vOexclTimer);
  const float excess = s.state(kField) - p.IFN1;
  flag_set_then_clear(over, excess > 0.0f, excess < p.HYS);

  if (!oexcl_on(s)) {
    if (active == 1) announce(s, active, 0, " OEXCL ");
    return kOexclIdle;
  }
  if (active == 0) {
    timer_update(timer, over == 1);
    if (!timer_reached(timer, p.TMPIE1)) return oexcl_signal(s, p, p.IFP);
    timer = kTimerOff;
    announce(s, active, 1, " OEXCL ");
    return oexcl_signal(s, p, p.IFN1);
  }
  if (over != 0) return oexcl_signal(s, p, p.IFN1);
  announce(s, active, 0, " OEXCL ");
  return oexcl_signal(s, p, p.IFP);
}

// STCL: the stator current's inverse-time reference and the integrator that shifts the reference
// against the sign of the reactive power.
float stcl_signal(const Slot &s) {
  const float x = s.state(kStclInt);
  if (!stcl_on(s)) return 0.0f;
  return s.state(kReactive) < 0.0f ? -x : x;
}

void stator_current_limiter(const Slot &s, const Params &p) {
  const float Is = s.state(kStator);
  integrate(s.k(kStclRef), p.Isth - Is, floored_delt(p.TIS5));
  clamp_state(s.k(kStclRef), p.Isth, p.Isp);
  integrate_gain(s.k(kStclInt), (s.state(kStclRef) - Is) / floored_delt(p.TIS3), p.GIS4);
  clamp_state(s.k(kStclInt), kStclMin, 0.0f);
  const float signal = s.var(vStcl) = stcl_signal(s);
  announce(s, s.inticn(fStcl), signal != 0.0f ? 1 : 0, " STCL ");
}

// UEXCL: the curve's minimum reactive power scaled by Vm^2 against the measured one, on Vset
// filtered.
float uexcl_signal(const Slot &s, const Params &p) {
  if (!uexcl_on(s)) return kUexclIdle;
  const float Vm = s.state(kVoltage);
  const float Qlim = fixed_table(uexcl_curve(s), 4, s.state(kPower));
  return ((Qlim * Vm) * Vm - s.state(kReactive)) * p.GSE3 + s.state(kUexclSet);
}

// The volts-per-hertz band [GCA3*f, GCA2*f] on the reference, f the measured speed up to FRMAX;
// the upper bound is tested first.
float volts_per_hertz(const Slot &s, const Params &p, float R0) {
  int &active = s.inticn(fVhz);
  const float fm = s.state(kSpeed);
  const float f = p.FRMAX <= fm ? p.FRMAX : fm;
  if (R0 > p.GCA2 * f) {
    announce(s, active, 1, " VHz ");
    return p.GCA2 * f;
  }
  if (p.GCA3 * f <= R0) {
    announce(s, active, 0, " VHz ");
    return R0;
  }
  announce(s, active, 1, " VHz ");
  return p.GCA3 * f;
}

// ---- Operations -----------------------------------------------------------------------------

void report_init_fault(const Slot &s, const Params &p, exciter::InitFault fault) {
  if (fault == exciter::InitFault::BridgeSupplyZero)
    init_error(s, kName, "VB = 0.");
  else if (fault == exciter::InitFault::PilotNotPositive)
    init_error_positive(s, kName, "KA = ", p.KA, "  debe ser positivo!.");
}

// MODE 1: every block at the steady state of the load flow, VREF so that the compensated
// reference is the measured voltage; a limiter acting at the load flow moves the regulator from
// the first step.
void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Stabilizer enable from the unfiltered power.
  s.inticn(fPss) = machine_p(mc) >= p.PSSon ? 1 : 0;
  s.var(vPssTimer) = kTimerOff;

  // Back end: VE (brushless), the field-current measurement and VR0.
  const exciter::InitResult r = exciter::initialise(back_end(s, p), mc);
  report_init_fault(s, p, r.fault);
  const float VR0 = r.VR0;
  const float IFm = s.state(kField);
  s.var(vFieldFeedback) = IFm;

  // Regulator at rest.
  const float Vm = s.state(kVoltage) = ECOMP(mc);
  lead_lag_init(s.k(kVoltageLeadLag), Vm, p.PRV6, p.TRV6);
  s.state(kLeadLag) = 0.0f;
  s.state(kFeedback) = VR0;
  const float Pm = s.state(kPower) = machine_p(mc);
  const float Qm = s.state(kReactive) = machine_q(mc);
  s.var(vReference) = Vm;
  VREF(mc) = (Vm - current(Pm, Vm) * p.GST1) + current(Qm, Vm) * p.GST2;
  s.var(vBridgeInput) = VR0;
  s.state(kBridgeFiltered) = VR0;

  // FCL at rest, whatever its switch.
  lead_lag_init(s.k(kFclLeadLag), p.IFP - IFm, p.TIE7, p.TIE3);
  s.var(vFcl) = p.GIE1 * (p.IFP - IFm) + s.state(kBridgeFiltered);

  // OEXCL: a unit above its permanent limit starts with the limiter active.
  s.state(kOexclSet) = Vm;
  if (IFm <= p.IFN1) {
    s.var(vOexclTimer) = kTimerOff;
    s.inticn(fOexcl) = 0;
    s.var(vOexcl) = oexcl_signal(s, p, p.IFP);
  } else {
    s.var(vOexclTimer) = (TIME - p.TMPIE1) - p.TMPIE1;
    s.inticn(fOexcl) = 1;
    s.var(vOexcl) = oexcl_signal(s, p, p.IFN1);
  }
  s.inticn(fOexclOver) = s.inticn(fOexcl);
  s.inticn(fFcl) = 0;

  // STCL at the steady state of its integrators for the present stator current.
  const float Is = s.state(kStator) = exciter::magnitude(exciter::terminal_phasors(mc).it);
  if (p.Isth < Is) {
    s.state(kStclRef) = p.Isth;
    s.state(kStclInt) = kStclMin;
  } else {
    s.state(kStclRef) = p.Isp;
    s.state(kStclInt) = 0.0f;
  }
  s.var(vStcl) = stcl_signal(s);
  s.inticn(fStcl) = 0;

  s.state(kSpeed) = 1.0f + SPEED(mc);
  s.inticn(fVhz) = 0;

  // UEXCL, whatever its switch.
  s.inticn(fUexcl) = 0;
  s.state(kUexclSet) = Vm;
  const float Qlim = fixed_table(uexcl_curve(s), 4, Pm);
  s.var(vUexcl) = ((Qlim * Vm) * Vm - Qm) * p.GSE3 + s.state(kUexclSet);
}

// MODE 2: the derivatives, in signal order.
void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  const float kPSS = stabilizer_factor(s, p);

  // Measurements.
  const float Vm = lag(s.k(kVoltage), ECOMP(mc), p.TU);
  const float Pm = lag(s.k(kPower), machine_p(mc), p.TP);
  const float Qm = lag(s.k(kReactive), machine_q(mc), p.TQ);
  lag_double(s.k(kStator), exciter::magnitude_double(exciter::terminal_phasors(mc).it), p.TIS8);
  lag(s.k(kSpeed), 1.0f + SPEED(mc), p.TF);

  // Limiters.
  s.var(vFcl) = fcl_signal(s, p);
  s.var(vOexcl) = over_excitation_limiter(s, p);
  stator_current_limiter(s, p);
  s.var(vUexcl) = uexcl_signal(s, p);

  // Compensated reference, the volts-per-hertz band and the limiter gates: the min gate of the
  // STCL-shifted reference and the OEXCL, then the UEXCL max gate, which wins.
  float R0 = (current(Pm, Vm) * p.GST1 + VREF(mc)) - current(Qm, Vm) * p.GST2;
  if (vhz_on(s)) R0 = volts_per_hertz(s, p, R0);
  const float G = fmin2(R0 + s.var(vStcl), s.var(vOexcl));
  const bool uexcl_wins = !(s.var(vUexcl) <= G);
  s.var(vReference) = uexcl_wins ? s.var(vUexcl) : G;
  announce(s, s.inticn(fUexcl), uexcl_wins ? 1 : 0, " UEXCL ");
  const float Vset = clamp_low_wins(s.var(vReference), p.VREFMIN, p.VREFMAX);
  lag(s.k(kOexclSet), Vset, p.TIE2);
  lag(s.k(kUexclSet), Vset, p.TSE1);

  // Voltage error against the measured voltage through its lead-lag.
  const float Vf = lead_lag(s.k(kVoltageLeadLag), Vm, p.PRV6, p.TRV6,
                            LeadLagBypass::NonPositiveFreeze, LeadLagDerivative::Expanded);
  const float e = (kPSS * VOTHSG(mc) + Vset) - Vf;

  // Regulator: the lead-lag on GRV1*e plus the positive feedback of VR, capped by the FCL.
  const float y =
      lead_lag_gain(s.k(kLeadLag), e, p.GRV1, p.TRV1, p.TRV3, LeadLagBypass::NonPositiveFreeze);
  const float r = y + s.state(kFeedback);
  const bool fcl_wins = !(r <= s.var(vFcl));
  s.var(vBridgeInput) = fcl_wins ? s.var(vFcl) : r;
  announce(s, s.inticn(fFcl), fcl_wins ? 1 : 0, " FCL ");

  // Bridge: the FCL's filter of VR as the call finds it, the bridge lag, then the back end's
  // clamp of VR and the field voltage; the positive feedback follows the clamped VR.
  lag(s.k(kBridgeFiltered), s.state(kVR), p.TIE1);
  lag(s.k(kVR), s.var(vBridgeInput), p.TR);
  const exciter::BackEnd b = back_end(s, p);
  if (b.stage == exciter::Stage::Static) freeze(s.k(kVE));
  s.var(vFieldFeedback) = exciter::derivative(b, mc);
  lag(s.k(kFeedback), s.state(kVR), p.TRV2);
}

// MODE 3: the field voltage alone.
void output(const Slot &s) { exciter::output(back_end(s, load(s)), s.MC); }

// ---- Texts ----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "VREFMAX [pu] Máxima referencia de tensión",                                            // 1
    "VREFMIN [pu] Mínima referencia de tensión",                                            // 2
    "GST1 [pu] Droop de corriente activa",                                                  // 3
    "GST2 [pu] Droop de corriente reactiva",                                                // 4
    "TU [s] Constante de tiempo de medición de tensión",                                    // 5
    "TP [s] Constante de tiempo de medición de potencia activa",                            // 6
    "TQ [s] Constante de tiempo de medición de potencia reactiva",                          // 7
    "TF [s] Constante de tiempo de medición de frecuencia",                                 // 8
    "PRV6 [s] Adelanto de fase de medición de tensión",                                     // 9
    "TRV6 [s] Atraso de fase de medición de tensión",                                       // 10
    "GRV1 [pu] Ganancia proporcional del regulador de tensión",                             // 11
    "TRV1 [s] Adelanto de fase del regulador de tensión",                                   // 12
    "TRV3 [s] Atraso de fase del regulador de tensión",                                     // 13
    "TRV2 [s] Constante de tiempo integral del regulador de tensión",                       // 14
    "VRMAX [pu] Límite máximo del regulador de tensión",                                    // 15
    "VRMIN [pu] Límite mínimo del regulador de tensión",                                    // 16
    "TR [s] Constante de tiempo del puente de tiristores",                                  // 17
    "TIF [s] Constante de tiempo de medición de corriente de excitación",                   // 18
    "KP [pu] Factor de aporte de la fuente de tensión",                                     // 19
    "KI [pu] Factor de aporte de la fuente de corriente",                                   // 20
    "XL [pu] Reactancia de compensación",                                                   // 21
    "THETAP [º] Ángulo de la fuente de tensión",                                            // 22
    "KA [pu] Constante de la excitatriz auxiliar",                                          // 23
    "KB [pu] Factor de normalización de la corriente de excitación",                        // 24
    "KC [pu] Factor de caída de tensión por conmutación",                                   // 25
    "KD [pu] Factor por reacción de armadura",                                              // 26
    "KE [pu] Factor de saturación de la exctatriz principal",                               // 27
    "KF [pu] Factor de magnetización de la exctatriz principal",                            // 28
    "TE [s] Constante de tiempo de la excitatriz principal",                                // 29
    "E1 [pu] Punto de saturación 1 de la excitatriz principal",                             // 30
    "SE1 [pu] Factor de saturación en el punto 1 de la excitatriz principal",               // 31
    "E2 [pu] Punto de saturación 2 de la excitatriz principal",                             // 32
    "SE2 [pu] Factor de saturación en el punto 2 de la excitatriz principal",               // 33
    "FCL_IFP [pu] Máxima corriente de campo instantánea",                                   // 34
    "FCL_TIE1 [s] Constante de tiempo del filtro de cos(a) ",                               // 35
    "FCL_TIE7 [s] Adelanto de fase filtro del limitador de corriente de campo instantáneo", // 36
    "FCL_TIE3 [s] Atraso de fase filtro del limitador de corriente de campo instantáneo",   // 37
    "FCL_GIE1 [pu] Ganancia del limitador de corriente de campo instantáneo",               // 38
    "OEXCL_IFN1 [pu] Máxima corriente de campo permanente",                                 // 39
    "OEXCL_TMPIE1 [s] Tiempo de máxima corriente de campo",                                 // 40
    "OEXCL_GIE2 [pu] Ganancia del limitador de corriente de campo temporizado",             // 41
    "OEXCL_TIE2 [s] Constante de tiempo del filtro de Vset",                                // 42
    "OEXCL_HYS [pu] Histéresis del umbral de corriente de campo temporizada",               // 43
    "PSSon [pu] Potencia de activación del PSS",                                            // 44
    "TPSSoff [s] Tiempo de desactivación del PSS",                                          // 45
    "VHz_FRMAX [pu] Frecuencia máxima",                                                     // 46
    "VHz_GCA2 [pu] Ganancia superior del limitador V/Hz",                                   // 47
    "VHz_GCA3 [pu] Ganancia inferior del limitador V/Hz",                                   // 48
    "UEXCL_GSE3 [pu] Ganancia del limitador de subexcitación",                              // 49
    "UEXCL_TSE1 [s] Constante de tiempo del filtro de Vset",                                // 50
    "UEXCL_PA [pu] Punto PA de la curva Q vs P",                                            // 51
    "UEXCL_QA [pu] Punto QA de la curva Q vs P",                                            // 52
    "UEXCL_PB [pu] Punto PB de la curva Q vs P",                                            // 53
    "UEXCL_QB [pu] Punto QB de la curva Q vs P",                                            // 54
    "UEXCL_PC [pu] Punto PC de la curva Q vs P",                                            // 55
    "UEXCL_QC [pu] Punto QC de la curva Q vs P",                                            // 56
    "UEXCL_PD [pu] Punto PD de la curva Q vs P",                                            // 57
    "UEXCL_QD [pu] Punto QD de la curva Q vs P",                                            // 58
    "STCL_TIS5 [s] Constante de tiempo inverso",                                            // 59
    "STCL_TIS8 [s] Constante de tiempo del filtro de corriente",                            // 60
    "STCL_ISTH [pu] Referencia de corriente térmica",                                       // 61
    "STCL_ISP  [pu] Referencia de corriente máxima",                                        // 62
    "STCL_GIS4 [pu] Ganancia proporcional del limitador STCL",                              // 63
    "STCL_TIS3 [s] Constante de tiempo del limitador STCL",                                 // 64
};

const char *const kIconTexts[] = {
    "Tipo de excitatriz: 0 - Estática, 1 - Brushless PMG, 2 - Brushless autoexcitada.",
    "PSS:   0-OFF, 1-ON",
    "FCL:   0-OFF, 1-ON",
    "OEXCL: 0-OFF, 1-ON",
    "VHz:   0-OFF, 1-ON",
    "UEXCL: 0-OFF, 1-ON",
    "STCL:  0-OFF, 1-ON",
};

const RecordRow kRecordRows[] = {
    icon_row(5, 10), // ICON 1-5
    icon_row(2, 10), // ICON 6-7
    con_rows(5),     // CON 1-60 five to a line, CON 61-64
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = "  VREFmax   VREFmin   GST1      GST2      TU        TP        TQ",
     .values = cons(1, 7)},
    {.titles = "  TF        PRV6      TRV6      GRV1      TRV1      TRV3      TRV2",
     .values = cons(8, 7)},
    {.titles = "  VRmax     VRmin     TR        TIF", .values = cons(15, 4)},
    exciter::static_stage_group(19),
    exciter::brushless_stage_group(23),
    {.section = "- FCL.",
     .titles = "  IFP       TIE1      TIE7      TIE3      GIE1",
     .values = cons(34, 5)},
    {.section = "- OEXCL",
     .titles = "  IFN1      TMPIE1    GIE2      TIE2      HYS",
     .values = cons(39, 5)},
    {.section = "- PSS.", .titles = "  Pon       Toff", .values = cons(44, 2)},
    {.section = "- VHz.", .titles = "  FRmax     GCA2      GCA3", .values = cons(46, 3)},
    {.section = "- UEXCL.", .titles = "  GSE3      TSE1", .values = cons(49, 2)},
    {.section = "-  PUNTOS Pi vs Qi  -",
     .rule = "---------------------",
     .values = cons(51, 8, Fw(10, 3), 2)},
    {.section = "- STCL.",
     .titles = "  TIS5      TIS8      Isth      Isp       GIS4      TIS3",
     .values = cons(59, 6)},
    exciter::kStageChoiceGroup,
    {.section = "- PSS: 0 - No, 1 - Si", .titles = "  PSS_ON", .values = icons(2, 1, Iw(6))},
    {.section = "- ACTIVACION DE LIMITADORES",
     .titles = "    FCL       OEXCL     VHz       UEXCL     STCL",
     .values = icons(3, 5, Iw(10))},
};

// Rules that pass only when their test holds, so that a value that is not a number fails.
const Rule kRules[] = {
    passes(" VREFMAX =", con(1), ge(1.0f)),     passes(" VREFMIN =", con(2), le(1.0f)),
    passes(" GST1 =", con(3), ge(0.0f)),        passes(" GST2 =", con(4), ge(0.0f)),
    passes(" TU =", con(5), ge(0.0f)),          passes(" TP =", con(6), ge(0.0f)),
    passes(" TQ =", con(7), ge(0.0f)),          passes(" TF =", con(8), ge(0.0f)),
    passes(" PRV6 =", con(9), ge(0.0f)),        passes(" TRV6 =", con(10), ge(0.0f)),
    passes(" GRV1 =", con(11), ge(0.0f)),       passes(" TRV1 =", con(12), ge(0.0f)),
    passes(" TRV3 =", con(13), ge(0.0f)),       passes(" TRV2 =", con(14), ge(0.0f)),
    passes(" VRMAX =", con(15), ge(0.0f)),      passes(" VRMIN =", con(16), le(0.0f)),
    passes(" TR =", con(17), ge(0.0f)),         passes(" TIF =", con(18), ge(0.0f)),
    passes(" KP =", con(19), ge(0.0f)),         passes(" KI =", con(20), ge(0.0f)),
    passes(" XL =", con(21), ge(0.0f)),         passes(" THETAP =", con(22), ge(0.0f)),
    passes(" KA =", con(23), ge(0.0f)),         passes(" KB =", con(24), ge(0.0f)),
    passes(" KC =", con(25), ge(0.0f)),         passes(" KD =", con(26), ge(0.0f)),
    passes(" KE =", con(27), ge(0.0f)),         passes(" KF =", con(28), ge(0.0f)),
    passes(" TE =", con(29), ge(0.0f)),         passes(" E1 =", con(30), ge(0.0f)),
    passes(" S(E1) =", con(31), ge(0.0f)),      passes(" E2 =", con(32), ge(0.0f)),
    passes(" S(E2) =", con(33), ge(0.0f)),      passes(" FCL.IFP =", con(34), ge(0.0f)),
    passes(" FCL.TIE1 =", con(35), ge(0.0f)),   passes(" FCL.TIE7 =", con(36), ge(0.0f)),
    passes(" FCL.TIE3 =", con(37), ge(0.0f)),   passes(" FCL.GIE1 =", con(38), ge(0.0f)),
    passes(" OEXCL.IFN1 =", con(39), ge(0.0f)), passes(" OEXCL.TMPIE1 =", con(40), ge(0.0f)),
    passes(" OEXCL.GIE2 =", con(41), ge(0.0f)), passes(" OEXCL.TIE2 =", con(42), ge(0.0f)),
    passes(" OEXCL.HYS =", con(43), le(0.0f)),  passes(" PSSon =", con(44), ge(0.0f)),
    passes(" TPSSoff =", con(45), ge(0.0f)),    passes(" VHz.FRMAX =", con(46), ge(0.0f)),
    passes(" VHz.GCA2 =", con(47), ge(0.0f)),   passes(" VHz.GCA3 =", con(48), ge(0.0f)),
    passes(" STCL.TIS5 =", con(59), ge(0.0f)),  passes(" STCL.TIS8 =", con(60), ge(0.0f)),
    passes(" STCL.Isth =", con(61), ge(1.0f)),  passes(" STCL.Isp =", con(62), ge(con(61))),
    passes(" STCL.GIS4 =", con(63), ge(0.0f)),  passes(" STCL.TIS3 =", con(64), ge(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'ALSTOM_P320' 4 0    7 64 17 9", .rows = kRecordRows},
    .report = exciter::spaced_report(" ** ALSTOM_P320 **  BUS X-- NAME --X BASEKV MC    "
                                     "I C O N S     C O N S     S T A T E S     V A R S",
                                     kGroups),
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model ALSTOM_P320;
constinit const Model ALSTOM_P320 =
    machine_model(kName, kExciter, {7, 64, 17, 9}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
