// TOSHIBA_GBII and TOSHIBA_GOV through the stand-in engine: free and tied starts, the first
// response to a speed step, the ramps and clamps, the trip, TOSHIBA_GOV's acceleration and
// transient terms and its back-calculated integrator limits, the gate without gains, finite
// results without an acceleration time, and a plant unit's gate driven by each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers (1-based) of the common parameters and of TOSHIBA_GOV's own.
enum Con {
  TR = 1,
  RN,
  BM1,
  bp,
  kp,
  ki,
  RG,
  BM2,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  TTR = 17,
  bt,
  TD,
  KD
};

using Changes = std::vector<std::pair<int, float>>;

// Dyadic data: the curve's second segment maps the gate 0.5 to the servo gate 0.5 exactly.
const std::vector<float> kCommon = {0.25f, 0.0625f, 0.0f, 4.0f,   2.0f, 0.5f,  0.125f, 0.0f,
                                    4.0f,  0.0625f, 8.0f, 0.125f, 0.5f, -0.5f, 1.0f,   0.0f};
const std::vector<float> kOwn = {4.0f, 16.0f, 0.5f, 1.0f}; // TTR bt TD KD
const std::vector<float> kCurve = {0.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f, 1.0f};

struct Model {
  const char *name;
  int nc, ns, nv;
};
const Model kGBII{"TOSHIBA_GBII", 26, 6, 4};
const Model kGOV{"TOSHIBA_GOV", 30, 8, 5};

std::vector<float> data(const Model &m, const Changes &changes = {}) {
  std::vector<float> c = kCommon;
  if (m.nc == 30) c.insert(c.end(), kOwn.begin(), kOwn.end());
  c.insert(c.end(), kCurve.begin(), kCurve.end());
  for (const auto &[n, v] : changes) c[static_cast<size_t>(n - 1)] = v;
  return c;
}

std::string record_of(const Model &m, int modo, const std::vector<float> &con) {
  std::string t = "101 'USRMDL' 1 '" + std::string(m.name) + "' 5 0 2 " + std::to_string(m.nc) +
                  " " + std::to_string(m.ns) + " " + std::to_string(m.nv) + " " +
                  std::to_string(modo) + " 5\n";
  return t + zov::test::cons_text(con) + " /\n";
}

const std::string kPlant = zov::test::one_unit_plant("CH_RODUZ_U12");

// One 120 MVA unit at bus 101 held at `mw` MW with the governor; without a plant the tests
// preset the gate cell as the plant would.
struct Unit {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> out;
  Instance *g = nullptr;

  Unit(const Model &m, const std::vector<float> &con, int modo = 0, float mw = 60.0f,
       const std::string &plant = "") {
    Case c;
    c.sbase = 100;
    c.buses = {{101, "TOSHIBA", 13.8f, 2}};
    Machine mach;
    mach.bus = 101;
    mach.id = "1";
    mach.mbase = 120;
    mach.p = mw;
    c.machines = {mach};
    c.records = parse_records(record_of(m, modo, con) + plant, "test");
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    g = &e.instance(m.name);
    DELT = 0.01f;
  }
  float &S(int n) { return STATE(g->K + n); }
  float &dS(int n) { return DSTATE(g->K + n); }
  float &V(int n) { return VAR(g->L + n); }
  void start(float gate, float pelec) {
    V(3) = gate;
    PELEC(1) = pelec;
    e.initialise();
  }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
};

} // namespace

TEST(Toshiba, FreeStartSpeedStepFirstResponse) {
  // TR at 2*DELT: the measured speed follows at once, e = delta in the first step.
  for (const Model *m : {&kGBII, &kGOV}) {
    Unit u(*m, data(*m, {{TR, 0.02f}, {KD, 0.0f}, {bt, 0.0f}}));
    u.start(0.5f, 0.6f);
    EXPECT_EQ(u.S(5), 0.5f) << m->name;
    EXPECT_EQ(u.V(2), 0.5f);
    const float delta = 0.0078125f;
    SPEED(1) = -delta;
    u.e.step();
    EXPECT_NEAR(u.dS(2), 0.5f * delta, 1e-7f) << m->name;       // ki*e
    EXPECT_NEAR(u.V(2), 0.5f + 2.0f * delta, 1e-6f) << m->name; // G0 + kp*e
    EXPECT_GT(u.dS(4), 0.0f);                                   // the servo opens
    u.run(5.0f);
    EXPECT_GT(u.S(5), 0.5f);
    EXPECT_LE(u.S(5), 1.0f);
  }
}

TEST(Toshiba, TiedStartLeansOnTheOpeningLimit) {
  // TOSHIBA_GBII: the integrator rises to the opening limit at the initial gate while the gate
  // holds; TOSHIBA_GOV's moving bounds hold kp*e + S2 at the limit from the start. Modo 1 at
  // exactly 0.01 pu is a free start.
  {
    Unit u(kGBII, data(kGBII), 1);
    u.start(0.5f, 0.6f);
    EXPECT_EQ(u.S(3), 0.5f);
    EXPECT_LT(u.S(2), 0.5f);
    u.run(20.0f);
    EXPECT_EQ(u.S(2), 0.5f);
    EXPECT_EQ(u.S(5), 0.5f);
    EXPECT_EQ(u.V(3), 0.5f);
  }
  {
    Unit u(kGOV, data(kGOV), 1);
    u.start(0.5f, 0.6f);
    EXPECT_EQ(u.V(4), 1.0f);
    u.run(20.0f);
    EXPECT_EQ(u.V(2), 0.5f);
    EXPECT_EQ(u.S(5), 0.5f);
  }
  for (const Model *m : {&kGBII, &kGOV}) {
    Unit u(*m, data(*m), 1, 1.2f);
    u.start(0.5f, 0.01f);
    EXPECT_EQ(u.V(1), 1.0f) << m->name << ": free, the opening limit fully open";
  }
}

TEST(Toshiba, RampsForcedAtZeroRateAndTheUnclampedOpeningLimit) {
  // A curve reaching the servo gate 1.25 at the plant gate 1: a tied start above full opening
  // keeps S3 = G0 with RG = 0 and ramps it down to 1 otherwise.
  std::vector<float> curve = data(kGBII);
  curve[24] = 1.25f; // G5
  for (float rg : {0.0f, 0.125f}) {
    std::vector<float> c = curve;
    c[RG - 1] = rg;
    c[GMAX - 1] = 2.0f;
    Unit u(kGBII, c, 1);
    u.start(1.0f, 0.6f);
    ASSERT_EQ(u.S(5), 1.25f);
    u.run(4.0f);
    if (rg == 0.0f) {
      EXPECT_EQ(u.S(3), 1.25f);
    } else {
      EXPECT_NEAR(u.S(3), 1.0f, 1e-6f);
    }
  }
  // RN = 0: the speed reference takes V0 at every step.
  Unit u(kGBII, data(kGBII, {{RN, 0.0f}}));
  u.start(0.5f, 0.6f);
  u.V(0) = 1.25f;
  u.e.step();
  EXPECT_EQ(u.S(1), 1.25f);
  EXPECT_EQ(u.dS(1), 0.0f);
}

TEST(Toshiba, TripClosesTheGateWhileTheCellIsWritten) {
  for (const Model *m : {&kGBII, &kGOV}) {
    Unit u(*m, data(*m));
    u.start(0.5f, 0.6f);
    const float ref = u.S(1);
    NUMTRM(1) = -1;
    u.e.step();
    EXPECT_EQ(u.V(0), 0.0f) << m->name;
    EXPECT_EQ(u.S(1), ref - 0.0625f * DELT) << m->name << ": the reference falls at RN";
    u.run(10.0f);
    EXPECT_EQ(u.S(5), 0.0f) << m->name << ": closed to GMIN";
    EXPECT_EQ(u.V(3), 0.0f);
    // A MODE 1 off line sets V0 as usual; the next call zeroes it.
    u.e.call(*u.g, 1);
    EXPECT_NE(u.V(0), 0.0f);
    u.e.call(*u.g, 3);
    EXPECT_EQ(u.V(0), 0.0f);
  }
}

TEST(Toshiba, AccelerationAndTransientTermsOfABypassedLag) {
  // TD and TTR at 2*DELT: the terms are KD times the one-step change of S0 over TD and bt/100
  // times that of G, not 0. The first step after a speed step shows the acceleration term.
  Unit u(kGOV, data(kGOV, {{TR, 0.02f}, {TD, 0.02f}, {TTR, 0.02f}, {ki, 0.0f}}));
  u.start(0.5f, 0.6f);
  const float S0 = u.S(0), e0 = u.V(2) / 2.0f; // kp*e0 = G0 without integral action
  SPEED(1) = 0.0078125f;
  u.e.step();
  const float S1 = 1.0f + 0.0078125f;
  const float acc = (1.0f * S1 - 1.0f * S0) / 0.02f;
  EXPECT_NEAR(u.V(2), std::fmax(std::fmin(2.0f * (e0 - 0.0078125f - acc), 1.0f), 0.0f), 1e-5f);
  EXPECT_EQ(u.S(6), 1.0f * S1); // forced to KD*S0
  // KD = 0: S6 and the term stay 0.
  Unit z(kGOV, data(kGOV, {{KD, 0.0f}}));
  z.start(0.5f, 0.6f);
  SPEED(1) = 0.01f;
  z.run(1.0f);
  EXPECT_EQ(z.S(6), 0.0f);
}

TEST(Toshiba, BackCalculatedLimitsPutTheOrderExactlyOnItsBounds) {
  // A large speed drop: the integrator crosses its upper bound S3 - kp*e and is put on it, so the
  // order is exactly S3; a large rise puts it on -kp*e and the order at 0. Afterwards the order
  // stays within [0, S3] as the error moves.
  for (float speed : {-0.25f, 0.25f}) {
    Unit u(kGOV, data(kGOV, {{TR, 0.02f}}));
    u.start(0.5f, 0.6f);
    SPEED(1) = speed;
    u.e.step();
    EXPECT_EQ(u.V(2), speed < 0.0f ? u.S(3) : 0.0f) << speed;
    EXPECT_EQ(u.dS(2), 0.0f) << speed;
    for (int i = 0; i < 200; ++i) {
      u.e.step();
      ASSERT_GE(u.V(2), 0.0f);
      ASSERT_LE(u.V(2), u.S(3));
    }
  }
}

TEST(Toshiba, GateMovesAtTheServoWithinItsOpeningAndClosingSpeeds) {
  // The gate follows the servo at VOP 0.5 opening and VCL -0.25 closing at most.
  struct Row {
    float servo, rate;
  } rows[] = {{0.125f, 0.125f}, {-0.125f, -0.125f}, {4.0f, 0.5f}, {-4.0f, -0.25f}};
  for (const Model *m : {&kGBII, &kGOV})
    for (const Row &r : rows) {
      Unit u(*m, data(*m, {{VCL, -0.25f}}));
      u.start(0.5f, 0.6f);
      u.S(4) = r.servo;
      u.e.call(*u.g, 2);
      EXPECT_EQ(u.dS(5), r.rate) << m->name << " " << r.servo;
    }
}

TEST(Toshiba, NoGainsGiveNoGateOrder) {
  // kp = ki = 0: the integrator starts at 0 and stays there, and the order kp*e + S2 is 0 whatever
  // the error: from the initial gate 0.5 the gate closes at VCL (0.5 per second) down to GMIN,
  // from the second step on (the servo, at rest, moves first).
  struct Row {
    const Model *m;
    float pelec;
  } rows[] = {{&kGBII, 0.6f}, {&kGOV, 0.6f}, {&kGOV, 0.0f}};
  for (const Row &r : rows) {
    Unit u(*r.m, data(*r.m, {{kp, 0.0f}, {ki, 0.0f}}));
    u.start(0.5f, r.pelec);
    EXPECT_EQ(u.S(5), 0.5f) << r.m->name;
    EXPECT_EQ(u.S(2), 0.0f) << r.m->name;
    SPEED(1) = 0.01f;
    for (int i = 0; i < 50; ++i) {
      u.e.step();
      ASSERT_EQ(u.V(2), 0.0f) << r.m->name << " " << r.pelec << " step " << i;
      ASSERT_EQ(u.S(2), 0.0f) << r.m->name << " " << r.pelec << " step " << i;
    }
    EXPECT_NEAR(u.S(5), 0.5f - 49.0f * 0.5f * DELT, 1e-6f) << r.m->name << " " << r.pelec;
    u.run(1.5f);
    EXPECT_NEAR(u.S(5), 0.0f, 1e-6f) << r.m->name << " " << r.pelec;
    EXPECT_NEAR(u.V(3), 0.0f, 1e-6f) << r.m->name << " " << r.pelec;
  }
}

TEST(Toshiba, NoAccelerationTimeStaysFinite) {
  // TD = 0 (the feedback off): finite cells.
  for (const Changes &c : {Changes{{TD, 0.0f}}, Changes{{TD, 0.0f}, {KD, 0.0f}}}) {
    Unit u(kGOV, data(kGOV, c));
    u.start(0.5f, 0.6f);
    SPEED(1) = 0.01f;
    u.run(2.0f);
    for (int i = 0; i < kGOV.ns; ++i) EXPECT_TRUE(std::isfinite(u.S(i))) << i;
    for (int i = 0; i < kGOV.nv; ++i) EXPECT_TRUE(std::isfinite(u.V(i))) << i;
  }
}

TEST(Toshiba, BoundsAreTakenAtTheirValue) {
  // The integrator exactly at S3 or at 0, the gate exactly at GMAX or GMIN, each pushed beyond
  // its bound: the clamp takes it there and clips its derivative (TR bypassed: e = -SPEED).
  struct Row {
    const char *what;
    int state;
    float at, speed, servo;
  } rows[] = {
      {"integrator at the opening limit", 2, 1.0f, -0.01f, 0.0f},
      {"integrator at 0", 2, 0.0f, 0.01f, 0.0f},
      {"gate at GMAX", 5, 1.0f, 0.0f, 0.25f},
      {"gate at GMIN", 5, 0.0f, 0.0f, -0.25f},
  };
  for (const Model *m : {&kGBII, &kGOV}) {
    for (const Row &r : rows) {
      if (m == &kGOV && r.state == 2) continue; // its integrator bounds move with e
      Unit u(*m, data(*m, {{TR, 0.02f}}));
      u.start(0.5f, 0.6f);
      u.S(r.state) = r.at;
      u.S(4) = r.servo;
      SPEED(1) = r.speed;
      u.e.step();
      EXPECT_EQ(u.S(r.state), r.at) << m->name << ": " << r.what;
      EXPECT_EQ(u.dS(r.state), 0.0f) << m->name << ": " << r.what;
    }
  }
}

TEST(Toshiba, DataCheck) {
  // Every rule fails only beyond 0 (VCL above it), so data all 0 pass; TOSHIBA_GOV's own four
  // follow the common sixteen.
  struct Row {
    const Model *m;
    const char *what;
    Changes changes;
    std::vector<std::string> lines; // the check lines; none: the all-clear line
  } rows[] = {
      {&kGBII, "all 0", {}, {}},
      {&kGOV, "all 0", {}, {}},
      {&kGBII, "closing speed above 0", {{VCL, 0.01f}}, {" VCL =      0.0100"}},
      {&kGOV,
       "own rules",
       {{TTR, -1.0f}, {bt, -1.0f}, {TD, -1.0f}, {KD, -1.0f}},
       {" TTR =     -1.0000", " bt =     -1.0000", " TD =     -1.0000", " KD =     -1.0000"}},
  };
  for (const Row &r : rows) {
    std::vector<float> c(static_cast<size_t>(r.m->nc), 0.0f);
    for (const auto &[n, v] : r.changes) c[static_cast<size_t>(n - 1)] = v;
    Unit u(*r.m, c);
    u.e.call(*u.g, 7);
    if (r.lines.empty()) {
      const std::string clear = " " + std::string(r.m->name) +
                                " en la barra     101 [TOSHIBA     13.800] máquina 1  no se "
                                "detectaron parámetros sospechosos.";
      EXPECT_EQ(u.out, (std::vector<std::string>{"", clear})) << r.m->name << ": " << r.what;
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    101  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(u.out.size(), head.size()) << r.what;
    EXPECT_EQ(std::vector<std::string>(u.out.begin(), u.out.begin() + head.size()), head)
        << r.m->name << ": " << r.what;
  }
}

TEST(Toshiba, DrivesAPlantUnitsGate) {
  for (const Model *m : {&kGBII, &kGOV}) {
    Unit u(*m, data(*m), 0, 60.0f, kPlant);
    u.e.confine = true;
    PELEC(1) = 0.6f;
    u.e.initialise();
    const float gate = u.V(3), pmech = PMECH(1);
    u.run(2.0f);
    EXPECT_EQ(u.V(3), gate) << m->name;
    EXPECT_EQ(PMECH(1), pmech);
    SPEED(1) = -0.01f;
    u.run(5.0f);
    EXPECT_GT(u.V(3), gate) << m->name;
    EXPECT_GT(PMECH(1), pmech) << m->name;
    EXPECT_TRUE(u.e.violations.empty()) << u.e.violations.front();
  }
}
