// ALSTOM_HPC640 through the stand-in engine: a unit whose gate cell is preset as the plant model
// presets it, with the machine's power and speed scripted step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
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
    c.push_back(i == 0 ? 0.0f : p - 0.03125f);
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

std::string exciter_record(const std::string &name) {
  return "101 'USRMDL' 1  '" + name + "' 4 0 0 1 0 9  0 /\n";
}

struct Options {
  std::vector<float> con = data_set();
  int modo = 1;
  int np = 9;
  std::string exciter = "ALSTOM_HPC840";
  float mw = 75.0f;  // initial electrical power
  float gate = 0.5f; // the plant's preset gate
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
    if (!o.exciter.empty()) text += exciter_record(o.exciter);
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

TEST(ALSTOM_HPC640, LoadRejectionWithDisturbanceModeBlocksThePss) {
  Options o;
  o.confine = true;
  Bench b(o);
  load_rejection(b);
  b.initialise();
  const float preset = b.V(3);
  float cell = b.blocking_timer();
  ASSERT_EQ(cell, 9999.0f);
  int requests = 0, first_no_load = -1, last_request = -1;
  for (int i = 0; i < 400; ++i) {
    const float t = TIME; // the derivative step's TIME
    const float g = b.S(7);
    b.step();
    if (b.state() == 0 && first_no_load < 0) first_no_load = i;
    if (b.state() == 1 && std::fabs(b.dS(4)) > 0.001f) {
      EXPECT_EQ(b.blocking_timer(), t) << "step " << i;
      cell = t;
      ++requests;
      last_request = i;
    } else {
      EXPECT_EQ(b.blocking_timer(), cell) << "step " << i;
    }
    // The gate closes no faster than the closing rate.
    EXPECT_GE(b.S(7) - g, -0.125f * DELT * 1.0001f) << "step " << i;
  }
  EXPECT_GT(requests, 3);
  ASSERT_GT(first_no_load, 100);
  EXPECT_LE(first_no_load, 111);
  EXPECT_LT(last_request, first_no_load);
  EXPECT_LT(b.V(3), preset);
  EXPECT_EQ(b.flag(), 1);
  ASSERT_EQ(b.progress.size(), 2u);
  EXPECT_EQ(b.progress[0], "");
  EXPECT_EQ(b.progress[1], " ALSTOM_HPC640 en la barra     101 [CENTRAL     13.800] unidad 1  "
                           "modo disturbio activado a los   1.010 s.");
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
