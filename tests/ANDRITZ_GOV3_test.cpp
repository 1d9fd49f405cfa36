// ANDRITZ_GOV3 through the stand-in engine, one unit on its plant at a time (loaded in the power
// mode, loaded in the opening mode, at no load, at exactly +0.001 and -0.001 pu): the starts and
// parking, the flat starts, the load debounce, the power PI's window around the gate, the ramps, a
// trip, and the governor's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "andritz_gov1_cons.h"
#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

using namespace zov::test::andritz_gov1;

enum Icon { Modo = 1, NP };
constexpr int kParked = 2, kNoLoad = 0, kLoaded = 1;

using Changes = std::vector<std::pair<int, float>>;

// The units, each on a 120 MVA machine: the first three swing behind their reactances in the runs
// that let them, the last two are held at their operating points.
struct Unit {
  float p, q, v, ifd;
  int modo;
  float apmin;
  bool swings;
};
const Unit kUnits[] = {
    {60.0f, 10.0f, 1.01f, 1.6f, 1, 0.0f, true},  // 1: loaded, power mode
    {80.0f, 15.0f, 1.02f, 1.7f, 3, 0.05f, true}, // 2: loaded, opening mode, APMIN above 0
    {0.0f, 0.0f, 1.0f, 1.0f, 1, 0.0f, true},     // 3: no load
    {0.1f, 0.0f, 1.0f, 1.0f, 1, 0.0f, false},    // 4: exactly +0.001 pu
    {-0.1f, 0.0f, 1.0f, 1.0f, 1, 0.0f, false},   // 5: exactly -0.001 pu
};
const Unit &unit_no(int u) { return kUnits[u - 1]; }
// Unit 1 at 75 MW: its power on either base exact in single precision.
const Unit kExact = {75.0f, 10.0f, 1.0f, 1.6f, 1, 0.0f, false};

// The governor's data (TRATE 0: the machine base), with the unit's mode and opening floor.
struct Data {
  int icon[3] = {0, 1, 5};
  float con[33] = {0.0f,  0.0f,  0.05f, 0.1f, 0.5f, 2.0f,  4.0f,  0.5f,  0.0002f, 2.0f,
                   5.0f,                                                                 // 1-10
                   0.05f, 0.05f, 1.0f,  0.0f, 5.0f, 0.02f, 10.0f, 0.01f, 0.1f,    -0.1f, // 11-20
                   1.0f,  0.0f,  0.0f,  0.0f, 0.3f, 0.25f, 0.6f,  0.55f, 0.8f,    0.8f,  // 21-30
                   1.0f,  1.0f};
  explicit Data(const Unit &u = kUnits[0], const Changes &changes = {}) {
    icon[Modo] = u.modo;
    con[APMIN] = u.apmin;
    for (const auto &[n, v] : changes) con[n] = v;
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ANDRITZ_GOV3' 5 0 2 32 8 8", icon, con);
  }
};

// The plant taking the unit's gate.
const std::string kPlant =
    zov::test::one_unit_plant("CH_VOZO", 3, -1, "1.0 1.0 0.005 20.0 0.8 0.01  1.2 0.1 1.0 0.5");

Machine machine(const Unit &u, bool swinging) {
  Machine m = zov::test::unit(u.p, u.q, u.ifd, 120.0f);
  m.v = u.v;
  m.dynamic = swinging;
  return m;
}

// One unit with its governor and plant; with `swinging` a unit that swings does.
struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, const Unit &u = kUnits[0], bool swinging = false)
      : UnitBench(d.record() + kPlant, {machine(u, swinging && u.swings)}, 0.01f,
                  swinging && u.swings) {}
  int mc() const { return x->mc; }
  int state() const { return F(0); }
  std::vector<float> cells() const {
    std::vector<float> v;
    for (int n = 0; n < 8; ++n) v.push_back(S(n));
    for (int n = 0; n < 8; ++n) v.push_back(V(n));
    return v;
  }
};

const std::string kAllClear = zov::test::all_clear("ANDRITZ_GOV3");

} // namespace

TEST(ANDRITZ_GOV3, StartsByPowerModeAndCurve) {
  struct Row {
    const char *what;
    int unit;
    Changes con;
    int modo, np; // 0: the unit's own
    int state;
    float S3; // < 0: G0
  } rows[] = {
      {"loaded, power mode, NP 5", 1, {{G1, 0.125f}}, 0, 0, kLoaded, 0.125f},
      {"loaded, NP 3", 1, {{G1, 0.125f}}, 0, 3, kLoaded, 0.125f},
      {"loaded, NP 2", 1, {{G1, 0.125f}}, 0, 2, kLoaded, 0.15f},
      {"loaded, opening mode", 2, {}, 0, 0, kLoaded, 0.0f},
      {"loaded, speed mode: at no load", 1, {}, 2, 0, kNoLoad, -1.0f},
      {"no load", 3, {}, 0, 0, kNoLoad, -1.0f},
      {"exactly 0.001: no load", 4, {}, 0, 0, kNoLoad, -1.0f},
      {"exactly -0.001: not parked", 5, {}, 0, 0, kNoLoad, -1.0f},
  };
  for (const Row &r : rows) {
    Data d(unit_no(r.unit), r.con);
    if (r.modo) d.icon[Modo] = r.modo;
    if (r.np) d.icon[NP] = r.np;
    Bench b(d, unit_no(r.unit));
    b.e.call_all(4);
    const float preset = b.V(3);
    GREF(b.mc()) = 0.5f;
    b.e.call_all(1);
    const float G0 = b.S(6);
    EXPECT_EQ(b.state(), r.state) << r.what;
    EXPECT_EQ(GREF(b.mc()), 0.0f) << r.what;
    EXPECT_EQ(b.V(3), preset) << r.what;
    EXPECT_EQ(b.S(3), r.S3 < 0.0f ? G0 : r.S3) << r.what;
    EXPECT_EQ(b.V(0), r.state == kLoaded ? 1.0f : 1.0f + 4.0f * G0 / 100.0f) << r.what;
    const float P = SBASE * PELEC(b.mc());
    EXPECT_EQ(b.S(0), P) << r.what;
    EXPECT_EQ(b.V(1), P) << r.what;
    EXPECT_EQ(b.S(4), P / 120.0f) << r.what;
    EXPECT_EQ(b.V(2), G0);
    EXPECT_EQ(b.S(1), G0);
    EXPECT_EQ(b.S(7), G0);
    EXPECT_EQ(b.V(4), 9999.0f);
  }
}

TEST(ANDRITZ_GOV3, OffLineAtInitialisationParksForTheRun) {
  Bench b{Data()};
  b.e.call_all(4);
  const float preset = b.V(3);
  NUMTRM(b.mc()) = -NUMTRM(b.mc());
  b.e.call_all(1);
  EXPECT_EQ(b.state(), kParked);
  EXPECT_EQ(b.S(6), 0.0f) << "nothing else written";
  NUMTRM(b.mc()) = -NUMTRM(b.mc()); // back on line: still parked
  NINTEG = 0;
  b.call(4);
  EXPECT_EQ(NINTEG, 0);
  SPEED(b.mc()) = -0.01f;
  b.run(2.0f);
  EXPECT_EQ(b.V(3), preset);
  EXPECT_EQ(b.state(), kParked);
  // A parked unit still reports, as the same unit on line does.
  b.call(5);
  ASSERT_FALSE(b.report.empty());
  Bench on{Data()};
  on.e.initialise();
  on.call(5);
  EXPECT_EQ(b.report, on.report);
}

TEST(ANDRITZ_GOV3, FlatStartsFor20s) {
  // Each unit (the first three swinging), and unit 1 in the speed mode.
  struct Row {
    int unit, modo;
  } rows[] = {{1, 1}, {2, 3}, {3, 1}, {4, 1}, {5, 1}, {1, 2}};
  for (const Row &r : rows) {
    Data d(unit_no(r.unit));
    d.icon[Modo] = r.modo;
    Bench b(d, unit_no(r.unit), true);
    b.e.initialise();
    const float gate = b.S(6);
    b.e.step();
    const std::vector<float> first = b.cells();
    b.run(20.0f);
    EXPECT_NEAR(b.S(6), gate, 1e-6f) << "mode " << r.modo << " unit " << r.unit;
    for (size_t n = 0; n < 16; ++n) {
      // In the speed mode the power PI and its ramp run beside the gate, and the debounce timer
      // ran once.
      if (r.modo == 2 && (n == 1 || n == 7 || n == 8 + 4)) continue;
      EXPECT_NEAR(b.cells()[n], first[n], 1e-5f)
          << "mode " << r.modo << " unit " << r.unit << " " << n;
    }
    EXPECT_EQ(b.state(), r.unit <= 2 ? kLoaded : kNoLoad) << r.unit;
  }
}

TEST(ANDRITZ_GOV3, SpeedModeStartTurnsLoadedAtExactlyTheDebounceTime) {
  Data d;
  d.icon[Modo] = 2;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.state(), kNoLoad);
  TIME = 0.25f;
  b.call(2);
  EXPECT_EQ(b.V(4), 0.25f) << "the timer starts";
  EXPECT_EQ(b.state(), kNoLoad);
  TIME = std::nextafter(0.25f + 0.1f, 0.0f);
  b.call(2);
  EXPECT_EQ(b.state(), kNoLoad);
  TIME = 0.25f + 0.1f;
  b.call(2);
  EXPECT_EQ(b.state(), kLoaded);
  EXPECT_EQ(b.V(4), 0.25f) << "kept until the next call";
  b.call(2);
  EXPECT_EQ(b.V(4), 9999.0f);
}

TEST(ANDRITZ_GOV3, PowerPiOutputStaysWithinTheWindowAroundTheGate) {
  // Unit 1 at 75 MW on 120 MVA (TRATE 0) held at its operating point, with the measurement, the
  // reference ramp and the droop lag bypassed: a reference 60 MW above the power makes the power
  // error eP = 135/120 - 75/120 = 0.5 in every step, KPP*eP = 0.25. The PI's output
  // u = 0.25 + S1 is held at min(1, G + 0.1), G the gate at the step's entry, by setting its
  // integral to that top less 0.25; in a step after the gate has risen it lies below that top by
  // less than one step of the gate, and the integral rises by DELT*KPP*eP/TNP = 0.01*0.125. The
  // opening ramp and the gate climb together.
  const Changes fast = {{RP, 0.0f}, {TP, 0.02f}, {Tn, 0.02f}, {RAP, 1.0f}};
  Bench b(Data(kExact, fast), kExact);
  b.e.initialise();
  b.V(1) = 135.0f;
  float G = 0.0f, S1 = 0.0f;
  b.e.on_call = [&](const Instance &i, int mode) {
    if (&i == b.x && mode == 2) {
      G = b.S(6);
      S1 = b.S(1);
    }
  };
  float last_order = b.S(7);
  int at_top = 0;
  for (int n = 0; n < 600; ++n) {
    b.e.step();
    const float hi = std::fmin(1.0f, G + 0.1f);
    const float u = 0.25f + S1;
    ASSERT_GE(u, hi - 0.1f * DELT - 1e-6f) << "step " << n; // VOP*DELT below at most
    if (u >= hi) {
      ASSERT_EQ(b.S(1), hi - 0.25f) << "step " << n;
      ++at_top;
    } else {
      ASSERT_EQ(b.S(1), S1 + 0.01f * 0.125f) << "step " << n;
    }
    ASSERT_GE(b.S(7), last_order);
    last_order = b.S(7);
  }
  EXPECT_GT(at_top, 300);
  EXPECT_GT(b.S(6), 0.95f);
  EXPECT_EQ(b.S(1), 0.75f) << "the window's top at 1";

  // The window's bounds at a gate of 0 and of 0.95, for references 600 MW above and below the
  // power: eP = (75 +- 600)/120 - 75/120 = +-5, KPP*eP = +-2.5.
  struct Row {
    float gate, reference, S1;
  } rows[] = {{0.0f, 675.0f, 0.1f - 2.5f},
              {0.0f, -525.0f, 0.0f + 2.5f},
              {0.95f, 675.0f, 1.0f - 2.5f},
              {0.95f, -525.0f, (0.95f - 0.1f) + 2.5f}};
  for (const Row &r : rows) {
    Bench c(Data(kExact, fast), kExact);
    c.e.initialise();
    c.S(6) = r.gate;
    c.V(1) = r.reference;
    c.call(2);
    EXPECT_EQ(c.S(1), r.S1) << r.gate << " " << r.reference;
    EXPECT_EQ(c.St(1), r.S1);
  }
}

TEST(ANDRITZ_GOV3, RampsAtRateZero) {
  // RAP = 0 holds the opening ramp whatever the power error; RP = 0 puts the power reference at
  // V1/TRATE in every derivative step.
  Bench b(Data(kUnits[0], {{RAP, 0.0f}, {RP, 0.0f}}));
  b.e.initialise();
  const float order = b.S(7), gate = b.S(6);
  b.V(1) = 90.0f;
  for (int n = 0; n < 100; ++n) {
    b.e.step();
    ASSERT_EQ(b.S(4), 0.75f);
    ASSERT_EQ(b.S(7), order);
  }
  EXPECT_EQ(b.S(6), gate);
}

TEST(ANDRITZ_GOV3, TripClosesTheGateToTheOpeningLimitsLowerBound) {
  // Tripped at 1 s (off line, no power): unit 1 (APMIN 0) closes to GMIN = 0, unit 2 (APMIN 0.05)
  // to 0.05, at VCL; both fall to no load 0.1 s after their power has gone.
  for (int unit : {1, 2}) {
    const float floor = unit_no(unit).apmin;
    Bench b(Data(unit_no(unit)), unit_no(unit));
    b.e.initialise();
    b.run(1.0f);
    const float G0 = b.S(6);
    NUMTRM(b.mc()) = -NUMTRM(b.mc());
    PELEC(b.mc()) = 0.0f;
    int closing = 0, switched = -1;
    for (int n = 0; n < 1000; ++n) {
      b.e.step();
      if (b.S(6) > floor + 0.05f) {
        ++closing;
        if (n > 2) {
          EXPECT_EQ(b.dS(6), -0.1f) << "VCL at step " << n << ", unit " << unit;
        }
      }
      if (switched < 0 && b.state() == kNoLoad) switched = n;
    }
    EXPECT_NEAR(static_cast<float>(closing) * DELT, (G0 - floor - 0.05f) / 0.1f, 0.05f) << unit;
    EXPECT_NEAR(b.S(6), floor, 1e-4f) << unit;
    EXPECT_GE(switched, 8) << unit;
    EXPECT_LE(switched, 11) << unit;
    EXPECT_EQ(b.state(), kNoLoad) << unit;
    if (unit == 1) {
      EXPECT_EQ(b.S(6), 0.0f);
      EXPECT_EQ(b.V(3), 0.0f);
    }
  }
}

TEST(ANDRITZ_GOV3, GateMovesAtItsOpeningAndClosingRates) {
  // Opening at 1/4 pu/s, closing at 1/16 pu/s: the servo valve S5 drives the gate S6.
  Bench b(Data(kUnits[0], {{VOP, 0.25f}, {VCL, -0.0625f}}));
  b.e.initialise();
  zov::test::expect_gate_rates(b, 5, 6, -0.0625f, 0.25f);
}

TEST(ANDRITZ_GOV3, CurveUsesAtMostTheFiveStoredPairs) {
  // NP above 5 reads the five pairs; NP below 2 is the identity both ways.
  for (int np : {5, 9, 1}) {
    Data d;
    d.icon[NP] = np;
    Bench b(d);
    b.e.initialise();
    for (float G : {0.0f, 0.45f, 0.9f, 1.5f}) {
      b.S(6) = G;
      b.call(3);
      const float want = np < 2      ? G
                         : G >= 1.0f ? 1.0f
                         : G <= 0.0f ? 0.0f
                         : G <= 0.6f && G > 0.3f
                             ? (0.55f - 0.25f) / (0.6f - 0.3f) * (G - 0.3f) + 0.25f
                             : (1.0f - 0.8f) / (1.0f - 0.8f) * (G - 0.8f) + 0.8f;
      EXPECT_EQ(b.V(3), want) << np << " " << G;
    }
  }
}

TEST(ANDRITZ_GOV3, DataCheck) {
  // Unit 2's positive APMIN, then its report; unit 1 passes.
  {
    Bench b(Data(kUnits[1]), kUnits[1]);
    zov::test::expect_data_check(b, "ANDRITZ_GOV3", {" APMIN =      0.0500"}, "unit 2");
    Bench a{Data()};
    zov::test::expect_data_check(a, "ANDRITZ_GOV3", {}, "unit 1");
  }
  // GMAX = GMIN: two lines; APMAX tested as used, 0 while off line, and a negative rating.
  {
    Bench b(Data(kUnits[0], {{GMAX, 0.5f}, {GMIN, 0.5f}, {APMAX, -1.0f}}));
    zov::test::expect_data_check(
        b, "ANDRITZ_GOV3", {" APMAX =     -1.0000", " GMAX  =      0.5000", " GMIN  =      0.5000"},
        "on line", 9);
    NUMTRM(b.mc()) = -NUMTRM(b.mc());
    zov::test::expect_data_check(b, "ANDRITZ_GOV3",
                                 {" GMAX  =      0.5000", " GMIN  =      0.5000"},
                                 "off line: APMAX is 0", 9);
  }
  // The opening rate passes at 0 and fails just below it.
  for (const auto &[vop, lines] :
       {std::pair<float, std::vector<std::string>>{0.0f, {}},
        std::pair<float, std::vector<std::string>>{-0.0625f, {" VOP   =     -0.0625"}}}) {
    Bench b(Data(kUnits[0], {{VOP, vop}}));
    zov::test::expect_data_check(b, "ANDRITZ_GOV3", lines, "VOP " + std::to_string(vop));
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  Bench b(Data(kUnits[1]), kUnits[1]);
  b.e.docuhd = 1;
  for (int mode : {5, 7}) b.call(mode);
  EXPECT_TRUE(b.report.empty());
  Bench a{Data()};
  a.e.docuhd = 1;
  a.call(7);
  EXPECT_EQ(a.report, (std::vector<std::string>{"", kAllClear}));
}

TEST(ANDRITZ_GOV3, MidTermRunLeavesTheCellsAlone) {
  Bench b{Data()};
  zov::test::expect_mid_term_leaves_cells(b, 3);
  EXPECT_EQ(b.state(), 0);
}

TEST(ANDRITZ_GOV3, StaysInsideItsSlot) {
  // Each unit through 6 s: unit 1 with a reference step at 1 s, unit 2 tripped at 3 s, unit 3 in
  // the speed mode; then its texts.
  for (int unit = 1; unit <= 5; ++unit) {
    Data d(unit_no(unit));
    if (unit == 3) d.icon[Modo] = 2;
    Bench b(d, unit_no(unit), unit != 2);
    b.e.confine = true;
    b.e.initialise();
    b.run(1.0f);
    if (unit == 1) GREF(b.mc()) += 0.01f;
    b.run(2.0f);
    if (unit == 2) {
      NUMTRM(b.mc()) = -NUMTRM(b.mc());
      PELEC(b.mc()) = 0.0f;
    }
    b.run(3.0f);
    for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
    EXPECT_TRUE(b.e.violations.empty()) << unit << ": " << b.e.violations.front();
  }
}
