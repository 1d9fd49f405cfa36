// The body that the two Toshiba gate-output governors share (TOSHIBA_GBII, and TOSHIBA_GOV with
// its acceleration feedback, transient droop and gate reference added): the speed measurement,
// the speed-reference and opening-limiter ramps, the gate with its speed limits, the mechanical
// deadband and the one-step PD servo, the G vs GC curve, and the texts of their sixteen common
// parameters. Each model's own source states its initialisation, its speed error and its PI.
#pragma once

#include <array>

#include "blocks/blocks.h"
#include "frame/texts.h"

namespace zov::models::toshiba {

// States, from K.
constexpr int kSpeed = 0;    // S0 measured absolute speed, lag TR of 1 + SPEED
constexpr int kSpeedRef = 1; // S1 speed reference after its ramp RN
constexpr int kPI = 2;       // S2 PI integrator
constexpr int kOpening = 3;  // S3 opening limit after its ramp RG
constexpr int kServo = 4;    // S4 servo-valve position, the distributor speed order
constexpr int kGate = 5;     // S5 servo gate G, within [GMIN, GMAX]

// VAR cells, from L.
constexpr int vSpeedSet = 0;   // V0 speed reference set-point (0 while off line)
constexpr int vOpeningSet = 1; // V1 opening limit set-point
constexpr int vOrder = 2;      // V2 gate order, the PI output within [0, S3]
constexpr int vGate = 3;       // GATE, the plant gate GC: the gate hand-over cell

// ICONs: Modo (1 tied start, any other value free) and NP, the points of the curve used.
constexpr int kModo = 0;
constexpr int kNP = 1;
constexpr int kStoredPairs = 5;

// The sixteen common parameters, CON(J) to CON(J+15), under their own names.
struct Common {
  const float TR, RN, BM1, bp, kp, ki, RG, BM2;
  const float KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;

  explicit Common(const Slot &s)
      : TR(s.con(0)), RN(s.con(1)), BM1(s.con(2)), bp(s.con(3)), kp(s.con(4)), ki(s.con(5)),
        RG(s.con(6)), BM2(s.con(7)), KPG(s.con(8)), TDG(s.con(9)), KPSV(s.con(10)), TDSV(s.con(11)),
        VOP(s.con(12)), VCL(s.con(13)), GMAX(s.con(14)), GMIN(s.con(15)) {}
};

// The G vs GC curve: five stored pairs G_i, GC_i from CON `first` (counted from 0), NP used.
inline float gate_curve(const Slot &s, int first, float G) {
  return clamped_table(pairs(&s.con(first)), s.icon(kNP), kStoredPairs, G);
}
inline float servo_gate_of(const Slot &s, int first, float GC) {
  return clamped_table(inverse(pairs(&s.con(first))), s.icon(kNP), kStoredPairs, GC);
}

// A term G0/kp of a start without integral action; a governor without any gain (kp = 0 as
// well) has no proportional part to balance, and the term is 0 rather than infinite.
inline float proportional_share(float G0, float kp) { return kp == 0.0f ? 0.0f : G0 / kp; }

// Steps 1 and 2 of the derivative step: the speed measurement and the speed reference ramp.
// Returns GREF + S1 - S0, the speed error before its deadband.
inline float speed_difference(const Slot &s, const Common &p) {
  const float S0 = lag(s.k(kSpeed), 1.0f + SPEED(s.MC), p.TR);
  track(s.k(kSpeedRef), s.var(vSpeedSet), p.RN);
  return GREF(s.MC) + s.state(kSpeedRef) - S0;
}

// The opening limiter: tracks clamp(V1, 0, 1) at the rate RG; RG = 0 takes V1 itself, unclamped.
// Returns S3.
inline float opening_limit(const Slot &s, const Common &p) {
  const float V1 = s.var(vOpeningSet);
  track(s.k(kOpening), clamp_low_wins(V1, 0.0f, 1.0f), p.RG, V1);
  return s.state(kOpening);
}

// The gate order V2 := max(min(kp*e + S2, S3), 0).
inline float gate_order(const Slot &s, const Common &p, float e, float S2, float S3) {
  s.var(vOrder) = clamp_low_wins(p.kp * e + S2, 0.0f, S3);
  return s.var(vOrder);
}

// The gate at its opening and closing speeds, clamped to [GMIN, GMAX]. Returns G.
inline float gate(const Slot &s, const Common &p) {
  s.dstate(kGate) = clamp_low_wins(s.state(kServo), p.VCL, p.VOP);
  return clamp_state(s.k(kGate), p.GMIN, p.GMAX);
}

// The servo: the gate order against the gate through the mechanical deadband BM2.
inline void servo(const Slot &s, const Common &p, float G) {
  one_step_pd_servo(s.k(kServo), deadband(s.var(vOrder) - G, p.BM2), p.KPG, p.TDG, p.KPSV, p.TDSV);
}

// ---- Texts ----------------------------------------------------------------------------------

constexpr std::array<const char *, 16> kCommonConTexts = {
    "TR [s] Constante de tiempo de medición de velocidad",
    "RN [pu/s] Limitador de rampa de velocidad",
    "BM1 [pu] Banda muerta de medición de velocidad",
    "bp [%] Estatismo permanente",
    "kp [pu] Ganancia proporcional del regulador",
    "ki [1/s] Ganancia integral del regulador",
    "RG [pu/s] Limitador de rampa de apertura",
    "BM2 [pu] Banda muerta mecánica",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.",
    "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
};

constexpr const char *kIconTexts[] = {"Modo: 0-Libre, 1-Amarrada.",
                                      "NP Cantidad de puntos G vs GC."};

// The two ICONs in 2I9, then the CONs five to a line.
constexpr RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};

constexpr Group kCommonGroup1{
    .titles = "  TR        RN        BM1       bp        kp        ki        RG        BM2",
    .values = cons(1, 8)};
constexpr Group kCommonGroup2{
    .titles = "  KPG       TDG       KPSV      TDSV      VOP       VCL       GMAX      GMIN",
    .values = cons(9, 8)};
// The five stored pairs from CON `first` (counted from 1), one pair a line, whatever NP.
constexpr Group points_group(int first) {
  return {.section = "-  PUNTOS G vs GC  -",
          .rule = "-------------------",
          .values = cons(first, 10, Fw(10, 3), 2)};
}
constexpr Group kIconGroup{.titles = "  MODO      NP", .values = icons(1, 2)};

// The rules on the common parameters: none negative, the closing speed not positive.
constexpr std::array<Rule, 16> kCommonRules = {
    fails(" TR =", con(1), lt(0.0f)),    fails(" RN =", con(2), lt(0.0f)),
    fails(" BM1 =", con(3), lt(0.0f)),   fails(" bp =", con(4), lt(0.0f)),
    fails(" kp =", con(5), lt(0.0f)),    fails(" ki =", con(6), lt(0.0f)),
    fails(" RG =", con(7), lt(0.0f)),    fails(" BM2 =", con(8), lt(0.0f)),
    fails(" KPG =", con(9), lt(0.0f)),   fails(" TDG =", con(10), lt(0.0f)),
    fails(" KPSV =", con(11), lt(0.0f)), fails(" TDSV =", con(12), lt(0.0f)),
    fails(" VOP =", con(13), lt(0.0f)),  fails(" VCL =", con(14), gt(0.0f)),
    fails(" GMAX =", con(15), lt(0.0f)), fails(" GMIN =", con(16), lt(0.0f)),
};

} // namespace zov::models::toshiba
