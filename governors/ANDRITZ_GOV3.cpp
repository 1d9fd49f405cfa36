// ANDRITZ_GOV3: hydro-turbine governor with power, speed and opening modes that hands its
// distributor gate to the hydraulic plant model of its unit through VAR(L+3). It is the power-PI
// window variant of its family: the power PI's output is held within 0.1 of the gate.
//
// Signal chain: speed deadband-to-1 n -> droop signal S2 (lag of (100/bP)*(V0 - n)) -> power
// error with the power reference ramp S4 -> power PI (integral S1, output within
// [max(0, G - 0.1), min(1, G + 0.1)] of the gate G at entry) -> opening ramp S7 (power mode);
// speed PID with its droop solved in closed form (integral S3, previous error V5, output in
// [0, 1]); opening reference V2 -> the mode's demand -> opening limiter -> gate S6 -> two-stage
// servo (servo valve S5, previous errors V6, V7) -> G vs GC curve -> plant gate V3.
//
// Operating state INTICN(M): 2 parked, 0 no load, 1 loaded, switched by a 0.1 s load debounce
// (V4). While the machine is off line the opening limiter's upper bound is 0.
//
// States: S0 measured power [MW], S1 power PI integral, S2 droop signal, S3 speed PID integral,
// S4 power reference ramp [pu of the rating], S5 servo valve, S6 servo gate G, S7 opening ramp.
// VARs: V0 speed reference, V1 power reference [MW], V2 opening reference, V3 plant gate GC,
// V4 load debounce timer, V5 previous speed error, V6 previous gate error, V7 previous servo-valve
// error.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

// Operating states.
constexpr int kParked = 2;
constexpr int kNoLoad = 0;
constexpr int kLoaded = 1;

// Slot layout.
constexpr int S0 = 0, S1 = 1, S2 = 2, S3 = 3, S4 = 4, S5 = 5, S6 = 6, S7 = 7;
constexpr int V0 = 0, V1 = 1, V2 = 2, V3 = 3, V4 = 4, V5 = 5, V6 = 6, V7 = 7;
constexpr int kState = 0;         // INTICN(M)
constexpr int kModo = 0, kNP = 1; // ICON(M+n)
constexpr int kGatePairs = 5;
constexpr float kLoad = 0.001f; // PELEC above: loaded
constexpr float kWindow = 0.1f; // half width of the power PI's window around the gate

// The parameters, read at the start of each operation: TRATE and APMAX as used.
struct Params {
  const float TRATE, RP, TP, KPP, TNP, bP, Tn, BM, KPn, TNn, TDn, RAP;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve GvsGC; // G_i, GC_i
  const int modo, NP;

  explicit Params(const Slot &s)
      : TRATE(s.con(0) == 0.0f ? MBASE(s.MC) : s.con(0)), RP(s.con(1)), TP(s.con(2)), KPP(s.con(3)),
        TNP(s.con(4)), bP(s.con(5)), Tn(s.con(6)), BM(s.con(7)), KPn(s.con(8)), TNn(s.con(9)),
        TDn(s.con(10)), RAP(s.con(11)),
        // The opening limiter closes the gate while the machine is off line.
        APMAX(NUMTRM(s.MC) > 0 ? s.con(12) : 0.0f), APMIN(s.con(13)), KPG(s.con(14)),
        TDG(s.con(15)), KPSV(s.con(16)), TDSV(s.con(17)), VOP(s.con(18)), VCL(s.con(19)),
        GMAX(s.con(20)), GMIN(s.con(21)), GvsGC(pairs(&s.con(22))), modo(s.icon(kModo)),
        NP(s.icon(kNP)) {}

  // The G vs GC curve over the first NP stored pairs (at most five), both ways.
  float gc(float g) const { return clamped_table(GvsGC, NP, kGatePairs, g); }
  float g_of_gc(float gc) const { return clamped_table(inverse(GvsGC), NP, kGatePairs, gc); }
};

// Electrical power in MW.
float power_mw(const Slot &s) { return SBASE * PELEC(s.MC); }

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  GREF(s.MC) = 0.0f;
  // A machine with negative power or off line parks for the run; the gate cell keeps the preset.
  if (PELEC(s.MC) < -0.001f || NUMTRM(s.MC) <= 0) {
    s.inticn(kState) = kParked;
    return;
  }
  const Params p(s);

  // Servo gate from the plant's preset gate.
  const float G0 = p.g_of_gc(s.var(V3));

  // Loaded in the power or opening mode: the speed PID, which does not drive the gate, starts at
  // the first curve point. Otherwise, also loaded in the speed mode, the unit starts at no load
  // with the speed PID in equilibrium at G0 above unit speed by the droop.
  if (PELEC(s.MC) > kLoad && p.modo != 2) {
    s.inticn(kState) = kLoaded;
    s.var(V0) = 1.0f;
    s.state(S3) = p.NP > 2 ? p.GvsGC.X(1) : 0.15f;
  } else {
    s.inticn(kState) = kNoLoad;
    s.var(V0) = 1.0f + p.bP * G0 / 100.0f;
    s.state(S3) = G0;
  }

  s.var(V1) = power_mw(s);
  s.var(V2) = G0;
  s.var(V4) = kTimerOff;
  s.var(V5) = 0.0f;
  s.var(V6) = 0.0f;
  s.var(V7) = 0.0f;
  lag_init(s.k(S0), power_mw(s));
  s.state(S1) = G0;
  const float n = deadband_to_1(SPEED(s.MC), p.BM);
  s.state(S2) = p.bP == 0.0f ? 0.0f : 100.0f / p.bP * (s.var(V0) - n);
  s.state(S4) = power_mw(s) / p.TRATE;
  s.state(S5) = 0.0f;
  s.state(S6) = G0;
  s.state(S7) = G0;
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Params p(s);
  int &state = s.inticn(kState);

  // Load debounce: the state follows the power across 0.001 once it has stayed there 0.1 s.
  float &debounce = s.var(V4);
  if (state == kLoaded) {
    timer_update(debounce, PELEC(s.MC) <= kLoad);
    if (timer_reached(debounce, 0.1f)) state = kNoLoad;
  } else {
    timer_update(debounce, PELEC(s.MC) > kLoad);
    if (timer_reached(debounce, 0.1f)) state = kLoaded;
  }
  const bool loaded = state == kLoaded;

  // Power measurement and speed through its deadband.
  const float Pm = lag(s.k(S0), power_mw(s), p.TP);
  const float n = deadband_to_1(SPEED(s.MC), p.BM);

  // Droop signal; without a droop it holds.
  float droop;
  if (p.bP == 0.0f) {
    freeze(s.k(S2));
    droop = s.state(S2);
  } else {
    droop = lag(s.k(S2), 100.0f / p.bP * (s.var(V0) - n), p.Tn);
  }

  // Power reference ramp and power error.
  track(s.k(S4), s.var(V1) / p.TRATE, p.RP);
  const float eP = s.state(S4) - Pm / p.TRATE + droop + GREF(s.MC);

  // Power PI, held at 0 at no load or without an integral time; its output within 0.1 of the
  // gate as it stands at entry, and within [0, 1].
  const float G = s.state(S6);
  const float lo = fmax2(0.0f, G - kWindow);
  const float hi = fmin2(1.0f, G + kWindow);
  const float pp = p.KPP * eP;
  if (p.TNP == 0.0f || !loaded)
    force_zero(s.k(S1));
  else
    s.dstate(S1) = pp / p.TNP;
  const float u = window(s.k(S1), pp + s.state(S1), lo, hi, lo - pp, hi - pp);

  // Opening ramp of the power mode; it holds at no load, and at RAP = 0.
  if (loaded)
    track_no_unlimited(s.k(S7), u, p.RAP);
  else
    freeze(s.k(S7));

  // Speed PID with the droop on its own output solved in closed form: the error e that meets
  // e = V0 + GREF - n - (bP/100)*y, with the previous error's term of the derivative.
  const float D = p.TDn / DELT;
  const float previous = p.KPn * p.TDn * s.var(V5) / DELT;
  const float e = (s.var(V0) + GREF(s.MC) - n + p.bP / 100.0f * (previous - s.state(S3))) /
                  (1.0f + p.bP / 100.0f * p.KPn * (1.0f + D));
  if (p.TNn == 0.0f)
    force_zero(s.k(S3));
  else
    s.dstate(S3) = p.KPn * e / p.TNn;
  const float gain = p.KPn * (1.0f + D);
  const float y_raw = s.state(S3) - previous + gain * e;
  s.var(V5) = e;
  // Output in [0, 1]; the back-calculation leaves the previous error's term out.
  const float y = window(s.k(S3), y_raw, 0.0f, 1.0f, -gain * e, 1.0f - gain * e);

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

void output(const Slot &s) {
  const Params p(s);
  s.var(V3) = p.gc(s.state(S6));
}

// ---- Texts --------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TRATE [MW] Potencia nominal de la turbina.",
    "RP [pu/s] Limitador de rampa de potencia.",
    "TP [s] Constante de tiempo de medición de potencia.",
    "KPP [pu] Ganancia proporcional del regulador de potencia.",
    "TNP [s] Constante de tiempo integral del regulador de potencia.",
    "bP [%] Estatismo permanente.",
    "Tn [s] Constante de tiempo de medición de velocidad.",
    "BM [pu] Banda muerta de medición de velocidad.",
    "KPn [pu] Ganancia proporcional del regulador de velocidad.",
    "TNn [s] Constante de tiempo integral del regulador de velocidad.",
    "TDn [s] Constante de tiempo derivativa del regulador de velocidad.",
    "RAP [pu/s] Limitador de rampa de apertura por potencia.",
    "APMAX [pu] Limitador de apertura máxima.",
    "APMIN [pu] Limitador de apertura mínima.",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.",
    "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
};
const char *const kIconTexts[] = {
    "Modo Modo de control: 1-Potencia, 2-Velocidad, 3-Apertura.",
    "NP Cantidad de puntos G vs GC.",
};
// The five G vs GC pairs after the 22 scalar CONs.
const Series kPoints[] = {g_points(22, kGatePairs), gc_points(22, kGatePairs)};

// Data record: the two ICONs in I9, then CON 1 to 32 five to a line.
const RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};

// Parameter table: the scalar CONs in three groups (the first title without the lead), the
// stored pairs one a line whatever NP, then the ICONs.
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

// Data check: one rule per scalar parameter, the rating and the opening limit as used; the
// closing rate is entered negative and APMIN must not be positive.
const Rule kRules[] = {
    fails(" TRATE =", rating(1), lt(0.0f)),
    fails(" RP    =", con(2), lt(0.0f)),
    fails(" TP    =", con(3), lt(0.0f)),
    fails(" KPP   =", con(4), lt(0.0f)),
    fails(" TNP   =", con(5), lt(0.0f)),
    fails(" bp    =", con(6), lt(0.0f)),
    fails(" Tn    =", con(7), lt(0.0f)),
    fails(" BM    =", con(8), lt(0.0f)),
    fails(" KPn   =", con(9), lt(0.0f)),
    fails(" TNn   =", con(10), lt(0.0f)),
    fails(" TDn   =", con(11), lt(0.0f)),
    fails(" RAP   =", con(12), lt(0.0f)),
    fails(" APMAX =", on_line(13), lt(0.0f)),
    fails(" APMIN =", con(14), gt(0.0f)),
    fails(" KPG   =", con(15), lt(0.0f)),
    fails(" TDG   =", con(16), lt(0.0f)),
    fails(" KPSV  =", con(17), lt(0.0f)),
    fails(" TDSV  =", con(18), lt(0.0f)),
    fails(" VOP   =", con(19), lt(0.0f)),
    fails(" VCL   =", con(20), gt(0.0f)),
    also(fails(" GMAX  =", con(21), le(con(22))), " GMIN  =", con(22)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts, .con_series = kPoints},
    .record = {.fixed = " 'ANDRITZ_GOV3' 5 0    2 32 8 8", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model ANDRITZ_GOV3;
const Model ANDRITZ_GOV3{"ANDRITZ_GOV3",
                         kGovernor,
                         {2, 32, 8, 8},
                         Dispatch::GuardFirst,
                         Guard::MidTermOnly,
                         true,
                         initialise,
                         derivative,
                         output,
                         nullptr,
                         &kTexts,
                         nullptr,
                         nullptr};

} // namespace zov::models
