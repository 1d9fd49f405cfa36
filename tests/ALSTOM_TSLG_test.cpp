// ALSTOM_TSLG through the stand-in engine, one unit held at its operating point with its gate
// handed to a one-unit CH_DAVUVERERE plant: flat starts in every regulator form, the speed
// measurement and the PI's response to a speed step, the ramps, bounds and deadbands, the load
// flag, a trip, and the data check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers (from 1) of the parameters the tests change.
enum Con {
  TRATE = 1,
  TP,
  Pmin,
  Pmax,
  Rp,
  Rg,
  Bp,
  N,
  BM,
  Kp_v,
  Ti_v,
  Td_v,
  Kp_c,
  Ti_c,
  Td_c,
  BM2,
  APMAX,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN
};
enum Icon { Control = 1, NP };

using Changes = std::vector<std::pair<int, float>>;

// A unit with the droop on the power: TRATE 100, Kp 1 and Ti 4 at no load with a lead of 0.5 s,
// Kp 2 and Ti 2 under load with a lead of 0.25 s, N 4, Bp 4 %; the G vs GC curve of dyadic
// points G_i = (i-1)/8 with GC_1 = 0, GC_i = G_i - 1/16 inside and GC_9 = 1.
struct Data {
  int icon[3] = {0, 1, 9};
  float con[45] = {0.0f,    100.0f,  0.5f,    0.0f,    120.0f,  1.0f,    2.0f,    4.0f,    4.0f,
                   0.0002f,                                                      // ..BM
                   1.0f,    4.0f,    0.5f,    2.0f,    2.0f,    0.25f,   0.001f, // ..BM2
                   1.0f,    0.0f,    4.0f,    0.02f,   8.0f,    0.01f,           // ..TDSV
                   0.125f,  -0.125f, 1.0f,    0.0f,                              // ..GMIN
                   0.0f,    0.0f,    0.125f,  0.0625f, 0.25f,   0.1875f, 0.375f,  0.3125f, 0.5f,
                   0.4375f, 0.625f,  0.5625f, 0.75f,   0.6875f, 0.875f,  0.8125f, 1.0f,    1.0f};
  explicit Data(int control = 1, const Changes &changes = {}) {
    icon[Control] = control;
    for (const auto &[n, v] : changes) con[n] = v;
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ALSTOM_TSLG' 5 0 2 44 7 6", icon, con);
  }
};

const std::string kPlant = zov::test::one_unit_plant("CH_DAVUVERERE");

// The unit of `mw` MW (none: at no load) on a 100 MVA base, stepped at 2^-7 s.
struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float mw = 75.0f)
      : UnitBench(d.record() + kPlant,
                  {zov::test::unit(mw, mw > 0.0f ? 10.0f : 0.0f, mw > 0.0f ? 1.6f : 1.0f)},
                  0.0078125f) {
    e.confine = true;
  }
  int flag() const { return F(0); }
  // The plant's preset gate replaced just before the governor's MODE 1.
  void preset(float gate) {
    e.on_call = [this, gate](const Instance &i, int mode) {
      if (&i == x && mode == 1) VAR(i.L + 3) = gate;
    };
  }
};

// The G vs GC curve of Data in closed form: half the servo gate up to 1/8, the servo gate less
// 1/16 up to 7/8, then a slope of 1.5 up to (1, 1).
float gc_of(float g) {
  if (g <= 0.0f) return 0.0f;
  if (g <= 0.125f) return 0.5f * g;
  if (g <= 0.875f) return g - 0.0625f;
  if (g <= 1.0f) return 1.5f * (g - 0.875f) + 0.8125f;
  return 1.0f;
}

} // namespace

TEST(ALSTOM_TSLG, FlatStartOfEveryRegulatorFormHoldsTwentySeconds) {
  struct Row {
    const char *what;
    int control;
    Changes changes;
    float mw;
    int flag;
  } rows[] = {
      {"loaded, droop on the power", 1, {}, 75.0f, 1},
      {"loaded, droop on the PI output", 0, {}, 50.0f, 1},
      {"loaded without an integral", 0, {{TRATE, 0.0f}, {Ti_c, 0.0f}}, 62.5f, 1},
      {"no load", 1, {{Td_c, -0.25f}}, 0.0f, 0},
      {"no load without an integral", 1, {{Td_c, -0.25f}, {Ti_v, 0.0f}}, 0.0f, 0},
      {"loaded without a lead, droop on the power", 1, {{Td_c, 0.0f}}, 75.0f, 1},
      {"loaded without a lead, droop on the PI output", 0, {{Td_c, 0.0f}}, 50.0f, 1},
  };
  for (const Row &r : rows) {
    Bench b(Data(r.control, r.changes), r.mw);
    ASSERT_EQ(b.x->record->model, "ALSTOM_TSLG");
    b.e.initialise();
    EXPECT_EQ(GREF(1), 0.0f);
    EXPECT_EQ(b.flag(), r.flag) << r.what;
    // The servo gate is the inverse curve of the plant's preset, and the curve gives it back.
    EXPECT_NEAR(gc_of(b.S(6)), b.V(3), 1e-6f) << r.what;
    EXPECT_EQ(b.S(4), b.S(6));
    EXPECT_EQ(b.V(2), b.S(6));
    EXPECT_EQ(b.S(5), 0.0f);
    if (r.mw == 75.0f) {
      EXPECT_GT(b.S(6), 0.3f);
      EXPECT_EQ(b.S(3), 0.75f);
      EXPECT_EQ(b.V(1), 75.0f);
      EXPECT_EQ(b.V(0), 1.0f);
    }
    if (r.mw == 62.5f) {
      // Without an integral the reference makes the proportional path give the gate.
      EXPECT_EQ(b.S(2), 0.0f);
      EXPECT_EQ(b.V(0), 1.0f + b.S(6) / 2.0f + 0.0002f);
    }
    b.steps(1);
    std::vector<float> start;
    for (int i = 0; i < 7; ++i) start.push_back(b.S(i));
    const float gate = b.V(3);
    for (int i = 1; i < 2560; ++i) {
      b.steps(1);
      for (int k = 0; k < 7; ++k) ASSERT_EQ(b.S(k), start[k]) << r.what << " S" << k << " " << i;
      ASSERT_EQ(b.V(3), gate) << r.what << " step " << i;
      ASSERT_EQ(b.V(4), 0.0f);
      ASSERT_EQ(b.V(5), 0.0f);
      ASSERT_EQ(b.flag(), r.flag);
    }
    EXPECT_TRUE(b.messages.empty()) << r.what;
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ALSTOM_TSLG, NoLoadPIFromRestOfASpeedStep) {
  // At no load (Kp 1, Ti 4, N 4) from rest at the gate 0.5 (the preset 0.4375 through the inverse
  // curve), the speed held at 1 + d. The lead-lag jumps by N times the step: the error is -4d
  // with the lead and -d without; the integral moves at Kp*e/Ti, and the proportional step
  // Kp*e reaches the gate regulator less the mechanical band 2^-10.
  const float d9 = 0.001953125f; // 2^-9
  struct Row {
    float Td, d, dS1, dS2, V4;
  } rows[] = {
      {0.5f, d9, -3.0f * d9, -d9, -4.0f * d9 + 0.0009765625f},
      {0.5f, -d9, 3.0f * d9, d9, 4.0f * d9 - 0.0009765625f},
      {0.0f, d9, 0.0f, -d9 / 4.0f, -d9 + 0.0009765625f},
      {0.0f, -d9, 0.0f, d9 / 4.0f, d9 - 0.0009765625f},
  };
  for (const Row &r : rows) {
    Bench b(Data(1, {{Td_v, r.Td}, {BM2, 0.0009765625f}}), 0.0f);
    b.preset(0.4375f);
    b.e.initialise();
    ASSERT_EQ(b.S(6), 0.5f);
    ASSERT_EQ(b.S(2), 0.5f);
    SPEED(1) = r.d;
    b.call(2);
    EXPECT_EQ(b.dS(1), r.dS1) << r.Td << " " << r.d;
    EXPECT_EQ(b.dS(2), r.dS2) << r.Td << " " << r.d;
    EXPECT_EQ(b.V(4), r.V4) << r.Td << " " << r.d;
    EXPECT_EQ(b.dS(5) > 0.0f, r.d < 0.0f) << r.Td << " " << r.d; // a speed drop opens
    EXPECT_EQ(b.flag(), 0);
    if (r.Td == 0.0f) {
      // A constant error: after 1 s the integral has moved by exactly Kp*e/Ti.
      b.run(1.0f);
      EXPECT_EQ(b.S(2), 0.5f + r.dS2) << r.d;
    }
  }
}

TEST(ALSTOM_TSLG, LoadedSpeedDeadbandEdges) {
  // Loaded (Kp 2, Ti 2) without a lead, at rest: the error is -SPEED, the droop on the power 0;
  // the integral moves at Kp*db(e, BM)/Ti = db(e, BM).
  const float d10 = 0.0009765625f; // 2^-10
  struct Row {
    float speed, band, dS2;
  } rows[] = {
      {-d10, 2.0f * d10, 0.0f},
      {-d10, d10, 0.0f}, // inside, at the edge
      {-d10, d10 / 2.0f, d10 / 2.0f},
      {d10, d10 / 2.0f, -d10 / 2.0f}, // outside: less the band
      {d10, d10, 0.0f},
  };
  for (const Row &r : rows) {
    Bench b(Data(1, {{Td_c, 0.0f}, {BM, r.band}}));
    b.e.initialise();
    SPEED(1) = r.speed;
    b.call(2);
    EXPECT_EQ(b.dS(2), r.dS2) << r.speed << " " << r.band;
  }
}

TEST(ALSTOM_TSLG, PowerAndOpeningRamps) {
  struct Row {
    float Rp, V1, dS3, S3; // S3 after the derivative step (before integration)
  } rows[] = {
      {0.0f, 200.0f, 0.0f, 1.2f},    // no rate limit: Pmax/TR at once
      {1.0f, 200.0f, 0.01f, 0.75f},  // Rp/100 per second
      {1.0f, -50.0f, -0.01f, 0.75f}, // towards Pmin
      {0.0f, 60.0f, 0.0f, 0.6f},
  };
  for (const Row &r : rows) {
    Bench b(Data(1, {{Rp, r.Rp}}));
    b.e.initialise();
    b.V(1) = r.V1;
    b.call(2);
    EXPECT_EQ(b.dS(3), r.dS3) << r.Rp << " " << r.V1;
    EXPECT_EQ(b.S(3), r.S3) << r.Rp << " " << r.V1;
    if (r.Rp == 0.0f) {
      EXPECT_EQ(b.St(3), r.S3);
    }
  }
  for (float rg : {0.0f, 2.0f}) {
    Bench b(Data(0, {{Rg, rg}}), 50.0f);
    b.e.initialise();
    const float S4 = b.S(4);
    b.V(2) = 0.9f;
    b.steps(10);
    EXPECT_EQ(b.dS(4), rg / 100.0f);
    // Held whatever the setpoint at Rg = 0, else Rg/100 per second.
    EXPECT_NEAR(b.S(4), S4 + 10.0f * DELT * (rg / 100.0f), 1e-6f);
    EXPECT_TRUE(rg != 0.0f || b.S(4) == S4);
  }
}

TEST(ALSTOM_TSLG, PIBoundsFollowTheProportionalPart) {
  // Loaded without a lead, BM 1/16, from the gate 0.5: a speed of -/+0.875 gives the error
  // +/-0.8125 past the band and Kp*u = +/-1.625, so the integral goes on its bound -/+0.625 and
  // Kp*u + S2 is +/-1.
  for (float s : {-0.875f, 0.875f}) {
    Bench b(Data(1, {{Td_c, 0.0f}, {BM, 0.0625f}}));
    b.preset(0.4375f);
    b.e.initialise();
    ASSERT_EQ(b.S(2), 0.5f);
    SPEED(1) = s;
    b.call(2);
    const float bound = s < 0.0f ? -0.625f : 0.625f;
    EXPECT_EQ(b.S(2), bound) << s;
    EXPECT_EQ(b.St(2), bound) << s;
    EXPECT_EQ(b.dS(2), 0.0f) << s; // the derivative into the bound removed
  }
}

TEST(ALSTOM_TSLG, MechanicalDeadbandEdges) {
  // At no load and at rest, the gate at 0.5 and the demand (the PI integral) 2^-9 off it.
  const float x = 0.001953125f;
  for (float off : {x, -x}) {
    for (float factor : {2.0f, 1.0f, 0.5f}) {
      const float band = x * factor;
      Bench b(Data(1, {{BM2, band}}), 0.0f);
      b.e.initialise();
      b.S(6) = 0.5f;
      b.S(2) = 0.5f + off;
      b.call(2);
      const float d = factor >= 1.0f ? 0.0f : off / 2.0f;
      EXPECT_EQ(b.V(4), d) << off << " " << factor;
      EXPECT_EQ(b.dS(5) == 0.0f, d == 0.0f) << off << " " << factor;
    }
  }
}

TEST(ALSTOM_TSLG, GateMovesAtTheServoValveWithinItsOpeningAndClosingRates) {
  // The gate follows the servo valve at VOP 1/8 opening and VCL -1/4 closing at most.
  struct Row {
    float valve, rate;
  } rows[] = {{0.0625f, 0.0625f}, {-0.0625f, -0.0625f}, {1.0f, 0.125f}, {-1.0f, -0.25f}};
  for (const Row &r : rows) {
    Bench b(Data(1, {{VCL, -0.25f}}));
    b.e.initialise();
    b.S(5) = r.valve;
    b.call(2);
    EXPECT_EQ(b.dS(6), r.rate) << r.valve;
  }
}

TEST(ALSTOM_TSLG, LoadFlagAtTheTwoThresholds) {
  // 0.5 MW on the 100 MVA base: 0.005 pu, not above 0.01 pu at the start; 0.5 MW is above
  // 0.01 MW in the first step.
  Bench b(Data(1, {{Td_c, 0.0f}}), 0.5f);
  b.e.initialise();
  EXPECT_EQ(b.flag(), 0);
  b.steps(1);
  EXPECT_EQ(b.flag(), 1);
  // The flag follows the filtered power at every step: below 0.01 MW it drops.
  PELEC(1) = 0.0f;
  int steps = 0;
  while (b.flag() == 1 && steps < 1000) {
    b.steps(1);
    ++steps;
  }
  EXPECT_LT(b.S(0), 0.0101f);
  EXPECT_GT(steps, 50);
}

TEST(ALSTOM_TSLG, TrippedMachineClosesTheGate) {
  for (int numtrm : {-1, 0}) {
    Bench b{Data()};
    b.e.initialise();
    const float G0 = b.S(6);
    NUMTRM(1) = numtrm;
    PELEC(1) = 0.0f;
    float last = G0;
    for (int i = 0; i < 1000; ++i) {
      b.steps(1);
      ASSERT_EQ(b.V(0), 0.0f) << i;
      ASSERT_GE(b.S(6) - last, -0.125f * DELT * 1.0001f) << i; // at most the closing rate
      ASSERT_EQ(b.V(3), gc_of(b.S(6))) << i;                   // still handed to the plant
      last = b.S(6);
    }
    EXPECT_EQ(b.S(6), 0.0f); // GMIN
    EXPECT_EQ(b.V(3), 0.0f);
    EXPECT_EQ(b.flag(), 0);
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ALSTOM_TSLG, InitialGateThroughTheInverseCurve) {
  struct Row {
    int np;
    float preset, G0, gate;
  } rows[] = {
      {9, 0.4375f, 0.5f, 0.4375f}, {9, 0.5f, 0.5625f, 0.5f}, {9, -0.25f, 0.0f, 0.0f},
      {9, 1.5f, 1.0f, 1.0f},       {1, 0.3f, 0.3f, 0.3f},    {0, 0.3f, 0.3f, 0.3f},
      {12, 0.5f, 0.5625f, 0.5f}, // taken as the nine stored pairs
  };
  for (const Row &r : rows) {
    Data d(1, {{Td_c, -0.25f}});
    d.icon[NP] = r.np;
    Bench b(d, 0.0f);
    b.preset(r.preset);
    b.e.initialise();
    EXPECT_FLOAT_EQ(b.S(6), r.G0) << r.np << " " << r.preset;
    EXPECT_EQ(b.V(3), r.preset);
    b.call(3);
    EXPECT_FLOAT_EQ(b.V(3), r.gate) << r.np << " " << r.preset;
  }
}

TEST(ALSTOM_TSLG, DegenerateDataStayFinite) {
  // A filter order of 0 measures the speed without the lead; a proportional gain of 0 without an
  // integral gives a reference without the gate term.
  {
    Bench b(Data(1, {{N, 0.0f}}));
    b.e.initialise();
    EXPECT_EQ(b.S(1), 0.0f);
    SPEED(1) = 0.001f;
    b.steps(200);
    for (int k = 0; k < 7; ++k) ASSERT_TRUE(std::isfinite(b.S(k))) << " S" << k;
    EXPECT_EQ(b.dS(1), 0.0f);
  }
  {
    Bench b(Data(0, {{TRATE, 0.0f}, {N, 0.0f}, {Kp_c, 0.0f}, {Ti_c, 0.0f}}), 62.5f);
    b.e.initialise();
    EXPECT_EQ(b.V(0), 1.0f + 0.0002f);
    SPEED(1) = 0.001f;
    b.steps(200);
    for (int k = 0; k < 7; ++k) ASSERT_TRUE(std::isfinite(b.S(k))) << " S" << k;
  }
}

TEST(ALSTOM_TSLG, DataCheckRules) {
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    std::vector<std::string> lines; // the check lines; none: the all-clear line
  } rows[] = {
      {"all clear", {}, {}},
      {"Pmax = Pmin", {{Pmax, 0.0f}}, {" Pmin =      0.0000"}},
      {"Pmax < Pmin", {{Pmax, -1.0f}}, {" Pmin =      0.0000", " Pmax =     -1.0000"}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, {" GMAX =      0.0000", " GMIN =      0.0000"}},
      {"APMAX = APMIN", {{APMAX, 0.0f}}, {" APMAX =      0.0000", " APMIN =      0.0000"}},
      {"rating as used", {{TRATE, 0.0f}}, {}},
      {"negative rating", {{TRATE, -5.0f}}, {" TRATE =     -5.0000"}},
      {"gains at 0",
       {{Kp_v, 0.0f}, {Kp_c, 0.0f}, {KPG, 0.0f}, {KPSV, 0.0f}, {VOP, 0.0f}},
       {" Kp_v =      0.0000", " Kp_c =      0.0000", " KPG =      0.0000", " KPSV =      0.0000",
        " VOP =      0.0000"}},
      {"closing rate 0", {{VCL, 0.0f}}, {" VCL =      0.0000"}},
      {"negatives",
       {{TP, -1.0f},
        {Rp, -1.0f},
        {Rg, -1.0f},
        {Bp, -1.0f},
        {N, -1.0f},
        {BM, -1.0f},
        {Ti_v, -1.0f},
        {Td_v, -1.0f},
        {Ti_c, -1.0f},
        {Td_c, -1.0f},
        {BM2, -1.0f},
        {TDG, -1.0f},
        {TDSV, -1.0f}},
       {" TP =     -1.0000", " Rp =     -1.0000", " Rg =     -1.0000", " Bp =     -1.0000",
        " N =     -1.0000", " BM =     -1.0000", " Ti_v =     -1.0000", " Td_v =     -1.0000",
        " Ti_c =     -1.0000", " Td_c =     -1.0000", " BM2 =     -1.0000", " TDG =     -1.0000",
        " TDSV =     -1.0000"}},
      {"NaN passes", {{TP, std::numeric_limits<float>::quiet_NaN()}}, {}},
  };
  for (const Row &r : rows) {
    Bench b{Data()};
    for (const auto &[n, v] : r.set) b.C(n) = v;
    zov::test::expect_data_check(b, "ALSTOM_TSLG", r.lines, r.name);
  }
  // DOCUHD answering 1 silences the report and a failing check.
  Bench b{Data()};
  b.C(GMAX) = 0.0f;
  b.e.docuhd = 1;
  b.call(5);
  b.call(7);
  EXPECT_TRUE(b.report.empty());
}
