// ALSTOM_HPC640: hydro-turbine governor that hands its distributor gate to the hydraulic plant
// model of its unit through VAR(L+3).
//
// Signal chain: speed error (reference V0 + GREF) -> deadband while loaded -> power regulator
// (integral S5 with a 0.01 deadband) correcting the feed-forward of the FF vs P curve -> feed-
// forward ramp S4 -> speed PID (integral S1, derivative from the 0.1 s lag S2 of -SPEED) with
// its vacío / carga / disturbio gain sets -> opening limiter -> gate regulator and servo valve S6
// -> servo gate S7 -> G vs GC curve -> plant gate V3.
//
// Operating state INTICN(M): 2 parked, 0 no load, +1 loaded with an ALSTOM_HPC840 exciter on the
// machine (which gets the PSS blocking requests), -1 loaded with any other exciter. A loaded unit
// may switch to its disturbance gains (flag INTICN(M+1)) on a large speed error or acceleration.
//
// States: S0 measured power [MW], S1 PID integral, S2 lag of -SPEED, S3 power reference after its
// ramp, S4 feed-forward ramp, S5 power-regulator integral, S6 servo valve, S7 servo gate G,
// S8 lag of SPEED for the disturbance detector.
// VARs: V0 speed reference, V1 power reference [MW], V2 opening demand, V3 plant gate GC,
// V4 load debounce timer, V5 release timer of the disturbance mode.
#include "blocks/curves.h"
#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/timers.h"
#include "frame/fmath.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
extern const Model ALSTOM_HPC640;
}

namespace {

using namespace zov;

// Operating states.
constexpr int kParked = 2;
constexpr int kNoLoad = 0;
constexpr int kLoadedHpc840 = 1;
constexpr int kLoadedOther = -1;

// Slot layout.
constexpr int S0 = 0, S1 = 1, S2 = 2, S3 = 3, S4 = 4, S5 = 5, S6 = 6, S7 = 7, S8 = 8;
constexpr int V0 = 0, V1 = 1, V2 = 2, V3 = 3, V4 = 4, V5 = 5;
constexpr int kState = 0, kDisturbance = 1;   // INTICN(M+n)
constexpr int kModoDisturbio = 0, kNP = 1;    // ICON(M+n)
constexpr int kFFCurve = 28, kGateCurve = 48; // first CON (from J) of each curve's pairs
constexpr int kFFPoints = 10, kGatePairs = 9;

// The parameters, read at the start of each operation.
struct Params {
  const float TRATE, TP, TI, ep, RP, RFF, Pmin, Pmax, BM;
  const float bgp_v, bgi_v, bgd_v, bgp_c, bgi_c, bgd_c, bgp_d, bgi_d, bgd_d;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve FFvsP; // P_i, FF_i
  const Curve GvsGC; // G_i, GC_i
  const int modo, NP;

  explicit Params(const Slot &s)
      : TRATE(s.con(0) == 0.0f ? MBASE(s.MC) : s.con(0)), TP(s.con(1)), TI(s.con(2)), ep(s.con(3)),
        RP(s.con(4)), RFF(s.con(5)), Pmin(s.con(6)), Pmax(s.con(7)), BM(s.con(8)), bgp_v(s.con(9)),
        bgi_v(s.con(10)), bgd_v(s.con(11)), bgp_c(s.con(12)), bgi_c(s.con(13)), bgd_c(s.con(14)),
        bgp_d(s.con(15)), bgi_d(s.con(16)), bgd_d(s.con(17)), APMAX(s.con(18)), APMIN(s.con(19)),
        KPG(s.con(20)), TDG(s.con(21)), KPSV(s.con(22)), TDSV(s.con(23)), VOP(s.con(24)),
        VCL(s.con(25)), GMAX(s.con(26)), GMIN(s.con(27)), FFvsP(pairs(&s.con(kFFCurve))),
        GvsGC(pairs(&s.con(kGateCurve))), modo(s.icon(kModoDisturbio)), NP(s.icon(kNP)) {}

  float ff(float p) const { return fixed_table(FFvsP, kFFPoints, p); }
  float ff_inverse(float f) const { return fixed_table(inverse(FFvsP), kFFPoints, f); }
  float gc(float g) const { return clamped_table(GvsGC, NP, kGatePairs, g); }
  float g_of_gc(float gc) const { return clamped_table(inverse(GvsGC), NP, kGatePairs, gc); }
};

bool loaded(int state) { return state == kLoadedHpc840 || state == kLoadedOther; }

// Electrical power on the turbine base.
float turbine_power(const Slot &s, const Params &p) { return (SBASE * PELEC(s.MC)) / p.TRATE; }

// ---- The unit's exciter -------------------------------------------------------------------
// Looked up on the machine's terminal bus. A machine whose NUMTRM is exactly 0 has no bus at all:
// it gets no lookup, and is treated as one whose exciter cannot be found.

bool has_bus(const Slot &s) { return NUMTRM(s.MC) != 0; }
int bus_number(const Slot &s) { return NUMBUS(NUMTRM(s.MC) < 0 ? -NUMTRM(s.MC) : NUMTRM(s.MC)); }

// The loaded state the exciter gives: +1 for an ALSTOM_HPC840, -1 for any other or none.
int loaded_state(const Slot &s) {
  if (!has_bus(s)) return kLoadedOther;
  static constexpr char kHpc840[16] = {'A', 'L', 'S', 'T', 'O', 'M', '_', 'H',
                                       'P', 'C', '8', '4', '0', ' ', ' ', ' '};
  char name[16];
  int ierr = 1;
  MDLNAM(bus_number(s), MACHID(s.MC).c, 2, "EXC", 3, name, 16, ierr);
  if (ierr != 0) return kLoadedOther;
  for (int i = 0; i < 16; ++i)
    if (name[i] != kHpc840[i]) return kLoadedOther;
  return kLoadedHpc840;
}

// PSS blocking request: the current TIME into the exciter's blocking timer, its VAR(L+8).
void request_pss_blocking(const Slot &s) {
  if (!has_bus(s)) return;
  int first = 0, ierr = 1;
  MDLIND(bus_number(s), MACHID(s.MC).c, 2, "EXC", 3, "VAR", 3, first, ierr);
  if (ierr != 0) return;
  VAR(first + 8) = TIME;
}

// ---- Disturbance mode ---------------------------------------------------------------------

void announce(const Slot &s, const char *status) {
  event(s, "ALSTOM_HPC640", " modo disturbio ", status);
}

// Loaded units only: switches the disturbio gains on at a large speed error dw or acceleration,
// and off once |dw| has stayed within 0.002 for more than 300 s.
void disturbance_mode(const Slot &s, const Params &p, float dw) {
  first_order_lag(s.k(S8), SPEED(s.MC), 0.2f);
  const float accel = s.dstate(S8);
  int &flag = s.inticn(kDisturbance);
  if (p.modo == 1 && (zov::fabs(dw) >= 0.006f || zov::fabs(accel) >= 0.001f) && flag == 0) {
    flag = 1;
    announce(s, "activado");
  }
  float &release = s.var(V5);
  timer_update(release, zov::fabs(dw) <= 0.002f);
  if (timer_elapsed_strict(release, 300.0f) && flag == 1) {
    release = kTimerOff;
    flag = 0;
    announce(s, "desactivado");
  }
}

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  GREF(s.MC) = 0.0f;
  if (PELEC(s.MC) < -0.001f || NUMTRM(s.MC) <= 0) {
    s.inticn(kState) = kParked;
    return;
  }
  const Params p(s);
  const float P = turbine_power(s, p);

  // Servo gate from the plant's preset gate.
  const float G0 = p.g_of_gc(s.var(V3));

  const int state = PELEC(s.MC) > 0.001f ? loaded_state(s) : kNoLoad;
  s.inticn(kState) = state;

  s.state(S0) = SBASE * PELEC(s.MC);
  s.state(S4) = loaded(state) ? P : p.Pmin;
  s.state(S1) = G0 - s.state(S4);
  s.state(S2) = 0.0f;
  s.state(S3) = P;

  // Power-regulator integral: what the feed-forward misses, within its bounds; beyond them the
  // power reference moves to the power whose feed-forward the bounded integral completes.
  s.state(S5) = P - p.ff(s.state(S3));
  if (zov::fabs(s.state(S5)) >= 0.1f) {
    s.state(S5) = clamp_low_wins(s.state(S5), -0.1f, 0.1f);
    s.state(S3) = p.ff_inverse(P - s.state(S5));
  }

  // Speed reference that starts the PID with a zero input.
  const float droop_error = loaded(state) ? s.state(S4) - s.state(S0) / p.TRATE : s.state(S4) - G0;
  s.var(V0) = (1.0f - p.ep * droop_error / 100.0f) + SPEED(s.MC);

  s.var(V1) = p.TRATE * s.state(S3);
  s.var(V2) = G0;
  s.var(V4) = kTimerOff;
  s.var(V5) = kTimerOff;
  s.state(S6) = 0.0f;
  s.state(S7) = G0;
  s.state(S8) = SPEED(s.MC);
  s.inticn(kDisturbance) = 0;
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Params p(s);
  int &state = s.inticn(kState);

  // Load debounce: the state follows the power across 0.001 once it has stayed there 0.1 s.
  float &debounce = s.var(V4);
  if (loaded(state)) {
    timer_update(debounce, PELEC(s.MC) <= 0.001f);
    if (timer_reached(debounce, 0.1f)) state = kNoLoad;
  } else {
    timer_update(debounce, PELEC(s.MC) > 0.001f);
    if (timer_reached(debounce, 0.1f)) state = loaded_state(s);
  }
  const bool on_load = loaded(state);

  // Power measurement and power-reference ramp.
  const float Pm = lag(s.k(S0), SBASE * PELEC(s.MC), p.TP) / p.TRATE;
  track(s.k(S3), s.var(V1) / p.TRATE, p.RP);
  const float Pref = s.state(S3);

  // Speed error, with its deadband while loaded.
  const float dw = ((GREF(s.MC) - 1.0f) - SPEED(s.MC)) + s.var(V0);
  const float e = on_load ? deadband(dw, p.BM) : dw;

  // Power regulator: integral with a 0.01 deadband on the power error.
  const float x = p.ep == 0.0f ? Pref - Pm : (Pref - Pm) + (100.0f / p.ep) * e;
  integrate(s.k(S5), deadband(x, 0.01f), p.TI);
  const float S5v = clamp_state(s.k(S5), -0.1f, 0.1f);

  // Feed-forward and its ramp, which holds at no load.
  const float F = clamp_low_wins(p.ff(Pref) + S5v, p.Pmin, p.Pmax);
  float dS4 = 0.0f;
  if (on_load)
    dS4 = track_2delt(s.k(S4), F, p.RFF);
  else
    freeze(s.k(S4));

  if (state == kLoadedHpc840 && zov::fabs(dS4) > 0.001f) request_pss_blocking(s);

  // Without a rate limit the feed-forward follows its input at once, in every state.
  if (p.RFF == 0.0f) force(s.k(S4), F);

  // Disturbance detector (its lag runs in every state, so that it stays a lag of the speed).
  if (on_load)
    disturbance_mode(s, p, dw);
  else
    first_order_lag(s.k(S8), SPEED(s.MC), 0.2f);

  // Gain set of the speed PID.
  float bgp = p.bgp_v, bgi = p.bgi_v, bgd = p.bgd_v;
  if (on_load) {
    const bool disturbio = s.inticn(kDisturbance) != 0;
    bgp = disturbio ? p.bgp_d : p.bgp_c;
    bgi = disturbio ? p.bgi_d : p.bgi_c;
    bgd = disturbio ? p.bgd_d : p.bgd_c;
  }

  // PID input: the droop acts on the feed-forward minus the power under load, minus the gate at
  // no load.
  const float S4v = s.state(S4);
  const float ed =
      on_load ? (S4v - Pm) * p.ep / 100.0f + e : (S4v - s.state(S7)) * p.ep / 100.0f + e;

  s.dstate(S1) = bgi * ed;
  first_order_lag(s.k(S2), -SPEED(s.MC), 0.1f);
  const float S1v = clamp_state(s.k(S1), -1.0f, 1.0f);

  s.var(V2) = ((derivative_of_lag(s.k(S2), bgd) + S1v) + S4v) + bgp * ed;

  // Opening limiter, gate speed limits and servo.
  const float a = clamp_low_wins(s.var(V2), p.APMIN, p.APMAX);
  s.dstate(S7) = clamp_low_wins(s.state(S6), p.VCL, p.VOP);
  const float gate = clamp_state(s.k(S7), p.GMIN, p.GMAX);
  one_step_pd_servo(s.k(S6), a - gate, p.KPG, p.TDG, p.KPSV, p.TDSV);

  // The plant gate, handed to the hydraulic plant model.
  s.var(V3) = p.gc(gate);
}

// ---- MODE 3 -------------------------------------------------------------------------------

void output(const Slot &s) {
  const Params p(s);
  s.var(V3) = p.gc(s.state(S7));
}

// ---- Texts --------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TRATE [MW] Potencia nominal de la turbina",
    "TP [s] Constante de tiempo de medición de potencia",
    "TI [s] Constante de tiempo integral del regulador de potencia",
    "ep [%] Estatismo permanente",
    "RP [pu/s] Limitador de rampa de potencia",
    "RFF [pu/s] Limitador de rampa de feedforward",
    "Pmin [pu] Mínima potencia activa",
    "Pmax [pu] Máxima potencia activa",
    "BM [pu] Banda muerta de medición de velocidad",
    "bgp_v [pu] Ganancia proporcional del regulador en vacio",
    "bgi_v [1/s] Ganancia integral del regulador en vacio",
    "bgd_v [s] Constante de tiempo derivativa del regulador en vacio",
    "bgp_c [pu] Ganancia proporcional del regulador en carga",
    "bgi_c [1/s] Ganancia integral del regulador en carga",
    "bgd_c [s] Constante de tiempo derivativa del regulador en carga",
    "bgp_d [pu] Ganancia proporcional del regulador en disturbio",
    "bgi_d [1/s] Ganancia integral del regulador en disturbio",
    "bgd_d [s] Constante de tiempo derivativa del regulador en disturbio",
    "APMAX [pu] Limitador de apertura máxima.",
    "APMIN [pu] Limitadore de apertura mínima.",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.",
    "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
    "P1 [pu] Punto P1 de la curva FF vs P",
    "FF1 [pu] Punto FF1 de la curva FF vs P",
    "P2 [pu] Punto P2 de la curva FF vs P",
    "FF2 [pu] Punto FF2 de la curva FF vs P",
    "P3 [pu] Punto P3 de la curva FF vs P",
    "FF3 [pu] Punto FF3 de la curva FF vs P",
    "P4 [pu] Punto P4 de la curva FF vs P",
    "FF4 [pu] Punto FF4 de la curva FF vs P",
    "P5 [pu] Punto P5 de la curva FF vs P",
    "FF5 [pu] Punto FF5 de la curva FF vs P",
    "P6 [pu] Punto P6 de la curva FF vs P",
    "FF6 [pu] Punto FF6 de la curva FF vs P",
    "P7 [pu] Punto P7 de la curva FF vs P",
    "FF7 [pu] Punto FF7 de la curva FF vs P",
    "P8 [pu] Punto P8 de la curva FF vs P",
    "FF8 [pu] Punto FF8 de la curva FF vs P",
    "P9 [pu] Punto P9 de la curva FF vs P",
    "FF9 [pu] Punto FF9 de la curva FF vs P",
    "P10 [pu] Punto P10 de la curva FF vs P",
    "FF10 [pu] Punto FF10 de la curva FF vs P",
};
const char *const kIconTexts[] = {
    "Modo disturbio: 1-Si, 0-No.",
    "NP Cantidad de puntos G vs GC.",
};
// The nine G vs GC pairs after the 48 scalar CONs and FF vs P points.
const Series kPoints[] = {g_points(48, kGatePairs), gc_points(48, kGatePairs)};

const RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};

const Group kGroups[] = {
    {.titles = "TRATE     TP        TI        ep        RP        RFF       Pmin      Pmax      "
               "BM",
     .values = cons(1, 9)},
    {.titles = "bgp_v     bgi_v     bgd_v     bgp_c     bgi_c     bgd_c     bgp_d     bgi_d     "
               "bgd_d",
     .values = cons(10, 9)},
    {.titles = "APMAX     APMIN     KPG       TDG       KPSV      TDSV      VOP       VCL       "
               "GMAX      GMIN",
     .values = cons(19, 10)},
    {.titles = "P1        FF1       P2        FF2       P3        FF3       P4        FF4       "
               "P5        FF5",
     .values = cons(29, 10)},
    {.titles = "P6        FF6       P7        FF7       P8        FF8       P9        FF9       "
               "P10       FF10",
     .values = cons(39, 10)},
    {.section = "-  PUNTOS G vs GC  -",
     .rule = "-------------------",
     .values = cons(49, 2 * kGatePairs, Fw(10, 3), 2)},
    {.titles = "  MODO      NP", .values = icons(1, 2, Iw(10))},
};

// Every parameter but the curve points must not be negative; the closing rate is entered as a
// negative number. The rating is tested as used.
const Rule kRules[] = {
    fails(" TRATE =", rating(1), lt(0.0f)), fails(" TP =", con(2), lt(0.0f)),
    fails(" TI =", con(3), lt(0.0f)),       fails(" ep =", con(4), lt(0.0f)),
    fails(" RP =", con(5), lt(0.0f)),       fails(" RFF =", con(6), lt(0.0f)),
    fails(" Pmin =", con(7), lt(0.0f)),     fails(" Pmax =", con(8), lt(0.0f)),
    fails(" BM =", con(9), lt(0.0f)),       fails(" bgp_v =", con(10), lt(0.0f)),
    fails(" bgi_v =", con(11), lt(0.0f)),   fails(" bgd_v =", con(12), lt(0.0f)),
    fails(" bgp_c =", con(13), lt(0.0f)),   fails(" bgi_c =", con(14), lt(0.0f)),
    fails(" bgd_c =", con(15), lt(0.0f)),   fails(" bgp_d =", con(16), lt(0.0f)),
    fails(" bgi_d =", con(17), lt(0.0f)),   fails(" bgd_d =", con(18), lt(0.0f)),
    fails(" APMAX =", con(19), lt(0.0f)),   fails(" APMIN =", con(20), lt(0.0f)),
    fails(" KPG =", con(21), lt(0.0f)),     fails(" TDG =", con(22), lt(0.0f)),
    fails(" KPSV =", con(23), lt(0.0f)),    fails(" TDSV =", con(24), lt(0.0f)),
    fails(" VOP =", con(25), lt(0.0f)),     fails(" VCL =", con(26), gt(0.0f)),
    fails(" GMAX =", con(27), lt(0.0f)),    fails(" GMIN =", con(28), lt(0.0f)),
    fails(" P1 =", con(29), lt(0.0f)),      fails(" FF1 =", con(30), lt(0.0f)),
    fails(" P2 =", con(31), lt(0.0f)),      fails(" FF2 =", con(32), lt(0.0f)),
    fails(" P3 =", con(33), lt(0.0f)),      fails(" FF3 =", con(34), lt(0.0f)),
    fails(" P4 =", con(35), lt(0.0f)),      fails(" FF4 =", con(36), lt(0.0f)),
    fails(" P5 =", con(37), lt(0.0f)),      fails(" FF5 =", con(38), lt(0.0f)),
    fails(" P6 =", con(39), lt(0.0f)),      fails(" FF6 =", con(40), lt(0.0f)),
    fails(" P7 =", con(41), lt(0.0f)),      fails(" FF7 =", con(42), lt(0.0f)),
    fails(" P8 =", con(43), lt(0.0f)),      fails(" FF8 =", con(44), lt(0.0f)),
    fails(" P9 =", con(45), lt(0.0f)),      fails(" FF9 =", con(46), lt(0.0f)),
    fails(" P10 =", con(47), lt(0.0f)),     fails(" FF10 =", con(48), lt(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts, .con_series = kPoints},
    .record = {.fixed = " 'ALSTOM_HPC640' 5 0      2 66 9 6", .rows = kRecordRows},
    .report = {.header = {.title = " ** ALSTOM_HPC640 **  BUS X-- NAME --X BASEKV MC     ICONS   "
                                   "       CONS         STATES         VARS"},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

namespace zov::models {
constinit const Model ALSTOM_HPC640 = machine_model(
    "ALSTOM_HPC640", kGovernor, {2, 66, 9, 6}, Dispatch::GuardFirst, Guard::ReferenceZeroing,
    initialise, derivative, output, &kTexts, {.parks = true});
} // namespace zov::models
