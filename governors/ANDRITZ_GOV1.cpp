// ANDRITZ_GOV1 and ANDRITZ_GOV1_FN: hydro-turbine governor with power, speed and opening modes
// that hands its distributor gate to the hydraulic plant model of its unit through VAR(L+3).
// ANDRITZ_GOV1_FN is the same governor with two notch filters on the measured speed.
//
// Signal chain: [notch filters on 1 + SPEED, S8..S11] -> speed deadband-to-1 n -> droop signal
// S2 (lag of (100/bP)*(V0 - n)) -> power error with the power reference ramp S4 -> power PI
// (integral S1, output in [0, 1]) -> opening ramp S7 (power mode); speed PID with its droop solved
// in closed form (integral S3, previous error V5, output in [0, 1]); opening reference V2 ->
// the mode's demand -> opening limiter -> gate S6 -> two-stage servo (servo valve S5, previous
// errors V6, V7) -> G vs GC curve -> plant gate V3.
//
// Operating state INTICN(M): 2 parked, 0 no load, 1 loaded, switched by a 0.1 s load debounce
// (V4). While the machine is off line the opening limiter's upper bound is 0.
//
// States: S0 measured power [MW], S1 power PI integral, S2 droop signal, S3 speed PID integral,
// S4 power reference ramp [pu of the rating], S5 servo valve, S6 servo gate G, S7 opening ramp;
// _FN: S8, S9 notch 1 rate and position, S10, S11 notch 2.
// VARs: V0 speed reference, V1 power reference [MW], V2 opening reference, V3 plant gate GC,
// V4 load debounce timer, V5 previous speed error, V6 previous gate error, V7 previous servo-valve
// error; _FN: V8 notch 1 output, V9 filtered absolute speed.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
extern const Model ANDRITZ_GOV1;
extern const Model ANDRITZ_GOV1_FN;
} // namespace zov::models

namespace {

using namespace zov;

// Operating states.
constexpr int kParked = 2;
constexpr int kNoLoad = 0;
constexpr int kLoaded = 1;

// Slot layout.
constexpr int S0 = 0, S1 = 1, S2 = 2, S3 = 3, S4 = 4, S5 = 5, S6 = 6, S7 = 7;
constexpr int S8 = 8, S9 = 9, S10 = 10, S11 = 11;
constexpr int V0 = 0, V1 = 1, V2 = 2, V3 = 3, V4 = 4, V5 = 5, V6 = 6, V7 = 7, V8 = 8, V9 = 9;
constexpr int kState = 0;                     // INTICN(M)
constexpr int kModo = 0, kNP = 1, kNotch = 2; // ICON(M+n)
constexpr int kGatePairs = 5;

// The parameters, read at the start of each operation. The _FN variant holds its four notch
// parameters after TRATE; the others follow in the same order.
template <bool FN> struct Params {
  static constexpr int o = FN ? 4 : 0; // offset of RP..GMIN and the curve

  const float TR, W01, WB1, W02, WB2;
  const float RP, TP, KPP, TNP, bP, Tn, BM, KPn, TNn, TDn, RAP;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve GvsGC; // G_i, GC_i
  const int modo, NP, notch;

  explicit Params(const Slot &s)
      : TR(s.con(0) == 0.0f ? MBASE(s.MC) : s.con(0)), W01(FN ? s.con(1) : 0.0f),
        WB1(FN ? s.con(2) : 0.0f), W02(FN ? s.con(3) : 0.0f), WB2(FN ? s.con(4) : 0.0f),
        RP(s.con(1 + o)), TP(s.con(2 + o)), KPP(s.con(3 + o)), TNP(s.con(4 + o)), bP(s.con(5 + o)),
        Tn(s.con(6 + o)), BM(s.con(7 + o)), KPn(s.con(8 + o)), TNn(s.con(9 + o)),
        TDn(s.con(10 + o)), RAP(s.con(11 + o)),
        // The opening limiter closes the gate while the machine is off line.
        APMAX(NUMTRM(s.MC) <= 0 ? 0.0f : s.con(12 + o)), APMIN(s.con(13 + o)), KPG(s.con(14 + o)),
        TDG(s.con(15 + o)), KPSV(s.con(16 + o)), TDSV(s.con(17 + o)), VOP(s.con(18 + o)),
        VCL(s.con(19 + o)), GMAX(s.con(20 + o)), GMIN(s.con(21 + o)), GvsGC(pairs(&s.con(22 + o))),
        modo(s.icon(kModo)), NP(s.icon(kNP)), notch(FN ? s.icon(kNotch) : 0) {}

  float gc(float g) const { return clamped_table(GvsGC, NP, kGatePairs, g); }
  float g_of_gc(float gc) const { return clamped_table(inverse(GvsGC), NP, kGatePairs, gc); }
};

// Electrical power in MW.
float power_mw(const Slot &s) { return SBASE * PELEC(s.MC); }

// ---- MODE 1 -------------------------------------------------------------------------------

template <bool FN> void initialise(const Slot &s) {
  GREF(s.MC) = 0.0f;
  if (PELEC(s.MC) < -0.001f || NUMTRM(s.MC) <= 0) {
    s.inticn(kState) = kParked;
    return;
  }
  const Params<FN> p(s);

  // Servo gate from the plant's preset gate.
  const float G0 = p.g_of_gc(s.var(V3));

  // A loaded unit in the power or opening mode starts loaded, the speed PID (which does not drive
  // the gate) at the first curve point; otherwise, also loaded in the speed mode, it starts at no
  // load with the speed PID in equilibrium at G0.
  if (PELEC(s.MC) > 0.001f && p.modo != 2) {
    s.inticn(kState) = kLoaded;
    s.var(V0) = 1.0f;
    s.state(S3) = p.NP >= 3 ? p.GvsGC.X(1) : 0.15f;
  } else {
    s.inticn(kState) = kNoLoad;
    s.var(V0) = (p.bP / 100.0f) * G0 + 1.0f;
    s.state(S3) = G0;
  }

  s.var(V1) = power_mw(s);
  s.var(V2) = G0;
  s.var(V4) = kTimerOff;
  s.state(S6) = G0;
  s.state(S7) = G0;
  s.state(S5) = 0.0f;
  s.state(S4) = power_mw(s) / p.TR;
  s.var(V5) = 0.0f;
  s.var(V6) = 0.0f;
  s.var(V7) = 0.0f;

  if constexpr (FN) {
    // Both notch filters in steady state on the absolute speed, whatever their switch.
    const float w = 1.0f + SPEED(s.MC);
    notch_init(s.k(S8), s.k(S9), w, p.W01);
    notch_init(s.k(S10), s.k(S11), w, p.W02);
    s.var(V8) = (1.0f - p.WB1 * s.state(S8)) + SPEED(s.MC);
    s.var(V9) = s.var(V8) - p.WB2 * s.state(S10);
  }

  const float n = deadband_to_1(SPEED(s.MC), p.BM);
  s.state(S2) = p.bP != 0.0f ? (100.0f / p.bP) * (s.var(V0) - n) : 0.0f;
  s.state(S1) = G0;
  s.state(S0) = power_mw(s);
}

// ---- MODE 2 -------------------------------------------------------------------------------

template <bool FN> void derivative(const Slot &s) {
  const Params<FN> p(s);
  int &state = s.inticn(kState);

  // Load debounce: the state follows the power across 0.001 once it has stayed there 0.1 s.
  float &debounce = s.var(V4);
  if (state == kLoaded) {
    timer_update(debounce, PELEC(s.MC) <= 0.001f);
    if (timer_reached(debounce, 0.1f)) state = kNoLoad;
  } else {
    timer_update(debounce, PELEC(s.MC) > 0.001f);
    if (timer_reached(debounce, 0.1f)) state = kLoaded;
  }
  const bool loaded = state == kLoaded;

  // Power measurement.
  const float Pm = lag(s.k(S0), power_mw(s), p.TP);

  // Measured speed through its deadband; with the notch filters (switched on by their ICON in
  // every call) on the filtered absolute speed. While they are off their states are held.
  float n;
  if constexpr (FN) {
    if (p.notch == 1) {
      s.var(V8) = notch_on_speed(s.k(S8), s.k(S9), SPEED(s.MC), p.W01, p.WB1);
      s.var(V9) = notch(s.k(S10), s.k(S11), s.var(V8), p.W02, p.WB2);
    } else {
      s.var(V9) = 1.0f + SPEED(s.MC);
      for (int k : {S8, S9, S10, S11}) freeze(s.k(k));
    }
    n = deadband_to_1_abs(s.var(V9), p.BM);
  } else {
    n = deadband_to_1(SPEED(s.MC), p.BM);
  }

  // Droop signal.
  float droop;
  if (p.bP != 0.0f) {
    droop = lag(s.k(S2), (100.0f / p.bP) * (s.var(V0) - n), p.Tn);
  } else {
    freeze(s.k(S2));
    droop = s.state(S2);
  }

  // Power reference ramp and power error.
  track(s.k(S4), s.var(V1) / p.TR, p.RP);
  const float ep = ((s.state(S4) - Pm / p.TR) + droop) + GREF(s.MC);

  // Power PI, held at 0 at no load or without an integral time; its output in [0, 1].
  const float pp = p.KPP * ep;
  if (p.TNP == 0.0f || !loaded)
    force_zero(s.k(S1));
  else
    s.dstate(S1) = pp / p.TNP;
  const float u = window(s.k(S1), pp + s.state(S1), 0.0f, 1.0f, -pp, 1.0f - pp);

  // Opening ramp of the power mode (held at RAP = 0, and at no load).
  if (loaded)
    track_no_unlimited(s.k(S7), u, p.RAP);
  else
    freeze(s.k(S7));

  // Speed PID with the droop on its own output solved in closed form: the error e that meets
  // e = (V0 + GREF - n) - b*y, with the previous error's term of the derivative.
  const float b = p.bP / 100.0f;
  const float previous = ((p.KPn * p.TDn) * s.var(V5)) / DELT;
  const float e = ((((b * (previous - s.state(S3))) + s.var(V0)) - n) + GREF(s.MC)) /
                  ((b * p.KPn) * (p.TDn / DELT + 1.0f) + 1.0f);
  if (p.TNn != 0.0f)
    s.dstate(S3) = (p.KPn * e) / p.TNn;
  else
    force_zero(s.k(S3));
  const float gain = (p.TDn / DELT + 1.0f) * p.KPn;
  const float y_raw = (s.state(S3) - previous) + gain * e;
  s.var(V5) = e;
  // Output in [0, 1]; the back-calculation leaves the previous error's term out.
  const float y = window(s.k(S3), y_raw, 0.0f, 1.0f, -(gain * e), 1.0f - gain * e);

  // The mode's demand: the speed PID at no load or in the speed mode, the opening ramp in the
  // power mode, the opening reference in every other mode.
  float demand;
  if (!loaded || p.modo == 2)
    demand = y;
  else if (p.modo == 1)
    demand = s.state(S7);
  else
    demand = s.var(V2) + GREF(s.MC);

  // Opening limiter, gate rate limits and bounds, two-stage servo.
  const float a = clamp_low_wins(demand, p.APMIN, p.APMAX);
  s.dstate(S6) = clamp_low_wins(s.state(S5), p.VCL, p.VOP);
  const float gate = clamp_state(s.k(S6), p.GMIN, p.GMAX);
  two_stage_servo(s.k(S5), s.var(V6), s.var(V7), a - gate, p.KPG, p.TDG, p.KPSV, p.TDSV);

  // The plant gate, handed to the hydraulic plant model.
  s.var(V3) = p.gc(gate);
}

// ---- MODE 3 -------------------------------------------------------------------------------

template <bool FN> void output(const Slot &s) {
  const Params<FN> p(s);
  s.var(V3) = p.gc(s.state(S6));
}

// ---- Texts --------------------------------------------------------------------------------

#define ZOV_GOV1_TEXTS                                                                             \
  "RP [pu/s] Limitador de rampa de potencia.",                                                     \
      "TP [s] Constante de tiempo de medición de potencia.",                                       \
      "KPP [pu] Ganancia proporcional del regulador de potencia.",                                 \
      "TNP [s] Constante de tiempo integral del regulador de potencia.",                           \
      "bP [%] Estatismo permanente.", "Tn [s] Constante de tiempo de medición de velocidad.",      \
      "BM [pu] Banda muerta de medición de velocidad.",                                            \
      "KPn [pu] Ganancia proporcional del regulador de velocidad.",                                \
      "TNn [s] Constante de tiempo integral del regulador de velocidad.",                          \
      "TDn [s] Constante de tiempo derivativa del regulador de velocidad.",                        \
      "RAP [pu/s] Limitador de rampa de apertura por potencia.",                                   \
      "APMAX [pu] Limitador de apertura máxima.", "APMIN [pu] Limitador de apertura mínima.",      \
      "KPG [pu] Ganancia proporcional del regulador de apertura.",                                 \
      "TDG [s] Constante de tiempo derivativa del regulador de apertura.",                         \
      "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",                            \
      "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",                    \
      "VOP [pu/s] Velocidad de apertura del distribuidor.",                                        \
      "VCL [pu/s] Velocidad de cierre del distribuidor.", "GMAX [pu] Apertura máxima.",            \
      "GMIN [pu] Apertura mínima."

const char *const kConTexts[] = {"TRATE [MW] Potencia nominal de la turbina.", ZOV_GOV1_TEXTS};
const char *const kConTextsFN[] = {"TRATE [MW] Potencia nominal de la turbina.",
                                   "W01^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 1.",
                                   "WB1 [rad/s] Ancho de banda del filtro notch 1.",
                                   "W02^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 2.",
                                   "WB2 [rad/s] Ancho de banda del filtro notch 2.",
                                   ZOV_GOV1_TEXTS};
#undef ZOV_GOV1_TEXTS

const char *const kIconTexts[] = {
    "Modo Modo de control: 1-Potencia, 2-Velocidad, 3-Apertura.",
    "NP Cantidad de puntos G vs GC.",
    "Filtro Notch: 0: OFF - 1: ON",
};
// The five G vs GC pairs after the scalar CONs.
const Series kPoints[] = {g_points(22, kGatePairs), gc_points(22, kGatePairs)};
const Series kPointsFN[] = {g_points(26, kGatePairs), gc_points(26, kGatePairs)};

const RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};
const RecordRow kRecordRowsFN[] = {icon_row(3, 9), con_rows(5)};

const Group kGroups[] = {
    {.titles = "  TRATE     RP        TP        KPP       TNP       bp        TN        BM",
     .values = cons(1, 8),
     .indent = 0},
    {.titles = "  KPN       TNN       TDN       RAP       APMAX     APMIN     KPG       TDG",
     .values = cons(9, 8)},
    {.titles = "  KPSV      TDSV      VOP       VCL       GMAX      GMIN", .values = cons(17, 6)},
    {.section = "-  PUNTOS G vs GC  -",
     .rule = "-------------------",
     .values = cons(23, 2 * kGatePairs, Fw(10, 3), 2)},
    {.titles = "  MODO      NP", .values = icons(1, 2, Iw(10))},
};
const Group kGroupsFN[] = {
    {.titles = "  TRATE     W01       WB1       W02       WB2       RP        TP        KPP     ",
     .values = cons(1, 8)},
    {.titles = "  TNP       bp        TN        BM        KPN       TNN       TDN       RAP     ",
     .values = cons(9, 8)},
    {.titles = "  APMAX     APMIN     KPG       TDG       KPSV      TDSV      VOP       VCL     ",
     .values = cons(17, 8)},
    {.titles = "  GMAX      GMIN", .values = cons(25, 2)},
    {.section = "-  PUNTOS G vs GC  -",
     .rule = "-------------------",
     .values = cons(27, 2 * kGatePairs, Fw(10, 3), 2)},
    {.titles = "  MODO      NP        FILTRO NOTCH ON", .values = icons(1, 3, Iw(10))},
};

// One rule per scalar parameter after the rating and the notch parameters (CON 2 + o on), the
// opening limit as used; the closing rate is entered negative and APMIN must not be positive.
#define ZOV_GOV1_RULES(o)                                                                          \
  fails(" RP    =", con(2 + o), lt(0.0f)), fails(" TP    =", con(3 + o), lt(0.0f)),                \
      fails(" KPP   =", con(4 + o), lt(0.0f)), fails(" TNP   =", con(5 + o), lt(0.0f)),            \
      fails(" bp    =", con(6 + o), lt(0.0f)), fails(" Tn    =", con(7 + o), lt(0.0f)),            \
      fails(" BM    =", con(8 + o), lt(0.0f)), fails(" KPn   =", con(9 + o), lt(0.0f)),            \
      fails(" TNn   =", con(10 + o), lt(0.0f)), fails(" TDn   =", con(11 + o), lt(0.0f)),          \
      fails(" RAP   =", con(12 + o), lt(0.0f)), fails(" APMAX =", on_line(13 + o), lt(0.0f)),      \
      fails(" APMIN =", con(14 + o), gt(0.0f)), fails(" KPG   =", con(15 + o), lt(0.0f)),          \
      fails(" TDG   =", con(16 + o), lt(0.0f)), fails(" KPSV  =", con(17 + o), lt(0.0f)),          \
      fails(" TDSV  =", con(18 + o), lt(0.0f)), fails(" VOP   =", con(19 + o), lt(0.0f)),          \
      fails(" VCL   =", con(20 + o), gt(0.0f)),                                                    \
      also(fails(" GMAX  =", con(21 + o), le(con(22 + o))), " GMIN  =", con(22 + o))

const Rule kRules[] = {fails(" TRATE =", rating(1), lt(0.0f)), ZOV_GOV1_RULES(0)};
const Rule kRulesFN[] = {
    fails(" TRATE =", rating(1), lt(0.0f)), fails(" W01    =", con(2), lt(0.0f)),
    fails(" WB1    =", con(3), lt(0.0f)),   fails(" W02    =", con(4), lt(0.0f)),
    fails(" WB2    =", con(5), lt(0.0f)),   ZOV_GOV1_RULES(4)};
#undef ZOV_GOV1_RULES

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = std::span(kIconTexts, 2), .con_series = kPoints},
    .record = {.fixed = " 'ANDRITZ_GOV1' 5 0    2 32 8 8", .rows = kRecordRows},
    .report = {.header = {.title = " ** ANDRITZ_GOV1 **  BUS X-- NAME --X BASEKV MC     ICONS    "
                                   "      CONS         STATES         VARS"},
               .groups = kGroups},
    .check = {.rules = kRules},
};
const Texts kTextsFN{
    .descriptions = {.cons = kConTextsFN, .icons = kIconTexts, .con_series = kPointsFN},
    .record = {.fixed = " 'ANDRITZ_GOV1_FN' 5 0    3 36 12 10", .rows = kRecordRowsFN},
    .report = {.header = {.title = " ** ANDRITZ_GOV1_FN **  BUS X-- NAME --X BASEKV MC     ICONS "
                                   "         CONS         STATES         VARS"},
               .groups = kGroupsFN},
    .check = {.rules = kRulesFN},
};

} // namespace

namespace zov::models {
const Model ANDRITZ_GOV1{"ANDRITZ_GOV1",
                         kGovernor,
                         {2, 32, 8, 8},
                         Dispatch::GuardFirst,
                         Guard::MidTermOnly,
                         true,
                         initialise<false>,
                         derivative<false>,
                         output<false>,
                         nullptr,
                         &kTexts,
                         nullptr,
                         nullptr};
const Model ANDRITZ_GOV1_FN{"ANDRITZ_GOV1_FN",
                            kGovernor,
                            {3, 36, 12, 10},
                            Dispatch::GuardFirst,
                            Guard::MidTermOnly,
                            true,
                            initialise<true>,
                            derivative<true>,
                            output<true>,
                            nullptr,
                            &kTextsFN,
                            nullptr,
                            nullptr};
} // namespace zov::models
