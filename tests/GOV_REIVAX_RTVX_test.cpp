// GOV_REIVAX_RTVX through the stand-in engine: the flat start from the plant's preset gate, the
// speed error through the servo emulator, trip closing, the two characteristics at and beyond
// their ends, and what its texts do beyond their bytes (which the golden files pin): the count of
// its descriptions, one accent, the report silenced by DOCUHD, the data check's failing lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "standin/standin.h"
#include "unit_bench.h"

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

// Data as a unit would have them, for the texts: TRATE 0 takes the machine base.
std::vector<float> text_data(const Changes &changes = {}) {
  std::vector<float> c = {
      0.0f,  -0.01f, 0.01f, 0.0002f, 0.3f,  0.1f,   5.0f,  -0.05f, 0.05f,        // TRATE..RPMAX
      0.04f, 0.3f,   6.0f,  8.0f,    1.05f, -0.05f,                              // EP..LI
      3.0f,  0.8f,   -0.3f, 0.3f,    6.0f,  -0.2f,  0.2f,  1.2f,   0.05f, 0.12f, // KPD..TDT
      2.5f,  0.6f,   -0.4f, 0.4f,    5.0f,  -0.1f,  0.08f, 0.04f,  0.1f,         // KPG..TAT
      0.1f,  0.2f,   0.3f,  0.4f,    0.5f,  0.6f,   0.7f,  0.8f,   0.9f,  1.0f,  // XD
      0.0f,  0.05f,  0.12f, 0.22f,   0.35f, 0.48f,  0.62f, 0.76f,  0.88f, 1.0f,  // YD
      0.1f,  0.2f,   0.3f,  0.4f,    0.5f,  0.6f,   0.7f,  0.8f,   0.9f,  1.0f,  // XG
      0.04f, 0.11f,  0.2f,  0.31f,   0.43f, 0.55f,  0.67f, 0.79f,  0.9f,  1.0f}; // YG
  for (const auto &[n, v] : changes) c[static_cast<size_t>(n - 1)] = v;
  return c;
}

std::string record_of(const std::vector<float> &con) {
  return "101 'USRMDL' 1 'GOV_REIVAX_RTVX' 5 0 0 74 12 6\n" + zov::test::cons_text(con) + " /\n";
}

// One unit of 120 MVA at bus 101 producing 75 MW, with the governor and the given plant records
// (without a plant the tests play its part by presetting the gate and deflector cells).
struct Unit {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> out;
  Instance *g = nullptr;

  explicit Unit(const std::vector<float> &con, const std::string &plants = "") {
    Case c;
    c.sbase = 100;
    c.buses = {{101, "RIVAX", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.mbase = 120;
    m.p = 75;
    c.machines = {m};
    c.records = parse_records(record_of(con) + plants, "test");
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
      {1e-45f, -0.01f, 1.0f},  // a lead so short that its lag TN/10 is 0: y = e, no 0/0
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
    if (r.gain == 1.0f) {
      EXPECT_EQ(u.S(3), e) << "the lead-lag's state follows its input";
    }
  }
}

TEST(GovReivaxRtvx, LeadLagsRunOnlyWithAPositiveConstant) {
  // The speed-error filter and the two position measurements run only when TN, TAT or TDT is
  // above 0; a constant without a value (NaN) passes the signal as 0 does, cell for cell, through
  // a speed step that moves both loops.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int con : {TN, TAT, TDT}) {
    // The units share the engine's arrays: one after the other.
    std::vector<float> want;
    {
      Unit a(exact_data({{con, 0.0f}}));
      a.start(0.5f);
      SPEED(1) = -0.01f;
      a.run(2.0f);
      want = a.cells();
    }
    Unit b(exact_data({{con, 0.0f}}));
    CON(b.g->J + con - 1) = nan; // a record cannot carry it
    b.start(0.5f);
    SPEED(1) = -0.01f;
    b.run(2.0f);
    EXPECT_EQ(b.cells(), want) << "CON " << con;
    EXPECT_NE(want[15], 0.5f) << "the gate has moved";
    SPEED(1) = 0.0f;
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

TEST(GovReivaxRtvx, RatesAreTheirOwnLimits) {
  // Each rate limit's upper bound unlike its lower one: a state pushed far from its target, or a
  // regulator integrator far past its limit, moves its cell at the limit itself (KGE 1, KDE 2).
  Unit u(exact_data({{RWMAX, 0.125f},
                     {RPMIN, -0.0625f},
                     {RPMAX, 0.25f},
                     {DMAX, 0.375f},
                     {GMIN, -0.0625f},
                     {GMAX, 0.25f}}));
  struct Row {
    const char *what;
    int state;
    float push;
    int moved;
    float rate;
  } rows[] = {
      {"speed reference rising at RWMAX", 1, -1.0f, 1, 0.125f},
      {"speed reference falling at RWMIN", 1, 1.0f, 1, -0.0625f},
      {"power reference rising at RPMAX", 2, -10.0f, 2, 0.25f},
      {"power reference falling at RPMIN", 2, 10.0f, 2, -0.0625f},
      {"injector opening at KGE*GMAX", 6, 10.0f, 7, 0.25f},
      {"injector closing at KGE*GMIN", 6, -10.0f, 7, -0.0625f},
      {"deflector opening at KDE*DMAX", 9, 10.0f, 10, 0.75f},
      {"deflector closing at KDE*DMIN", 9, -10.0f, 10, -0.5f},
  };
  for (const Row &r : rows) {
    u.start(0.5f);
    u.S(r.state) += r.push;
    u.e.call(*u.g, 2);
    EXPECT_EQ(u.dS(r.moved), r.rate) << r.what;
  }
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

TEST(GovReivaxRtvx, CharacteristicsAtAndBeyondTheirEnds) {
  // The inverse of the gate curve at initialisation: the preset gate gives the injector position.
  struct Point {
    float in, out;
  };
  const Point inverse[] = {
      {0.0f, 0.0f},          // the origin
      {0.015625f, 0.03125f}, // on the segment from the origin
      {0.03125f, 0.0625f},   // YG1 itself: the first segment gives XG1
      {0.4375f, 0.5f},       // an inner point takes the lower segment
      {0.9375f, 1.0f},       // YG10
      {1.0f, 1.0f},          // beyond YG10: XG10
      {-0.25f, 0.0625f},     // negative: XG1
  };
  for (const Point &p : inverse) {
    Unit u(exact_data());
    u.start(p.in);
    EXPECT_EQ(u.S(7), p.out) << p.in;
    EXPECT_EQ(u.V(3), p.in) << "the gate cell keeps the preset";
  }
  // The gate curve in the output step, from the injector position.
  const Point gate[] = {{0.0f, 0.0f},      {0.03125f, 0.015625f}, {0.0625f, 0.03125f},
                        {0.5f, 0.4375f},   {1.0f, 0.9375f},       {1.5f, 0.9375f},
                        {-0.25f, 0.03125f}};
  for (const Point &p : gate) {
    Unit u(exact_data());
    u.start(0.5f);
    u.S(7) = p.in;
    u.e.call(*u.g, 3);
    EXPECT_EQ(u.V(3), p.out) << p.in;
  }
  // The deflector characteristic in the derivative step, from GSET (here free in [-1, 2]).
  const Point deflector[] = {{-0.25f, 0.03125f},  {0.0f, 0.0f},   {0.03125f, 0.015625f},
                             {0.0625f, 0.03125f}, {1.0f, 0.875f}, {1.5f, 0.875f}};
  for (const Point &p : deflector) {
    Unit u(exact_data({{LI, -1.0f}, {REFLIM, 2.0f}}));
    u.start(0.5f);
    u.S(5) = p.in;
    u.e.call(*u.g, 2);
    EXPECT_EQ(u.V(5), p.out) << p.in;
  }
  // The deflector output is KINV*D up to 1.
  Unit u(exact_data({{KINV, 4.0f}}));
  u.start(0.5f);
  EXPECT_EQ(u.V(4), 1.0f);
}

TEST(GovReivaxRtvx, ZeroWidthSegmentGivesItsUpperPointNotNaN) {
  // Two equal neighbouring abscissae, met by the input on that point: the segment yields its
  // upper ordinate instead of 0/0, so no NaN reaches the gate, the deflector or the plant.
  Unit u(exact_data({{YG1 + 1, 0.03125f}, {XD1 + 1, 0.0625f}}));
  u.start(0.03125f); // YG1 = YG2: the injector position XG2
  EXPECT_EQ(u.S(7), 0.125f);
  u.S(5) = 0.0625f; // XD1 = XD2: the deflector set-point YD2
  u.e.call(*u.g, 2);
  EXPECT_EQ(u.V(5), 0.0625f);
  u.run(20.0f);
  for (float c : u.cells()) EXPECT_TRUE(std::isfinite(c));
}

TEST(GovReivaxRtvx, DescriptionsOfItsSeventyFourParameters) {
  // The texts are the describe golden file's; here their number, and an accent of one byte in
  // what the model writes (RWMIN's "Máxima").
  const Library lib(ZOV_LIBRARY);
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("GOV_REIVAX_RTVX"), cons, icons);
  ASSERT_EQ(cons.size(), 74u);
  EXPECT_TRUE(icons.empty());
  EXPECT_EQ(cons[1][14], '\xE1') << cons[1];
}

TEST(GovReivaxRtvx, ParameterReportOfItsUnitUnlessDocuhdSaysNo) {
  // The report's text is the case's golden file; here it names this unit, and DOCUHD 1 silences
  // it.
  Unit u(text_data());
  u.e.call(*u.g, 5);
  ASSERT_GE(u.out.size(), 5u);
  EXPECT_NE(u.out[4].find(" 101 RIVAX        13.800 1 "), std::string::npos) << u.out[4];
  u.out.clear();
  u.e.docuhd = 1;
  u.e.call(*u.g, 5);
  EXPECT_TRUE(u.out.empty());
}

TEST(GovReivaxRtvx, DataCheckEndsWithTheReportInEveryCase) {
  // No failing rule: the report alone, without asking DOCUHD.
  {
    Unit u(text_data());
    u.e.call(*u.g, 5);
    const std::vector<std::string> report = u.out;
    ASSERT_FALSE(report.empty());
    u.out.clear();
    u.e.docuhd = 1;
    u.e.call(*u.g, 7);
    EXPECT_EQ(u.out, report);
  }
  // Failing rules: the header, their check lines in rule order, then the report.
  const Changes bad = {{TN, -1.0f},     {REFLIM, 0.5f},  {LI, 0.5f},
                       {XD1 + 4, 0.4f}, {YG1 + 9, 0.9f}, {DMAX, -0.2f}};
  Unit u(text_data(bad));
  u.e.call(*u.g, 5);
  const std::vector<std::string> report = u.out;
  ASSERT_FALSE(report.empty());
  u.out.clear();
  u.e.call(*u.g, 9);
  std::vector<std::string> want = {"",
                                   "",
                                   " BUS    101  MACHINE 1 :",
                                   " TN =     -1.0000",
                                   " REFLIM  =      0.5000",
                                   " LI  =      0.5000",
                                   " DMAX  =     -0.2000",
                                   " DMIN  =     -0.2000",
                                   " XD5  =      0.4000",
                                   " YG10  =      0.9000"};
  want.insert(want.end(), report.begin(), report.end());
  EXPECT_EQ(u.out, want);
  // A failing rule with DOCUHD returning 1: nothing at all.
  u.out.clear();
  u.e.docuhd = 1;
  u.e.call(*u.g, 0);
  EXPECT_TRUE(u.out.empty());
}

TEST(GovReivaxRtvx, StaysInsideItsSlot) {
  Unit u(exact_data());
  u.e.confine = true;
  u.start(0.5f);
  SPEED(1) = -0.01f;
  u.run(2.0f);
  NUMTRM(1) = -1;
  u.run(2.0f);
  for (int mode : {5, 6, 7, 8}) u.e.call(*u.g, mode);
  EXPECT_TRUE(u.e.violations.empty()) << u.e.violations.front();
}

TEST(GovReivaxRtvx, DrivesAPlantUnitsGateAndDeflector) {
  ASSERT_NE(Library(ZOV_LIBRARY).bind("CH_RIDEVOZAD"), nullptr)
      << "the library exports no hydraulic plant model CH_RIDEVOZAD";
  // One plant unit on the governor's machine, its gate in VAR(L+3) and its deflector in
  // VAR(L+4): H0 1, Twt 2, fpt 0.02, Cch 100, Twp 0.5, fpp 0.03; Tw 1, qNL 0.1, At 1, Dt 0.5.
  const std::string plant = zov::test::one_unit_plant(
      "CH_RIDEVOZAD", 3, 4, "1.0 2.0 0.02 100.0 0.5 0.03  1.0 0.1 1.0 0.5");
  const float P0 = 75.0f / 120.0f, W = P0 + 0.1f;

  // KINV*D0 at least 1: the deflector output is 1.0 and the unit starts flat.
  {
    Unit u(exact_data({{KINV, 4.0f}}), plant);
    u.e.confine = true;
    u.e.initialise();
    const float preset = u.V(3);
    EXPECT_GT(preset, 0.5f);
    EXPECT_EQ(u.V(4), 1.0f);
    EXPECT_EQ(PMECH(1), P0);
    u.run(20.0f);
    EXPECT_NEAR(u.V(3), preset, 1e-5f);
    EXPECT_NEAR(PMECH(1), P0, 1e-4f);
    // A speed drop opens the gate and raises the unit's power.
    SPEED(1) = -0.01f;
    u.run(10.0f);
    EXPECT_GT(u.V(3), preset + 0.01f);
    EXPECT_GT(PMECH(1), P0 + 0.01f);
    EXPECT_TRUE(u.e.violations.empty()) << u.e.violations.front();
  }
  // KINV*D0 below 1: the plant weights the unit's head and flow with the governor's deflector
  // output from the first step on.
  {
    Unit u(exact_data(), plant);
    u.e.initialise();
    const float defl = u.V(4);
    EXPECT_LT(defl, 1.0f);
    EXPECT_EQ(defl, 1.25f * u.S(10)); // KINV*D0
    u.e.step();
    EXPECT_NEAR(PMECH(1), W * defl - 0.1f, 1e-3f);
  }
}
