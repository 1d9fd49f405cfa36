// CJNGOV: PID governor of a hydro unit with transient and permanent droop, handing its gate to the
// unit's hydraulic plant model through VAR(L+3).
//
// Signal chain: measured speed S0 (lag TF of 1 + SPEED) -> speed error e against the reference V0
// plus GREF, through the deadband BM -> integrating amplifier S2 (gain KX over TX) of KTN*e, the
// derivative term TN*dS1 (S1 a fixed 0.01 s lag of KTN*e), the transient-droop washout of the gate
// (S4 a lag TD of BT*G) and the permanent droop E against the gate reference V2; S2 is the gate
// demand, within [-0.05, S3] -> opening limiter S3 ramping at RG towards its set-point V1 ->
// two-stage gate servo (gate regulator and servo valve S5, servo gate S6) -> G vs GC curve ->
// plant gate V3.
//
// Starts: free (opening limit 1.05), tied ("Amarrada": the opening limit at the present gate, the
// unit held by it) and no load (PELEC <= 0.01, whatever the mode: opening limit 0.25, the speed
// reference raised by the droop of the present gate). Off line the governor returns before any
// work, so the plant keeps reading the last gate written.
//
// States: S0 measured speed, S1 lag of KTN*e, S2 gate demand, S3 opening limiter, S4 lag of BT*G,
// S5 servo-valve output (gate speed), S6 servo gate G.
// VARs: V0 speed reference, V1 opening-limit set-point, V2 gate reference of the permanent droop,
// V3 plant gate GC, V4 and V5 previous errors of the gate regulator and the servo valve.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

// States, from K.
constexpr int kSpeed = 0;   // S0 measured speed, absolute
constexpr int kLead = 1;    // S1 fixed 0.01 s lag of KTN*e, source of the derivative term
constexpr int kDemand = 2;  // S2 gate demand, the amplifier's integrator
constexpr int kLimiter = 3; // S3 opening limiter
constexpr int kDroop = 4;   // S4 lag of BT*G, the transient-droop washout
constexpr int kValve = 5;   // S5 servo-valve output, gate speed
constexpr int kGate = 6;    // S6 servo gate G

// VAR cells, from L.
constexpr int vSpeedRef = 0;  // V0 speed reference, absolute
constexpr int vLimitSet = 1;  // V1 opening-limit set-point
constexpr int vGateRef = 2;   // V2 gate reference of the permanent droop
constexpr int vGate = 3;      // GATE: the gate hand-over cell
constexpr int vPrevGate = 4;  // V4 previous error of the gate regulator
constexpr int vPrevValve = 5; // V5 previous error of the servo valve

constexpr int kTied = 1;         // ICON "Modo": 1 tied ("Amarrada"), anything else free
constexpr int kPoints = 5;       // points of the G vs GC curve
constexpr float kLeadT = 0.01f;  // time constant of the lag of KTN*e
constexpr float kNoLoad = 0.01f; // PELEC at or below: no-load start

// The parameters, CON(J) to CON(J+27) and ICON(M), under their own names.
struct Parameters {
  const float TF, BM, KTN, TN, RG, TX, KX, BT, TD, E;
  const float KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve GvsGC; // G1, GC1, ..., G5, GC5
  const int modo;

  explicit Parameters(const Slot &s)
      : TF(s.con(0)), BM(s.con(1)), KTN(s.con(2)), TN(s.con(3)), RG(s.con(4)), TX(s.con(5)),
        KX(s.con(6)), BT(s.con(7)), TD(s.con(8)), E(s.con(9)), KPG(s.con(10)), TDG(s.con(11)),
        KPSV(s.con(12)), TDSV(s.con(13)), VOP(s.con(14)), VCL(s.con(15)), GMAX(s.con(16)),
        GMIN(s.con(17)), GvsGC(pairs(&s.con(18))), modo(s.icon(0)) {}

  // The plant gate of a servo gate: origin table from 0, GC1 below it.
  float gc(float g) const { return origin_table(GvsGC, kPoints, g, 0.0f, GvsGC.Y(1)); }
  // The servo gate of a plant gate: the same curve read backwards, G1 below it.
  float g_of_gc(float gc) const {
    return origin_table(inverse(GvsGC), kPoints, gc, 0.0f, GvsGC.X(1));
  }
};

// MODE 1: the servo at the plant's preset gate, the regulator at rest for the start the unit is
// in (tied, free or no load).
void initialise(const Slot &s) {
  const Parameters p(s);

  const float G0 = p.g_of_gc(s.var(vGate));
  s.state(kGate) = G0;
  s.state(kValve) = 0.0f;
  s.var(vPrevGate) = 0.0f;
  s.var(vPrevValve) = 0.0f;
  lag_init(s.k(kSpeed), 1.0f + SPEED(s.MC));
  s.state(kDemand) = G0;
  lag_init(s.k(kDroop), p.BT * G0);
  GREF(s.MC) = 0.0f;

  if (PELEC(s.MC) > kNoLoad) {
    s.var(vSpeedRef) = s.state(kSpeed);
    s.state(kLead) = 0.0f;
    if (p.modo == kTied) {
      // Held by the opening limit: the demand starts above it and the droop keeps it pressed.
      s.var(vLimitSet) = G0;
      s.state(kDemand) = G0 + 0.1f;
      s.var(vGateRef) = 1.1f;
    } else {
      s.var(vLimitSet) = 1.05f;
      s.var(vGateRef) = G0;
    }
  } else {
    // No load: the speed error alone holds the gate against the permanent droop. Without a
    // regulator gain (KTN exactly 0) no speed error can, and the reference stays at the band.
    const float droop_error = p.KTN == 0.0f ? 0.0f : p.E * G0 / p.KTN;
    s.var(vSpeedRef) = droop_error + p.BM + s.state(kSpeed);
    s.var(vLimitSet) = 0.25f;
    s.var(vGateRef) = 0.0f;
    s.state(kLead) = p.KTN * (s.var(vSpeedRef) - s.state(kSpeed) - p.BM);
  }
  s.state(kLimiter) = s.var(vLimitSet);
}

// MODE 2: the derivatives, in signal order; the plant gate at the end.
void derivatives(const Slot &s) {
  const Parameters p(s);

  // Speed error against the reference shifted by GREF.
  const float w = lag(s.k(kSpeed), 1.0f + SPEED(s.MC), p.TF);
  const float e = deadband_strict(s.var(vSpeedRef) + GREF(s.MC) - w, p.BM);

  // Derivative term and transient droop: the derivatives of their lags.
  first_order_lag(s.k(kLead), p.KTN * e, kLeadT);
  lag(s.k(kDroop), p.BT * s.state(kGate), p.TD, Bypass::Inclusive, Forcing::ToZero);
  const float derivative = derivative_of_lag(s.k(kLead), p.TN);
  const float droop = derivative_of_lag(s.k(kDroop), p.TD);

  // Opening limiter: towards its set-point within [0, 1.1] at RG; RG 0 takes the set-point.
  const float set = s.var(vLimitSet);
  track(s.k(kLimiter), clamp_low_wins(set, 0.0f, 1.1f), p.RG, set);

  // Integrating amplifier; a TX of exactly 0 would divide a demand at rest 0 by 0, so the demand
  // then holds.
  integrate(s.k(kDemand),
            p.KX * (derivative - droop + p.E * (s.var(vGateRef) - s.state(kGate)) + p.KTN * e),
            p.TX);
  const float a = clamp_state(s.k(kDemand), -0.05f, s.state(kLimiter));

  // Gate servo: the servo gate moves at the valve's speed within the closing and opening rates;
  // the gate regulator and the servo valve act on the demand minus the gate.
  s.dstate(kGate) = clamp_low_wins(s.state(kValve), p.VCL, p.VOP);
  const float G = clamp_state(s.k(kGate), p.GMIN, p.GMAX);
  two_stage_servo(s.k(kValve), s.var(vPrevGate), s.var(vPrevValve), a - G, p.KPG, p.TDG, p.KPSV,
                  p.TDSV);

  s.var(vGate) = p.gc(G);
}

// MODE 3: the plant gate from the servo gate; nothing else is written.
void outputs(const Slot &s) {
  const Parameters p(s);
  s.var(vGate) = p.gc(s.state(kGate));
}

// ---- Texts -----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TF [s] Constante de tiempo de medición de velocidad.",
    "BM [pu] Banda muerta de medición de velocidad.",
    "KTN [pu] Ganancia general del regulador.",
    "TN [s] Constante de tiempo derivativa.",
    "RG  [pu/s] Limitador de rampa de apertura.",
    "TX [s] Constante de tiempo de efecto amplificador.",
    "KX  [pu] Ganancia de efecto amplificador.",
    "BT  [pu] Estatismo transitorio.",
    "TD [s] Cte tiempo derivativa realimentacion estatismo transitorio.",
    "E [pu] Estatismo permanente.",
    "KPG [pu] Ganancia proporcional del regulador de apertura..",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura..",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula..",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula..",
    "VOP [pu/s] Velocidad de apertura del distribuidor..",
    "VCL [pu/s] Velocidad de cierre del distribuidor..",
    "GMAX [pu] Apertura máxima..",
    "GMIN [pu] Apertura mínima..",
    "G1 [pu] Punto G1.",
    "GC1 [pu] Punto GC1.",
    "G2 [pu] Punto G2.",
    "GC2  [pu] Punto GC2.",
    "G3 [pu] Punto G3.",
    "GC3 [pu] Punto GC3.",
    "G4  [pu] Punto G4.",
    "GC4 [pu] Punto GC4.",
    "G5  [pu] Punto G5.",
    "GC5  [pu] Punto GC5.",
};
const char *const kIconTexts[] = {"Modo Modo: 0-Libre, 1-Amarrada."};

// Data record: the ICON in I13, then CON 1 to 28 five to a line.
const RecordRow kRecordRows[] = {icon_row(1, 13), con_rows(5)};

// Parameter table: four groups of CONs, then the ICON.
const Group kGroups[] = {
    {.titles = "  TF        BM        KTN       TN        RG        TX        KX        BT",
     .values = cons(1, 8)},
    {.titles = "  TD        E         KPG       TDG       KPSV      TDSV      VOP      VCL",
     .values = cons(9, 8)},
    {.titles = "  GMAX      GMIN      G1        GC1       G2        GC2       G3       GC3",
     .values = cons(17, 8)},
    {.titles = "  G4        GC4       G5        GC5", .values = cons(25, 4)},
    {.titles = "  MODO", .values = icons(1, 1)},
};

// Data check: time constants and the opening rate not negative (TX, a divisor, also not 0),
// GMAX not negative, the curve points strictly ascending.
const Rule kRules[] = {
    fails(" TF =", con(1), lt(0.0f)),        fails(" TN =", con(4), lt(0.0f)),
    fails(" TX =", con(6), le(0.0f)),        fails(" TD =", con(9), lt(0.0f)),
    fails(" VOP =", con(15), lt(0.0f)),      fails(" GMAX   =", con(17), lt(0.0f)),
    passes(" G2  =", con(21), gt(con(19))),  passes(" G3  =", con(23), gt(con(21))),
    passes(" G4  =", con(25), gt(con(23))),  passes(" G5  =", con(27), gt(con(25))),
    passes(" GC2  =", con(22), gt(con(20))), passes(" GC3  =", con(24), gt(con(22))),
    passes(" GC4  =", con(26), gt(con(24))), passes(" GC5  =", con(28), gt(con(26))),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = "'CJNGOV' 5 0    1 28 7 6", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model CJNGOV;
constinit const Model CJNGOV =
    machine_model("CJNGOV", kGovernor, {1, 28, 7, 6}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
