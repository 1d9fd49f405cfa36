// GOV_REIVAX_RTVX through the stand-in engine: the flat start from the plant's preset gate, the
// speed error through the servo emulator, trip closing, the two characteristics at and beyond
// their ends, and the governor's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// CON numbers (1-based) of the parameters the tests change.
enum Con {
  TRATE = 1,
  RWMIN,
  RWMAX,
  BM,
  TN,
  TF,
  TG,
  RPMIN,
  RPMAX,
  EP,
  BT,
  TD,
  KW,
  REFLIM,
  LI,
  KPD,
  KID,
  LDI,
  LDS,
  KDE,
  DMIN,
  DMAX,
  KINV,
  TDV,
  TDT,
  KPG,
  KIG,
  LGI,
  LGS,
  KGE,
  GMIN,
  GMAX,
  TAV,
  TAT,
  XD1,
  YD1 = 45,
  XG1 = 55,
  YG1 = 65
};

using Changes = std::vector<std::pair<int, float>>;

// Data of dyadic values, so that the steady state and both characteristics are exact in single
// precision: the preset gate 0.5 gives the injector position 0.5625 and back the gate 0.5; the
// deflector set-point of 0.5625 is 0.4375.
std::vector<float> exact_data(const Changes &changes = {}) {
  std::vector<float> c = {100.0f,   -0.0625f, 0.0625f, 0.001f,  0.5f,    0.25f,
                          2.0f,     -0.125f,  0.125f,                          // TRATE..RPMAX
                          0.0625f,  0.5f,     4.0f,    2.0f,    1.0f,    0.0f, // EP..LI
                          4.0f,     1.0f,     -0.5f,   0.5f,    2.0f,    -0.25f,
                          0.25f,    1.25f,    0.125f,  0.25f, // KPD..TDT
                          4.0f,     1.0f,     -0.5f,   0.5f,    1.0f,    -0.125f,
                          0.125f,   0.25f,    0.5f, // KPG..TAT
                          0.0625f,  0.125f,   0.25f,   0.375f,  0.5f,    0.625f,
                          0.75f,    0.875f,   0.9375f, 1.0f, // XD
                          0.03125f, 0.0625f,  0.125f,  0.25f,   0.375f,  0.5f,
                          0.625f,   0.75f,    0.8125f, 0.875f, // YD
                          0.0625f,  0.125f,   0.25f,   0.375f,  0.5f,    0.625f,
                          0.75f,    0.875f,   0.9375f, 1.0f, // XG
                          0.03125f, 0.0625f,  0.1875f, 0.3125f, 0.4375f, 0.5625f,
                          0.6875f,  0.8125f,  0.875f,  0.9375f}; // YG
  for (const auto &[n, v] : changes) c[static_cast<size_t>(n - 1)] = v;
  return c;
}

std::string record_of(const std::vector<float> &con) {
  std::string t = "101 'USRMDL' 1 'GOV_REIVAX_RTVX' 5 0 0 74 12 6\n";
  char buf[32];
  for (float v : con) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    t += buf;
  }
  return t + " /\n";
}

// One unit of 120 MVA at bus 101 producing 75 MW, with the governor alone (the tests play the
// plant's part by presetting the gate and deflector cells).
struct Unit {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> out;
  Instance *g = nullptr;

  explicit Unit(const std::vector<float> &con) {
    Case c;
    c.sbase = 100;
    c.buses = {{101, "RIVAX", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.mbase = 120;
    m.p = 75;
    c.machines = {m};
    c.records = parse_records(record_of(con), "test");
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    g = &e.instances()[0];
    DELT = 0.01f;
  }
  float &S(int n) { return STATE(g->K + n); }
  float &dS(int n) { return DSTATE(g->K + n); }
  float &V(int n) { return VAR(g->L + n); }
  // The plant's initial gate preset (gate and deflector 1.0), then MODE 4 and MODE 1.
  void start(float gate) {
    V(3) = gate;
    V(4) = 1.0f;
    e.initialise();
  }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
  // The twelve states and the six VAR cells.
  std::vector<float> cells() {
    std::vector<float> c;
    for (int i = 0; i < 12; ++i) c.push_back(S(i));
    for (int i = 0; i < 6; ++i) c.push_back(V(i));
    return c;
  }
};

} // namespace

TEST(GovReivaxRtvx, InitialisesFromThePresetAndReplacesTheDeflectorPreset) {
  Unit u(exact_data());
  u.start(0.5f);
  const std::vector<float> want = {0.75f,      // S0 power, pu of Tb
                                   1.0f,       // S1 speed reference
                                   0.75f,      // S2 power reference
                                   0.0f,       // S3 speed-error lead-lag
                                   -0.1875f,   // S4 transient droop: GSET - P0
                                   0.5625f,    // S5 GSET
                                   0.0f,       // S6 injector integrator
                                   0.5625f,    // S7 G, the inverse of the preset gate
                                   0.140625f,  // S8 TAT*G0 - TAV*G0
                                   0.0f,       // S9 deflector integrator
                                   0.4375f,    // S10 D, the deflector characteristic of GSET
                                   0.0546875f, // S11 TDT*D0 - TDV*D0
                                   1.0f,       // V0 speed reference
                                   75.0f,      // V1 power reference, MW
                                   0.5625f,    // V2 GSET
                                   0.5f,       // GATE: the preset, kept
                                   0.546875f,  // DEFL: KINV*D0, in place of the preset 1.0
                                   0.4375f};   // V5 deflector set-point
  EXPECT_EQ(u.cells(), want);
  EXPECT_EQ(NINTEG, u.g->K + 11);
}

TEST(GovReivaxRtvx, FlatStartHoldsGateDeflectorAndEveryStateFor20s) {
  struct Row {
    const char *what;
    Changes changes;
    bool forced; // bypassed blocks take their forced values in the first derivative step
  } rows[] = {
      {"every block running", {}, false},
      {"turbine base from the machine base", {{TRATE, 0.0f}}, false},
      {"bypassed filters at 2*DELT, unlimited rates, no lead-lags",
       {{TF, 0.02f},
        {TG, 0.02f},
        {TD, 0.02f},
        {TN, 0.0f},
        {TAT, 0.0f},
        {TDT, -1.0f},
        {RWMIN, 0.0f},
        {RWMAX, 0.0f},
        {RPMIN, 0.0f},
        {RPMAX, 0.0f}},
       true},
  };
  for (const Row &r : rows) {
    Unit u(exact_data(r.changes));
    u.start(0.5f);
    const std::vector<float> initial = u.cells();
    const float defl = u.V(4);
    u.e.step();
    const std::vector<float> first = u.cells();
    if (!r.forced) {
      EXPECT_EQ(first, initial) << r.what;
    }
    for (int i = 0; i < 2000; ++i) {
      u.e.step();
      ASSERT_EQ(u.cells(), first) << r.what << " at step " << i + 2;
    }
    EXPECT_EQ(u.V(3), 0.5f) << r.what;
    EXPECT_EQ(u.V(4), defl) << r.what;
  }
}

TEST(GovReivaxRtvx, SpeedErrorDrivesTheServoEmulatorThroughDeadbandAndLeadLag) {
  // First derivative of GSET after a speed step: KW times the lead-lag's output, which starts at
  // 10 times its input (lag TN/10), or the input itself without the lead-lag.
  struct Row {
    float TN, speed, gain;
  } rows[] = {
      {0.5f, -0.01f, 10.0f},   // speed drop: e = 0.01 - BM, opening
      {0.5f, 0.01f, 10.0f},    // speed rise: e = -(0.01 - BM), closing
      {0.0f, -0.01f, 1.0f},    // no lead-lag: y = e
      {0.5f, -0.0005f, 10.0f}, // inside the deadband: e = 0
  };
  for (const Row &r : rows) {
    Unit u(exact_data({{TN, r.TN}}));
    u.start(0.5f);
    SPEED(1) = r.speed;
    u.e.step();
    const float x = -r.speed;
    const float e = x >= 0.001f ? x - 0.001f : x <= -0.001f ? x + 0.001f : 0.0f;
    const float KW = 2.0f;
    EXPECT_NEAR(u.dS(5), r.gain * KW * e, 1e-6f) << r.TN << " " << r.speed;
    EXPECT_EQ(u.S(5), 0.5625f + DELT * u.dS(5));
  }
}

TEST(GovReivaxRtvx, SettlesOnItsPermanentDroop) {
  // With the unit's power following the gate, a steady speed error e settles the filtered
  // power at the power reference plus e/EP (to the resolution at which single-precision steps
  // of GSET stall).
  Unit u(exact_data({{BT, 0.25f}, {TD, 1.0f}}));
  u.e.network = [&u](Engine &, int) { PELEC(1) = 0.75f + (u.V(3) - 0.5f); };
  u.start(0.5f);
  SPEED(1) = -0.01f;
  u.run(200.0f);
  const float e = 0.01f - 0.001f, EP = 0.0625f;
  EXPECT_NEAR(u.S(0), u.S(2) + e / EP, 1e-4f);
  EXPECT_NEAR(u.S(4), u.S(5) - u.S(2), 1e-5f); // the transient droop at rest
}

TEST(GovReivaxRtvx, BusZeroCountsAsOnLine) {
  Unit u(exact_data());
  u.start(0.5f);
  const std::vector<float> steady = u.cells();
  NUMTRM(1) = 0;
  u.run(10.0f);
  EXPECT_EQ(u.cells(), steady);
}

TEST(GovReivaxRtvx, OffLineMachineClosesInjectorAndDeflector) {
  Unit u(exact_data());
  u.start(0.5f);
  NUMTRM(1) = -1; // off line: the emulator's upper limit is 0 (trip closing)
  u.e.step();
  EXPECT_EQ(u.S(5), 0.0f);
  EXPECT_EQ(u.V(2), 0.0f);
  EXPECT_EQ(u.V(5), 0.0f);     // deflector characteristic of GSET 0
  EXPECT_EQ(u.dS(7), -0.125f); // the injector closes at KGE*GMIN
  EXPECT_EQ(u.S(7), 0.5625f + DELT * -0.125f);
  u.run(10.0f);
  EXPECT_EQ(u.S(5), 0.0f);
  EXPECT_EQ(u.S(7), 0.0f);
  EXPECT_EQ(u.V(3), 0.0f); // gate closed
  EXPECT_EQ(u.S(10), 0.0f);
  EXPECT_EQ(u.V(4), 0.0f); // deflector output follows
}

TEST(GovReivaxRtvx, MidTermRunLeavesTheCellsAlone) {
  Unit u(exact_data());
  u.V(3) = 0.5f;
  u.V(4) = 1.0f;
  MIDTRM = 1;
  for (int mode : {4, 1, 2, 3}) u.e.call(*u.g, mode);
  MIDTRM = 0;
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(u.V(4), 1.0f);
  EXPECT_EQ(u.S(7), 0.0f);
}
