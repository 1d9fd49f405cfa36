// The stand-in's machines and network events: one-axis machines behind their external reactance,
// at rest at the case's operating point, and their response to field-voltage steps, load
// rejection, trips, terminal faults and infinite-bus steps, with no models in the loop (EFD and
// PMECH held).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "standin/machine.h"

using namespace zov::sim;

namespace {

const std::string kCases = std::string(ZOV_SOURCE_DIR) + "/tests/cases/";

// Every value the machines publish for one machine, in one list.
std::vector<double> published(int mc) {
  zov::Complex vt{}, it{};
  TRMVNI(mc, NUMTRM(mc), vt, it);
  const int b = std::abs(NUMTRM(mc));
  return {SPEED(mc),
          PELEC(mc),
          QELEC(mc),
          ETERM(mc),
          ECOMP(mc),
          XADIFD(mc),
          EFD(mc),
          PMECH(mc),
          vt.re,
          vt.im,
          it.re,
          it.im,
          ZSORCE(mc).re,
          ZSORCE(mc).im,
          ISORCE(mc).re,
          ISORCE(mc).im,
          VOLT_P(b).re,
          VOLT_P(b).im,
          BSFREQ(b),
          double(NUMTRM(mc)),
          double(MCSTAT_P(mc)),
          double(JCODE_P(b))};
}

// A run of a case through the stand-in with its machines and events, no models.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c;
  Engine e;
  explicit Bench(const std::string &file, float dt = 0.01f) : c(load_case(kCases + file)) {
    e.load(c, lib);
    DELT = dt;
    attach_network(e);
    e.initialise();
  }
  void load_again() { // after the test has changed the case
    e.load(c, lib);
    attach_network(e);
    e.initialise();
  }
  // Steps up to time t, calling f after every step.
  void until(float t, const std::function<void()> &f = {}) {
    while (TIME + 0.5f * DELT < t) {
      e.step();
      if (f) f();
    }
  }
};

double machine_power(int mc) { return PELEC(mc) * SBASE / MBASE(mc); }

void write(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(Machines, SineAndCosineBySeries) {
  for (double x : {0.0, 0.3, -0.7, 0.785398, 1.2, 1.5707963, 2.5, -3.1, 3.14159, 4.0, -5.5, 12.0,
                   100.25, -1000.5}) {
    double s = 0, c = 0;
    sin_cos(x, s, c);
    const double tol = 2e-16 * std::max(8.0, std::fabs(x)); // the reduction's rounding grows
    EXPECT_NEAR(s, std::sin(x), tol) << x;
    EXPECT_NEAR(c, std::cos(x), tol) << x;
  }
}

TEST(Machines, AtRestAtTheOperatingPoint) {
  Bench r("machines.case");
  for (int mc : {1, 2}) {
    const Machine &m = r.c.machines[static_cast<size_t>(mc - 1)];
    EXPECT_FLOAT_EQ(ETERM(mc), m.v) << mc;
    EXPECT_EQ(ECOMP(mc), ETERM(mc)) << mc;
    EXPECT_FLOAT_EQ(PELEC(mc), m.p / 100.0f) << mc;
    EXPECT_EQ(XADIFD(mc), EFD(mc)) << mc; // field current equals field voltage at rest
    EXPECT_NEAR(PMECH(mc), machine_power(mc), 1e-6) << mc;
    EXPECT_EQ(SPEED(mc), 0.0f) << mc;
    EXPECT_EQ(NUMTRM(mc), mc);
    zov::Complex vt{}, it{};
    TRMVNI(mc, NUMTRM(mc), vt, it);
    // S = VT conj(IT) on the machine base is the published power.
    EXPECT_NEAR(vt.re * it.re + vt.im * it.im, machine_power(mc), 1e-6) << mc;
    EXPECT_NEAR(vt.im * it.re - vt.re * it.im, QELEC(mc) * SBASE / MBASE(mc), 1e-6) << mc;
    // (SBASE/MBASE) ZSORCE ISORCE is the voltage behind X'd: VT + j X'd IT.
    const float k = SBASE / MBASE(mc);
    const float zr = k * ZSORCE(mc).re, zi = k * ZSORCE(mc).im;
    const float er = zr * ISORCE(mc).re - zi * ISORCE(mc).im;
    const float ei = zr * ISORCE(mc).im + zi * ISORCE(mc).re;
    EXPECT_NEAR(er, vt.re - m.Xdp * it.im, 1e-6) << mc;
    EXPECT_NEAR(ei, vt.im + m.Xdp * it.re, 1e-6) << mc;
    EXPECT_EQ(VOLT_P(mc).re, vt.re);
    EXPECT_EQ(VOLT_P(mc).im, vt.im);
  }
  // The case's angle is the terminal voltage's; machine 2 takes its Q from the infinite bus.
  zov::Complex vt{}, it{};
  TRMVNI(1, 1, vt, it);
  EXPECT_NEAR(std::atan2(vt.im, vt.re) * 180.0 / 3.14159265358979, 12.0, 1e-5);
  EXPECT_FLOAT_EQ(QELEC(1), 0.25f);
  EXPECT_GT(QELEC(2), 0.0f);
  // The held machine keeps the case's values.
  EXPECT_EQ(EFD(3), 1.6f);
  EXPECT_EQ(XADIFD(3), 1.6f);
  EXPECT_EQ(PMECH(3), 30.0f / 50.0f);
}

TEST(Machines, FlatRunWithoutEvents) {
  Bench r("machines.case");
  std::vector<std::vector<double>> start;
  for (int mc = 1; mc <= 3; ++mc) start.push_back(published(mc));
  double worst = 0;
  r.until(20.0f, [&] {
    for (int mc = 1; mc <= 3; ++mc) {
      const std::vector<double> now = published(mc);
      for (size_t i = 0; i < now.size(); ++i) {
        const double x0 = start[static_cast<size_t>(mc - 1)][i];
        worst = std::max(worst, std::fabs(now[i] - x0) / std::max(1.0, std::fabs(x0)));
      }
    }
  });
  EXPECT_LT(worst, 1e-5);
  EXPECT_GT(TIME, 19.99f);
}

TEST(Machines, FieldVoltageStepRaisesTheFluxAndTheSwingSettles) {
  Bench r("machines.case");
  const float efd0 = EFD(1), p0 = PELEC(1);
  EFD(1) += 0.1f; // no exciter: the field voltage is held at its new value
  // The field current approaches the field voltage from below; the terminal voltage and the
  // reactive power rise with it, second by second.
  bool below = true;
  std::vector<float> ifd, eterm, qelec;
  double early = 0, late = 0;
  r.until(20.0f, [&] {
    below = below && XADIFD(1) < EFD(1);
    if (std::fmod(TIME + 0.005f, 1.0f) < 0.01f) {
      ifd.push_back(XADIFD(1));
      eterm.push_back(ETERM(1));
      qelec.push_back(QELEC(1));
    }
    const double w = std::fabs(SPEED(1));
    if (TIME < 5.0f) early = std::max(early, w);
    if (TIME > 15.0f) late = std::max(late, w);
  });
  EXPECT_TRUE(below);
  ASSERT_EQ(ifd.size(), 20u);
  for (size_t i = 1; i < ifd.size(); ++i) {
    EXPECT_GT(ifd[i], ifd[i - 1]) << i;
    EXPECT_GT(eterm[i], eterm[i - 1]) << i;
    EXPECT_GT(qelec[i], qelec[i - 1]) << i;
  }
  EXPECT_NEAR(XADIFD(1), efd0 + 0.1f, 2e-3);
  // The rotor swings and the swing settles; the power is that of the held PMECH.
  EXPECT_GT(early, 1e-5);
  EXPECT_LT(late, early / 3);
  EXPECT_NEAR(PELEC(1), p0, 2e-4);
}

TEST(Machines, LoadRejectionAtTheEventTime) {
  Bench r("machines.case");
  r.c.events = load_case(kCases + "machines_events.case").events;
  r.c.events.resize(1); // the load rejection of unit 1 at 1 s
  r.load_again();
  // What the models see in their MODE 2 calls: the network side as it stands before them.
  std::vector<std::pair<float, float>> seen;
  auto net = r.e.network;
  r.e.network = [&](Engine &e, int stage) {
    net(e, stage);
    if (stage == 2) seen.push_back({TIME, PELEC(1)});
  };
  const float pmech = PMECH(1), h = r.c.machines[0].H;
  r.until(1.0f);
  EXPECT_GT(PELEC(1), 0.9f);
  r.e.step(); // the step from 1 s
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back().first, 1.0f, 1e-4);
  EXPECT_EQ(seen.back().second, 0.0f);
  EXPECT_GT(seen[seen.size() - 2].second, 0.9f);
  float last_speed = SPEED(1);
  bool open = true, faster = true;
  r.until(3.0f, [&] {
    zov::Complex vt{}, it{};
    TRMVNI(1, 1, vt, it);
    open = open && PELEC(1) == 0.0f && QELEC(1) == 0.0f && it.re == 0.0f && it.im == 0.0f;
    open = open && ETERM(1) == XADIFD(1); // on open circuit the terminal shows E'q
    faster = faster && SPEED(1) > last_speed;
    last_speed = SPEED(1);
  });
  EXPECT_TRUE(open);
  EXPECT_TRUE(faster);
  // With PMECH held and no electrical power, 2H dw/dt = PMECH - D w.
  const float d = r.c.machines[0].D;
  EXPECT_NEAR(SPEED(1), pmech / d * (1.0 - std::exp(-d * 2.0 / (2 * h))), 1e-3);
  // Unit 2 is untouched.
  EXPECT_NEAR(SPEED(2), 0.0f, 1e-7);
}

TEST(Machines, TripTakesTheMachineOffLine) {
  Bench r("machines.case");
  for (const char *line : {"event 0.5 trip 101 '1'", "event 0.5 trip 103 '1'"}) {
    const std::string path = testing::TempDir() + "trip.case";
    std::ifstream in(kCases + "machines.case");
    write(path, std::string(std::istreambuf_iterator<char>(in), {}) + line + "\n");
    r.c = load_case(path);
    r.load_again();
    const int mc = r.c.events[0].bus == 101 ? 1 : 3;
    const int bus = NUMTRM(mc);
    r.until(0.5f);
    EXPECT_EQ(NUMTRM(mc), bus) << line;
    r.e.step();
    EXPECT_EQ(NUMTRM(mc), -bus) << line;
    EXPECT_EQ(MCSTAT_P(mc), 0) << line;
    EXPECT_EQ(PELEC(mc), 0.0f) << line;
    EXPECT_EQ(NUMTRM(2), 2) << line;
    EXPECT_EQ(MCSTAT_P(2), 1) << line;
    r.until(2.0f);
    EXPECT_EQ(NUMTRM(mc), -bus) << line;
    EXPECT_EQ(JCODE_P(bus), 2) << line;
  }
}

TEST(Machines, FaultVoltageStepsAndReferenceSteps) {
  Bench r("machines_events.case");
  const float eterm0 = ETERM(2);
  float during = 1, after = 0;
  double late = 0;
  r.until(2.0f);
  r.e.step();
  during = ETERM(2); // fault through 0.05 pu on a 0.15 pu line: a third of the voltage is left
  EXPECT_GT(during, 0.1f);
  EXPECT_LT(during, 0.5f * eterm0);
  EXPECT_GT(PELEC(2), 0.0f);
  r.until(2.1f);
  EXPECT_LT(ETERM(2), 0.5f * eterm0);
  r.e.step(); // cleared
  after = ETERM(2);
  EXPECT_GT(after, 0.9f * eterm0);
  r.until(6.0f, [&] { late = std::max(late, double(std::fabs(SPEED(2)))); });
  EXPECT_GT(late, 1e-4);
  const float before_vinf = ETERM(2);
  r.e.step(); // the infinite bus drops by 0.03
  EXPECT_LT(ETERM(2), before_vinf - 0.005f);
  r.until(10.0f);
  const float efd = EFD(2);
  r.e.step();
  EXPECT_FLOAT_EQ(EFD(2), efd + 0.1f);
  double early = 0;
  late = 0;
  r.until(20.0f, [&] {
    const double w = std::fabs(SPEED(2));
    if (TIME < 12.0f) early = std::max(early, w);
    if (TIME > 18.0f) late = std::max(late, w);
  });
  EXPECT_LT(late, early / 2); // the swing settles
}

TEST(Machines, BoltedFaultAndStepsOfTheReferences) {
  const std::string path = testing::TempDir() + "bolted.case";
  std::ifstream in(kCases + "machines.case");
  write(path, std::string(std::istreambuf_iterator<char>(in), {}) +
                  "event 0.2 fault 101 '1' 0 0.05\nevent 0.3 vref 101 '1' 0.02\n"
                  "event 0.3 gref 101 '1' -0.1\nevent 0.4 pmech 101 '1' 0.05\n");
  Case c = load_case(path);
  Library lib(ZOV_LIBRARY);
  Engine e;
  e.load(c, lib);
  DELT = 0.01f;
  attach_network(e);
  e.initialise();
  const float pm = PMECH(1);
  while (TIME < 0.205f) e.step();
  EXPECT_EQ(ETERM(1), 0.0f);
  EXPECT_EQ(PELEC(1), 0.0f);
  EXPECT_GT(XADIFD(1), EFD(1)); // the fault current drives the field current up
  while (TIME < 0.455f) e.step();
  EXPECT_GT(ETERM(1), 0.9f);
  EXPECT_FLOAT_EQ(VREF(1), 0.02f);
  EXPECT_FLOAT_EQ(GREF(1), -0.1f);
  EXPECT_FLOAT_EQ(PMECH(1), pm + 0.05f);
}

TEST(Machines, BadMachinesAndEventsNameTheLine) {
  const std::string head = "bus 101 'U1' 13.8\nmachine 101 '1' p 50 dynamic Xe 0.1\n";
  struct Row {
    std::string text;
    int line;
    const char *message;
  } rows[] = {
      {"event 1.0 opne 101 '1'", 3, "unknown event 'opne'"},
      {"event x open 101 '1'", 3, "expected a number, found 'x'"},
      {"event 1.0 open 101", 3, "too few values for 'event'"},
      {"event 1.0 open 101 '1' 5", 3, "event 'open' takes no value"},
      {"event 1.0 vref 101 '1'", 3, "event 'vref' needs its step"},
      {"event 1.0 fault 101 '1' 0.1", 3, "event 'fault' needs its reactance and duration"},
      {"event 1.0 fault 101 '1' 0.1 0", 3, "fault duration must be positive"},
      {"event 1.0 fault 101 '1' -0.1 0.1", 3, "fault reactance must not be negative"},
      {"event -1 trip 101 '1'", 3, "event time must not be negative"},
      {"event 1.0 trip 101 '2'", 3, "event on no machine: '2' at bus 101"},
      {"machine 101 '2' p 10\nevent 1.0 fault 101 '2' 0 0.1", 4,
       "event on machine '2' at bus 101 needs its dynamic data"},
      {"machine 101 '2' p 10 dynamic H 0", 3, "H must be positive"},
      {"machine 101 '2' p 10 dynamic Xdp 1.2", 3, "Xd must not be below Xdp"},
      {"machine 101 '2' p 10 q 3 dynamic vinf 1", 3, "give q or vinf, not both (vinf sets q)"},
      {"machine 101 '2' p 1500 dynamic vinf 1", 3, "vinf, v and Xe cannot carry the machine's p"},
      {"machine 101 '2' p 10 vinf 1", 3,
       "'vinf' is dynamic data: the line needs the word 'dynamic'"},
  };
  const std::string path = testing::TempDir() + "bad.case";
  for (const Row &r : rows) {
    write(path, head + r.text + "\n");
    try {
      load_case(path);
      ADD_FAILURE() << r.text;
    } catch (const InputError &e) {
      EXPECT_EQ(std::string(e.what()), path + ":" + std::to_string(r.line) + ": " + r.message)
          << r.text;
    }
  }
}

TEST(Machines, DemoEquipmentRecordsRead) {
  // The demo plant's records, with their comments, as the models' data records declare them.
  const std::string path = std::string(ZOV_SOURCE_DIR) + "/cases/demo.dyr";
  std::ifstream in(path);
  const std::vector<Record> r =
      parse_records(std::string(std::istreambuf_iterator<char>(in), {}), path);
  struct Row {
    const char *model;
    int bus, ni, nc;
  } want[] = {{"REIVAX_PSS2B", 101, 0, 31},    {"ALSTOM_HPC840", 101, 7, 99},
              {"ALSTOM_HPC640", 101, 2, 66},   {"ALSTOM_HPC840", 102, 7, 99},
              {"GOV_REIVAX_RTVX", 102, 0, 74}, {"CH_RODUZ_U12", 0, 9, 14}};
  ASSERT_EQ(r.size(), 6u);
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].model, want[i].model);
    EXPECT_EQ(r[i].bus, want[i].bus) << i;
    EXPECT_EQ(r[i].icon.size(), size_t(want[i].ni)) << i;
    EXPECT_EQ(r[i].con.size(), size_t(want[i].nc)) << i;
  }
  EXPECT_EQ(r[5].icon, std::vector<int>({2, 101, 0, 3, -1, 102, 0, 3, 4}));
  EXPECT_EQ(r[5].chricn[6], "2");
  // The demo case names the machines the records are for.
  const Case c = load_case(std::string(ZOV_SOURCE_DIR) + "/cases/demo.case");
  ASSERT_EQ(c.machines.size(), 2u);
  EXPECT_TRUE(c.machines[0].dynamic && c.machines[1].dynamic);
  ASSERT_EQ(c.events.size(), 1u);
  EXPECT_EQ(c.events[0].kind, Event::OpenBreaker);
  EXPECT_EQ(c.events[0].time, 1.0f);
}
