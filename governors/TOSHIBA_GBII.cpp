// TOSHIBA_GBII: governor of a hydro unit whose conduits and mechanical power are simulated by the
// unit's hydraulic plant model; it hands the plant gate GC over in VAR(L+3).
//
// A PI speed governor with permanent droop on the gate position: the lagged speed against the
// ramped speed reference through the deadband BM1, less the droop bp*G/100, drives the PI whose
// output, the gate order, is held between 0 and the ramped opening limit. The gate order drives
// the gate through the mechanical deadband BM2, the one-step PD servo and the distributor's
// speed limits; the curve G vs GC gives the plant gate. The initialisation starts the unit free
// (the PI in equilibrium at the initial gate, the opening limit fully open) or tied (Modo 1 and
// loaded: the opening limit at the initial gate, the PI leaning on it).
#include "governors/toshiba.h"

namespace zov::models {
namespace {

using namespace toshiba;

constexpr int kCurve = 16; // G1 is CON(J+16)

void initialise(const Slot &s) {
  const Common p(s);
  const int mc = s.MC;
  GREF(mc) = 0.0f;
  const float G0 = servo_gate_of(s, kCurve, s.var(vGate)); // from the plant's preset
  s.var(vOrder) = G0;
  const float S0 = 1.0f + SPEED(mc);
  s.state(kSpeed) = S0;
  s.state(kServo) = 0.0f;
  s.state(kGate) = G0;
  if (s.icon(kModo) == 1 && PELEC(mc) > 0.01f) {
    // Tied: the opening limit at the initial gate, the PI leaning on it.
    s.var(vSpeedSet) = p.bp / 100.0f + p.BM1 + S0;
    s.var(vOpeningSet) = G0;
    const float e0 = deadband(s.var(vSpeedSet) - S0, p.BM1) - p.bp * G0 / 100.0f;
    s.state(kPI) = p.ki == 0.0f ? 0.0f : G0 - p.kp * e0;
  } else {
    // Free: the PI in equilibrium at the initial gate (without integral action, the
    // proportional part alone holds it), the opening limit fully open.
    s.var(vSpeedSet) = p.ki != 0.0f
                           ? p.BM1 + p.bp * G0 / 100.0f + S0
                           : p.BM1 + proportional_share(G0, p.kp) + p.bp * G0 / 100.0f + S0;
    s.var(vOpeningSet) = 1.0f;
    s.state(kPI) = p.ki != 0.0f ? G0 : 0.0f;
  }
  s.state(kSpeedRef) = s.var(vSpeedSet);
  s.state(kOpening) = s.var(vOpeningSet);
}

void derivatives(const Slot &s) {
  const Common p(s);
  const float G = s.state(kGate); // the gate at entry, for the droop
  const float e = deadband(speed_difference(s, p), p.BM1) - p.bp * G / 100.0f;
  const float S3 = opening_limit(s, p);

  // The PI, its integrator held in [0, S3].
  s.dstate(kPI) = p.ki * e;
  const float S2 = clamp_state(s.k(kPI), 0.0f, S3);
  gate_order(s, p, e, S2, S3);

  const float gate_now = gate(s, p);
  servo(s, p, gate_now);
  s.var(vGate) = gate_curve(s, kCurve, gate_now);
}

void outputs(const Slot &s) { s.var(vGate) = gate_curve(s, kCurve, s.state(kGate)); }

// ---- Texts ----------------------------------------------------------------------------------

constexpr auto kConTexts = toshiba::kCommonConTexts;
const Series kPointTexts[] = {g_points(16, 5), gc_points(16, 5)};

const Group kGroups[] = {kCommonGroup1, kCommonGroup2, points_group(17), kIconGroup};

constexpr auto kRules = toshiba::kCommonRules;

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = toshiba::kIconTexts, .con_series = kPointTexts},
    .record = {.fixed = " 'TOSHIBA_GBII' 5 0      2 26 6 4", .rows = toshiba::kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model TOSHIBA_GBII;
constinit const Model TOSHIBA_GBII =
    machine_model("TOSHIBA_GBII", kGovernor, {2, 26, 6, 4}, Dispatch::GuardFirst,
                  Guard::ReferenceZeroing, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
