// FUJI_GOV1 through the stand-in engine, on the two-unit plant of its case: the flat start from
// the plant's preset gate, the gate written in the output step only, the speed error through the
// deadband and the electronic servo, the permanent droop in a closed loop, the lags frozen and the
// divisors replaced at 2*DELT, trip closing, a zero valve time constant, and the governor's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/fuji_gov1.case";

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

// The case: unit 1 (bus 101, machine 1) with the data changes, unit 2 (bus 102, Tv = 0) as it
// stands. With `dynamic` the machines swing behind their reactances; otherwise they are held at
// their operating points and the tests set SPEED and PELEC themselves.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kCase);
  Engine e;
  std::vector<std::string> out;
  Instance *g = nullptr, *g2 = nullptr, *plant = nullptr;

  explicit Bench(const Changes &changes = {}, bool dynamic = false,
                 const std::vector<Event> &events = {}) {
    for (const auto &[n, v] : changes) c.records[0].con[static_cast<size_t>(n - 1)] = v;
    c.events = events;
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    DELT = 0.01f;
    if (dynamic) attach_network(e);
    g = &e.instance("FUJI_GOV1", 101);
    g2 = &e.instance("FUJI_GOV1", 102);
    plant = &e.instance("CH_RODUZ_U12");
  }
  float &S(int n, const Instance *i = nullptr) { return STATE((i ? i : g)->K + n); }
  float &dS(int n, const Instance *i = nullptr) { return DSTATE((i ? i : g)->K + n); }
  float &V(int n, const Instance *i = nullptr) { return VAR((i ? i : g)->L + n); }
  float con(int n) { return CON(g->J + n - 1); }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
  // The nine states and the two VAR cells of a governor.
  std::vector<float> cells(const Instance *i = nullptr) {
    std::vector<float> v;
    for (int n = 0; n < 9; ++n) v.push_back(S(n, i));
    for (int n = 0; n < 2; ++n) v.push_back(V(n, i));
    return v;
  }
};

Event event(Event::Kind kind, float time, float value = 0.0f) {
  Event ev;
  ev.kind = kind;
  ev.time = time;
  ev.bus = 101;
  ev.id = "1";
  ev.value = value;
  return ev;
}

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
  EXPECT_GE(NINTEG, b.g->K + 8);
}

TEST(FUJI_GOV1, FlatStartOfBothUnitsFor20s) {
  Bench b({}, true);
  b.e.initialise();
  const std::vector<float> one = b.cells(), two = b.cells(b.g2);
  const float P1 = PMECH(1), P2 = PMECH(2);
  for (int n = 0; n < 2000; ++n) {
    b.e.step();
    ASSERT_EQ(b.cells(), one) << "step " << n + 1;
    ASSERT_EQ(b.cells(b.g2), two) << "step " << n + 1;
  }
  EXPECT_NEAR(PMECH(1), P1, 1e-6f);
  EXPECT_NEAR(PMECH(2), P2, 1e-6f);
}

TEST(FUJI_GOV1, OnlyTheOutputStepWritesTheGate) {
  Bench b;
  b.e.initialise();
  const float preset = b.V(1);
  b.S(8) = 1.25f; // above Gmax: the derivative step clamps the gate state
  b.e.call(*b.g, 2);
  EXPECT_EQ(b.S(8), 1.0f);
  EXPECT_EQ(b.V(1), preset) << "the derivative step leaves the hand-over cell alone";
  b.e.call(*b.g, 3);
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
    b.e.call(*b.g, 2);
    EXPECT_EQ(b.dS(0), r.TN > 0.02f ? r.I / r.TN : 0.0f) << r.TN << " " << r.speed;
    if (r.I == 0.0f)
      EXPECT_EQ(b.dS(1), 0.0f) << r.speed;
    else
      EXPECT_FLOAT_EQ(b.dS(1), r.gain * r.I / r.divisor) << r.TN << " " << r.Tx << " " << r.speed;
  }
}

TEST(FUJI_GOV1, GrefStepSettlesOnThePermanentDroop) {
  // I + dP*bp/100 = 0 at rest: the power settles at V0 + (0.01 - BM)*(100/bp)*TRATE MW.
  Bench b({}, true, {event(Event::StepGref, 1.0f, 0.01f)});
  b.e.initialise();
  const float V0 = b.V(0), preset2 = b.V(1, b.g2);
  b.run(200.0f);
  EXPECT_EQ(GREF(1), 1.01f);
  EXPECT_NEAR(SBASE * PELEC(1), V0 + (0.01f - 0.0002f) * (100.0f / 10.0f) * 120.0f, 0.01f);
  EXPECT_NEAR(SPEED(1), 0.0f, 1e-6f);
  EXPECT_NEAR(b.S(1), b.S(2), 1e-5f); // the transient droop at rest
  EXPECT_EQ(b.V(1), b.S(8));
  EXPECT_EQ(b.V(1, b.g2), preset2) << "unit 2 (Tv = 0) holds its gate";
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
    b.e.call(*b.g, 2);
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
      EXPECT_EQ(b.S(7), b.con(Tx1) * ev + b.S(5)) << "S7 = uv";
      EXPECT_EQ(STORE(b.g->K + 7), b.S(7));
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
    b.e.call(*b.g, 2);
    d.push_back(b.dS(1));
  }
  EXPECT_EQ(d[0], d[2]);
  EXPECT_EQ(d[1], d[2]);
}

TEST(FUJI_GOV1, TripClosesTheGateAtTheClosingSpeedDownToGmin) {
  const float Gmin_ = 0.125f;
  Bench b({{Gmin, Gmin_}}, true, {event(Event::Trip, 1.0f)});
  b.e.initialise();
  b.run(1.0f);
  const float G = b.S(8);
  // From the trip on, every derivative step clamps the opening order to 0 (STORE 0), from which
  // the engine's step moves it by DELT times the derivative left.
  b.e.step();
  EXPECT_EQ(b.S(1), DELT * b.dS(1));
  b.e.step();
  int closing = 0;
  while (b.S(8) > Gmin_ + 0.01f) {
    EXPECT_EQ(b.dS(8), -0.1f / 1.0f) << "Vcl/Tv at " << TIME;
    EXPECT_EQ(b.S(1), DELT * b.dS(1));
    EXPECT_EQ(b.V(1), b.S(8)) << "the gate is still handed over";
    b.e.step();
    ++closing;
  }
  EXPECT_NEAR(static_cast<float>(closing) * DELT, (G - Gmin_ - 0.01f) / 0.1f, 0.03f);
  b.run(2.0f);
  EXPECT_EQ(b.S(8), Gmin_);
  EXPECT_EQ(b.V(1), Gmin_);
}

TEST(FUJI_GOV1, BusZeroCountsAsOffLine) {
  Bench b;
  b.e.initialise();
  NUMTRM(1) = 0;
  b.e.call(*b.g, 2);
  EXPECT_EQ(b.S(1), 0.0f);
  EXPECT_LT(b.dS(7), 0.0f) << "the distributor starts closing";
}

TEST(FUJI_GOV1, ZeroValveTimeConstantHoldsTheGate) {
  // Unit 2's Tv is 0: its gate holds, finite, whatever the speed.
  Bench b;
  b.e.initialise();
  const float preset = b.V(1, b.g2);
  SPEED(2) = -0.01f;
  b.run(5.0f);
  for (float c : b.cells(b.g2)) EXPECT_TRUE(std::isfinite(c));
  EXPECT_GT(b.S(1, b.g2), preset);
  EXPECT_EQ(b.S(8, b.g2), preset);
  EXPECT_EQ(b.V(1, b.g2), preset);
}

TEST(FUJI_GOV1, CheckTestsTheValveTimeConstantAgainst2Delt) {
  struct Row {
    float Tv;
    bool fails;
  } rows[] = {{0.0f, true}, {-1.0f, true}, {0.0199f, true}, {0.02f, false}, {1.0f, false}};
  for (const Row &r : rows) {
    Bench b({{Tv, r.Tv}, {BM, 0.0f}});
    b.e.call(*b.g, 7);
    if (r.fails) {
      ASSERT_GT(b.out.size(), 4u) << r.Tv;
      EXPECT_EQ(b.out[2], " BUS    101  MACHINE 1 :");
      EXPECT_EQ(b.out[3].substr(0, 6), " TTV =") << r.Tv;
    } else {
      EXPECT_EQ(b.out.size(), 2u) << r.Tv; // an empty line and the all-clear line
    }
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  Bench b;
  b.e.docuhd = 1;
  for (int mode : {5, 7}) b.e.call(*b.g2, mode);
  EXPECT_TRUE(b.out.empty());
  b.e.call(*b.g, 7);
  EXPECT_EQ(b.out.size(), 2u);
}

TEST(FUJI_GOV1, DataRecordReadsBack) {
  Bench b({{TRATE, 0.0f}, {Vcl, -0.0625f}});
  b.e.call(*b.g, 6);
  ASSERT_EQ(b.out.size(), 7u);
  std::string text;
  for (const std::string &l : b.out) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  const Record &r = back[0];
  EXPECT_EQ(r.model, "FUJI_GOV1");
  EXPECT_EQ(r.bus, 101);
  EXPECT_EQ(r.id, "1");
  EXPECT_EQ(r.type, 5);
  EXPECT_EQ(std::vector<int>({r.ni, r.nc, r.ns, r.nv}), std::vector<int>({0, 21, 9, 2}));
  EXPECT_TRUE(r.icon.empty());
  EXPECT_EQ(r.con, b.c.records[0].con);
}

TEST(FUJI_GOV1, MidTermRunLeavesTheCellsAlone) {
  Bench b;
  b.e.call_all(4);
  NINTEG = 0;
  const float preset = b.V(1);
  MIDTRM = 1;
  GREF(1) = 0.5f;
  for (int mode : {4, 1, 2, 3, 0}) b.e.call(*b.g, mode);
  MIDTRM = 0;
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(GREF(1), 0.5f);
  EXPECT_EQ(b.V(1), preset);
  EXPECT_TRUE(b.out.empty());
}

TEST(FUJI_GOV1, PlantRefusesAGateOffsetPastTheGovernorsTwoCells) {
  Bench b;
  b.c.records[2].icon[3] = 3; // unit 1: X = 3
  Engine e;
  e.confine = true;
  e.load(b.c, b.lib);
  const Instance &g = e.instance("FUJI_GOV1", 101);
  const Instance &p = e.instance("CH_RODUZ_U12");
  e.call_all(4);
  EXPECT_EQ(INTICN(p.M + 2), 0) << "unit 1 is unresolved";
  EXPECT_EQ(VAR(g.L + 1), 0.0f);
  EXPECT_TRUE(e.violations.empty()) << e.violations.front();
}

TEST(FUJI_GOV1, StaysInsideItsSlot) {
  Bench b({}, true, {event(Event::StepGref, 1.0f, 0.01f), event(Event::Trip, 3.0f)});
  b.e.confine = true;
  b.e.initialise();
  b.run(6.0f);
  for (int mode : {5, 6, 7, 8, 0}) {
    b.e.call(*b.g, mode);
    b.e.call(*b.g2, mode);
  }
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}
