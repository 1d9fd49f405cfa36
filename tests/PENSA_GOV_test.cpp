// PENSA_GOV through the stand-in engine: the controller chosen at initialisation, flat starts in
// both modes, the first response to a speed step, the strict clamps, the off-line guard, finite
// results where its data divide by zero, its record read back and a plant unable to take its
// machine.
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

// CON numbers (1-based).
enum Con {
  Kp1 = 1,
  Ti1,
  Kd1,
  Td1,
  Apmax,
  Apmin,
  DB,
  P,
  DROOP,
  Kp2,
  Ti2,
  Kd2,
  Td2,
  Kv,
  Vop,
  Vcl,
  Gmax,
  Gmin,
  Tb,
  TRATE,
  Fp
};

using Changes = std::vector<std::pair<int, float>>;

std::vector<float> data(const Changes &changes = {}) {
  std::vector<float> c = {1.0f,  5.0f,  0.5f, 0.125f, 1.25f, 0.0f,  0.0f, // Kp1..DB
                          10.0f, 5.0f,  0.5f, 2.0f,   0.25f, 0.25f, 4.0f, // P..Kv
                          0.5f,  -0.5f, 1.0f, 0.0f,   0.5f,  0.0f,  0.125f};
  for (const auto &[n, v] : changes) c[static_cast<size_t>(n - 1)] = v;
  return c;
}

std::string record_of(const std::vector<float> &con, int bus = 101) {
  return std::to_string(bus) + " 'USRMDL' 1 'PENSA_GOV' 5 0 1 21 6 2 0\n" +
         zov::test::cons_text(con) + " /\n";
}

// One 120 MVA unit at bus 101 held at its operating point of `mw` MW, with the governor.
struct Unit {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> out;
  Instance *g = nullptr;

  explicit Unit(const std::vector<float> &con, float mw = 75.0f, const std::string &more = "") {
    Case c;
    c.sbase = 100;
    c.buses = {{101, "PENSA", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.mbase = 120;
    m.p = mw;
    c.machines = {m};
    c.records = parse_records(record_of(con) + more, "test");
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    g = &e.instance("PENSA_GOV");
    DELT = 0.01f;
  }
  float &S(int n) { return STATE(g->K + n); }
  float &dS(int n) { return DSTATE(g->K + n); }
  float &V(int n) { return VAR(g->L + n); }
  int mode() { return INTICN(g->M); }
  std::vector<float> cells() {
    std::vector<float> c;
    for (int i = 0; i < 6; ++i) c.push_back(S(i));
    for (int i = 0; i < 2; ++i) c.push_back(V(i));
    c.push_back(PMECH(1));
    return c;
  }
};

} // namespace

TEST(PensaGov, FlatStartsInBothModesHoldFor20s) {
  struct Row {
    const char *what;
    float mw;
    Changes changes;
    int mode;
    float pmech;
  } rows[] = {
      {"loaded, turbine rating from the machine base", 75.0f, {}, 1, 75.0f / 120.0f},
      {"loaded, turbine rating given", 75.0f, {{TRATE, 150.0f}}, 1, 75.0f / 120.0f},
      {"no load", 0.0f, {}, 0, 0.0f},
      {"0.001 pu exactly is no load", 0.12f, {}, 0, 0.0f},
  };
  for (const Row &r : rows) {
    Unit u(data(r.changes), r.mw);
    PELEC(1) = r.mw / 100.0f; // on the system base
    if (r.mw == 0.12f) PELEC(1) = 0.001f;
    u.e.initialise();
    EXPECT_EQ(u.mode(), r.mode) << r.what;
    EXPECT_EQ(GREF(1), 0.0f);
    u.e.step();
    EXPECT_NEAR(PMECH(1), r.pmech, 1e-6f) << r.what;
    const std::vector<float> first = u.cells();
    for (int i = 0; i < 2000; ++i) {
      u.e.step();
      ASSERT_EQ(u.cells(), first) << r.what << " at step " << i + 2;
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(u.dS(i), 0.0f) << r.what << " S" << i;
  }
}

TEST(PensaGov, NoLoadSpeedStepFirstDerivativesAndValveRate) {
  // From rest at no load a speed step d gives the error -d: the derivative lag moves at -d/Td1,
  // and the command moves by Kd1*(-d/Td1) + Kp1*(-d) = -5d, so the valve by Kv*(-5d) = -20d per
  // second, or at Vop (0.5) and Vcl (-0.375, closing slower than opening) beyond them.
  const float d10 = 0.0009765625f; // 2^-10
  struct Row {
    float delta, rate;
  } rows[] = {
      {d10, -20.0f * d10}, // small: inside the rate limits
      {0.05f, -0.375f},    // a speed rise closes at Vcl
      {-0.05f, 0.5f},      // a speed drop opens at Vop
  };
  for (const Row &r : rows) {
    Unit u(data({{Vcl, -0.375f}}), 0.0f);
    PELEC(1) = 0.0f;
    u.e.initialise();
    SPEED(1) = r.delta;
    u.e.step();
    EXPECT_EQ(u.dS(0), -r.delta / 5.0f);
    EXPECT_EQ(u.dS(1), -r.delta / 0.125f);
    EXPECT_EQ(u.dS(4), r.rate) << r.delta;
    EXPECT_EQ(u.dS(5), 0.0f); // the turbine sees the valve only from the next step
  }
}

TEST(PensaGov, LoadModeSpeedChannelAndDroopSign) {
  // Loaded at rest, a speed step s: the power error 100*s/DROOP = 20s (the droop term raises it
  // with the speed), its integral at 20s/Ti2 = 10s; the command moves by Kd2*20s/Td2 + Kp2*20s =
  // 30s plus the speed channel max(min(-P*s, 0), -1), which only lowers it; the valve by Kv = 4
  // times that, or at Vop (0.5) and Vcl (-0.375).
  const float d10 = 0.0009765625f, d5 = 0.03125f; // 2^-10, 2^-5
  struct Row {
    float speed, P, rate;
  } rows[] = {
      {d10, 10.0f, 4.0f * (30.0f - 10.0f) * d10}, // the speed channel at -P*s
      {-d10, 10.0f, 4.0f * 30.0f * -d10},         // underspeed leaves it
      {d5, 64.0f, 4.0f * (30.0f * d5 - 1.0f)},    // at its bound -1
      {d5, 10.0f, 0.5f},                          // the valve opening at Vop
      {-d5, 10.0f, -0.375f},                      // and closing at Vcl
  };
  for (const Row &r : rows) {
    Unit u(data({{P, r.P}, {Vcl, -0.375f}}), 75.0f);
    PELEC(1) = 0.75f;
    u.e.initialise();
    SPEED(1) = r.speed;
    u.e.step();
    EXPECT_EQ(u.dS(2), 10.0f * r.speed) << r.speed << " " << r.P;
    EXPECT_EQ(u.dS(4), r.rate) << r.speed << " " << r.P;
  }
}

TEST(PensaGov, StatesAtTheirBoundsAreNotPinned) {
  // Valve and power integrator start exactly at Gmax and Apmax: strict clamps leave them, and
  // their rising derivatives stand; one step later they are beyond and pinned.
  Unit u(data({{Apmax, 1.0f}, {Fp, 0.0f}}), 120.0f);
  PELEC(1) = 1.2f;
  u.e.initialise();
  ASSERT_EQ(u.S(4), 1.0f);
  ASSERT_EQ(u.S(2), 1.0f);
  SPEED(1) = 0.01f; // raises the power error
  u.e.step();
  EXPECT_GT(u.dS(2), 0.0f);
  EXPECT_GT(u.S(2), 1.0f);
  EXPECT_GT(u.dS(4), 0.0f);
  EXPECT_GT(u.S(4), 1.0f);
  u.e.step();
  EXPECT_EQ(u.S(2), 1.0f);
  EXPECT_EQ(u.dS(2), 0.0f);
}

TEST(PensaGov, OffLineWritesNothingAndKeepsItsMode) {
  Unit u(data(), 75.0f);
  PELEC(1) = 0.75f;
  u.e.initialise();
  u.e.step();
  const std::vector<float> before = u.cells();
  const std::vector<float> d = {u.dS(0), u.dS(1), u.dS(2), u.dS(3), u.dS(4), u.dS(5)};
  NUMTRM(1) = 0;
  SPEED(1) = 0.05f;
  PMECH(1) = 0.3f;
  for (int mode : {1, 2, 3, 4}) u.e.call(*u.g, mode);
  EXPECT_EQ(u.mode(), 1);
  EXPECT_EQ(PMECH(1), 0.3f);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u.S(i), before[static_cast<size_t>(i)]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u.dS(i), d[static_cast<size_t>(i)]);
}

TEST(PensaGov, ZeroDivisorsGiveFiniteResults) {
  // Data the check reports stay finite in a run: a held integrator, a lag that follows its input,
  // no droop term, no power with a loss factor of 1.
  struct Row {
    const char *what;
    Changes changes;
    float mw;
  } rows[] = {
      {"DROOP 0", {{DROOP, 0.0f}}, 75.0f}, {"Ti2 0", {{Ti2, 0.0f}}, 75.0f},
      {"Td2 0", {{Td2, 0.0f}}, 75.0f},     {"Tb 0", {{Tb, 0.0f}}, 75.0f},
      {"Ti1 0", {{Ti1, 0.0f}}, 0.0f},      {"Td1 0", {{Td1, 0.0f}}, 0.0f},
      {"Fp 1", {{Fp, 1.0f}}, 0.0f},
  };
  for (const Row &r : rows) {
    Unit u(data(r.changes), r.mw);
    PELEC(1) = r.mw / 100.0f;
    u.e.initialise();
    u.e.step();
    const std::vector<float> rest = u.cells();
    SPEED(1) = -0.01f;
    for (int i = 0; i < 100; ++i) u.e.step();
    for (float v : u.cells()) EXPECT_TRUE(std::isfinite(v)) << r.what;
    if (r.what[0] == 'F') {
      EXPECT_EQ(PMECH(1), 0.0f);
    }
    SPEED(1) = 0.0f;
    Unit w(data(r.changes), r.mw);
    PELEC(1) = r.mw / 100.0f;
    w.e.initialise();
    w.e.step();
    EXPECT_EQ(w.cells(), rest) << r.what << ": starts at rest";
  }
}

TEST(PensaGov, DataCheckOfTheFirstGainAndTheDivisors) {
  // The first gain against 2*DELT under its label " TTV =", then every divisor that must not be
  // 0 and a loss factor of 1, in CON order.
  const std::string clear = " PENSA_GOV en la barra     101 [PENSA       13.800] máquina 1  no "
                            "se detectaron parámetros sospechosos.";
  struct Row {
    const char *what;
    Changes changes;
    std::vector<std::string> lines; // the check lines; none: the all-clear line
  } rows[] = {
      {"first gain at 2*DELT", {{Kp1, 0.02f}}, {}},
      {"first gain below 2*DELT", {{Kp1, 0.015f}}, {" TTV =      0.0150"}},
      {"zero divisors",
       {{Ti1, 0.0f}, {Td1, 0.0f}, {DROOP, 0.0f}, {Ti2, 0.0f}, {Td2, 0.0f}, {Tb, 0.0f}},
       {" Ti1 =      0.0000", " Td1 =      0.0000", " DROOP =      0.0000", " Ti2 =      0.0000",
        " Td2 =      0.0000", " Tb =      0.0000"}},
      {"loss factor 1", {{Fp, 1.0f}}, {" Fp =      1.0000"}},
  };
  for (const Row &r : rows) {
    Unit u(data(r.changes));
    u.e.call(*u.g, 7);
    if (r.lines.empty()) {
      EXPECT_EQ(u.out, (std::vector<std::string>{"", clear})) << r.what;
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    101  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(u.out.size(), head.size()) << r.what;
    EXPECT_EQ(std::vector<std::string>(u.out.begin(), u.out.begin() + head.size()), head) << r.what;
    EXPECT_EQ(u.out[head.size() + 3], " ** PENSA_GOV **  BUS X-- NAME --X BASEKV MC     ICONS     "
                                      "     CONS         STATES         VARS")
        << r.what << ": the report follows";
  }
}

TEST(PensaGov, DataRecordReadsBackWithItsIconAsZero) {
  Unit u(data(), 75.0f);
  ICON(u.g->M) = 7; // never read, always written as 0
  u.e.call(*u.g, 6);
  std::string text;
  for (const std::string &l : u.out) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].model, "PENSA_GOV");
  EXPECT_EQ(back[0].icon, std::vector<int>({0}));
  EXPECT_EQ(back[0].con, data());
}

TEST(PensaGov, NoPlantUnitTakesItsMachine) {
  const std::string plant = zov::test::one_unit_plant("CH_RODUZ_U12", 0);
  Unit u(data(), 75.0f, plant);
  u.e.confine = true;
  PELEC(1) = 0.75f;
  u.e.initialise();
  u.e.step();
  EXPECT_NEAR(PMECH(1), 0.625f, 1e-6f); // the governor's own turbine, not the plant
  EXPECT_EQ(u.V(0), 75.0f);             // its power reference, not a gate preset
  const std::vector<float> rest = u.cells();
  for (int i = 0; i < 100; ++i) u.e.step();
  EXPECT_EQ(u.cells(), rest);
  EXPECT_TRUE(u.e.violations.empty()) << u.e.violations.front();
}
