// TOSHIBA_GOV: the governor of TOSHIBA_GBII with three more terms in the speed error of its PI:
// an acceleration feedback (a filtered derivative of the measured speed, KD and TD), a transient
// droop (the gate through a washout, bt and TTR) and the gate reference V4 against which the
// permanent droop bp measures the gate, so that a loaded unit keeps its speed reference at 1.0.
// The PI's integrator limits are back-calculated so that kp*e + S2 stays in [0, S3]. It hands the
// plant gate GC over in VAR(L+3).
#include "governors/toshiba.h"

namespace zov::models {
namespace {

using namespace toshiba;

constexpr int kAcceleration = 6; // S6 lag TD of KD*S0
constexpr int kTransient = 7;    // S7 lag TTR of bt*G/100
constexpr int vGateRef = 4;      // V4 gate reference of the permanent droop

constexpr int kCurve = 20; // G1 is CON(J+20)

struct Parameters : Common {
  const float TTR, bt, TD, KD;
  explicit Parameters(const Slot &s)
      : Common(s), TTR(s.con(16)), bt(s.con(17)), TD(s.con(18)), KD(s.con(19)) {}
};

// G0 + num/(kp*bp) of a loaded start without integral action; without gains the term is 0.
float droop_share(float G0, float num, float kp, float bp) {
  const float kb = kp * bp;
  return kb == 0.0f ? G0 : G0 + num / kb;
}

void initialise(const Slot &s) {
  const Parameters p(s);
  const int mc = s.MC;
  GREF(mc) = 0.0f;
  const float G0 = servo_gate_of(s, kCurve, s.var(vGate)); // from the plant's preset
  s.var(vOrder) = G0;
  const float S0 = 1.0f + SPEED(mc);
  s.state(kSpeed) = S0;
  s.state(kServo) = 0.0f;
  s.state(kGate) = G0;
  s.state(kAcceleration) = p.KD * S0;
  s.state(kTransient) = p.bt * G0 / 100.0f;
  if (PELEC(mc) > 0.01f) {
    s.var(vSpeedSet) = 1.0f;
    if (s.icon(kModo) == 1) {
      // Tied: the droop measures the gate against full opening; the PI leans on the limit.
      s.var(vOpeningSet) = G0;
      s.var(vGateRef) = p.ki == 0.0f ? droop_share(G0, 100.0f, p.kp, p.bp) : 1.0f;
      const float e0 = -(p.bp * (G0 - s.var(vGateRef)) / 100.0f);
      s.state(kPI) = p.ki == 0.0f ? 0.0f : G0 - p.kp * e0;
    } else {
      // Free: the droop at rest at the initial gate (without integral action, the proportional
      // part alone gives it).
      s.var(vOpeningSet) = 1.0f;
      s.var(vGateRef) = p.ki == 0.0f ? droop_share(G0, 100.0f * G0, p.kp, p.bp) : G0;
      s.state(kPI) = p.ki == 0.0f ? 0.0f : G0;
    }
  } else {
    // No load, whatever Modo: the speed reference carries the droop and the deadband.
    s.var(vOpeningSet) = 1.0f;
    s.var(vGateRef) = 0.0f;
    const float V4 = s.var(vGateRef);
    s.var(vSpeedSet) = p.ki != 0.0f
                           ? p.BM1 + p.bp * (G0 - V4) / 100.0f + S0
                           : p.BM1 + proportional_share(G0, p.kp) + p.bp * (G0 - V4) / 100.0f + S0;
    s.state(kPI) = p.ki == 0.0f ? 0.0f : G0;
  }
  s.state(kSpeedRef) = s.var(vSpeedSet);
  s.state(kOpening) = s.var(vOpeningSet);
}

// The acceleration feedback (KD*S0 - S6)/TD; with TD = 0 the feedback is off.
float acceleration(const Parameters &p, float S0, float S6) {
  return p.TD == 0.0f ? 0.0f : (p.KD * S0 - S6) / p.TD;
}

void derivatives(const Slot &s) {
  const Parameters p(s);
  // The lags' states and the gate at entry: a bypassed lag still gives its one-step change.
  const float G = s.state(kGate);
  const float S6 = s.state(kAcceleration);
  const float S7 = s.state(kTransient);
  const float db = deadband(speed_difference(s, p), p.BM1);
  const float S0 = s.state(kSpeed);
  const float e = db - acceleration(p, S0, S6) - (p.bt * G / 100.0f - S7) -
                  p.bp * (G - s.var(vGateRef)) / 100.0f;
  const float S3 = opening_limit(s, p);

  // The PI, its integrator limits moving with e so that kp*e + S2 stays in [0, S3].
  s.dstate(kPI) = p.ki * e;
  const float S2 = clamp_state(s.k(kPI), -(p.kp * e), S3 - p.kp * e);
  gate_order(s, p, e, S2, S3);

  const float gate_now = gate(s, p);
  lag(s.k(kAcceleration), p.KD * S0, p.TD);
  lag(s.k(kTransient), p.bt * gate_now / 100.0f, p.TTR);
  servo(s, p, gate_now);
  s.var(vGate) = gate_curve(s, kCurve, gate_now);
}

void outputs(const Slot &s) { s.var(vGate) = gate_curve(s, kCurve, s.state(kGate)); }

// ---- Texts ----------------------------------------------------------------------------------

constexpr auto kConTexts = join(kCommonConTexts, std::array<const char *, 4>{
                                                     "TTR[s] Washout estatismo transitorio.",
                                                     "bt [%] Estatismo transitorio.",
                                                     "TD [s] Constante de tiempo de aceleracion.",
                                                     "KD [pu] Ganancia de aceleracion.",
                                                 });
const Series kPointTexts[] = {g_points(20, 5), gc_points(20, 5)};

const Group kGroups[] = {kCommonGroup1,
                         kCommonGroup2,
                         {.titles = "  TTR       bt        TD        KD", .values = cons(17, 4)},
                         points_group(21),
                         kIconGroup};

constexpr auto kRules = join(kCommonRules, std::array<Rule, 4>{
                                               fails(" TTR =", con(17), lt(0.0f)),
                                               fails(" bt =", con(18), lt(0.0f)),
                                               fails(" TD =", con(19), lt(0.0f)),
                                               fails(" KD =", con(20), lt(0.0f)),
                                           });

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = toshiba::kIconTexts, .con_series = kPointTexts},
    .record = {.fixed = " 'TOSHIBA_GOV' 5 0      2 30 8 5", .rows = toshiba::kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model TOSHIBA_GOV;
constinit const Model TOSHIBA_GOV =
    machine_model("TOSHIBA_GOV", kGovernor, {2, 30, 8, 5}, Dispatch::GuardFirst,
                  Guard::ReferenceZeroing, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
