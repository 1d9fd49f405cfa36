// ANDRITZ_GMR3: digital excitation system with a PID voltage regulator followed by a PI field-
// current regulator and the exciter back end (static, pilot-fed brushless or self-excited
// brushless). Five limiters are switched on one by one: IFLIMU (two PI limiters on the field
// current into the current regulator), IFLIMV and IGLIM (field and stator current driving one
// integrator on the reference), V/Hz (two PI limiters keeping the voltage between frequency-
// dependent limits) and the under-excitation signal (the load-angle limiter ANGLIM or the
// engine's VUEL). The stabilizer signal is admitted by power after a delay.
//
// States S0..S15 = STATE(K..K+15), cells V0..V12 = VAR(L..L+12):
//   S0 measured voltage           S6 measured field current      S12 V/Hz upper PI integrator
//   S1 regulator derivative       S7 IFLIMU minimum integrator   S13 V/Hz lower PI integrator
//   S2 regulator integrator       S8 IFLIMU maximum integrator   S14 ANGLIM PI integrator
//   S3 regulator output lag Ta    S9 IFLIMV field current        S15 ANGLIM derivative filter
//   S4 current regulator integr.  S10 IGLIM stator current
//   S5 main-exciter voltage VE    S11 IFLIMV/IGLIM integrator (on the reference)
//   V0 field current IFB of the last call, V1 voltage regulator output, V2 current regulator
//   output, V3/V4 IFLIMU errors, V5/V6 IFLIMV/IGLIM flags, V7 stator current, V8 reactive
//   current, V9/V10 V/Hz voltage limits, V11 load angle (degrees), V12 stabilizer enable timer.
//   INTICN(M) stabilizer admitted (1) or blocked (0); INTICN(M+1) ticks of 0.1 ms of the
//   IFLIMV/IGLIM integrator running back.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "exciters/backend_texts.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

constexpr const char *kName = "ANDRITZ_GMR3";

// ---- Parameters ---------------------------------------------------------------------------------

struct Params {
  // Voltage and current regulators.
  float VREFmax, VREFmin, Tr, VPU, TNU, KDU, TDU, VRmax, VRmin, Ta, VPI, TNI, VMmax, VMmin, Tif;
  // Exciter.
  float KP, KI, XL, THETAP, KA, KB, KC, KD, KE, KF, TE, E1, SE1, E2, SE2;
  // IFLIMU.
  float IFminU, IFmaxU, KPmn, TImn, KPmx, TImx, LIM1mx, LIM1mn;
  struct {
    float Pon, Ton, Toff;
  } pss;
  struct {
    float IFmax, TI, BM;
  } iflimv;
  struct {
    float IGmax, TI, BM, IGQp, IGQn;
  } iglim;
  float KIlim, Lmax, Lmin; // the IFLIMV/IGLIM integrator (CON 50 is the second KI)
  struct {
    float UMAX, FUMAX, FU0, Umin, FUmin, KP, TI, KF, Lmax, Lmin;
  } vhz;
  struct {
    float Dlim, KP, TI, dDlim, KD, TD, L1, L2, Xq, Xn;
  } ang;
};

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  return Params{
      .VREFmax = c(1),
      .VREFmin = c(2),
      .Tr = c(3),
      .VPU = c(4),
      .TNU = c(5),
      .KDU = c(6),
      .TDU = c(7),
      .VRmax = c(8),
      .VRmin = c(9),
      .Ta = c(10),
      .VPI = c(11),
      .TNI = c(12),
      .VMmax = c(13),
      .VMmin = c(14),
      .Tif = c(15),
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
      .IFminU = c(31),
      .IFmaxU = c(32),
      .KPmn = c(33),
      .TImn = c(34),
      .KPmx = c(35),
      .TImx = c(36),
      .LIM1mx = c(37),
      .LIM1mn = c(38),
      .pss = {.Pon = c(39), .Ton = c(40), .Toff = c(41)},
      .iflimv = {.IFmax = c(42), .TI = c(43), .BM = c(44)},
      .iglim = {.IGmax = c(45), .TI = c(46), .BM = c(47), .IGQp = c(48), .IGQn = c(49)},
      .KIlim = c(50),
      .Lmax = c(51),
      .Lmin = c(52),
      .vhz = {.UMAX = c(53),
              .FUMAX = c(54),
              .FU0 = c(55),
              .Umin = c(56),
              .FUmin = c(57),
              .KP = c(58),
              .TI = c(59),
              .KF = c(60),
              .Lmax = c(61),
              .Lmin = c(62)},
      .ang = {.Dlim = c(63),
              .KP = c(64),
              .TI = c(65),
              .dDlim = c(66),
              .KD = c(67),
              .TD = c(68),
              .L1 = c(69),
              .L2 = c(70),
              .Xq = c(71),
              .Xn = c(72)},
  };
}

// Exciter type, field-current feedback factor and the limiter switches.
int TIPO(const Slot &s) { return s.icon(0); }
int LAZO_IF(const Slot &s) { return s.icon(1); }
bool iflimu_on(const Slot &s) { return s.icon(2) == 1; }
bool iflimv_on(const Slot &s) { return s.icon(3) == 1; }
bool iglim_on(const Slot &s) { return s.icon(4) == 1; }
int UEL(const Slot &s) { return s.icon(5); }
bool vhz_on(const Slot &s) { return s.icon(6) == 1; }

int &pss_admitted(const Slot &s) { return s.inticn(0); }
int &release_ticks(const Slot &s) { return s.inticn(1); }

// The IFLIMV/IGLIM integrator is set to 0 after running back for more than this many ticks.
constexpr long long kReleaseTicks = 2000;

// ---- Messages -----------------------------------------------------------------------------------

void say(const Slot &s, const char *text) { message(s, kName, text); }

// A limiter found active at initialisation: the first line, then the setting and the measured
// value on a line of their own.
void found_active(const Slot &s, const char *what, const char *setting, float limit,
                  const char *measured, float value, int w, int d) {
  say(s, what);
  Line l;
  l.a(setting).f(limit, w, d).a(measured).f(value, w, d).a(" pu.");
  l.write(LPDEV);
}

void tdu_not_positive(const Slot &s) { say(s, " ERROR FATAL: TDU debe ser positivo."); }
void angtd_not_positive(const Slot &s) { say(s, " ERROR FATAL: ANG.TD debe ser positivo."); }

// ---- Back end -----------------------------------------------------------------------------------

// The back end starts the current regulator's integrator S4 at VR0 and the field-current
// measurement S6; the brushless stages keep their main-exciter voltage in S5.
exciter::BackEnd back_end(const Slot &s, const Params &p) {
  exciter::BackEnd b;
  b.stage = exciter::stage_of(TIPO(s));
  b.source = {p.KP, p.KI, p.XL, p.THETAP};
  b.KA = p.KA, b.KB = p.KB, b.KC = p.KC, b.KD = p.KD, b.KE = p.KE, b.KF = p.KF, b.TE = p.TE;
  b.sat = {p.E1, p.SE1, p.E2, p.SE2};
  b.TIF = p.Tif;
  b.VRmax = p.VMmax;
  b.VRmin = p.VMmin;
  b.kVR = s.k(4);
  b.kVE = s.k(5);
  b.kIF = s.k(6);
  return b;
}

// The bridge's supply VB = FEX*VE of a static stage at the present terminals.
struct Bridge {
  float VE, FEX;
};
Bridge static_bridge(const exciter::BackEnd &b, int mc) {
  const float VE = exciter::source_voltage(exciter::terminal_phasors(mc), b.source);
  return {VE, exciter::loading_factor(b.KC, XADIFD(mc), VE)};
}

// Derivative step of the exciter stage for the current regulator output y: the bridge output VR,
// floored at -100 times the field current fed back, drives EFD (static) or the main exciter
// (brushless). Returns the field current IFB fed back.
float exciter_stage(const Slot &s, const exciter::BackEnd &b, float y) {
  const int mc = s.MC;
  if (b.stage == exciter::Stage::Static) {
    const float IFB = b.KB * XADIFD(mc);
    s.var(0) = IFB;
    const float VR = fmax2(-100.0f * IFB, y);
    const Bridge br = static_bridge(b, mc);
    EFD(mc) = br.FEX * VR * br.VE;
    return IFB;
  }
  const float VFE = exciter::field_current(b, mc, s.state(5));
  const float IFB = b.KB * VFE;
  s.var(0) = IFB;
  const float VR = fmax2(-100.0f * IFB, y);
  exciter::main_exciter_derivative(b, mc, VR, VFE);
  EFD(mc) = exciter::brushless_field_voltage(b, mc);
  return IFB;
}

// ---- IFLIMU: minimum and maximum field current --------------------------------------------------

// The two PI limiters on the field current of the previous call, V0; their outputs enter the
// current regulator.
struct FieldLimits {
  float pMin = 0.0f, pMax = 0.0f;
};
FieldLimits iflimu(const Slot &s, const Params &p) {
  FieldLimits f;
  if (!iflimu_on(s)) return f;
  const float e1 = p.IFminU - s.var(0);
  s.var(3) = e1;
  integrate(s.k(7), e1, p.TImn);
  f.pMin = p.KPmn * e1 + s.state(7);
  clamp_state_no_else(s.k(7), 0.0f, p.LIM1mx);
  const float e2 = p.IFmaxU - s.var(0);
  s.var(4) = e2;
  integrate(s.k(8), e2, p.TImx);
  f.pMax = p.KPmx * e2 + s.state(8);
  clamp_state_no_else(s.k(8), p.LIM1mn, 0.0f);
  f.pMin = clamp_low_wins(f.pMin, 0.0f, p.LIM1mx);
  f.pMax = clamp_high_wins(f.pMax, p.LIM1mn, 0.0f);
  return f;
}

// ---- IFLIMV and IGLIM with their integrator -----------------------------------------------------

// A limiter flag, 0.0 or 1.0: set above the limit while below 0.5, else cleared below the
// release level.
void limit_flag(float &flag, float measured, float limit, float band) {
  if (flag < 0.5f) {
    if (measured > limit) flag = 1.0f;
  } else if (measured < limit - band) {
    flag = 0.0f;
  }
}

// The stator current IG = |IT| and the reactive current IQ = Q/|VT| (kept when |VT| is 0), both
// formed in double; IG into V7, IQ into V8.
float stator_currents(const Slot &s) {
  const int mc = s.MC;
  const exciter::Phasors ph = exciter::terminal_phasors(mc);
  const double vt = exciter::magnitude_double(ph.vt);
  const float IG = exciter::magnitude(ph.it);
  s.var(7) = IG;
  if (vt != 0.0) {
    const double q = static_cast<double>(QELEC(mc)) *
                     (static_cast<double>(SBASE) / static_cast<double>(MBASE(mc)));
    s.var(8) = static_cast<float>(q / vt);
  }
  return IG;
}

// Ticks of 0.1 ms in one step, truncated toward zero; a step beyond a billion ticks counts as a
// billion (it resets the integrator at once all the same) and a step without a value as none,
// so that the count never leaves the integers.
long long ticks_of_step() {
  const float t = 10000.0f * DELT;
  if (t >= 1.0e9f) return 1000000000LL;
  if (t <= -1.0e9f) return -1000000000LL;
  if (!(t == t)) return 0;
  return static_cast<long long>(static_cast<int>(t));
}

// The common integrator S11 on the reference, driven at +KI, -KI or 0 by the field-current
// conditions A, B and the stator-current conditions C..F, reset after running back too long.
void current_limiters(const Slot &s, const Params &p, float IFB) {
  bool A = true, B = false;
  if (iflimv_on(s)) {
    const auto &v = p.iflimv;
    lag(s.k(9), IFB, v.TI, Bypass::Strict);
    limit_flag(s.var(5), s.state(9), v.IFmax, v.BM);
    A = IFB < v.IFmax - v.BM;
    B = s.var(5) > 0.5f && IFB > v.IFmax;
  }
  bool C = true, D = false, E = false, F = false;
  if (iglim_on(s)) {
    const auto &g = p.iglim;
    const float IG = stator_currents(s);
    lag(s.k(10), IG, g.TI, Bypass::Strict);
    limit_flag(s.var(6), s.state(10), g.IGmax, g.BM);
    const float IQ = s.var(8);
    C = IG < g.IGmax - g.BM;
    D = IQ < g.IGQn;
    E = IQ > g.IGQp;
    F = s.var(6) > 0.5f && IG > g.IGmax;
  }

  const int k = s.k(11);
  const float x = s.state(11);
  int &ticks = release_ticks(s);
  bool reset = false;
  if ((A && C && x < 0.0f) || (C && x > 0.0f)) {
    const long long n = ticks + ticks_of_step();
    if (n > kReleaseTicks) {
      force_zero(k);
      ticks = 0;
      reset = true;
    } else {
      ticks = static_cast<int>(n < -1000000000LL ? -1000000000LL : n);
    }
  } else {
    ticks = 0;
  }
  if (!reset) {
    if ((E && !C && F) || (!A && B) || (C && x > 0.0f))
      DSTATE(k) = -p.KIlim;
    else if ((A && D && !C && F) || (A && C && x < 0.0f))
      DSTATE(k) = p.KIlim;
    else
      DSTATE(k) = 0.0f;
  }
  clamp_state_no_else(k, p.Lmin, p.Lmax);
}

// ---- V/Hz ---------------------------------------------------------------------------------------

// The upper voltage limit at the frequency f: 0 up to FU0, UMAX from FUMAX, linear between.
float vhz_upper(const Params &p, float f) {
  const auto &v = p.vhz;
  if (f <= v.FU0) return 0.0f;
  if (f >= v.FUMAX) return v.UMAX;
  if (v.FUMAX == v.FU0) return v.UMAX;
  return (v.UMAX / (v.FUMAX - v.FU0)) * (f - v.FU0);
}
// The lower voltage limit: 0 up to 0 Hz, Umin from FUmin, linear between.
float vhz_lower(const Params &p, float f) {
  const auto &v = p.vhz;
  if (f <= 0.0f) return 0.0f;
  if (f >= v.FUmin) return v.Umin;
  if (v.FUmin == 0.0f) return v.Umin;
  return (v.Umin / v.FUmin) * f;
}

// The two PI limiters' outputs from their states: p1 within [Lmin, 0] pulls the reference down
// above the upper limit, p2 within [0, Lmax] pushes it up below the lower limit. In the
// derivative step the integrators stop at the bounds (conditional integration).
struct VhzOutputs {
  float p1, p2;
};
VhzOutputs vhz_outputs(const Slot &s, const Params &p, float e1, float e2) {
  const auto &v = p.vhz;
  const float p1 = clamp_output_low_first(s.k(12), v.KP * e1 + s.state(12), v.Lmin, 0.0f);
  const float p2 = clamp_output_no_else(s.k(13), v.KP * e2 + s.state(13), 0.0f, v.Lmax);
  return {p1, p2};
}

float volts_per_hertz(const Slot &s, const Params &p) {
  if (!vhz_on(s)) return 0.0f;
  const auto &v = p.vhz;
  const int mc = s.MC;
  const float f = 1.0f + SPEED(mc);
  const float U1 = vhz_upper(p, f);
  const float U2 = vhz_lower(p, f);
  s.var(9) = U1;
  s.var(10) = U2;
  const float e1 = U1 - ETERM(mc);
  const float e2 = U2 - ETERM(mc);
  integrate(s.k(12), e1, v.TI);
  integrate(s.k(13), e2, v.TI);
  const VhzOutputs o = vhz_outputs(s, p, e1, e2);
  return (v.KF * SPEED(mc) + o.p1) + o.p2;
}

// ---- Under-excitation: the load-angle limiter ---------------------------------------------------

// The load angle in degrees: the angle across the q-axis reactance plus the angle across the
// step-up transformer, from the terminal voltage and the system-base powers. An angle without a
// value (no voltage and no power at a bolted fault: 0/0) keeps `held`, the last angle.
float load_angle(const Slot &s, const Params &p, float held) {
  const int mc = s.MC;
  const float V = ETERM(mc);
  const float P = PELEC(mc);
  const float a = ((V * V) / p.ang.Xq) * MBASE(mc) / SBASE + QELEC(mc);
  const float b = QELEC(mc) - ((V * V) / p.ang.Xn) * MBASE(mc) / SBASE;
  constexpr float kDegrees = 57.29578f; // 180/pi
  float delta;
  if (a == 0.0f)
    delta = fatan(fabs(P / b)) * kDegrees + 90.0f;
  else if (b == 0.0f)
    delta = fatan(fabs(P / a)) * kDegrees + 90.0f;
  else
    delta = (fatan(fabs(P / a)) + fatan(fabs(P / b))) * kDegrees;
  return delta == delta ? delta : held;
}

// The derivative channel of ANGLIM beyond its threshold, from its filtered derivative y.
float angle_channel(const Params &p, float delta, float y) {
  return clamp_low_wins((delta / 100.0f - p.ang.dDlim) + y, 0.0f, p.ang.L2);
}

float anglim(const Slot &s, const Params &p) {
  const auto &a = p.ang;
  const float delta = load_angle(s, p, s.var(11));
  s.var(11) = delta;
  const int k = s.k(14);
  const float over = (a.KP * (delta - a.Dlim)) / 100.0f;
  integrate(k, (delta - a.Dlim) / 100.0f, a.TI);
  float pi = over + STATE(k);
  // The integrator is set back so that the output sits on the bound it reached.
  if (pi >= a.L1) {
    STATE(k) = STORE(k) = a.L1 - over;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
    pi = a.L1;
  }
  if (pi <= 0.0f) {
    STATE(k) = STORE(k) = (a.KP * (delta - a.Dlim)) / (-100.0f);
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
    pi = 0.0f;
  }
  float d = 0.0f;
  if (a.TD == 0.0f) {
    angtd_not_positive(s);
    freeze(s.k(15));
  } else {
    const float y = filtered_derivative_scaled(s.k(15), delta / 100.0f, a.KD, a.TD);
    d = angle_channel(p, delta, y);
  }
  return pi + d;
}

float under_excitation(const Slot &s, const Params &p) {
  if (UEL(s) == 1) return anglim(s, p);
  if (UEL(s) == 2) return VUEL(s.MC);
  return 0.0f;
}

// ---- Operations ---------------------------------------------------------------------------------

// The voltage regulator integrator's window, which follows the measured field current S6: the
// regulator's own limits with the field-current feedback, the current regulator's without.
struct Window {
  float lo, hi;
};
Window integrator_window(const Slot &s, const Params &p) {
  const bool fed_back = LAZO_IF(s) != 0;
  const float hi = fed_back ? p.VRmax : p.VMmax;
  const float lo = fed_back ? p.VRmin : p.VMmin;
  const float F = s.state(6);
  return {lo + F, hi + F};
}

void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;
  const exciter::BackEnd b = back_end(s, p);

  // Current regulator on the field-current limits, the voltage regulator's lag and the measured
  // field current as they stand at the start of the call.
  const FieldLimits lim = iflimu(s, p);
  const float u = (lim.pMin + lim.pMax + s.state(3)) - static_cast<float>(LAZO_IF(s)) * s.state(6);
  const float yI = p.VPI * u + s.state(4);
  integrate(s.k(4), p.VPI * u, p.TNI);
  const float y = clamp_output_held(s.k(4), yI, p.VMmin, p.VMmax);
  s.var(2) = y;

  const float IFB = exciter_stage(s, b, y);

  // Limiters on the reference.
  current_limiters(s, p, IFB);
  const float vhz = volts_per_hertz(s, p);
  const float uel = under_excitation(s, p);

  // Reference: the limiters, VREF clamped and written back, the admitted stabilizer signal.
  float sum = (vhz + uel) + s.state(11);
  float &vref = VREF(mc);
  vref = vref >= p.VREFmax ? p.VREFmax : fmax2(vref, p.VREFmin);
  if (pss_admitted(s) == 0) VOTHSG(mc) = 0.0f;
  sum = sum + vref + VOTHSG(mc);

  // PID voltage regulator; its integrator's limits follow the measured field current.
  const float Vm = lag(s.k(0), ECOMP(mc), p.Tr, Bypass::Inclusive, Forcing::KeepDerivative);
  const float P = p.VPU * (sum - Vm);
  float D = 0.0f;
  if (p.TDU == 0.0f) {
    tdu_not_positive(s);
    freeze(s.k(1));
  } else {
    D = filtered_derivative_scaled(s.k(1), P, p.KDU, p.TDU);
  }
  integrate(s.k(2), P, p.TNU);
  const Window w = integrator_window(s, p);
  clamp_state(s.k(2), w.lo, w.hi);
  const float yV = P + D + s.state(2);
  s.var(1) = yV;
  lag(s.k(3), yV, p.Ta, Bypass::Inclusive, Forcing::KeepDerivative);
  lag(s.k(6), IFB, p.Tif, Bypass::Strict, Forcing::KeepDerivative);
}

void output(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Stabilizer enable: blocked after PSS.Toff at or below PSS.Pon, admitted after PSS.Ton above.
  int &admitted = pss_admitted(s);
  float &timer = s.var(12);
  const float Pm = machine_p(mc);
  if (admitted != 0) {
    timer_update(timer, Pm <= p.pss.Pon);
    if (timer_reached(timer, p.pss.Toff)) {
      admitted = 0;
      event(s, kName, " PSS ", "desactivado");
    }
  } else {
    timer_update(timer, Pm > p.pss.Pon);
    if (timer_reached(timer, p.pss.Ton)) {
      admitted = 1;
      event(s, kName, " PSS ", "activado");
    }
  }

  // Field voltage; the static bridge's floor here is -100 times the field current itself.
  const exciter::BackEnd b = back_end(s, p);
  if (b.stage == exciter::Stage::Static) {
    const Bridge br = static_bridge(b, mc);
    EFD(mc) = br.FEX * br.VE * fmax2(-100.0f * XADIFD(mc), s.var(2));
  } else {
    EFD(mc) = exciter::brushless_field_voltage(b, mc);
  }
}

// Initial outputs of the limiters on the reference.
struct LimiterStart {
  float vhz = 0.0f; // V/Hz output
  float a0 = 0.0f;  // ANGLIM output
};

// Initialisation of the limiters, each at rest or, where it finds its condition, active. A
// limiter that is switched off starts its states at rest and is not announced, so that it never
// moves the reference.
LimiterStart initialise_limiters(const Slot &s, const Params &p, float IFB) {
  const int mc = s.MC;
  LimiterStart out;

  // IFLIMV.
  s.state(11) = 0.0f;
  s.state(9) = IFB;
  s.var(5) = 0.0f;
  if (iflimv_on(s) && IFB > p.iflimv.IFmax) {
    s.state(11) = p.Lmax;
    s.var(5) = 1.0f;
    found_active(s, " se inicializo activado en maxima corriente de campo:", " IFmax = ",
                 p.iflimv.IFmax, " pu, IF = ", s.state(9), 5, 3);
  }

  // IGLIM.
  const float IG = stator_currents(s);
  s.state(10) = IG;
  s.var(6) = 0.0f;
  if (iglim_on(s) && s.state(10) > p.iglim.IGmax) {
    const float IQ = s.var(8);
    if (IQ > p.iglim.IGQp) {
      s.state(11) = p.Lmax;
      s.var(6) = 1.0f;
      found_active(s, " se inicializo activado en maxima corriente de estator:", " IGmax = ",
                   p.iglim.IGmax, " pu, IG = ", s.state(10), 5, 3);
    }
    if (IQ < p.iglim.IGQn) {
      s.state(11) = p.Lmin;
      s.var(6) = 1.0f;
      found_active(s, " se inicializo activado en maxima corriente de estator:", " IGmax = ",
                   p.iglim.IGmax, " pu, IG = ", s.state(10), 5, 3);
    }
  }

  // V/Hz: both PI outputs at 0, or at their bound where the voltage is beyond a limit.
  const auto &v = p.vhz;
  const float f = 1.0f + SPEED(mc);
  const float U1 = vhz_upper(p, f);
  const float U2 = vhz_lower(p, f);
  s.var(9) = U1;
  s.var(10) = U2;
  const float Ug = ETERM(mc);
  if (v.TI == 0.0f) {
    s.state(12) = s.state(13) = 0.0f;
  } else {
    s.state(12) = -v.KP * (U1 - Ug);
    s.state(13) = -v.KP * (U2 - Ug);
  }
  if (vhz_on(s)) {
    if (Ug > U1) {
      s.state(12) = v.Lmin - (U1 - Ug) * v.KP;
      found_active(s,
                   " se inicializo activado en maximo flujo magnetico (V/Hz):", " VHzUMAX = ", U1,
                   " pu, Ug = ", Ug, 5, 3);
    }
    if (U2 > Ug) {
      s.state(13) = v.Lmax - (U2 - Ug) * v.KP;
      found_active(s,
                   " se inicializo activado en minimo flujo magnetico (V/Hz):", " VHzUMIN = ", U2,
                   " pu, Ug = ", Ug, 5, 3);
    }
    const float p1 = clamp_high_wins_inclusive(v.KP * (U1 - Ug) + s.state(12), v.Lmin, 0.0f);
    const float p2 = clamp_low_wins(v.KP * (U2 - Ug) + s.state(13), 0.0f, v.Lmax);
    out.vhz = (p1 + p2) + v.KF * SPEED(mc);
  }

  // Load angle and ANGLIM.
  const auto &a = p.ang;
  const bool anglim_on = UEL(s) == 1;
  const float delta = load_angle(s, p, 0.0f);
  s.var(11) = delta;
  s.state(14) = 0.0f;
  if (a.TD == 0.0f) {
    if (anglim_on) angtd_not_positive(s);
    s.state(15) = 0.0f;
  } else {
    filtered_derivative_scaled_init(s.k(15), delta / 100.0f, a.KD, a.TD);
  }
  if (anglim_on) {
    if (delta > a.Dlim) {
      s.state(14) = a.L1 - ((delta - a.Dlim) * a.KP) / 100.0f;
      found_active(s, " se inicializo activado en maximo angulo de carga:", " ANGmax = ", a.Dlim,
                   " pu, ANGg = ", delta, 5, 1);
    }
    // The derivative channel counts as the derivative step forms it, its threshold term
    // included, so that a unit at rest starts with the output it keeps.
    const float pi = clamp_low_wins((a.KP * (delta - a.Dlim)) / 100.0f + s.state(14), 0.0f, a.L1);
    const float d =
        a.TD == 0.0f
            ? 0.0f
            : angle_channel(p, delta,
                            filtered_derivative_scaled_out(s.k(15), delta / 100.0f, a.KD, a.TD));
    out.a0 = pi + d;
  }

  // IFLIMU.
  s.var(3) = p.IFminU - IFB;
  s.var(4) = p.IFmaxU - IFB;
  s.state(7) = s.state(8) = 0.0f;
  if (iflimu_on(s)) {
    if (s.var(3) > 0.0f) {
      s.state(7) = (p.LIM1mx - p.KPmn * s.var(3)) * 0.9f;
      found_active(s, " se inicializo activado en minima corriente:", " IFmin = ", p.IFminU,
                   " pu, IF = ", IFB, 5, 3);
    }
    if (s.var(4) < 0.0f) {
      s.state(8) = (p.LIM1mn - p.KPmx * s.var(4)) * 0.9f;
      found_active(s, " se inicializo activado en maxima corriente:", " IFmax = ", p.IFmaxU,
                   " pu, IF = ", IFB, 5, 3);
    }
  }
  return out;
}

void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Stabilizer enable from the initial power, without delay.
  pss_admitted(s) = machine_p(mc) > p.pss.Pon ? 1 : 0;
  s.var(12) = kTimerOff;
  release_ticks(s) = 0;

  // Exciter stage: VR0, the main exciter (brushless) and the measured field current S6.
  const exciter::BackEnd b = back_end(s, p);
  const exciter::InitResult r = exciter::initialise(b, mc);
  if (r.fault == exciter::InitFault::BridgeSupplyZero)
    init_error(s, kName, "VB = 0.");
  else if (r.fault == exciter::InitFault::PilotNotPositive)
    init_error_positive(s, kName, "KA = ", p.KA, "  debe ser positivo!.");
  const float VR0 = r.VR0;
  const float IFB = s.state(6);
  s.var(0) = IFB;

  const LimiterStart lim = initialise_limiters(s, p, IFB);

  // Current regulator backwards from VR0.
  const float lazo = static_cast<float>(LAZO_IF(s));
  s.var(2) = VR0;
  float u0;
  if (p.TNI == 0.0f) {
    s.state(4) = 0.0f;
    u0 = p.VPI == 0.0f ? 0.0f : VR0 / p.VPI + lazo * s.state(6);
  } else {
    s.state(4) = VR0;
    u0 = lazo * s.state(6);
  }
  if (s.state(4) > p.VMmax) {
    s.state(4) = p.VMmax;
    say(s, " se inicializó fuera de límites");
  }
  if (s.state(4) < p.VMmin) {
    s.state(4) = p.VMmin;
    say(s, " se inicializó fuera de límites");
  }
  s.state(3) = u0;
  s.var(1) = u0;

  // Voltage regulator and reference: the limiters that are switched on, as they start.
  float uel = 0.0f;
  if (UEL(s) == 1) uel = lim.a0;
  if (UEL(s) == 2) uel = VUEL(mc);
  const float s0 = (lim.vhz + uel) + s.state(11);
  // A proportional regulator's stopped integrator stands where its window holds it (0 unless the
  // window, which follows the field current, leaves 0 out); its proportional part P0 gives the
  // rest of u0 and stands on the error P0/VPU.
  float P0 = 0.0f;
  if (p.TNU == 0.0f) {
    const Window w = integrator_window(s, p);
    float x = 0.0f;
    if (x >= w.hi)
      x = w.hi;
    else if (x <= w.lo)
      x = w.lo;
    s.state(2) = x;
    P0 = u0 - x;
    if (p.VPU != 0.0f) VREF(mc) = ((P0 / p.VPU - s0) - VOTHSG(mc)) + ECOMP(mc);
  } else {
    s.state(2) = u0;
    VREF(mc) = (ECOMP(mc) - s0) - VOTHSG(mc);
  }
  s.state(0) = ECOMP(mc);
  s.state(1) = 0.0f;
  // The derivative filter starts at rest on the proportional part, as it does on no error with
  // the integrator.
  if (p.TNU == 0.0f && p.VPU != 0.0f && p.TDU != 0.0f)
    filtered_derivative_scaled_init(s.k(1), P0, p.KDU, p.TDU);
  if (p.TDU == 0.0f) tdu_not_positive(s);
}

// ---- Texts --------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "VREFmax [pu] Máxima consigna de tensión",                                // 1
    "VREFmin [pu] Mínima consigna de tensión",                                // 2
    "Tr [s] Constante de tiempo del transductor",                             // 3
    "VPU [pu] Ganancia proporcional del regulador de tensión",                // 4
    "TNU [s] Tiempo integral del regulador de tensión",                       // 5
    "KDU [s] Tiempo derivativo del regulador de tensión",                     // 6
    "TDU [s] Filtro derivativo del regulador de tensión",                     // 7
    "VRmax [pu] Límite máximo del regulador de tensión",                      // 8
    "VRmin [pu] Límite mínimo del regulador de tensión",                      // 9
    "Ta [s] Constante de tiempo del regulador de tensión",                    // 10
    "VPI [pu] Ganancia proporcional del regulador de corriente",              // 11
    "TNI [s] Tiempo integral del regulador de corriente",                     // 12
    "VMmax [pu] Límite máximo del regulador de corriente",                    // 13
    "VMmin [pu] Límite mínimo del regulador de corriente",                    // 14
    "Tif [s] Constante de tiempo del transductor de corriente de excitación", // 15
    "KP [pu] Factor de aporte de la fuente de tensión",                       // 16
    "KI [pu] Factor de aporte de la fuente de corriente",                     // 17
    "XL [pu] Reactancia de compensación",                                     // 18
    "THETAP [º] Ángulo de la fuente de tensión",                              // 19
    "KA (>0) [pu] Constante de la excitatriz auxiliar",                       // 20
    "KB [pu] Factor de normalización de la corriente de exc",                 // 21
    "KC [pu] Factor de caída de tensión por conmutación",                     // 22
    "KD [pu] Factor por reacción de armadura",                                // 23
    "KE [pu] Factor de saturación de la excitatriz principal",                // 24
    "KF [pu] Factor de magnetización de la excitatriz principal",             // 25
    "TE (>0) [s]  Constante de tiempo de la excitatriz principal",            // 26
    "E1 [pu] Punto de saturación 1",                                          // 27
    "S(E1) [pu] Factor de saturación en el punto 1",                          // 28
    "E2 [pu] Punto de saturación 2",                                          // 29
    "S(E2) [pu] Factor de saturación en el punto 2",                          // 30
    "IFminU [pu] Minima corriente de excitacion",                             // 31
    "IFmaxU [pu] Maxima corriente de excitacion",                             // 32
    "KPmn [pu] Ganancia proporcional del limitador de IFmin",                 // 33
    "TImn [s] Tiempo integral del limitador de IFmin",                        // 34
    "KPmx [pu] Ganancia proporcional del limitador de IFmax",                 // 35
    "TImx [s] Tiempo integral del limitador de IFmax",                        // 36
    "LIM1mx [pu] Maxima limitacion positiva",                                 // 37
    "LIM1mn [pu] Maxima limitacion negativa",                                 // 38
    "PSS.Pon [pu] Potencia de activación del PSS",                            // 39
    "PSS.Ton [s] Retardo de activación del PSS",                              // 40
    "PSS.Toff [s] Retardo de desactivación del PSS",                          // 41
    "IFLIMV.IFmax [pu] Maxima corriente de excitacion",                       // 42
    "IFLIMV.TI [s] Constante de tiempo para IF",                              // 43
    "IFLIMV.BM [pu] Banda muerta limitador corriente de excitacion",          // 44
    "IGLIM.IGmax [pu] Maxima corriente de estator",                           // 45
    "IGLIM.TI [s] Constante de tiempo para IG",                               // 46
    "IGLIM.BM [pu] Banda muerta limitador corriente de estator",              // 47
    "IGLIM.IGQp [pu] Limite positivo de corriente reactiva",                  // 48
    "IGLIM.IGQn [pu] Limite negativo de corriente reactiva",                  // 49
    "KI [pu] Ganancia del integrador del limitador IFLIMV/IGLIM",             // 50
    "Lmax [pu] Maxima limitacion positiva",                                   // 51
    "Lmin [pu] Maxima limitacion negativa",                                   // 52
    "VHz.UMAX [pu] Limite maximo de tension",                                 // 53
    "VHz.VHzFUMAX [pu] Frecuencia para limite maximo de tension",             // 54
    "VHz.VHzFU0 [pu] Frecuencia para tension cero",                           // 55
    "VHz.Umin [pu] Limite minimo de tension",                                 // 56
    "VHz.FUmin [pu] Frecuencia para limite minimo de tension",                // 57
    "VHz.KP [pu] Ganancia proporcional del limitador",                        // 58
    "VHz.TI [pu] Constante de tiempo integral del limitador",                 // 59
    "VHz.KF [pu] Ganancia para estatismo de frecuencia",                      // 60
    "VHz.Lmax [pu] Maxima limitacion positiva",                               // 61
    "VHz.Lmin [pu] Maxima limitacion negativa",                               // 62
    "ANG.Dlim [º] Maximo angulo de carga",                                    // 63
    "ANG.KP [pu] Ganancia proporcional del limitador",                        // 64
    "ANG.TI [pu] Constante de tiempo integral del limitador",                 // 65
    "ANG.dDlim [º/s] Maxima derivada de angulo de carga",                     // 66
    "ANG.KD [pu] Ganancia derivativa del limitador",                          // 67
    "ANG.TD [s] Constante de tiempo del limitador",                           // 68
    "ANG.L1 [pu] Maxima limitacion proporcional-integral",                    // 69
    "ANG.L2 [pu] Maxima limitacion derivativa",                               // 70
    "ANG.Xq [pu] Reactancia de eje q del generador",                          // 71
    "ANG.Xn [pu] Reactancia del transformador de bloque",                     // 72
};

const char *const kIconTexts[] = {
    "Tipo de excitatriz: 0 - Estática, 1 - Brushless PMG, 2 - Brushless autoexcitada",
    "Realimentación de corriente: 0 - No, 1 - Si",
    "IFLIMU:: 0-OFF, 1-ON",
    "IFLIMV: 0-OFF, 1-ON",
    "IGLIM: 0-OFF, 1-ON",
    "UEL: 0-OFF, 1-ANGLIM, 2-Externo",
    "VHz: 0-OFF, 1-ON",
};

const RecordRow kRecordRows[] = {
    icon_row(5, 13, "   "),      // ICON 1-5
    icon_row(2, 13, "   "),      // ICON 6-7
    con_rows(5, "       ", "/"), // CON 1-70 five to a line, CON 71-72 and the "/"
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = "  VREFmax   VREFmin   TR        VPU       TNU       KDU       TDU",
     .values = cons(1, 7)},
    {.titles = "  VRmax     VRmin     Ta        VPI       TNI       VMmax     VMmin     TIF",
     .values = cons(8, 8)},
    exciter::static_stage_group(16),
    exciter::brushless_stage_group(20),
    {.section = "- IFLIMU",
     .titles = "  IFmin     IFmax     KP_IFmin  KI_IFmin  KP_IFmax  KI_IFmax  LIM1max   LIM1min",
     .values = cons(31, 8)},
    {.section = "- ACTIVACIÓN PSS",
     .titles = "  PSS.Pon   PSS.Ton   PSS.Toff",
     .values = cons(39, 3)},
    {.section = "- IFLIMV", .titles = "  IF.IFmax  IF.TI     IF.BM", .values = cons(42, 3)},
    {.section = "- IGLIM",
     .titles = "  IG.IGmax  IG.TI     IG.BM     IG.IGQp   IG.IGQn",
     .values = cons(45, 5)},
    {.section = "- LIM", .titles = "  KI        Lmax      Lmin      ", .values = cons(50, 3)},
    {.section = "- V/Hz",
     .titles = "  VHz.Umax  VHz.FUmax VHz.FU0   VHz.Umin  VHz.FUmin VHz.KP    VHz.KI    VHz.KF    "
               "VHz.Lmax  VHz.Lmin",
     .values = cons(53, 10)},
    {.section = "- ANGLIM / PQLIM",
     .titles = "  ANG.Dlim  ANG.KP    ANG.TI    ANG.dDLIM ANG.KD    ANG.TD    ANG.L1    ANG.L2    "
               "ANG.Xq    ANG.Xn",
     .values = cons(63, 10)},
    exciter::kStageChoiceGroup,
    {.section = "- REALIMENTACION LAZO DE CORRIENTE DE CAMPO: 0 - No, 1 - Si",
     .titles = "  LAZO_IF",
     .values = icons(2, 1, Iw(6))},
    {.section = "ACTIVACION DE LIMITADORES",
     .titles = "  IFLIMU    IFLIMV    IGLIM     UEL       V/Hz",
     .values = icons(3, 5, Iw(10))},
};

// Every rule passes only when its ranges hold, so a parameter without a value fails.
const Rule kRules[] = {
    passes(" TR  = ", con(3), ge(0.0f), lt(0.5f)),
    passes(" VPU  = ", con(4), ge(0.0f), le(75.0f)),
    passes(" TNU  = ", con(5), ge(0.0f), le(75.0f)),
    passes(" KDU  = ", con(6), ge(0.0f), le(75.0f)),
    passes(" TDU  = ", con(7), gt(0.0f), le(1.0f)),
    passes(" VRmax  = ", con(8), ge(0.0f), le(10.0f)),
    passes(" VRmin  = ", con(9), ge(-6.0f), le(0.0f)),
    passes(" TA  = ", con(10), ge(0.0f), lt(1.0f)),
    passes(" VPI  = ", con(11), ge(0.0f), le(500.0f)),
    passes(" TNI  = ", con(12), ge(0.0f), le(18.0f)),
    passes(" VMmax  = ", con(13), ge(0.8f), le(118.0f)),
    passes(" VMmin  = ", con(14), ge(-118.8f), le(0.0f)),
    passes(" KP  = ", con(16), ge(1.0f), lt(100.0f)),
    passes(" KI  = ", con(17), ge(0.0f), le(1.1f)),
    passes(" XL  = ", con(18), ge(0.0f), lt(0.5f)),
    passes(" THETAP  = ", con(19), gt(-90.0f), lt(90.0f)),
    passes(" VREFmax  = ", con(1), gt(1.0f), lt(2.0f)),
    passes(" VREFmin  = ", con(2), gt(0.0f), lt(1.0f)),
    passes(" KA  = ", con(20), ge(0.0f)),
    passes(" KB  = ", con(21), ge(0.0f), le(10.0f)),
    passes(" KC  = ", con(22), ge(0.0f), le(10.0f)),
    passes(" KD  = ", con(23), ge(0.0f), le(10.0f)),
    passes(" KE  = ", con(24), ge(0.0f), le(10.0f)),
    passes(" KF  = ", con(25), ge(0.0f), le(10.0f)),
    passes(" TE  = ", con(26), ge(two_delt_bound())),
    passes(" E1  = ", con(27), lt(con(29)), ge(0.0f)),
    passes(" S(E1)  = ", con(28), lt(con(30)), ge(0.0f)),
    passes(" E2  = ", con(29), gt(con(27)), le(20.0f)),
    passes(" S(E2)  = ", con(30), gt(con(28)), le(20.0f)),
    passes(" IFmin  = ", con(31), ge(0.0f), lt(con(32))),
    passes(" IFmax  = ", con(32), ge(0.0f), gt(con(31))),
    passes(" KPmn  = ", con(33), ge(0.0f)),
    passes(" TImn  = ", con(34), ge(0.0f)),
    passes(" KPmx  = ", con(35), ge(0.0f)),
    passes(" TImx  = ", con(36), ge(0.0f)),
    passes(" LIM1mx  = ", con(37), ge(0.0f)),
    passes(" LIM1mn  = ", con(38), le(0.0f)),
    passes(" PSSon  = ", con(39), ge(0.0f)),
    passes(" PSSTon  = ", con(40), ge(0.0f)),
    passes(" PSSToff  = ", con(41), ge(0.0f)),
    passes(" IFMAXV  = ", con(42), ge(0.5f), le(1.5f)),
    passes(" IFBM  = ", con(44), ge(0.0f)),
    passes(" KILIM  = ", con(50), ge(0.0f)),
    passes(" IGTI  = ", con(46), ge(0.0f)),
    passes(" IGBM  = ", con(47), ge(0.0f)),
    passes(" IGQP  = ", con(48), ge(0.0f)),
    passes(" IGQN  = ", con(49), ge(0.0f)),
    passes(" LMAX  = ", con(51), ge(0.0f)),
    passes(" LMIN  = ", con(52), le(0.0f)),
    passes(" VHzUMAX  = ", con(53), ge(0.0f)),
    passes(" VHzFUMAX  = ", con(54), ge(0.0f)),
    passes(" VHzFU0  = ", con(55), ge(0.0f)),
    passes(" VHzUMIN  = ", con(56), ge(0.0f)),
    passes(" VHzFUMIN  = ", con(57), ge(0.0f)),
    passes(" VHzKP  = ", con(58), ge(0.0f)),
    passes(" VHzTI  = ", con(59), ge(0.0f)),
    passes(" VHzKF  = ", con(60), ge(0.0f)),
    passes(" VHzLMAX  = ", con(61), ge(0.0f)),
    passes(" VHzLMIN  = ", con(62), le(0.0f)),
    passes(" ANGDLIM  = ", con(63), ge(0.0f)),
    passes(" ANGKP  = ", con(64), ge(0.0f)),
    passes(" ANGTI  = ", con(65), ge(0.0f)),
    passes(" ANGdDLIM  = ", con(66), ge(0.0f)),
    passes(" ANGKD  = ", con(67), ge(0.0f)),
    passes(" ANGTD  = ", con(68), ge(0.0f)),
    passes(" ANGL1  = ", con(69), ge(0.0f)),
    passes(" ANGL2  = ", con(70), ge(0.0f)),
    passes(" ANGXQ  = ", con(71), ge(0.0f)),
    passes(" ANGXN  = ", con(72), gt(0.0f)),
};
static_assert(sizeof kRules / sizeof kRules[0] == 69);

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'ANDRITZ_GMR3' 4 0   ",
               .counts = true,
               .rows = kRecordRows,
               .end = nullptr},
    .report = exciter::spaced_report(" ** ANDRITZ_GMR3 **  BUS X-- NAME --X BASEKV MC    "
                                     "I C O N S     C O N S     S T A T E S     V A R S",
                                     kGroups, 6),
    .check = {.rules = kRules, .end = CheckEnd::AllClearUnidad},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model ANDRITZ_GMR3;
constinit const Model ANDRITZ_GMR3 = machine_model(
    kName, kExciter, {7, 72, 16, 13}, Dispatch::DescriptionsFirst, Guard::OffLineReturn, initialise,
    derivative, output, &kTexts, {.counts_below_one = true});
} // namespace zov::models
