// The body that the Andritz gate-output governors ANDRITZ_GOV1, ANDRITZ_GOV1_FN and ANDRITZ_GOV3
// share: their parameters, the parking and the start, the load debounce, the power measurement,
// droop signal and power error, the power PI's integral, the opening ramp of the power mode, the
// speed PID after its error, the mode's demand through the opening limiter, the gate and the
// two-stage servo to the G vs GC curve, and the texts of their common parameters. Each model's
// own source states its no-load speed reference, its speed measurement, the window of its power
// PI and the error of its speed PID, which the family forms in two orders.
//
// Operating state INTICN(M): 2 parked, 0 no load, 1 loaded, switched by a 0.1 s load debounce
// (V4). While the machine is off line the opening limiter's upper bound is 0.
//
// States: S0 measured power [MW], S1 power PI integral, S2 droop signal, S3 speed PID integral,
// S4 power reference ramp [pu of the rating], S5 servo valve, S6 servo gate G, S7 opening ramp.
// VARs: V0 speed reference, V1 power reference [MW], V2 opening reference, V3 plant gate GC,
// V4 load debounce timer, V5 previous speed error, V6 previous gate error, V7 previous servo-valve
// error.
#pragma once

#include <array>

#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models::andritz_gov1 {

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

// The parameters, read at the start of each operation: the rating and the opening limit as used.
// With notch filters (FN) the four notch parameters follow TRATE; the others keep their order.
template <bool FN> struct Params {
  static constexpr int o = FN ? 4 : 0; // offset of RP..GMIN and the curve

  const float TR, W01, WB1, W02, WB2;
  const float RP, TP, KPP, TNP, bP, Tn, BM, KPn, TNn, TDn, RAP;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve GvsGC; // G_i, GC_i
  const int modo, NP;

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
        modo(s.icon(kModo)), NP(s.icon(kNP)) {}

  // The G vs GC curve over the first NP stored pairs (at most five), both ways.
  float gc(float g) const { return clamped_table(GvsGC, NP, kGatePairs, g); }
  float g_of_gc(float gc) const { return clamped_table(inverse(GvsGC), NP, kGatePairs, gc); }
};

// Electrical power in MW.
inline float power_mw(const Slot &s) { return SBASE * PELEC(s.MC); }

// ---- MODE 1 -------------------------------------------------------------------------------

// The reference offset starts at 0; a machine with negative power or off line parks for the run
// (the gate cell keeps the plant's preset). True when parked.
inline bool parks(const Slot &s) {
  GREF(s.MC) = 0.0f;
  if (PELEC(s.MC) < -kLoad || NUMTRM(s.MC) <= 0) {
    s.inticn(kState) = kParked;
    return true;
  }
  return false;
}

// The start from the servo gate G0 of the plant's preset gate. A loaded unit in the power or
// opening mode starts loaded, the speed PID (which does not drive the gate) at the first curve
// point when three points are used, else at 0.15; otherwise, also loaded in the speed mode, it
// starts at no load at the speed reference V0_no_load, the speed PID in equilibrium at G0.
template <bool FN> void start(const Slot &s, const Params<FN> &p, float G0, float V0_no_load) {
  if (PELEC(s.MC) > kLoad && p.modo != 2) {
    s.inticn(kState) = kLoaded;
    s.var(V0) = 1.0f;
    s.state(S3) = p.NP >= 3 ? p.GvsGC.X(1) : 0.15f;
  } else {
    s.inticn(kState) = kNoLoad;
    s.var(V0) = V0_no_load;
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

  const float n = deadband_to_1(SPEED(s.MC), p.BM);
  s.state(S2) = p.bP != 0.0f ? (100.0f / p.bP) * (s.var(V0) - n) : 0.0f;
  s.state(S1) = G0;
  s.state(S0) = power_mw(s);
}

// ---- MODE 2 -------------------------------------------------------------------------------

// Load debounce: the state follows the power across 0.001 once it has stayed there 0.1 s.
// True when loaded after it.
inline bool debounce(const Slot &s) {
  int &state = s.inticn(kState);
  float &timer = s.var(V4);
  if (state == kLoaded) {
    timer_update(timer, PELEC(s.MC) <= kLoad);
    if (timer_reached(timer, 0.1f)) state = kNoLoad;
  } else {
    timer_update(timer, PELEC(s.MC) > kLoad);
    if (timer_reached(timer, 0.1f)) state = kLoaded;
  }
  return state == kLoaded;
}

// Power measurement. Returns the measured power in MW.
template <bool FN> float measured_power(const Slot &s, const Params<FN> &p) {
  return lag(s.k(S0), power_mw(s), p.TP);
}

// Droop signal of the measured speed n (without a droop it holds), the power reference ramp and
// the power error with the reference offset.
template <bool FN> float power_error(const Slot &s, const Params<FN> &p, float Pm, float n) {
  float droop;
  if (p.bP != 0.0f) {
    droop = lag(s.k(S2), (100.0f / p.bP) * (s.var(V0) - n), p.Tn);
  } else {
    freeze(s.k(S2));
    droop = s.state(S2);
  }
  track(s.k(S4), s.var(V1) / p.TR, p.RP);
  return ((s.state(S4) - Pm / p.TR) + droop) + GREF(s.MC);
}

// The power PI's integral, held at 0 at no load or without an integral time. Returns its
// proportional part KPP*ep; the model windows the output KPP*ep + S1.
template <bool FN> float power_pi(const Slot &s, const Params<FN> &p, float ep, bool loaded) {
  const float pp = p.KPP * ep;
  if (p.TNP == 0.0f || !loaded)
    force_zero(s.k(S1));
  else
    s.dstate(S1) = pp / p.TNP;
  return pp;
}

// Opening ramp of the power mode (held at RAP = 0, and at no load).
template <bool FN> void opening_ramp(const Slot &s, const Params<FN> &p, float u, bool loaded) {
  if (loaded)
    track_no_unlimited(s.k(S7), u, p.RAP);
  else
    freeze(s.k(S7));
}

// The speed PID's derivative term of the previous error, KPn*TDn*V5/DELT.
template <bool FN> float previous_speed_term(const Slot &s, const Params<FN> &p) {
  return ((p.KPn * p.TDn) * s.var(V5)) / DELT;
}

// The speed PID on its error e (with the droop on its own output solved by the model): the
// integral, the output S3 + KPn*e + KPn*TDn*(e - V5)/DELT, and V5 := e. The output stays in
// [0, 1]; the back-calculation leaves the previous error's term out. Returns the output.
template <bool FN> float speed_pid(const Slot &s, const Params<FN> &p, float e, float previous) {
  if (p.TNn != 0.0f)
    s.dstate(S3) = (p.KPn * e) / p.TNn;
  else
    force_zero(s.k(S3));
  const float gain = (p.TDn / DELT + 1.0f) * p.KPn;
  const float y = (s.state(S3) - previous) + gain * e;
  s.var(V5) = e;
  return window(s.k(S3), y, 0.0f, 1.0f, -(gain * e), 1.0f - gain * e);
}

// The mode's demand (the speed PID's output y at no load or in the speed mode, the opening ramp
// in the power mode, the opening reference in every other mode), the opening limiter, the gate
// rate limits and bounds, the two-stage servo, and the plant gate handed to the hydraulic plant.
template <bool FN> void gate(const Slot &s, const Params<FN> &p, float y, bool loaded) {
  float demand;
  if (!loaded || p.modo == 2)
    demand = y;
  else if (p.modo == 1)
    demand = s.state(S7);
  else
    demand = s.var(V2) + GREF(s.MC);

  const float a = clamp_low_wins(demand, p.APMIN, p.APMAX);
  s.dstate(S6) = clamp_low_wins(s.state(S5), p.VCL, p.VOP);
  const float G = clamp_state(s.k(S6), p.GMIN, p.GMAX);
  two_stage_servo(s.k(S5), s.var(V6), s.var(V7), a - G, p.KPG, p.TDG, p.KPSV, p.TDSV);

  s.var(V3) = p.gc(G);
}

// ---- MODE 3 -------------------------------------------------------------------------------

template <bool FN> void output(const Slot &s) {
  const Params<FN> p(s);
  s.var(V3) = p.gc(s.state(S6));
}

// ---- Texts --------------------------------------------------------------------------------

constexpr const char *kTrateText = "TRATE [MW] Potencia nominal de la turbina.";
// The parameters after the rating and the notch parameters, RP to GMIN.
constexpr std::array<const char *, 21> kCommonConTexts = {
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
// The CON texts of the governors without notch filters.
constexpr auto kConTexts = join(std::array<const char *, 1>{kTrateText}, kCommonConTexts);

constexpr const char *kIconTexts[] = {
    "Modo Modo de control: 1-Potencia, 2-Velocidad, 3-Apertura.",
    "NP Cantidad de puntos G vs GC.",
    "Filtro Notch: 0: OFF - 1: ON",
};

// The five G vs GC pairs after b scalar CONs.
constexpr std::array<Series, 2> points(int b) {
  return {g_points(b, kGatePairs), gc_points(b, kGatePairs)};
}

// Data record without notch filters: the two ICONs in I9, then the CONs five to a line.
constexpr RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};

// Parameter table without notch filters: the scalar CONs in three groups (the first title
// without the lead), the stored pairs one a line whatever NP, then the ICONs.
constexpr Group kGroups[] = {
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

// Data check: one rule per scalar parameter after the rating and the notch parameters (CON 2 + o
// on), the opening limit as used; the closing rate is entered negative and APMIN must not be
// positive.
constexpr std::array<Rule, 20> common_rules(int o) {
  return {
      fails(" RP    =", con(2 + o), lt(0.0f)),
      fails(" TP    =", con(3 + o), lt(0.0f)),
      fails(" KPP   =", con(4 + o), lt(0.0f)),
      fails(" TNP   =", con(5 + o), lt(0.0f)),
      fails(" bp    =", con(6 + o), lt(0.0f)),
      fails(" Tn    =", con(7 + o), lt(0.0f)),
      fails(" BM    =", con(8 + o), lt(0.0f)),
      fails(" KPn   =", con(9 + o), lt(0.0f)),
      fails(" TNn   =", con(10 + o), lt(0.0f)),
      fails(" TDn   =", con(11 + o), lt(0.0f)),
      fails(" RAP   =", con(12 + o), lt(0.0f)),
      fails(" APMAX =", on_line(13 + o), lt(0.0f)),
      fails(" APMIN =", con(14 + o), gt(0.0f)),
      fails(" KPG   =", con(15 + o), lt(0.0f)),
      fails(" TDG   =", con(16 + o), lt(0.0f)),
      fails(" KPSV  =", con(17 + o), lt(0.0f)),
      fails(" TDSV  =", con(18 + o), lt(0.0f)),
      fails(" VOP   =", con(19 + o), lt(0.0f)),
      fails(" VCL   =", con(20 + o), gt(0.0f)),
      also(fails(" GMAX  =", con(21 + o), le(con(22 + o))), " GMIN  =", con(22 + o)),
  };
}
constexpr Rule kTrateRule = fails(" TRATE =", rating(1), lt(0.0f));
// The rules of the governors without notch filters.
constexpr auto kRules = join(std::array<Rule, 1>{kTrateRule}, common_rules(0));

} // namespace zov::models::andritz_gov1
