// CJNGOV through the stand-in engine, one unit with a one-unit CH_RIDEVOZAD plant in each of its
// starts (free at load, tied at load, at no load): the flat starts, the first derivatives of a
// speed or reference step, the opening limiter, the transient droop switched off, the G vs GC
// curve both ways, the trip under the off-line return guard, a zero amplifier time or gain, and
// the data check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers (1-based).
enum Con {
  TF = 1,
  BM,
  KTN,
  TN,
  RG,
  TX,
  KX,
  BT,
  TD,
  E,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G1,
  GC1,
  G2,
  GC2,
  G3,
  GC3,
  G4,
  GC4,
  G5,
  GC5
};

using Changes = std::vector<std::pair<int, float>>;

// The unit's three starts: free at load, tied to its opening limit at load, and at no load with a
// curve whose G2 equals G1 (which the data check reports).
struct Form {
  int modo;
  float mw;
  Changes changes;
};
const Form kFree{0, 60.0f, {}}, kTied{1, 80.0f, {}}, kNoLoad{1, 0.0f, {{G2, 0.2f}}};

std::string record_of(const Form &f, const Changes &changes) {
  std::vector<float> c = {0.05f, 0.0002f, 1.0f,  0.05f, 0.1f, 0.1f,  1.0f, 0.3f, 3.0f, 0.04f,
                          5.0f,  0.02f,   10.0f, 0.01f, 0.1f, -0.1f, 1.0f, 0.0f, // ..GMIN
                          0.2f,  0.15f,   0.4f,  0.35f, 0.6f, 0.6f,  0.8f, 0.8f, 1.0f, 1.0f};
  for (const Changes *ch : {&f.changes, &changes})
    for (const auto &[n, v] : *ch) c[static_cast<size_t>(n - 1)] = v;
  return "101 'USRMDL' 1 'CJNGOV' 5 0 1 28 7 6 " + std::to_string(f.modo) +
         zov::test::cons_text(c) + " /\n";
}

const std::string kPlant =
    zov::test::one_unit_plant("CH_RIDEVOZAD", 3, -1, "1.0 1.0 0.02 20.0 0.8 0.03  1.2 0.1 1.0 0.5");

Machine machine(const Form &f, bool dynamic) {
  Machine m = zov::test::unit(f.mw, f.mw > 0.0f ? 10.0f : 0.0f, f.mw > 0.0f ? 1.6f : 1.0f, 120.0f);
  m.dynamic = dynamic;
  return m;
}

// The unit of a form with its plant, the data changes on top. With `dynamic` the machine swings
// behind its reactance; otherwise it is held at its operating point.
struct Bench : zov::test::UnitBench {
  explicit Bench(const Form &f, const Changes &changes = {}, bool dynamic = false)
      : UnitBench(record_of(f, changes) + kPlant, {machine(f, dynamic)}, 0.01f, dynamic) {}
  // The plant's preset gate replaced just before the governor's MODE 1.
  void preset(float gate) {
    e.on_call = [this, gate](const Instance &i, int mode) {
      if (&i == x && mode == 1) VAR(i.L + 3) = gate;
    };
  }
  std::vector<float> cells() const {
    std::vector<float> v;
    for (int n = 0; n < 7; ++n) v.push_back(S(n));
    for (int n = 0; n < 6; ++n) v.push_back(V(n));
    return v;
  }
};

} // namespace

TEST(CJNGOV, InitialisesEachStart) {
  for (const Form *f : {&kFree, &kTied, &kNoLoad}) {
    Bench b(*f);
    b.e.call_all(4);
    const float preset = b.V(3);
    GREF(1) = 0.5f;
    b.e.call_all(1);
    EXPECT_EQ(GREF(1), 0.0f);
    // The servo gate of the preset through the curve, read back.
    EXPECT_EQ(b.V(3), preset) << "the preset is kept, form " << f->mw;
    EXPECT_EQ(b.S(0), 1.0f);
    EXPECT_EQ(b.S(4), b.C(BT) * b.S(6));
    EXPECT_EQ(b.S(5), 0.0f);
    EXPECT_EQ(b.V(4), 0.0f);
    EXPECT_EQ(b.V(5), 0.0f);
    EXPECT_EQ(b.S(3), b.V(1)) << "the limiter at its set-point, form " << f->mw;
    const float G = b.S(6);
    if (f == &kFree) {
      EXPECT_EQ(b.S(2), G);
      EXPECT_EQ(b.V(0), 1.0f);
      EXPECT_EQ(b.V(1), 1.05f);
      EXPECT_EQ(b.V(2), G);
      EXPECT_EQ(b.S(1), 0.0f);
    } else if (f == &kTied) {
      // The demand 0.1 above the limiter at the gate, the gate reference 1.1.
      EXPECT_EQ(b.S(2), G + 0.1f);
      EXPECT_EQ(b.V(1), G);
      EXPECT_EQ(b.V(2), 1.1f);
    } else {
      // No load, though its mode says tied: the opening limit 0.25, the reference raised by the
      // droop.
      EXPECT_LT(G, 0.25f);
      EXPECT_EQ(b.V(1), 0.25f);
      EXPECT_EQ(b.V(2), 0.0f);
      EXPECT_EQ(b.V(0), 0.04f * G / 1.0f + b.C(BM) + 1.0f);
      EXPECT_NEAR(b.S(1), 0.04f * G, 1e-6f);
      EXPECT_GE(NINTEG, b.x->K + 6);
    }
  }
}

TEST(CJNGOV, FlatStartsFor20s) {
  struct Row {
    const char *what;
    Changes changes;
  } rows[] = {{"as the data stand", {}},
              {"speed lag and transient droop bypassed at 2*DELT", {{TF, 0.02f}, {TD, 0.02f}}}};
  for (const Row &r : rows) {
    for (const Form *f : {&kFree, &kTied, &kNoLoad}) {
      Bench b(*f, r.changes, true);
      b.e.initialise();
      const float preset = b.V(3);
      b.steps(1);
      // The gate cell takes the curve of the servo gate read back from the preset.
      EXPECT_NEAR(b.V(3), preset, 1e-6f) << r.what << " form " << f->mw;
      // The tied unit's demand is brought down to its limiter.
      if (f == &kTied) {
        EXPECT_EQ(b.S(2), b.S(3)) << r.what;
      }
      const std::vector<float> first = b.cells();
      b.run(20.0f);
      // At no load the speed reference carries E*G0 through KTN*e, to the rounding of the
      // division.
      const float tolerance = f == &kNoLoad ? 1e-5f : 0.0f;
      for (size_t n = 0; n < first.size(); ++n)
        EXPECT_NEAR(b.cells()[n], first[n], tolerance) << r.what << " form " << f->mw << " " << n;
      if (!r.changes.empty()) {
        EXPECT_EQ(b.S(4), 0.0f) << "no transient droop";
      }
    }
  }
}

TEST(CJNGOV, NoLoadStartAboveTheLimitPinsTheDemandAt025) {
  Bench b(kNoLoad);
  b.preset(0.6f);
  b.e.initialise();
  EXPECT_GT(b.S(2), 0.25f);
  b.steps(1);
  EXPECT_EQ(b.S(2), 0.25f);
  EXPECT_LE(b.dS(2), 0.0f);
  EXPECT_EQ(b.St(2), 0.25f);
}

TEST(CJNGOV, FirstDerivativesOfASpeedOrReferenceStep) {
  // Free loaded start, speed lag bypassed, BM a power of 2 so that the band's edge is exact; KTN 2,
  // TN 1/16, KX 1/2, TX 1/8. In the first step the fast lag starts at 0 and the droop terms are at
  // rest, so dS1 = KTN*e/0.01 = 200*e and dS2 = (1/2)*(TN*dS1 + KTN*e)/(1/8) = 4*(12.5 + 2)*e =
  // 58*e. For e = 2^-6 - 2^-10 = 15/1024: dS1 = 3000/1024, dS2 = 870/1024; for e = 2^-20: 200
  // and 58 times 2^-20; every value exact in single precision.
  const float B = 0.0009765625f, u = 0.00000095367431640625f; // 2^-10, 2^-20
  struct Row {
    float speed, gref, dS1, dS2;
  } rows[] = {
      {-0.015625f, 0.0f, 2.9296875f, 0.849609375f},  // a speed drop
      {0.015625f, 0.0f, -2.9296875f, -0.849609375f}, // a speed rise
      {0.0f, 0.015625f, 2.9296875f, 0.849609375f},   // GREF shifts the reference alike
      {0.0f, B, 0.0f, 0.0f},                         // at the edge of the band, inside: 0
      {0.0f, B + u, 200.0f * u, 58.0f * u},          // just outside: from 0
      {0.0f, -B, 0.0f, 0.0f},
  };
  for (const Row &r : rows) {
    Bench b(kFree, {{TF, 0.02f}, {BM, B}, {KTN, 2.0f}, {TN, 0.0625f}, {KX, 0.5f}, {TX, 0.125f}});
    b.e.initialise();
    SPEED(1) = r.speed;
    GREF(1) = r.gref;
    b.call(2);
    EXPECT_EQ(b.dS(1), r.dS1) << r.speed << " " << r.gref;
    EXPECT_EQ(b.dS(2), r.dS2) << r.speed << " " << r.gref;
  }
}

TEST(CJNGOV, TiedStartAbove11RampsOrHoldsItsLimiter) {
  // A servo gate of 1.2 (GMAX 1.25, the curve through (1.2, 1.2)): with RG = 0 the limiter stays
  // at its set-point 1.2 unclamped; with RG = 0.1 it ramps down to 1.1, its target's upper end.
  for (float rg : {0.0f, 0.1f}) {
    Bench b(kTied, {{RG, rg}, {GMAX, 1.25f}, {G5, 1.2f}, {GC5, 1.2f}});
    b.preset(1.2f);
    b.e.initialise();
    const float G0 = b.S(6);
    EXPECT_NEAR(G0, 1.2f, 1e-6f);
    EXPECT_EQ(b.S(3), G0);
    b.steps(1);
    if (rg == 0.0f) {
      b.run(5.0f);
      EXPECT_EQ(b.S(3), G0);
    } else {
      EXPECT_FLOAT_EQ(b.S(3), G0 - 0.1f * DELT);
      b.run(2.0f);
      EXPECT_NEAR(b.S(3), 1.1f, 1e-6f);
      EXPECT_LE(b.S(2), b.S(3)) << "the demand within its limiter";
    }
  }
}

TEST(CJNGOV, TransientDroopSwitchedOffAt2Delt) {
  Bench b(kFree, {{TD, 0.02f}});
  b.e.initialise();
  EXPECT_GT(b.S(4), 0.0f);
  SPEED(1) = -0.01f; // the gate opens
  for (int n = 0; n < 200; ++n) {
    b.steps(1);
    ASSERT_EQ(b.S(4), 0.0f);
    ASSERT_EQ(b.dS(4), 0.0f);
  }
  EXPECT_GT(b.S(6), b.V(2) + 0.01f);
}

TEST(CJNGOV, GateMovesAtTheServoValveWithinItsOpeningAndClosingRates) {
  // The gate follows the servo valve at VOP 0.1 opening and VCL -0.25 closing at most.
  struct Row {
    float valve, rate;
  } rows[] = {{0.0625f, 0.0625f}, {-0.0625f, -0.0625f}, {1.0f, 0.1f}, {-1.0f, -0.25f}};
  for (const Row &r : rows) {
    Bench b(kFree, {{VCL, -0.25f}});
    b.e.initialise();
    b.S(5) = r.valve;
    b.call(2);
    EXPECT_EQ(b.dS(6), r.rate) << r.valve;
  }
}

TEST(CJNGOV, CurveFromTheOriginWithItsFallbacks) {
  // Points (0.2, 0.15), (0.4, 0.35), (0.6, 0.6), (0.8, 0.8), (1.0, 1.0).
  struct Point {
    float in, out;
  };
  const Point forward[] = {
      {-0.125f, 0.15f},            // a negative servo gate: GC1
      {0.0f, 0.0f},                // the origin
      {0.1f, 0.1f / 0.2f * 0.15f}, // [0, G1): quotient first
      {0.2f, 0.15f},               // G1
      {0.6f, 0.6f},                // an inner point
      {0.5f, (0.6f - 0.35f) * (0.5f - 0.4f) / (0.6f - 0.4f) + 0.35f},
      {1.0f, 1.0f}, // G5
      {1.5f, 1.0f}, // beyond: GC5
  };
  for (const Point &p : forward) {
    Bench b(kFree);
    b.e.initialise();
    b.S(6) = p.in;
    b.call(3);
    EXPECT_EQ(b.V(3), p.out) << p.in;
  }
  const Point backward[] = {
      {-0.125f, 0.2f},                 // G1
      {0.0f, 0.0f},                    // the origin
      {0.075f, 0.075f / 0.15f * 0.2f}, // [0, GC1)
      {0.35f, 0.4f},                   // GC2
      {1.25f, 1.0f},                   // beyond GC5: G5
  };
  for (const Point &p : backward) {
    Bench b(kFree);
    b.preset(p.in);
    b.e.initialise();
    EXPECT_EQ(b.S(6), p.out) << p.in;
    EXPECT_EQ(b.V(3), p.in) << "the preset is kept";
  }
}

TEST(CJNGOV, TripWritesNothingMoreTheGateKeepsItsValue) {
  for (bool negative : {true, false}) {
    Bench b(kFree);
    b.e.initialise();
    SPEED(1) = -0.01f;
    b.run(1.0f);
    NUMTRM(1) = negative ? -NUMTRM(1) : 0;
    const std::vector<float> cells = b.cells();
    std::vector<float> d;
    for (int n = 0; n < 7; ++n) d.push_back(b.dS(n));
    const int before = NINTEG;
    NINTEG = 0;
    b.call(4);
    EXPECT_EQ(NINTEG, 0);
    NINTEG = before;
    b.steps(100);
    for (int n = 0; n < 7; ++n) EXPECT_EQ(b.dS(n), d[static_cast<size_t>(n)]) << n;
    for (int n = 0; n < 6; ++n) EXPECT_EQ(b.V(n), cells[static_cast<size_t>(7 + n)]) << n;
  }
}

TEST(CJNGOV, ZeroAmplifierTimeOrGainStaysFinite) {
  {
    // TX = 0: the demand holds instead of 0/0.
    Bench b(kFree, {{TX, 0.0f}}, true);
    b.e.initialise();
    const float demand = b.S(2);
    b.run(5.0f);
    for (float c : b.cells()) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(b.S(2), demand);
    EXPECT_EQ(b.dS(2), 0.0f);
  }
  {
    // KTN = 0 at no load: the reference at the band.
    Bench b(kNoLoad, {{KTN, 0.0f}}, true);
    b.e.initialise();
    EXPECT_EQ(b.V(0), b.C(BM) + b.S(0));
    EXPECT_EQ(b.S(1), 0.0f);
    b.run(5.0f);
    for (float c : b.cells()) EXPECT_TRUE(std::isfinite(c));
  }
}

TEST(CJNGOV, DataCheck) {
  const std::vector<std::string> clear = {"", zov::test::all_clear("CJNGOV")};
  {
    // G2 = G1: its line, then the report.
    Bench b(kNoLoad);
    zov::test::expect_data_check(b, "CJNGOV", {" G2  =      0.2000"}, "G2 = G1");
  }
  // One rule per row: the time constants, VOP and GMAX fail below 0 (TX, a divisor, also at 0),
  // each curve point fails unless above the one before it. No line: the all-clear line.
  struct Row {
    Changes changes;
    const char *line;
  } rows[] = {
      {{{TF, -0.5f}}, " TF =     -0.5000"},       {{{TF, 0.0f}}, nullptr},
      {{{TN, -0.5f}}, " TN =     -0.5000"},       {{{TN, 0.0f}}, nullptr},
      {{{TX, -0.5f}}, " TX =     -0.5000"},       {{{TX, 0.0f}}, " TX =      0.0000"},
      {{{TD, -0.5f}}, " TD =     -0.5000"},       {{{TD, 0.0f}}, nullptr},
      {{{VOP, -0.5f}}, " VOP =     -0.5000"},     {{{VOP, 0.0f}}, nullptr},
      {{{GMAX, -0.5f}}, " GMAX   =     -0.5000"}, {{{GMAX, 0.0f}}, nullptr},
      {{{G3, 0.4f}}, " G3  =      0.4000"},       {{{G4, 0.6f}}, " G4  =      0.6000"},
      {{{G5, 0.8f}}, " G5  =      0.8000"},       {{{GC2, 0.15f}}, " GC2  =      0.1500"},
      {{{GC3, 0.35f}}, " GC3  =      0.3500"},    {{{GC4, 0.6f}}, " GC4  =      0.6000"},
      {{{GC5, 0.8f}}, " GC5  =      0.8000"},
  };
  for (const Row &r : rows) {
    Bench b(kFree, r.changes);
    const std::vector<std::string> lines =
        r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{};
    zov::test::expect_data_check(b, "CJNGOV", lines, "CON " + std::to_string(r.changes[0].first),
                                 9);
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  for (const Form *f : {&kNoLoad, &kFree}) {
    Bench b(*f);
    b.e.docuhd = 1;
    for (int mode : {5, 7}) b.call(mode);
    if (f == &kNoLoad) {
      EXPECT_TRUE(b.report.empty());
    } else {
      EXPECT_EQ(b.report, clear);
    }
  }
}

TEST(CJNGOV, MidTermRunLeavesTheCellsAlone) {
  Bench b(kFree);
  zov::test::expect_mid_term_leaves_cells(b, 3);
}

TEST(CJNGOV, StaysInsideItsSlot) {
  Bench b(kFree, {}, true);
  zov::test::expect_stays_in_slot(b, 0.002f);
}
