// FUJI_GOV1 through the stand-in engine, one unit with a one-unit CH_RODUZ_U12 plant: the flat
// start from the plant's preset gate, the gate written in the output step only, the speed error
// through the deadband and the electronic servo, the permanent droop in a closed loop, the lags
// frozen and the divisors replaced at 2*DELT, trip closing, a zero valve time constant, and the
// data check.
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
  BM = 1,
  TN,
  bp,
  bt,
  Tx,
  APMAX,
  APMIN,
  Td,
  Tdcyl,
  Txp,
  Tx1,
  Tx2,
  Tdn,
  Tdg,
  Vop,
  Vcl,
  Tv,
  Gmax,
  Gmin,
  Ap,
  TRATE
};

using Changes = std::vector<std::pair<int, float>>;

// The unit at 60 MW with the turbine rating from its 120 MVA base; the second form at 90 MW has a
// valve time constant of 0 (which its data check reports: the gate then holds) and TRATE 120.
struct Form {
  float mw;
  Changes changes;
};
const Form kOne{60.0f, {}}, kTwo{90.0f, {{Tv, 0.0f}, {TRATE, 120.0f}}};

std::string record_of(const Form &f, const Changes &changes) {
  std::vector<float> c = {0.0002f, 0.5f, 10.0f, 20.0f, 0.5f,  1.0f, 0.0f, 2.0f, 5.0f, 2.0f, 5.0f,
                          1.0f,    0.1f, 0.05f, 0.1f,  -0.1f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  for (const Changes *ch : {&f.changes, &changes})
    for (const auto &[n, v] : *ch) c[static_cast<size_t>(n - 1)] = v;
  return "101 'USRMDL' 1 'FUJI_GOV1' 5 0 0 21 9 2\n" + zov::test::cons_text(c) + " /\n";
}

// The plant, the gate at the governor's cell `X`.
std::string plant(int X = 1) {
  return zov::test::one_unit_plant("CH_RODUZ_U12", X, -1,
                                   "1.0 1.0 0.02 20.0 0.8 0.03  1.2 0.1 1.0 0.5");
}

Machine machine(const Form &f, bool dynamic) {
  Machine m = zov::test::unit(f.mw, 10.0f, 1.6f, 120.0f);
  m.dynamic = dynamic;
  return m;
}

// The unit of a form with its plant, the data changes on top. With `dynamic` the machine swings
// behind its reactance; otherwise it is held at its operating point and the tests set SPEED and
// PELEC themselves.
struct Bench : zov::test::UnitBench {
  explicit Bench(const Changes &changes = {}, bool dynamic = false, const Form &f = kOne, int X = 1)
      : UnitBench(record_of(f, changes) + plant(X), {machine(f, dynamic)}, 0.01f, dynamic) {}
  // The nine states and the two VAR cells.
  std::vector<float> cells() const {
    std::vector<float> v;
    for (int n = 0; n < 9; ++n) v.push_back(S(n));
    for (int n = 0; n < 2; ++n) v.push_back(V(n));
    return v;
  }
};

} // namespace

TEST(FUJI_GOV1, InitialisesFromThePresetGateWithTheSpeedReferenceAt1) {
  Bench b;
  b.e.call_all(4);
  const float G0 = b.V(1);
  EXPECT_GT(G0, 0.5f);
  GREF(1) = 0.25f;
  b.e.call_all(1);
  const float P0 = SBASE * PELEC(1);
  const float ff = 1.0f * P0 / 120.0f; // Ap*P0/TRATE, TRATE 0 taking the machine base
  const std::vector<float> want = {0.0f, G0, G0, ff, ff, 0.0f, 0.0f, 0.0f, G0, P0, G0};
  EXPECT_EQ(b.cells(), want);
  EXPECT_EQ(GREF(1), 1.0f);
  EXPECT_GE(NINTEG, b.x->K + 8);
}

TEST(FUJI_GOV1, FlatStartOfBothFormsFor20s) {
  for (const Form *f : {&kOne, &kTwo}) {
    Bench b({}, true, *f);
    b.e.initialise();
    const std::vector<float> start = b.cells();
    const float P = PMECH(1);
    for (int n = 0; n < 2000; ++n) {
      b.steps(1);
      ASSERT_EQ(b.cells(), start) << f->mw << " MW, step " << n + 1;
    }
    EXPECT_NEAR(PMECH(1), P, 1e-6f) << f->mw;
  }
}

TEST(FUJI_GOV1, OnlyTheOutputStepWritesTheGate) {
  Bench b;
  b.e.initialise();
  const float preset = b.V(1);
  b.S(8) = 1.25f; // above Gmax: the derivative step clamps the gate state
  b.call(2);
  EXPECT_EQ(b.S(8), 1.0f);
  EXPECT_EQ(b.V(1), preset) << "the derivative step leaves the hand-over cell alone";
  b.call(3);
  EXPECT_EQ(b.V(1), 1.0f);
}

TEST(FUJI_GOV1, SpeedErrorDrivesTheServoThroughTheDeadband) {
  // First derivative of the opening order after a speed step: the washout of I and I itself
  // (2*I over Tx'), or I alone with the washout frozen; Tx at 2*DELT divides by DELT.
  const float B = 0.0002f;
  struct Row {
    float TN, Tx, speed, I, gain, divisor;
  } rows[] = {
      {0.5f, 0.5f, -0.01f, 1.0f - 1.0f - -0.01f - B, 2.0f, 0.5f},
      {0.5f, 0.5f, 0.01f, 1.0f - 1.0f - 0.01f + B, 2.0f, 0.5f},
      {0.02f, 0.5f, -0.01f, 1.0f - 1.0f - -0.01f - B, 1.0f, 0.5f}, // TN frozen at 2*DELT
      {0.5f, 0.02f, -0.01f, 1.0f - 1.0f - -0.01f - B, 2.0f, 0.01f},
      {0.5f, 0.5f, -B, 0.0f, 2.0f, 0.5f}, // GREF - SPEED exactly 1 + BM: no step
      {0.5f, 0.5f, B, 0.0f, 2.0f, 0.5f},  // exactly 1 - BM
      {0.5f, 0.5f, -0.0001f, 0.0f, 2.0f, 0.5f},
  };
  for (const Row &r : rows) {
    Bench b({{TN, r.TN}, {Tx, r.Tx}});
    b.e.initialise();
    SPEED(1) = r.speed;
    b.call(2);
    EXPECT_EQ(b.dS(0), r.TN > 0.02f ? r.I / r.TN : 0.0f) << r.TN << " " << r.speed;
    if (r.I == 0.0f)
      EXPECT_EQ(b.dS(1), 0.0f) << r.speed;
    else
      EXPECT_FLOAT_EQ(b.dS(1), r.gain * r.I / r.divisor) << r.TN << " " << r.Tx << " " << r.speed;
  }
}

TEST(FUJI_GOV1, GrefStepSettlesOnThePermanentDroop) {
  // I + dP*bp/100 = 0 at rest: the power settles at V0 + (0.01 - BM)*(100/bp)*TRATE MW, once
  // the plant's surge chamber has come to rest.
  Bench b({}, true);
  b.e.initialise();
  const float V0 = b.V(0);
  b.run(1.0f);
  GREF(1) += 0.01f;
  b.run(399.0f);
  EXPECT_EQ(GREF(1), 1.01f);
  EXPECT_NEAR(SBASE * PELEC(1), V0 + (0.01f - 0.0002f) * (100.0f / 10.0f) * 120.0f, 0.01f);
  EXPECT_NEAR(SPEED(1), 0.0f, 1e-6f);
  EXPECT_NEAR(b.S(1), b.S(2), 1e-5f); // the transient droop at rest
  EXPECT_EQ(b.V(1), b.S(8));
}

TEST(FUJI_GOV1, LagsFreezeAndDivisorsGiveWayToDeltAt2Delt) {
  // From rest, a speed step, a new power reference and a moved opening order give every lag an
  // input off its state. At 2*DELT the lags of TN, Td, Tdcyl, Txp and Tdn freeze, the distributor
  // follows uv, and Tx and Tx2 are replaced by DELT; just above they run.
  const int lags[] = {TN, Td, Tdcyl, Txp, Tdn};
  const int states[] = {0, 2, 3, 4, 6};
  for (float T : {0.02f, 0.0201f}) {
    Changes ch;
    for (int c : {TN, Td, Tdcyl, Txp, Tdn, Tdg, Tx, Tx2}) ch.push_back({c, T});
    Bench b(ch);
    b.e.initialise();
    SPEED(1) = -0.01f;
    b.V(0) = b.V(0) + 12.0f;
    b.S(1) = b.S(1) + 0.0625f;
    const std::vector<float> before = b.cells();
    b.call(2);
    const bool at = T == 0.02f;
    for (int i = 0; i < 5; ++i) {
      if (at) {
        EXPECT_EQ(b.dS(states[i]), 0.0f) << lags[i];
        EXPECT_EQ(b.S(states[i]), before[static_cast<size_t>(states[i])]) << lags[i];
      } else {
        EXPECT_NE(b.dS(states[i]), 0.0f) << lags[i];
      }
    }
    const float ev = b.S(1) - b.S(8);
    if (at) {
      EXPECT_EQ(b.dS(5), ev / DELT);
      EXPECT_EQ(b.S(7), b.C(Tx1) * ev + b.S(5)) << "S7 = uv";
      EXPECT_EQ(b.St(7), b.S(7));
      EXPECT_EQ(b.dS(7), 0.0f);
    } else {
      EXPECT_EQ(b.dS(5), ev / T);
      EXPECT_NE(b.dS(7), 0.0f);
    }
  }
  // Tx at 2*DELT and at 1.5*DELT divides by DELT (not by max(Tx, DELT)).
  std::vector<float> d;
  for (float T : {0.02f, 0.015f, 0.01f}) {
    Bench b({{Tx, T}});
    b.e.initialise();
    SPEED(1) = -0.01f;
    b.call(2);
    d.push_back(b.dS(1));
  }
  EXPECT_EQ(d[0], d[2]);
  EXPECT_EQ(d[1], d[2]);
}

TEST(FUJI_GOV1, TripClosesTheGateAtTheClosingSpeedDownToGmin) {
  const float Gmin_ = 0.125f;
  Bench b({{Gmin, Gmin_}});
  b.e.initialise();
  b.run(1.0f);
  const float G = b.S(8);
  NUMTRM(1) = -NUMTRM(1);
  PELEC(1) = 0.0f;
  // From the trip on, every derivative step clamps the opening order to 0 (STORE 0), from which
  // the engine's step moves it by DELT times the derivative left.
  b.steps(1);
  EXPECT_EQ(b.S(1), DELT * b.dS(1));
  b.steps(1);
  int closing = 0;
  while (b.S(8) > Gmin_ + 0.01f) {
    EXPECT_EQ(b.dS(8), -0.1f / 1.0f) << "Vcl/Tv at " << TIME;
    EXPECT_EQ(b.S(1), DELT * b.dS(1));
    EXPECT_EQ(b.V(1), b.S(8)) << "the gate is still handed over";
    b.steps(1);
    ++closing;
  }
  EXPECT_NEAR(static_cast<float>(closing) * DELT, (G - Gmin_ - 0.01f) / 0.1f, 0.03f);
  b.run(2.0f);
  EXPECT_EQ(b.S(8), Gmin_);
  EXPECT_EQ(b.V(1), Gmin_);
}

TEST(FUJI_GOV1, GateMovesAtTheDistributorWithinItsOpeningAndClosingSpeeds) {
  // The gate moves at the distributor's order over Tv 1 s, at Vop 0.1 opening and Vcl -0.25
  // closing at most.
  struct Row {
    float order, rate;
  } rows[] = {{0.0625f, 0.0625f}, {-0.0625f, -0.0625f}, {1.0f, 0.1f}, {-1.0f, -0.25f}};
  for (const Row &r : rows) {
    Bench b({{Vcl, -0.25f}});
    b.e.initialise();
    b.S(7) = r.order;
    b.call(2);
    EXPECT_EQ(b.dS(8), r.rate) << r.order;
  }
}

TEST(FUJI_GOV1, BusZeroCountsAsOffLine) {
  Bench b;
  b.e.initialise();
  NUMTRM(1) = 0;
  b.call(2);
  EXPECT_EQ(b.S(1), 0.0f);
  EXPECT_LT(b.dS(7), 0.0f) << "the distributor starts closing";
}

TEST(FUJI_GOV1, ZeroValveTimeConstantHoldsTheGate) {
  // Tv = 0: the gate holds, finite, whatever the speed.
  Bench b({}, false, kTwo);
  b.e.initialise();
  const float preset = b.V(1);
  SPEED(1) = -0.01f;
  b.run(5.0f);
  for (float c : b.cells()) EXPECT_TRUE(std::isfinite(c));
  EXPECT_GT(b.S(1), preset);
  EXPECT_EQ(b.S(8), preset);
  EXPECT_EQ(b.V(1), preset);
}

TEST(FUJI_GOV1, CheckTestsTheValveTimeConstantAgainst2Delt) {
  const std::vector<std::string> clear = {"", zov::test::all_clear("FUJI_GOV1")};
  struct Row {
    float Tv;
    bool fails;
  } rows[] = {{0.0f, true}, {-1.0f, true}, {0.0199f, true}, {0.02f, false}, {1.0f, false}};
  for (const Row &r : rows) {
    Bench b({{Tv, r.Tv}, {BM, 0.0f}});
    b.call(7);
    if (r.fails) {
      ASSERT_GT(b.report.size(), 4u) << r.Tv;
      EXPECT_EQ(b.report[2], " BUS    101  MACHINE 1 :");
      EXPECT_EQ(b.report[3].substr(0, 6), " TTV =") << r.Tv;
    } else {
      EXPECT_EQ(b.report, clear) << r.Tv;
    }
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  for (const Form *f : {&kTwo, &kOne}) {
    Bench b({}, false, *f);
    b.e.docuhd = 1;
    for (int mode : {5, 7}) b.call(mode);
    if (f == &kTwo) {
      EXPECT_TRUE(b.report.empty());
    } else {
      EXPECT_EQ(b.report, clear);
    }
  }
}

TEST(FUJI_GOV1, MidTermRunLeavesTheCellsAlone) {
  Bench b;
  zov::test::expect_mid_term_leaves_cells(b, 1);
}

TEST(FUJI_GOV1, PlantRefusesAGateOffsetPastTheGovernorsTwoCells) {
  Bench b({}, false, kOne, 3);
  b.e.confine = true;
  const Instance &p = b.e.instance("CH_RODUZ_U12");
  b.e.call_all(4);
  EXPECT_EQ(INTICN(p.M + 2), 0) << "the unit is unresolved";
  EXPECT_EQ(b.V(1), 0.0f);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(FUJI_GOV1, StaysInsideItsSlot) {
  Bench b({}, true);
  zov::test::expect_stays_in_slot(b, 0.01f);
}
