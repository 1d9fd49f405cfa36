// ALSTOM_HPC640 through the stand-in engine: a unit whose gate cell is preset as the plant model
// presets it, with the machine's power and speed scripted step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// A data set on binary fractions, so that the flat start is exact: the feed-forward of the
// 0.75 pu operating point falls 0.03125 short of it, and the preset gate 0.5 is an inner point of
// the G vs GC curve's segment from (0.5, 0.4375) to (0.625, 0.5625).
std::vector<float> data_set() {
  std::vector<float> c = {
      100.0f,  // TRATE
      0.5f,    // TP
      1.0f,    // TI
      4.0f,    // ep
      0.05f,   // RP
      0.02f,   // RFF
      0.1f,    // Pmin
      1.0f,    // Pmax
      0.0002f, // BM
      1.0f,    // bgp_v
      0.5f,    // bgi_v
      0.5f,    // bgd_v
      2.0f,    // bgp_c
      0.25f,   // bgi_c
      0.5f,    // bgd_c
      4.0f,    // bgp_d
      1.0f,    // bgi_d
      1.0f,    // bgd_d
      1.0f,    // APMAX
      0.0f,    // APMIN
      5.0f,    // KPG
      0.0f,    // TDG
      10.0f,   // KPSV
      0.0f,    // TDSV
      0.1f,    // VOP
      -0.125f, // VCL
      1.0f,    // GMAX
      0.0f,    // GMIN
  };
  for (int i = 0; i < 10; ++i) { // P_i, FF_i
    const float p = 0.125f * static_cast<float>(i);
    c.push_back(p);
    c.push_back(i == 0 ? 0.0f : i == 9 ? 1.0625f : p - 0.03125f);
  }
  const float gc[9] = {0.0f, 0.0625f, 0.1875f, 0.3125f, 0.4375f, 0.5625f, 0.6875f, 0.8125f, 1.0f};
  for (int i = 0; i < 9; ++i) { // G_i, GC_i
    c.push_back(0.125f * static_cast<float>(i));
    c.push_back(gc[i]);
  }
  return c;
}

std::string governor_record(const std::vector<float> &con, int modo, int np) {
  std::ostringstream r;
  r.precision(9);
  r << "101 'USRMDL' 1  'ALSTOM_HPC640' 5 0 2 66 9 6  " << modo << " " << np << "\n";
  for (float v : con) r << " " << v;
  r << " /\n";
  return r.str();
}

// The unit's exciter: an ALSTOM_HPC840 with its limiters off, its stabilizer on above 0.2 pu
// and a 5 s power filter, restoring the stabilizer TPSSoff after the last blocking request; or the
// small test exciter of another name.
std::string exciter_record(const std::string &name, float TPSSoff) {
  if (name != "ALSTOM_HPC840") return "101 'USRMDL' 1  '" + name + "' 4 0 0 1 0 9  0 /\n";
  const float c[99] = {
      // voltage regulator
      1.2f, 0.8f, 0.0f, 10.0f, 1.0f, 0.0f, 0.0f, 10.0f, -10.0f, 1.0f, 10.0f, -10.0f, 0.0f, 0.0f,
      // reactive-power control
      1.0f, -1.0f, 0.1f, 0.0f, 0.01f, 0.01f,
      // exciter
      1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.5f, 1.0f, 0.0f, 0.5f, 3.0f, 0.1f, 4.0f, 0.3f,
      // field-current limiter
      3.0f, 2.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.8f, 0.05f, 0.1f, 100.0f, 0.0f, 1.0f,
      // stabilizer switch: PSSon, TPSSoff
      0.2f, TPSSoff,
      // stator-current limiter
      1.1f, 0.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.8f, 0.02f, 0.05f, 1.0f, -1.0f,
      // volts per hertz
      0.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.9f, 1.0f, 0.95f, 1.05f, 1.0f, 1.1f, 1.05f, 1.15f,
      // power filter TP, under-excitation limiter
      5.0f, 0.0f, 0.8f, 0.02f, 0.05f, -1.0f, 0.0f, 0.4f, 0.1f, 0.38f, 0.2f, 0.36f, 0.3f, 0.34f,
      0.4f, 0.32f, 0.5f, 0.3f, 0.6f, 0.28f, 0.7f, 0.26f, 0.8f, 0.24f, 0.9f, 0.0f};
  std::ostringstream r;
  r.precision(9);
  r << "101 'USRMDL' 1  'ALSTOM_HPC840' 4 0 7 99 14 18  0 0 1 0 0 0 0\n";
  for (float v : c) r << " " << v;
  r << " /\n";
  return r.str();
}

struct Options {
  std::vector<float> con = data_set();
  int modo = 1;
  int np = 9;
  std::string exciter = "ALSTOM_HPC840";
  float TPSSoff = 10.0f; // the exciter's restoring time
  float mw = 75.0f;      // initial electrical power
  float gate = 0.5f;     // the plant's preset gate
  std::set<std::string> failing;
  bool confine = false;
};

struct Bench {
  Library lib{ZOV_LIBRARY};
  Library peers{ZOV_TEST_MODELS};
  Engine e;
  std::vector<std::string> report, progress;
  Instance *gov = nullptr, *exc = nullptr;
  int n = 0; // derivative steps run
  // Machine quantities before the derivative step of step n (null: held).
  std::function<void(int n)> script;

  explicit Bench(const Options &o = Options()) {
    Case c;
    c.sbase = 100.0f;
    c.buses = {{101, "CENTRAL", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.mbase = 120.0f;
    m.p = o.mw;
    c.machines = {m};
    std::string text = governor_record(o.con, o.modo, o.np);
    if (!o.exciter.empty()) text += exciter_record(o.exciter, o.TPSSoff);
    c.records = parse_records(text, "test");
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.failing_lookups = o.failing;
    e.confine = o.confine;
    DELT = 0.01f;
    e.load(c, lib, &peers);
    for (Instance &i : e.instances()) {
      if (i.record->model == "ALSTOM_HPC640") gov = &i;
      if (i.record->type == 4) exc = &i;
    }
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
    // The plant model's preset, written in its MODE 4, before any governor's MODE 1.
    VAR(gov->L + 3) = o.gate;
  }
  void initialise() { e.initialise(); }
  void step() {
    e.step();
    ++n;
  }
  int state() const { return INTICN(gov->M); }
  int flag() const { return INTICN(gov->M + 1); }
  float S(int i) const { return STATE(gov->K + i); }
  float dS(int i) const { return DSTATE(gov->K + i); }
  float V(int i) const { return VAR(gov->L + i); }
  float blocking_timer() const { return VAR(exc->L + 8); }
  // MODE 2 of the governor alone at a given TIME.
  void derivative_at(float t) {
    TIME = t;
    e.call(*gov, 2);
  }
};

// Full load rejection at step 100 (TIME 1 s): no electrical power, the unit accelerating at
// 0.125 pu/s.
void load_rejection(Bench &b) {
  b.script = [](int n) {
    if (n < 100) return;
    PELEC(1) = 0.0f;
    SPEED(1) = 0.125f * static_cast<float>(n - 100) * DELT;
  };
}

} // namespace

TEST(ALSTOM_HPC640, FlatLoadedStartHoldsItsGate) {
  Options o;
  o.confine = true;
  Bench b(o);
  b.initialise();
  ASSERT_EQ(b.state(), 1);
  EXPECT_EQ(GREF(1), 0.0f);
  EXPECT_EQ(b.S(7), 0.5625f); // the servo gate whose plant gate is the preset
  EXPECT_EQ(b.V(3), 0.5f);    // MODE 1 keeps the preset
  EXPECT_EQ(b.blocking_timer(), 9999.0f);
  for (int i = 0; i < 2000; ++i) {
    b.step();
    ASSERT_EQ(b.V(3), 0.5f) << "step " << i;
  }
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(b.dS(i), 0.0f) << "S" << i;
  EXPECT_EQ(b.S(7), 0.5625f);
  EXPECT_EQ(b.state(), 1);
  EXPECT_EQ(b.flag(), 0);
  EXPECT_TRUE(b.progress.empty());
  EXPECT_EQ(b.blocking_timer(), 9999.0f);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ALSTOM_HPC640, InitialisationStatesByPowerAndBus) {
  struct Row {
    float pelec; // system base
    int numtrm;
    int state;
  } rows[] = {
      {-0.0011f, 1, 2}, {-0.001f, 1, 0}, {0.0f, 1, 0},
      {0.001f, 1, 0},   {0.0011f, 1, 1}, {0.75f, 0, 2},
  };
  for (const Row &r : rows) {
    Bench b;
    b.e.call_all(4);
    PELEC(1) = r.pelec;
    NUMTRM(1) = r.numtrm;
    GREF(1) = 0.25f;
    b.e.call_all(1);
    EXPECT_EQ(b.state(), r.state) << r.pelec << " " << r.numtrm;
    EXPECT_EQ(GREF(1), 0.0f);
  }
}

TEST(ALSTOM_HPC640, ParkedGovernorLeavesThePresetGate) {
  Options o;
  o.mw = -0.2f; // below -0.001 on the system base
  o.exciter = "";
  Bench b(o);
  b.initialise();
  ASSERT_EQ(b.state(), 2);
  // The engine's MODE 4 came before the parking: a fresh slot's state cell is 0, so it counted.
  EXPECT_EQ(NINTEG, b.gov->K + 8);
  NINTEG = 0;
  b.e.call(*b.gov, 4); // parked: no state count
  EXPECT_EQ(NINTEG, 0);
  NINTEG = b.gov->K + 8;
  for (int i = 0; i < 10; ++i) b.step();
  EXPECT_EQ(b.V(3), 0.5f);
  EXPECT_EQ(b.V(0), 0.0f);
  // A new initialisation of the loaded unit: its MODE 4 still finds the state of the last
  // MODE 1 (parked) and counts nothing; its MODE 1 takes the unit on load.
  PELEC(1) = 0.75f;
  NINTEG = 0;
  b.e.call(*b.gov, 4);
  EXPECT_EQ(NINTEG, 0);
  b.e.call(*b.gov, 1);
  EXPECT_EQ(b.state(), -1); // loaded, with no exciter on the machine
}

TEST(ALSTOM_HPC640, LoadDebounceSwitchesAfterExactlyAtLeastOneTenth) {
  Bench b;
  b.initialise();
  ASSERT_EQ(b.state(), 1);
  PELEC(1) = 0.0f;
  b.derivative_at(2.0f); // the drop is first seen: the timer starts
  EXPECT_EQ(b.V(4), 2.0f);
  b.derivative_at(2.05f);
  b.derivative_at(std::nextafter(2.1f, 0.0f));
  EXPECT_EQ(b.state(), 1);
  b.derivative_at(2.1f); // TIME >= 2.0 + 0.1
  EXPECT_EQ(b.state(), 0);
  EXPECT_EQ(b.V(4), 2.0f); // the switch keeps the start time
  b.derivative_at(2.11f);  // the new state's condition is false: idle
  EXPECT_EQ(b.V(4), 9999.0f);

  // Back on load: a dip of one call restarts the debounce.
  PELEC(1) = 0.5f;
  b.derivative_at(3.0f);
  PELEC(1) = 0.001f; // not above 0.001
  b.derivative_at(3.05f);
  EXPECT_EQ(b.V(4), 9999.0f);
  PELEC(1) = 0.5f;
  b.derivative_at(3.06f);
  b.derivative_at(3.1f);
  EXPECT_EQ(b.state(), 0);
  b.derivative_at(3.16f);
  EXPECT_EQ(b.state(), 1); // the exciter name test at the switch
}

// The road of a load rejection: the disturbance gains switch on, the feed-forward ramp moves and
// the governor asks the unit's ALSTOM_HPC840 to block its stabilizer in every derivative step
// until the load debounce has turned the state to no load; the exciter blocks its stabilizer and
// restores it TPSSoff (1 s) after the last request; the gate closes.
TEST(ALSTOM_HPC640, LoadRejectionWithDisturbanceModeBlocksThePss) {
  Options o;
  o.TPSSoff = 1.0f;
  o.confine = true;
  Bench b(o);
  load_rejection(b);
  b.initialise();
  const float preset = b.V(3);
  float cell = b.blocking_timer();
  ASSERT_EQ(cell, 9999.0f);
  std::vector<float> times;
  int requests = 0, first_no_load = -1, first_request = -1, last_request = -1, restored = -1;
  for (int i = 0; i < 400; ++i) {
    const float t = TIME; // the derivative step's TIME
    times.push_back(t);
    const float g = b.S(7);
    b.step();
    if (b.state() == 0 && first_no_load < 0) first_no_load = i;
    if (b.state() == 1 && std::fabs(b.dS(4)) > 0.001f) {
      EXPECT_EQ(b.blocking_timer(), t) << "step " << i;
      cell = t;
      ++requests;
      if (first_request < 0) first_request = i;
      last_request = i;
    } else if (cell != 9999.0f && t >= cell + 1.0f) { // the exciter restores its stabilizer
      EXPECT_EQ(b.blocking_timer(), 9999.0f) << "step " << i;
      cell = 9999.0f;
      restored = i;
    } else {
      EXPECT_EQ(b.blocking_timer(), cell) << "step " << i;
    }
    // The gate closes no faster than the closing rate.
    EXPECT_GE(b.S(7) - g, -0.125f * DELT * 1.0001f) << "step " << i;
  }
  EXPECT_GT(requests, 3);
  ASSERT_GT(first_no_load, 100);
  EXPECT_LE(first_no_load, 111); // the 0.1 s debounce
  EXPECT_EQ(requests, last_request - first_request + 1);
  EXPECT_LT(last_request, first_no_load);
  ASSERT_GT(restored, 0);
  EXPECT_LT(b.V(3), preset);
  EXPECT_EQ(b.flag(), 1);
  auto at = [&](int i) {
    char t[16];
    std::snprintf(t, sizeof t, "%7.3f", static_cast<double>(times[static_cast<size_t>(i)]));
    return std::string(t);
  };
  const std::string bus = " en la barra     101 [CENTRAL     13.800] unidad 1 ";
  EXPECT_EQ(
      b.progress,
      (std::vector<std::string>{
          "", " ALSTOM_HPC640" + bus + " modo disturbio activado a los " + at(101) + " s.", "",
          " ALSTOM_HPC840" + bus + " PSS bloqueado a los " + at(first_request + 1) + " s.", "",
          " ALSTOM_HPC840" + bus + " PSS restablecido a los " + at(restored) + " s."}));
  EXPECT_EQ(at(101), "  1.010");
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ALSTOM_HPC640, NoRequestToAnotherExciterOrWhenTheLookupFails) {
  struct Row {
    const char *exciter;
    std::set<std::string> failing;
    int state;
  } rows[] = {
      {"HPC640_PEER_EXC", {}, -1},
      {"ALSTOM_HPC840", {"MDLIND"}, 1},
      {"ALSTOM_HPC840", {"MDLNAM"}, -1},
      {"", {}, -1},
  };
  for (const Row &r : rows) {
    Options o;
    o.exciter = r.exciter;
    o.failing = r.failing;
    o.confine = true;
    Bench b(o);
    load_rejection(b);
    b.initialise();
    EXPECT_EQ(b.state(), r.state) << r.exciter;
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
      b.step();
      if (std::fabs(b.dS(4)) > 0.001f) moved = true;
      if (b.exc) {
        ASSERT_EQ(b.blocking_timer(), 9999.0f) << r.exciter << " step " << i;
      }
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ALSTOM_HPC640, InitialServoGateFromThePresetThroughTheInverseCurve) {
  struct Row {
    int np;
    float preset, G0, gate; // gate: V3 after the first output step
  } rows[] = {
      {9, 0.5f, 0.5625f, 0.5f},   {9, 0.6875f, 0.75f, 0.6875f}, // inner points
      {9, -0.25f, 0.0f, 0.0f},    {9, 1.5f, 1.0f, 1.0f},        // held ends
      {1, 0.3f, 0.3f, 0.3f},      {0, 0.3f, 0.3f, 0.3f},        // identity
      {12, 0.5f, 0.5625f, 0.5f},                                // taken as the 9 stored pairs
      {3, 0.25f, 0.25f, 0.1875f},                               // the third point's end held
  };
  for (const Row &r : rows) {
    Options o;
    o.np = r.np;
    o.gate = r.preset;
    o.mw = 0.0f; // no load, so the unit holds the servo gate it starts from
    Bench b(o);
    b.initialise();
    EXPECT_FLOAT_EQ(b.S(7), r.G0) << r.np << " " << r.preset;
    EXPECT_EQ(b.V(2), b.S(7));
    EXPECT_EQ(b.V(3), r.preset); // MODE 1 keeps the preset
    b.e.call(*b.gov, 3);
    EXPECT_FLOAT_EQ(b.V(3), r.gate) << r.np << " " << r.preset;
  }
}

TEST(ALSTOM_HPC640, InitialPowerRegulatorWithinItsBounds) {
  // P - FF(P) = 0.3: the integral is held at 0.1 and the power reference moves to the power
  // whose feed-forward is P - 0.1.
  Options o;
  for (int i = 1; i < 10; ++i) o.con[29 + 2 * i] = o.con[28 + 2 * i] - 0.3f;
  Bench b(o);
  b.initialise();
  EXPECT_EQ(b.S(5), 0.1f);
  EXPECT_FLOAT_EQ(b.S(3), 0.75f - 0.1f + 0.3f);
  EXPECT_FLOAT_EQ(b.V(1), 100.0f * b.S(3));
  EXPECT_EQ(b.S(4), 0.75f);
  EXPECT_EQ(b.V(0), 1.0f);
  // The standard data set: the integral takes the 0.03125 the curve misses.
  Bench c;
  c.initialise();
  EXPECT_EQ(c.S(5), 0.03125f);
  EXPECT_EQ(c.S(3), 0.75f);
  EXPECT_EQ(c.S(0), 75.0f);
}

TEST(ALSTOM_HPC640, NoLoadStartHoldsTheFeedForwardAndTracksItsDetector) {
  Options o;
  o.mw = 0.0f;
  Bench b(o);
  b.initialise();
  ASSERT_EQ(b.state(), 0);
  EXPECT_EQ(b.S(4), 0.1f); // Pmin
  // Speed reference from the droop on the feed-forward minus the gate.
  EXPECT_EQ(b.V(0), (1.0f - 4.0f * (0.1f - 0.5625f) / 100.0f) + 0.0f);
  b.script = [](int) { SPEED(1) = 0.01f; };
  for (int i = 0; i < 50; ++i) {
    b.step();
    ASSERT_EQ(b.dS(4), 0.0f);
    ASSERT_EQ(b.S(4), 0.1f);
    if (i == 0) {
      EXPECT_FLOAT_EQ(b.dS(8), 0.05f); // 0.01 from a lag at 0, over 0.2 s
    }
  }
  // The disturbance detector's 0.2 s lag keeps following the speed at no load: from 0 towards
  // 0.01, each 0.01 s step takes 0.05 of what is left, so after the step n the gap is
  // 0.01*0.95^n and the derivative the step n wrote is 0.05*0.95^(n-1).
  EXPECT_NEAR(b.dS(8), 0.05 * std::pow(0.95, 49), 1e-8);
  EXPECT_NEAR(b.S(8), 0.01 * (1.0 - std::pow(0.95, 50)), 1e-8);
  EXPECT_EQ(b.flag(), 0);
  EXPECT_TRUE(b.progress.empty());
}

TEST(ALSTOM_HPC640, FeedForwardWithoutRateLimitFollowsItsInput) {
  Options o;
  o.con[5] = 0.0f; // RFF
  Bench b(o);
  load_rejection(b);
  b.initialise();
  for (int i = 0; i < 200; ++i) {
    b.step();
    ASSERT_EQ(b.dS(4), 0.0f); // forced, loaded or not
  }
  EXPECT_EQ(b.state(), 0);
  // The power regulator has wound down to its bound: the feed-forward is FF(0.75) - 0.1.
  EXPECT_EQ(b.S(5), -0.1f);
  EXPECT_FLOAT_EQ(b.S(4), 0.71875f - 0.1f);
  EXPECT_EQ(b.blocking_timer(), 9999.0f);
}

TEST(ALSTOM_HPC640, ReferenceOffsetShiftsTheSpeedReference) {
  Options o;
  o.modo = 0; // the carga gains throughout
  Bench b(o);
  b.initialise();
  const float v2 = b.V(2);
  GREF(1) = 0.01f;
  b.step();
  // Loaded with the carga set: bgp_c (2) times the speed error of 0.01 less the deadband.
  EXPECT_NEAR(b.V(2) - v2, 2.0f * (0.01f - 0.0002f), 1e-6f);
  EXPECT_NEAR(b.dS(1), 0.25f * (0.01f - 0.0002f), 1e-7f);
}

TEST(ALSTOM_HPC640, DisturbanceModeReleaseAfter300Seconds) {
  for (int modo : {1, 0}) {
    Options o;
    o.modo = modo;
    Bench b(o);
    b.initialise();
    SPEED(1) = -0.01f; // a speed error of 0.01
    b.derivative_at(1.0f);
    EXPECT_EQ(b.flag(), modo);
    if (modo == 0) INTICN(b.gov->M + 1) = 1; // a flag left on is released all the same
    SPEED(1) = 0.0f;
    STATE(b.gov->K + 8) = 0.0f;
    b.derivative_at(2.0f); // within 0.002: the release timer starts
    EXPECT_EQ(b.V(5), 2.0f);
    b.derivative_at(302.0f); // exactly 300 s: not yet
    EXPECT_EQ(b.flag(), 1);
    b.derivative_at(302.01f);
    EXPECT_EQ(b.flag(), 0);
    EXPECT_EQ(b.V(5), 9999.0f);
    // Acceleration alone, the speed error small for more than 300 s: on and off in one call.
    b.derivative_at(302.02f);
    STATE(b.gov->K + 8) = -0.01f;
    b.derivative_at(700.0f);
    EXPECT_EQ(b.flag(), 0);
    std::vector<std::string> expected;
    auto message = [&](const char *status, const char *time) {
      expected.push_back("");
      expected.push_back(std::string(" ALSTOM_HPC640 en la barra     101 [CENTRAL     13.800] "
                                     "unidad 1  modo disturbio ") +
                         status + " a los " + time + " s.");
    };
    if (modo == 1) message("activado", "  1.000");
    message("desactivado", "302.010");
    if (modo == 1) {
      message("activado", "700.000");
      message("desactivado", "700.000");
    }
    EXPECT_EQ(b.progress, expected) << modo;
  }
}

TEST(ALSTOM_HPC640, TrippedMachineClosesTheGateUnderTheReferenceZeroingGuard) {
  struct Row {
    int numtrm;
    bool request; // the exciter is found on the bus |NUMTRM|
  } rows[] = {{-1, true}, {0, false}};
  for (const Row &r : rows) {
    Options o;
    o.confine = true;
    Bench b(o);
    b.initialise();
    NUMTRM(1) = r.numtrm;
    PELEC(1) = 0.0f;
    for (int i = 0; i < 300; ++i) b.step();
    EXPECT_EQ(b.V(0), 0.0f);
    EXPECT_EQ(b.state(), 0);
    EXPECT_EQ(b.flag(), 1);
    EXPECT_EQ(b.blocking_timer() != 9999.0f, r.request) << r.numtrm;
    EXPECT_NEAR(b.S(7), 0.5625f - 3.0f * 0.125f, 0.02f); // at the closing rate
    ASSERT_EQ(b.progress.size(), 2u);
    EXPECT_EQ(b.progress[1].substr(0, 36), r.numtrm ? " ALSTOM_HPC640 en la barra     101 ["
                                                    : " ALSTOM_HPC640 en la barra       0 [");
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

// A point count beyond the nine stored pairs is used as nine and, after a run, written back as
// entered.
TEST(ALSTOM_HPC640, DataRecordKeepsThePointCountAsEntered) {
  Options o;
  o.np = 12;
  Bench b(o);
  b.initialise();
  b.step();
  b.report.clear();
  b.e.call(*b.gov, 6);
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].icon, (std::vector<int>{1, 12}));
}

TEST(ALSTOM_HPC640, DataCheck) {
  Bench b;
  const std::vector<std::string> all_clear = {
      "", " ALSTOM_HPC640 en la barra     101 [CENTRAL     13.800] máquina 1 "
          " no se detectaron parámetros sospechosos."};
  b.e.call(*b.gov, 7);
  EXPECT_EQ(b.report, all_clear);

  // A rating of 0 is tested as the machine base; a positive closing rate and a negative
  // integral time fail, in CON order, and the parameter report follows, the rating as stored.
  CON(b.gov->J) = 0.0f;
  CON(b.gov->J + 2) = -1.0f;
  CON(b.gov->J + 25) = 0.05f;
  b.report.clear();
  b.e.call(*b.gov, 5);
  std::vector<std::string> expected = {"", "", " BUS    101  MACHINE 1 :", " TI =     -1.0000",
                                       " VCL =      0.0500"};
  expected.insert(expected.end(), b.report.begin(), b.report.end());
  ASSERT_GT(b.report.size(), 7u);
  EXPECT_EQ(b.report[7], "     0.000     0.500    -1.000     4.000     0.050     0.020     0.100"
                         "     1.000     0.000");
  b.report.clear();
  b.e.call(*b.gov, 7);
  EXPECT_EQ(b.report, expected);

  CON(b.gov->J) = -5.0f;
  CON(b.gov->J + 2) = 1.0f;
  CON(b.gov->J + 25) = -0.1f;
  b.report.clear();
  b.e.call(*b.gov, 9);
  ASSERT_GE(b.report.size(), 4u);
  EXPECT_EQ(b.report[3], " TRATE =     -5.0000");
  EXPECT_EQ(b.report[4], "");

  // DOCUHD answering 1 silences the report and the failing check.
  b.e.docuhd = 1;
  b.report.clear();
  b.e.call(*b.gov, 5);
  b.e.call(*b.gov, 7);
  EXPECT_TRUE(b.report.empty());

  // The rating of 0 tested is the machine base itself, whatever it holds: a negative base fails
  // the rule with its value where the stored 0 would pass, a base of 0 passes.
  b.e.docuhd = 0;
  CON(b.gov->J) = 0.0f;
  MBASE(b.gov->mc) = -120.0f;
  b.report.clear();
  b.e.call(*b.gov, 5);
  expected = {"", "", " BUS    101  MACHINE 1 :", " TRATE =   -120.0000"};
  expected.insert(expected.end(), b.report.begin(), b.report.end());
  b.report.clear();
  b.e.call(*b.gov, 7);
  EXPECT_EQ(b.report, expected);
  MBASE(b.gov->mc) = 0.0f;
  b.report.clear();
  b.e.call(*b.gov, 7);
  EXPECT_EQ(b.report, all_clear);
}

TEST(ALSTOM_HPC640, DescriptionsFillTheirCellsByBytes) {
  Bench b;
  std::vector<std::string> cons, icons;
  Engine::describe(b.gov->routine, cons, icons);
  ASSERT_EQ(cons.size(), 66u);
  ASSERT_EQ(icons.size(), 2u);
  for (const std::string &t : cons) EXPECT_EQ(t.size(), 144u);
  for (const std::string &t : icons) EXPECT_EQ(t.size(), 144u);
  // CON 7, "Pmin [pu] Mínima potencia activa": the í is one byte, so 32 characters fill 32 bytes.
  EXPECT_EQ(cons[6][11], '\xED');
  EXPECT_EQ(cons[6].find_last_not_of(' '), 31u);
}
