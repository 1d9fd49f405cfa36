// ANDRITZ_GOV2 through the stand-in engine, one unit on its plant at a time: flat starts in the
// power and opening modes and at no load, the speed PID's closed form, the ramps and integrators,
// the curves and the linearisation switch, an off-line machine, and the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "andritz_gov2_data.h"
#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers (from 1).
enum Con {
  TRATE = 1,
  RPREF,
  TP,
  BMP,
  KPP,
  TNP,
  BP,
  TMF,
  BMF,
  KPN,
  TIN,
  TDN,
  RGCMD,
  RGREF,
  LX0,
  APMAX = 35,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G0,
  GC0
};

// A unit's governor data (the ICON MODO and the CONs) and its load.
struct Data {
  int icon[2] = {0, 1};
  float con[57];
  Data() {
    std::copy(std::begin(zov::test::andritz_gov2::kCons), std::end(zov::test::andritz_gov2::kCons),
              con);
  }
  float mw = 75.0f;
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ANDRITZ_GOV2' 5 0 1 56 10 6", icon, con);
  }
};

// The units: loaded in the power mode, loaded in the opening mode, and at no load (its start
// writes the speed mode 2 into its record) with a positive opening limiter floor below its gate
// (harmless at rest; reported by the data check).
Data power_unit() { return Data(); }
Data opening_unit() {
  Data d;
  d.icon[1] = 3;
  d.mw = 50.0f;
  return d;
}
Data no_load_unit() {
  Data d;
  d.con[APMIN] = 0.05f;
  d.mw = 0.0f;
  return d;
}

// The plant taking the unit's gate through the linearisation of the opening reference (X 3, Y -1).
const std::string kPlant = zov::test::one_unit_plant("CH_RIDEVOZAD");

// One unit held at its operating point with its governor and plant.
struct Bench : zov::test::UnitBench {
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const Data &d)
      : UnitBench(d.record() + kPlant, {zov::test::unit(d.mw, 10.0f, 1.6f)}, 0.01f) {
    e.confine = true;
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
  }
  void initialise() { e.initialise(); }
  // MODE 4, the gate preset in place of the plant's, MODE 1.
  void initialise_at(float gc) {
    e.call_all(4);
    V(3) = gc;
    e.call_all(1);
  }
  void step() {
    e.step();
    ++n;
  }
  int modo() const { return I(1); }
  int mc() const { return x->mc; }
  void derivative() { call(2); }
};

} // namespace

TEST(ANDRITZ_GOV2, FlatStartsOnThePlant) {
  for (const Data &d : {power_unit(), opening_unit()}) {
    Bench b(d);
    b.initialise();
    EXPECT_EQ(b.modo(), d.icon[1]);
    EXPECT_EQ(b.S(5), b.S(7)) << d.icon[1];
    EXPECT_EQ(b.S(6), b.S(7)) << d.icon[1];
    EXPECT_EQ(b.S(1), 0.0f) << d.icon[1];
    EXPECT_EQ(b.V(0), 1.0f) << d.icon[1];
    b.step();
    std::vector<float> start;
    for (int k = 0; k < 10; ++k) start.push_back(b.S(k));
    const float gate = b.V(3);
    for (int i = 1; i < 2000; ++i) {
      b.step();
      for (int k = 0; k < 10; ++k)
        ASSERT_EQ(b.S(k), start[k]) << "mode " << d.icon[1] << " S" << k << " step " << i;
      ASSERT_EQ(b.V(3), gate);
    }
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
  Bench b(no_load_unit());
  b.initialise();
  EXPECT_EQ(b.modo(), 2);    // a no-load start switches to the speed mode
  EXPECT_EQ(b.S(1), b.S(9)); // no load: R = G', no linearisation
  EXPECT_EQ(b.V(0), (b.S(9) * 6.25f) / 100.0f + 1.0f);
  b.step();
  const float gate = b.V(3);
  double drift = 0.0;
  for (int i = 1; i < 2000; ++i) {
    b.step();
    drift = std::fmax(drift, std::fabs(double(b.V(3)) - gate));
  }
  // At no load the closed-form reference holds the gate to the rounding of V0 from the preset.
  EXPECT_LT(drift, 1e-6);
  EXPECT_EQ(b.modo(), 2);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV2, ExactRestWithBinaryPresets) {
  // Without a derivative time the no-load balance is exact as well.
  struct Row {
    Data d;
    float preset, G, Ey;
  } rows[] = {{power_unit(), 0.4375f, 0.5f, 0.53125f}, // Ey the inverse linearisation of G
              {opening_unit(), 0.4375f, 0.5f, 0.53125f},
              {no_load_unit(), 0.1875f, 0.25f, 0.25f}};
  for (Row &r : rows) {
    r.d.con[TDN] = 0.0f;
    Bench b(r.d);
    b.initialise_at(r.preset);
    EXPECT_EQ(b.S(9), r.G);
    EXPECT_EQ(b.S(7), r.Ey);
    for (int i = 0; i < 2000; ++i) {
      b.step();
      ASSERT_EQ(b.S(9), r.G) << r.preset << " step " << i;
      ASSERT_EQ(b.S(8), 0.0f) << r.preset;
    }
    EXPECT_EQ(b.V(3), r.preset);
    if (r.d.mw == 0.0f) {
      EXPECT_EQ(b.S(1), 0.25f);
      EXPECT_EQ(b.S(5), 0.0f);
    }
  }
}

TEST(ANDRITZ_GOV2, LoadedStartInTheSpeedModeRunsTheCommandDown) {
  for (float rate : {0.05f, 0.0f}) {
    Data d = power_unit();
    d.icon[1] = 2;
    d.con[RGCMD] = rate;
    Bench b(d);
    b.initialise_at(0.4375f);
    ASSERT_EQ(b.S(6), 0.53125f);
    b.step();
    if (rate == 0.0f) {
      EXPECT_EQ(b.S(6), 0.0f); // at once
      continue;
    }
    EXPECT_EQ(b.dS(6), -0.05f);
    for (int i = 1; i < 100; ++i) b.step();
    EXPECT_NEAR(b.S(6), 0.53125f - 1.0f * 0.05f, 1e-5f);
  }
}

TEST(ANDRITZ_GOV2, SpeedPidClosedFormInEveryStep) {
  // The no-load unit (speed mode, command 0) with an opening ramp that follows Ey at once and a
  // speed lag bypassed, so that S0 = 1 + SPEED.
  Data d = no_load_unit();
  d.con[RGREF] = 1000.0f;
  d.con[TMF] = 0.0f;
  Bench b(d);
  b.initialise_at(0.1875f);
  b.script = [&](int n) { SPEED(b.mc()) = n < 10 ? -0.002f : 0.001f; };
  for (int i = 0; i < 40; ++i) {
    const float S1 = b.S(1), S2 = b.S(2), S7 = b.S(7);
    b.step();
    const float w = 1.0f + SPEED(b.mc());
    const float n = w >= 1.0002f ? w - 0.0002f : w + 0.0002f;
    // The error from its filter's derivative, and the PID output from the opening ramp, which
    // follows Ey = 0 + y at once (the command of the speed mode is 0).
    const float e = S2 + 0.09f * b.dS(2);
    const float y = S7 + 0.01f * b.dS(7);
    EXPECT_NEAR(e, (b.V(0) - n) - 6.25f * y / 100.0f, 2e-6f) << i;
    EXPECT_NEAR(y, S1 + 2.0f * e + 2.0f * 0.25f * (e - S2) / 0.09f, 2e-5f) << i;
    EXPECT_NEAR(b.dS(1), (2.0f / 4.0f) * e, 1e-7f) << i;
  }
}

TEST(ANDRITZ_GOV2, SpeedInsideItsBandIsExactlyOne) {
  for (float s : {0.0f, 0.00015f, -0.00015f, 0.00025f, -0.00025f}) {
    Data d = no_load_unit();
    d.con[TDN] = 0.0f;
    d.con[TMF] = 0.0f;
    Bench b(d);
    b.initialise_at(0.1875f);
    SPEED(b.mc()) = s;
    b.derivative();
    const bool inside = std::fabs(s) < 0.0002f;
    EXPECT_EQ(b.dS(1) == 0.0f, inside) << s;
    EXPECT_EQ(b.dS(2) == 0.0f, inside) << s;
  }
}

TEST(ANDRITZ_GOV2, RampsAndIntegrators) {
  // A power reference step ramps S4 at RPREF; 0 forces it.
  for (float rate : {0.05f, 0.0f}) {
    Data d = power_unit();
    d.con[RPREF] = rate;
    Bench b(d);
    b.initialise_at(0.4375f);
    b.V(1) = 85.0f;
    b.derivative();
    EXPECT_EQ(b.dS(4), rate == 0.0f ? 0.0f : 0.05f);
    EXPECT_EQ(b.S(4), rate == 0.0f ? 0.85f : 0.75f);
  }
  // An opening set-point step in the opening mode through the command ramp; 0 forces it.
  for (float rate : {0.05f, 0.0f}) {
    Data d = opening_unit();
    d.con[RGCMD] = rate;
    Bench b(d);
    b.initialise_at(0.4375f);
    b.V(2) = 0.7f;
    b.derivative();
    EXPECT_EQ(b.S(6), rate == 0.0f ? 0.7f : 0.53125f);
    EXPECT_EQ(b.dS(6), rate == 0.0f ? 0.0f : 0.05f);
    // The opening ramp's error is (S6 - S7) + y: RGREF 0.1 limits it, the PID output y is 0.
    EXPECT_EQ(b.dS(7), rate == 0.0f ? 0.1f : 0.0f);
  }
  Data o = opening_unit();
  o.con[RGREF] = 0.0f;
  Bench f(o);
  f.initialise_at(0.4375f);
  f.V(2) = 0.7f;
  f.C(RGCMD) = 0.0f;
  f.derivative();
  EXPECT_EQ(f.S(7), 0.0f + 0.7f); // y + S6 at once
  // Integral times at or below 2*DELT hold their integrals at 0: the power PI's of the loaded
  // unit, the speed PID's of the unit at no load.
  for (float T : {0.02f, 0.0f}) {
    Data p = power_unit();
    p.con[TNP] = T;
    Bench b(p);
    b.initialise_at(0.4375f);
    b.derivative();
    EXPECT_EQ(b.S(5), 0.0f);
    EXPECT_EQ(b.dS(5), 0.0f);
    Data s = no_load_unit();
    s.con[TIN] = T;
    Bench c(s);
    c.initialise_at(0.1875f);
    c.derivative();
    EXPECT_EQ(c.S(1), 0.0f);
    EXPECT_EQ(c.dS(1), 0.0f);
  }
}

TEST(ANDRITZ_GOV2, GateMovesAtItsOpeningAndClosingRates) {
  // Opening at 1/4 pu/s, closing at 1/16 pu/s: the servo valve S8 drives the gate S9.
  Data d = power_unit();
  d.con[VOP] = 0.25f;
  d.con[VCL] = -0.0625f;
  Bench b(d);
  b.initialise();
  zov::test::expect_gate_rates(b, 8, 9, -0.0625f, 0.25f);
}

TEST(ANDRITZ_GOV2, GateCurveInverseAtItsEdges) {
  struct Row {
    float preset, G;
  } rows[] = {
      {-0.1f, -0.05f},                           // below 0: GMIN
      {1.5f, 1.0f},                              // above GC5 and outside every segment: G5
      {0.03125f, (0.03125f * 0.125f) / 0.0625f}, // between 0 and GC0: product first
      {0.0625f, 0.125f},                         // GC0 itself: the first segment
      {0.3125f, 0.375f},
  };
  for (const Row &r : rows) {
    Data d = no_load_unit();
    d.con[GMIN] = -0.05f;
    Bench b(d);
    b.initialise_at(r.preset);
    EXPECT_EQ(b.S(9), r.G) << r.preset;
    b.call(3);
    if (r.preset >= 0.0f && r.preset <= 1.0f) {
      EXPECT_NEAR(b.V(3), r.preset, 1e-7f) << r.preset;
    }
  }
}

TEST(ANDRITZ_GOV2, DegenerateCurvePointsGiveOrdinatesNotNaN) {
  // A zero first gate point below a negative GMIN, and two equal first linearisation abscissae.
  Data d = power_unit();
  d.con[GMIN] = -0.1f;
  d.con[G0] = 0.0f;
  d.con[LX0] = 0.125f; // LX0 = LX1
  Bench b(d);
  b.initialise_at(0.4375f);
  b.S(9) = -0.05f;
  b.call(3);
  EXPECT_EQ(b.V(3), 0.0625f); // the first ordinate GC0
  b.S(7) = 0.125f;
  b.S(9) = 0.0f;
  b.V(4) = 0.0f;
  b.derivative();
  // lin(0.125) on the zero-width first segment gives its upper ordinate LY1 = 0.09375.
  EXPECT_EQ(b.V(4), 0.09375f);
}

TEST(ANDRITZ_GOV2, LinearisationSwitchesAtItsPowerThreshold) {
  Bench b(power_unit());
  b.initialise_at(0.4375f);
  ASSERT_EQ(b.S(7), 0.53125f);
  for (float pelec : {0.001f, std::nextafter(0.001f, 0.0f)}) {
    PELEC(b.mc()) = pelec;
    b.S(9) = 0.5f;
    b.V(4) = 0.0f;
    b.derivative();
    // Delivering (>= 0.001) the curve gives 0.5, the gate; below it the demand is S7 itself.
    EXPECT_EQ(b.V(4), pelec >= 0.001f ? 0.0f : 0.03125f) << pelec;
  }
}

TEST(ANDRITZ_GOV2, OffLineAndTheOpeningLimits) {
  struct Row {
    int numtrm;
    float apmin;
    float end; // the gate after 10 s
  } rows[] = {{-1, 0.0f, 0.0f}, {0, 0.0f, 0.5f}, {-1, 0.25f, 0.25f}};
  for (const Row &r : rows) {
    Data d = power_unit();
    d.con[APMIN] = r.apmin;
    Bench b(d);
    b.initialise_at(0.4375f);
    b.script = [&](int) { NUMTRM(b.mc()) = r.numtrm; };
    float last = b.S(9);
    for (int i = 0; i < 1000; ++i) {
      b.step();
      ASSERT_GE(b.S(9) - last, -0.125f * 0.01f * 1.0001f) << i;
      last = b.S(9);
    }
    EXPECT_NEAR(b.S(9), r.end, 1e-4f) << r.numtrm << " " << r.apmin;
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV2, RecordCarriesTheSpeedModeItsNoLoadStartWrote) {
  Bench b(no_load_unit());
  b.call(6);
  ASSERT_GE(b.report.size(), 2u);
  EXPECT_EQ(b.report[1], "            1"); // as loaded
  b.report.clear();
  b.initialise();
  for (int i = 0; i < 10; ++i) b.step();
  b.call(6);
  ASSERT_EQ(b.report.size(), 15u); // header, MODO, 11 lines of 5 CONs, 1 of 1, "/"
  EXPECT_EQ(b.report[0], "    101 'USRMDL' 1 'ANDRITZ_GOV2' 5 0    1 56 10 6");
  EXPECT_EQ(b.report[1], "            2");
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].icon, std::vector<int>{2});
  EXPECT_EQ(back[0].con, b.e.case_data().records[0].con);
}

TEST(ANDRITZ_GOV2, DataCheckRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", {}, {}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"a NaN fails", {{TP, nan}}, {" TP    =         NaN"}},
      {"rating as used", {{TRATE, 0.0f}}, {}},
      {"negative rating", {{TRATE, -5.0f}}, {" TRATE =     -5.0000"}},
      {"ramp order",
       {{RPREF, -1.0f}, {RGCMD, -2.0f}, {RGREF, -3.0f}},
       {" RPREF    =     -1.0000", " RGREF    =     -3.0000", " RGCMD    =     -2.0000"}},
      {"bounds",
       {{APMAX, -1.0f}, {APMIN, 0.5f}, {VCL, 0.5f}},
       {" APMAX =     -1.0000", " APMIN =      0.5000", " VCL   =      0.5000"}},
      {"negatives",
       {{TMF, -1.0f}, {TDSV, -1.0f}},
       {" TMF    =     -1.0000", " TDSV  =     -1.0000"}},
  };
  for (const Row &r : rows) {
    Bench b(power_unit());
    for (const auto &[n, v] : r.set) b.C(n) = v;
    NUMTRM(b.mc()) = -1; // the check tests the stored APMAX, on line or not
    zov::test::expect_data_check(b, "ANDRITZ_GOV2", r.lines, r.name);
  }
  Bench b(power_unit());
  b.C(GMAX) = 0.0f;
  b.e.docuhd = 1;
  b.call(5);
  b.call(7);
  EXPECT_TRUE(b.report.empty());
}
