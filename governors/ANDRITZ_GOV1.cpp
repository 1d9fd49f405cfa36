// ANDRITZ_GOV1 and ANDRITZ_GOV1_FN: hydro-turbine governor with power, speed and opening modes
// that hands its distributor gate to the hydraulic plant model of its unit through VAR(L+3).
// ANDRITZ_GOV1_FN is the same governor with two notch filters on the measured speed. The body
// they share with ANDRITZ_GOV3 is in governors/andritz_gov1.h; this source holds their speed
// measurement, the [0, 1] window of the power PI and this pair's order of the speed PID error.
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
#include "governors/andritz_gov1.h"

namespace zov::models {
extern const Model ANDRITZ_GOV1;
extern const Model ANDRITZ_GOV1_FN;
} // namespace zov::models

namespace {

using namespace zov;
using namespace zov::models::andritz_gov1;

// The notch filters' states and cells after the family's, and their switch.
constexpr int S8 = 8, S9 = 9, S10 = 10, S11 = 11;
constexpr int V8 = 8, V9 = 9;
constexpr int kNotch = 2; // ICON(M+2)

// ---- MODE 1 -------------------------------------------------------------------------------

template <bool FN> void initialise(const Slot &s) {
  if (parks(s)) return;
  const Params<FN> p(s);

  // Servo gate from the plant's preset gate; at no load the speed reference stands above unit
  // speed by the droop at G0.
  const float G0 = p.g_of_gc(s.var(V3));
  start(s, p, G0, (p.bP / 100.0f) * G0 + 1.0f);

  if constexpr (FN) {
    // Both notch filters in steady state on the absolute speed, whatever their switch.
    const float w = 1.0f + SPEED(s.MC);
    notch_init(s.k(S8), s.k(S9), w, p.W01);
    notch_init(s.k(S10), s.k(S11), w, p.W02);
    s.var(V8) = (1.0f - p.WB1 * s.state(S8)) + SPEED(s.MC);
    s.var(V9) = s.var(V8) - p.WB2 * s.state(S10);
  }
}

// ---- MODE 2 -------------------------------------------------------------------------------

template <bool FN> void derivative(const Slot &s) {
  const Params<FN> p(s);
  const bool loaded = debounce(s);
  const float Pm = measured_power(s, p);

  // Measured speed through its deadband; with the notch filters (switched on by their ICON in
  // every call) on the filtered absolute speed. While they are off their states are held.
  float n;
  if constexpr (FN) {
    if (s.icon(kNotch) == 1) {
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

  // Power PI on the power error, its output in [0, 1]; the opening ramp of the power mode.
  const float ep = power_error(s, p, Pm, n);
  const float pp = power_pi(s, p, ep, loaded);
  const float u = window(s.k(S1), pp + s.state(S1), 0.0f, 1.0f, -pp, 1.0f - pp);
  opening_ramp(s, p, u, loaded);

  // Speed PID with the droop on its own output solved in closed form: the error e that meets
  // e = (V0 + GREF - n) - b*y, with the previous error's term of the derivative.
  const float b = p.bP / 100.0f;
  const float previous = previous_speed_term(s, p);
  const float e = ((((b * (previous - s.state(S3))) + s.var(V0)) - n) + GREF(s.MC)) /
                  ((b * p.KPn) * (p.TDn / DELT + 1.0f) + 1.0f);
  const float y = speed_pid(s, p, e, previous);

  gate(s, p, y, loaded);
}

// ---- Texts --------------------------------------------------------------------------------

constexpr auto kConTextsFN =
    join(std::array<const char *, 5>{kTrateText,
                                     "W01^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 1.",
                                     "WB1 [rad/s] Ancho de banda del filtro notch 1.",
                                     "W02^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 2.",
                                     "WB2 [rad/s] Ancho de banda del filtro notch 2."},
         kCommonConTexts);
// The five G vs GC pairs after the scalar CONs.
constexpr auto kPoints = points(22);
constexpr auto kPointsFN = points(26);

const RecordRow kRecordRowsFN[] = {icon_row(3, 9), con_rows(5)};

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

// The family's rules after the rating and the four notch parameters.
constexpr auto kRulesFN = join(std::array<Rule, 5>{kTrateRule, fails(" W01    =", con(2), lt(0.0f)),
                                                   fails(" WB1    =", con(3), lt(0.0f)),
                                                   fails(" W02    =", con(4), lt(0.0f)),
                                                   fails(" WB2    =", con(5), lt(0.0f))},
                               common_rules(4));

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
constinit const Model ANDRITZ_GOV1 = machine_model(
    "ANDRITZ_GOV1", kGovernor, {2, 32, 8, 8}, Dispatch::GuardFirst, Guard::MidTermOnly,
    initialise<false>, derivative<false>, output<false>, &kTexts, {.parks = true});
constinit const Model ANDRITZ_GOV1_FN = machine_model(
    "ANDRITZ_GOV1_FN", kGovernor, {3, 36, 12, 10}, Dispatch::GuardFirst, Guard::MidTermOnly,
    initialise<true>, derivative<true>, output<true>, &kTextsFN, {.parks = true});
} // namespace zov::models
