// ANDRITZ_GOV2_FN through the stand-in engine, one unit on its plant at a time: flat starts of its
// modes with and without the notch filters, the notch filters, the speed PID's closed form, the
// ramps, the curves at their edges, an off-line machine, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
  W01,
  WB1,
  W02,
  WB2,
  BMF,
  KPN,
  TIN,
  TDN,
  RGCMD,
  RGREF,
  LX0,
  LY0,
  APMAX = 39,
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
enum Icon { MODO = 1, FILTRO };

// A unit's governor data (the ICONs MODO and Filtro Notch, the CONs) and its load.
struct Data {
  int icon[3] = {0, 1, 1};
  float con[61];
  // The family's data with the notches at 10 and 20 rad/s: W01^2 100, WB1 5, W02^2 400, WB2 10.
  Data() { zov::test::andritz_gov2::notch_cons(con, {100.0f, 5.0f, 400.0f, 10.0f}); }
  float mw = 75.0f;
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ANDRITZ_GOV2_FN' 5 0 2 60 14 8", icon, con);
  }
};

// The units: loaded, power mode, filters on (10 and 20 rad/s); loaded, opening mode, filters off;
// no load, speed mode, filters on; no load, power mode, filters off with a negative notch 2
// bandwidth (unused while off) and a positive opening limiter floor below its gate.
Data unit_data(int modo, int filtro, float mw) {
  Data d;
  d.icon[MODO] = modo;
  d.icon[FILTRO] = filtro;
  d.mw = mw;
  return d;
}
Data power_unit() { return unit_data(1, 1, 75.0f); }
Data opening_unit() { return unit_data(3, 0, 50.0f); }
Data speed_unit() { return unit_data(2, 1, 0.0f); }
Data idle_unit() {
  Data d = unit_data(1, 0, 0.0f);
  d.con[WB2] = -10.0f;
  d.con[APMIN] = 0.05f;
  return d;
}

// The plant taking the unit's gate through the linearisation of the opening reference (X 3, Y -1).
const std::string kPlant = zov::test::one_unit_plant("CH_VUZUROR");

// One unit held at its operating point with its governor and plant.
struct Bench : zov::test::UnitBench {
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const Data &d, float delt = 0.01f)
      : UnitBench(d.record() + kPlant, {zov::test::unit(d.mw, 10.0f, 1.6f)}, delt) {
    e.confine = true;
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
  }
  void initialise() { e.initialise(); }
  void step() {
    e.step();
    ++n;
  }
  int mc() const { return x->mc; }
  std::vector<float> states() const {
    std::vector<float> s;
    for (int k = 0; k < 14; ++k) s.push_back(S(k));
    return s;
  }
};

} // namespace

TEST(ANDRITZ_GOV2_FN, FlatStartsOnThePlantFor20s) {
  for (const Data &d : {power_unit(), opening_unit(), speed_unit(), idle_unit()}) {
    const int modo = d.icon[MODO];
    Bench b(d);
    b.initialise();
    const float G = b.S(9), Ey0 = b.S(7);
    ASSERT_GT(G, 0.05f) << modo;
    EXPECT_EQ(b.S(0), 1.0f);
    EXPECT_EQ(b.S(10), 0.0f);
    EXPECT_EQ(b.S(11), 1.0f / 100.0f); // z = 1/W0^2: steady at unit speed, on or off
    EXPECT_EQ(b.S(13), 1.0f / 400.0f);
    EXPECT_EQ(b.V(6), 1.0f);
    EXPECT_EQ(b.V(7), 1.0f);
    EXPECT_EQ(b.V(2), Ey0);
    if (d.mw == 0.0f) { // no load: the speed PID holds Ey0 above unit speed by the droop
      EXPECT_EQ(b.S(1), Ey0) << modo;
      EXPECT_EQ(b.S(6), 0.0f) << modo;
      EXPECT_EQ(b.V(0), 1.0f + (Ey0 * 6.25f) / 100.0f) << modo;
      EXPECT_EQ(b.V(1), 0.0f - 100.0f * Ey0) << modo;
    } else {
      EXPECT_EQ(b.S(1), 0.0f) << modo;
      EXPECT_EQ(b.S(5), Ey0) << modo;
      EXPECT_EQ(b.S(6), Ey0) << modo;
      EXPECT_EQ(b.V(0), 1.0f) << modo;
    }
    const std::vector<float> start = b.states();
    const float gate = b.V(3);
    for (int i = 0; i < 2000; ++i) {
      b.step();
      ASSERT_NEAR(b.V(3), gate, 1e-6f) << modo << " step " << i;
      for (int k = 0; k < 14; ++k)
        ASSERT_NEAR(b.S(k), start[k], 1e-6f) << modo << " S" << k << " step " << i;
      ASSERT_EQ(b.V(7), 1.0f) << modo;
    }
    // The loaded units and the speed mode rest exactly, their filters too.
    if (d.mw != 0.0f) {
      EXPECT_EQ(b.states(), start) << modo;
    }
    if (modo == 2) {
      for (int k : {10, 11, 12, 13}) EXPECT_EQ(b.dS(k), 0.0f);
    }
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV2_FN, LoadedInTheSpeedModeStartsAtNoLoad) {
  Data d = opening_unit();
  d.icon[MODO] = 2;
  Bench b(d);
  b.initialise();
  const float Ey0 = b.S(7);
  EXPECT_EQ(b.S(1), Ey0);
  EXPECT_EQ(b.S(6), 0.0f);
  EXPECT_EQ(b.S(4), 50.0f / 100.0f - Ey0);
  EXPECT_EQ(b.V(1), 50.0f - 100.0f * Ey0);
  const float gate = b.V(3);
  for (int i = 0; i < 2000; ++i) {
    b.step();
    ASSERT_NEAR(b.V(3), gate, 1e-6f) << i;
  }
}

TEST(ANDRITZ_GOV2_FN, NoLoadInTheOpeningModeRaisesItsCommandFromZero) {
  Data d = idle_unit();
  d.icon[MODO] = 3;
  Bench b(d);
  b.initialise();
  const float Ey0 = b.S(7), G = b.S(9);
  EXPECT_EQ(b.S(6), 0.0f);
  EXPECT_EQ(b.V(2), Ey0);
  b.step();
  EXPECT_EQ(b.dS(6), 0.05f); // RGCMD toward the opening set-point Ey0
  for (int i = 0; i < 300; ++i) b.step();
  EXPECT_GT(b.S(6), 0.1f);
  EXPECT_GT(b.S(7), Ey0 + 0.05f);
  EXPECT_GT(b.S(9), G + 0.03f);
}

TEST(ANDRITZ_GOV2_FN, FiltersOffTheDeadbandTakesTheMeasuredSpeed) {
  // The opening-mode unit (filters off) with a speed lag; the power-mode unit's filters switched
  // off after 1 s hold their states where they were.
  const auto speed = [](int n) { return 0.003f * std::sin(0.07f * static_cast<float>(n)); };
  Bench off(opening_unit());
  off.initialise();
  off.script = [&](int n) { SPEED(off.mc()) = speed(n); };
  for (int i = 0; i < 300; ++i) {
    off.step();
    ASSERT_EQ(off.V(7), off.St(0)) << i; // the lag's state used in the step
    ASSERT_EQ(off.V(6), 1.0f);
  }
  EXPECT_NE(off.S(0), 1.0f + SPEED(off.mc())); // TMF acts

  Bench on(power_unit());
  on.initialise();
  on.script = [&](int n) {
    SPEED(on.mc()) = speed(n);
    if (n == 100) on.I(FILTRO) = 5;
  };
  std::vector<float> held;
  for (int i = 0; i < 300; ++i) {
    on.step();
    if (i == 100) held = on.states();
    if (i > 100) {
      ASSERT_EQ(on.V(7), on.St(0)) << i;
      for (int k : {10, 11, 12, 13}) ASSERT_EQ(on.S(k), held[k]) << k;
    }
  }
  EXPECT_NE(held[10], 0.0f);
}

TEST(ANDRITZ_GOV2_FN, FilterWithoutFrequencyAndBandPassesExactly) {
  Data d = power_unit();
  for (int n : {W01, WB1, TMF}) d.con[n] = 0.0f;
  Bench b(d);
  b.initialise();
  EXPECT_EQ(b.S(11), 0.0f);
  b.script = [&](int n) { SPEED(b.mc()) = 0.002f * static_cast<float>(n % 5); };
  for (int i = 0; i < 100; ++i) {
    b.step();
    ASSERT_EQ(b.V(6), 1.0f + SPEED(b.mc())) << i;
    ASSERT_EQ(b.S(10), 0.0f);
    ASSERT_EQ(b.S(11), 0.0f);
  }
}

TEST(ANDRITZ_GOV2_FN, NotchRemovesItsFrequencyAndPassesAConstant) {
  // W01^2 = 100: a speed oscillation at 10 rad/s leaves notch 1 (and so notch 2) nearly flat; a
  // constant speed deviation passes both at unit gain.
  for (bool oscillation : {true, false}) {
    Data d = power_unit();
    d.con[TMF] = 0.0f;
    Bench b(d, 0.001f);
    b.initialise();
    const float A = 0.002f;
    b.script = [&](int n) {
      SPEED(b.mc()) = oscillation ? A * std::sin(10.0f * static_cast<float>(n) * 0.001f) : A;
    };
    double v6 = 0.0, v7 = 0.0;
    for (int i = 0; i < 20000; ++i) {
      b.step();
      if (i > 15000) {
        v6 = std::fmax(v6, std::fabs(b.V(6) - (oscillation ? 1.0 : 1.0 + A)));
        v7 = std::fmax(v7, std::fabs(b.V(7) - (oscillation ? 1.0 : 1.0 + A)));
      }
    }
    EXPECT_LT(v6, 0.05 * A) << oscillation;
    EXPECT_LT(v7, 0.05 * A) << oscillation;
  }
}

TEST(ANDRITZ_GOV2_FN, EachNotchTakesItsOwnBandwidth) {
  // Each notch (s^2 + W)/(s^2 + WB*s + W) as x'' + WB*x' + W*x = u, output y = u - WB*x': from
  // rest at a measured speed of 1 (x' = 0, W*x = 1), a rate state x' of 1/16 in notch 1 (WB1 5)
  // gives y1 = 1 - 5/16 and x'' = y1 - 1; in notch 2 (WB2 10), fed y1 = 1, y2 = 1 - 10/16.
  struct Row {
    float S10, S12, V6, V7, dS10, dS12;
  } rows[] = {{0.0625f, 0.0f, 0.6875f, 0.6875f, -0.3125f, -0.3125f},
              {0.0f, 0.0625f, 1.0f, 0.375f, 0.0f, -0.625f}};
  for (const Row &r : rows) {
    Bench b(power_unit());
    b.initialise();
    b.S(10) = r.S10;
    b.S(12) = r.S12;
    b.call(2);
    EXPECT_EQ(b.V(6), r.V6) << r.S10 << " " << r.S12;
    EXPECT_EQ(b.V(7), r.V7) << r.S10 << " " << r.S12;
    EXPECT_EQ(b.dS(10), r.dS10) << r.S10 << " " << r.S12;
    EXPECT_EQ(b.dS(12), r.dS12) << r.S10 << " " << r.S12;
    EXPECT_EQ(b.dS(13), r.S12);
  }
}

TEST(ANDRITZ_GOV2_FN, SpeedPidMeetsItsDroopEquationsEveryStep) {
  // The power-mode unit (BMP = 0) under a speed swing: from the states used in each step and the
  // derivatives written, u = 0.09*dS2 + S2 = TIN*dS1/KPN and y = TNP*dS5/KPP - (S4 - S3/TR).
  Data d = power_unit();
  d.con[BMF] = 0.0f;
  Bench b(d);
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc()) = 0.004f * std::sin(0.05f * static_cast<float>(n)); };
  const float KPN_ = 2.0f, TIN_ = 4.0f, TDN_ = 0.25f, BP_ = 6.25f;
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    b.step();
    const float S1 = b.St(1), S2 = b.St(2);
    const float u = 0.09f * b.dS(2) + S2;
    EXPECT_NEAR(u, TIN_ * b.dS(1) / KPN_, 1e-6f) << i;
    const float y = 2.0f * b.dS(5) / 0.5f - (b.St(4) - b.St(3) / 100.0f);
    const float e = b.V(0) - b.V(7); // no deadband
    EXPECT_NEAR(u, e - (BP_ / 100.0f) * y, 1e-6f) << i;
    EXPECT_NEAR(y, KPN_ * u + S1 + KPN_ * TDN_ * (u - S2) / 0.09f, 2e-5f) << i;
    if (std::fabs(e) > 1e-3f) ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(ANDRITZ_GOV2_FN, IntegratorsWithoutTimeAndUnlimitedRamps) {
  // TIN and TNP at 2*DELT, every rate 0: the integrals stay 0, each ramp sits on its target after
  // every derivative step, so the command is KPP*p alone and Ey the command plus y.
  Data d = power_unit();
  d.con[TIN] = 0.02f;
  d.con[TNP] = 0.02f;
  for (int n : {RPREF, RGCMD, RGREF}) d.con[n] = 0.0f;
  Bench b(d);
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc()) = 0.001f * std::sin(0.1f * static_cast<float>(n)); };
  b.V(1) = 80.0f;
  for (int i = 0; i < 50; ++i) {
    b.step();
    ASSERT_EQ(b.S(1), 0.0f);
    ASSERT_EQ(b.St(1), 0.0f);
    ASSERT_EQ(b.S(5), 0.0f);
    ASSERT_EQ(b.S(4), 0.8f);
    const float y = b.S(7) - b.S(6);
    ASSERT_NEAR(b.S(6), 0.5f * ((0.8f - b.St(3) / 100.0f) + y), 1e-6f) << i;
  }
  EXPECT_GT(b.S(6), 0.02f); // the power reference step reached the command at once

  // A no-load start carries Ey0 in the speed integral; forced to 0, u is formed without it.
  Data s = speed_unit();
  s.con[TIN] = 0.02f;
  Bench n(s);
  n.initialise();
  ASSERT_GT(n.S(1), 0.1f);
  n.call(2);
  EXPECT_EQ(n.S(1), 0.0f);
  const float e = n.V(0) - 1.0f;
  const float D = (100.0f + 6.25f * 2.0f) + ((6.25f * 2.0f) * 0.25f) / 0.09f;
  EXPECT_NEAR(0.09f * n.dS(2), 100.0f * e / D, 1e-7f);
}

TEST(ANDRITZ_GOV2_FN, LinearisationAtZeroAndBelow) {
  // The opening command reaches the gate regulator's error V4 = a - G; APMIN -1 lets a = LY.
  for (const auto &[ey, ly] : {std::pair{0.0f, 0.0f}, std::pair{-0.01f, 0.03125f},
                               std::pair{0.03125f, 0.015625f}, std::pair{2.0f, 1.0f}}) {
    Data d = power_unit();
    d.con[APMIN] = -1.0f;
    Bench b(d);
    b.initialise();
    b.S(7) = ey;
    const float G = b.S(9);
    b.call(2);
    EXPECT_EQ(b.V(4), ly - G) << ey;
  }
}

TEST(ANDRITZ_GOV2_FN, GateMovesAtItsOpeningAndClosingRates) {
  // Opening at 1/4 pu/s, closing at 1/16 pu/s: the servo valve S8 drives the gate S9.
  Data d = power_unit();
  d.con[VOP] = 0.25f;
  d.con[VCL] = -0.0625f;
  Bench b(d);
  b.initialise();
  zov::test::expect_gate_rates(b, 8, 9, -0.0625f, 0.25f);
}

TEST(ANDRITZ_GOV2_FN, GateCurveAtItsEdges) {
  Bench b(power_unit());
  b.initialise();
  // Forward, in the output step: below GMIN and G0 the first ordinate GC0; from GMIN up to G0 the
  // segment from the origin (below 0 with a negative GMIN); above the last point GC5; with G0 = 0
  // and a negative GMIN the zero-width first segment gives GC0.
  struct Row {
    float gmin, g0, g, gc;
  } rows[] = {{0.0f, 0.125f, -0.05f, 0.0625f},   {0.0f, 0.125f, 0.0f, 0.0f},
              {0.0f, 0.125f, 0.0625f, 0.03125f}, {0.0f, 0.125f, 1.5f, 1.0f},
              {-0.1f, 0.125f, -0.05f, -0.025f},  {-0.1f, 0.125f, -0.2f, 0.0625f},
              {-0.1f, 0.0f, -0.05f, 0.0625f}};
  for (const Row &r : rows) {
    b.C(GMIN) = r.gmin;
    b.C(G0) = r.g0;
    b.S(9) = r.g;
    b.call(3);
    EXPECT_EQ(b.V(3), r.gc) << r.gmin << " " << r.g0 << " " << r.g;
  }
  // Inverse, at initialisation from the preset gate: a gate of 0 with GC0 = 0 gives G0; a negative
  // gate GMIN; above the curve G5.
  for (const auto &[gc0, preset, g] :
       {std::tuple{0.0f, 0.0f, 0.125f}, std::tuple{0.0625f, -0.1f, 0.0f},
        std::tuple{0.0625f, 1.2f, 1.0f}, std::tuple{0.0625f, 0.03125f, 0.0625f}}) {
    Bench i(power_unit());
    i.e.call_all(4);
    i.C(GC0) = gc0;
    i.V(3) = preset;
    i.call(1);
    EXPECT_EQ(i.S(9), g) << gc0 << " " << preset;
  }
}

TEST(ANDRITZ_GOV2_FN, OffLineClosesTheGateAtTheClosingRate) {
  for (int numtrm : {-5, 0}) {
    Bench b(power_unit());
    b.initialise();
    const float G0_ = b.S(9), P0 = PMECH(b.mc());
    b.script = [&](int) { NUMTRM(b.mc()) = numtrm; };
    float last = G0_;
    for (int i = 0; i < 800; ++i) {
      b.step();
      ASSERT_GE(b.S(9) - last, -0.125f * 0.01f * 1.0001f) << i;
      last = b.S(9);
    }
    if (numtrm < 0) {
      EXPECT_EQ(b.S(9), 0.0f); // GMIN
      EXPECT_EQ(b.V(3), 0.0f);
      EXPECT_LT(PMECH(b.mc()), P0 - 0.5f); // the plant unit follows its closed gate
    } else {
      EXPECT_NEAR(b.S(9), G0_, 1e-5f);
    }
  }
}

TEST(ANDRITZ_GOV2_FN, MidTermRunLeavesTheSlotAlone) {
  Bench b(power_unit());
  b.initialise();
  const std::vector<float> before = b.states();
  MIDTRM = 1;
  NINTEG = 0;
  for (int mode : {1, 2, 3, 4}) b.call(mode);
  MIDTRM = 0;
  EXPECT_EQ(b.states(), before);
  EXPECT_EQ(NINTEG, 0);
  b.call(4);
  EXPECT_EQ(NINTEG, b.x->K + 13);
}

TEST(ANDRITZ_GOV2_FN, NoLoadStartLeavesItsIconsInItsRecord) {
  // Unlike ANDRITZ_GOV2, the start at no load rewrites no ICON: the record after a run reads back
  // to the loaded data.
  Bench b(speed_unit());
  b.initialise();
  for (int i = 0; i < 10; ++i) b.step();
  b.call(6);
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].icon, std::vector<int>({2, 1}));
  EXPECT_EQ(back[0].con, b.e.case_data().records[0].con);
}

TEST(ANDRITZ_GOV2_FN, DataCheckRules) {
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    int numtrm;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", {}, 1, {}},
      {"TRATE 0 is MBASE", {{TRATE, 0.0f}}, 1, {}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, 1, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"ramps",
       {{RPREF, -1.0f}, {RGCMD, -2.0f}, {RGREF, -3.0f}},
       1,
       {" RPREF    =     -1.0000", " RGREF    =     -3.0000", " RGCMD    =     -2.0000"}},
      {"notch and limits, off line (APMAX as entered)",
       {{W01, -1.0f}, {WB2, -2.0f}, {APMAX, -1.0f}, {VCL, 0.5f}},
       -1,
       {" W01    =     -1.0000", " WB2    =     -2.0000", " APMAX =     -1.0000",
        " VCL   =      0.5000"}},
      {"TRATE",
       {{TRATE, -5.0f}, {TDSV, -1.0f}},
       1,
       {" TRATE =     -5.0000", " TDSV  =     -1.0000"}},
  };
  for (const Row &r : rows) {
    Bench b(power_unit());
    for (const auto &[n, v] : r.set) b.C(n) = v;
    NUMTRM(b.mc()) = r.numtrm;
    zov::test::expect_data_check(b, "ANDRITZ_GOV2_FN", r.lines, r.name);
  }
  // DOCUHD 1: nothing at all.
  Bench s(power_unit());
  s.e.docuhd = 1;
  s.C(GMAX) = 0.0f;
  s.call(7);
  s.call(5);
  EXPECT_TRUE(s.report.empty());
}
