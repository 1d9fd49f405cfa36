// A bench for one model on one or more units through the stand-in engine: the data record written
// from its ICONs and CONs, a case of units at their operating points on one bus, the engine
// loaded with the library, its report and progress lines collected, and the model's slots read
// and set through the first instance.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"

namespace zov::test {

// The record "HEAD ICON(1..) CON(1..) /", the values as the engine reads them back bit for bit.
// Index 0 of both arrays is unused: ICON n and CON n are icon[n] and con[n].
template <int NI, int NC>
std::string unit_record(const std::string &head, const int (&icon)[NI], const float (&con)[NC]) {
  std::ostringstream o;
  o.precision(9);
  o << head;
  for (int i = 1; i < NI; ++i) o << ' ' << icon[i];
  for (int i = 1; i < NC; ++i) o << ' ' << con[i];
  o << " /\n";
  return o.str();
}

// The CONs " v1 v2 ...", each to nine significant digits (the engine reads them back bit for bit).
inline std::string cons_text(const std::vector<float> &con) {
  std::string t;
  char buf[32];
  for (float v : con) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    t += buf;
  }
  return t;
}

// A unit "1" on bus 101 at 1 pu voltage: P and Q in MW and Mvar, its field current, its base.
inline sim::Machine unit(float p, float q, float ifd, float mbase = 100.0f) {
  sim::Machine m;
  m.bus = 101;
  m.id = "1";
  m.mbase = mbase;
  m.p = p;
  m.q = q;
  m.v = 1.0f;
  m.ifd = ifd;
  return m;
}

// The data check's all-clear line of `model` on the bench's unit: model, bus (I7), bus name (A12)
// and base voltage, machine identifier (A2).
inline std::string all_clear(const std::string &model) {
  return " " + model + " en la barra " + "    101" + " [" + "PLANTA U1   " + "13.800" +
         "] máquina " + "1 " + " no se detectaron parámetros sospechosos.";
}

// The record of a hydraulic plant `entry` of one unit, the bench's unit "1" on bus 101, taking its
// gate from the governor's VAR cell X and its deflector from Y (-1: none): the plant's six CONs
// (H0 Twt fpt Cch Twp fpp) and the unit's four (Tw qNL At Dt).
inline std::string one_unit_plant(const std::string &entry, int X = 3, int Y = -1,
                                  const std::string &cons = "1.0 10 0.02 300 0.8 0.03  "
                                                            "1.0 0.08 1.4 0.5") {
  return "1 'USRMSC' '" + entry + "' 512 0 5 10 3 4\n1\n101 '1' " + std::to_string(X) + " " +
         std::to_string(Y) + "\n" + cons + " /\n";
}

class UnitBench {
public:
  sim::Library lib{ZOV_LIBRARY};
  sim::Engine e;
  sim::Case c;
  std::vector<std::string> messages; // progress channel, without the empty lines
  std::vector<std::string> report;   // report channel
  sim::Instance *x = nullptr;        // the first instance

  // With `network` the dynamic machines run behind their reactances.
  UnitBench(const std::string &records, std::vector<sim::Machine> machines, float delt,
            bool network = false) {
    DELT = delt;
    MSTATE = 0;
    c.sbase = 100;
    c.buses = {{101, "PLANTA U1", 13.8f, 2}};
    c.machines = std::move(machines);
    c.records = sim::parse_records(records, "test");
    e.progress = [this](const std::string &l) {
      if (!l.empty()) messages.push_back(l);
    };
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.load(c, lib);
    if (network) sim::attach_network(e);
    x = &e.instances()[0];
  }
  UnitBench(const UnitBench &) = delete;
  UnitBench &operator=(const UnitBench &) = delete;

  float &S(int n) const { return STATE(x->K + n); }
  float &dS(int n) const { return DSTATE(x->K + n); }
  // A state as the last derivative step saw it (after any clamp), before the engine's update.
  float &St(int n) const { return STORE(x->K + n); }
  float &V(int n) const { return VAR(x->L + n); }
  float &C(int n) const { return CON(x->J + n - 1); }
  int &I(int n) const { return ICON(x->M + n - 1); }
  int &F(int n) const { return INTICN(x->M + n); }

  void steps(int n) {
    for (int i = 0; i < n; ++i) e.step();
  }
  // Steps until the next derivative step runs at `t` (DELT a power of two: TIME is exact).
  void step_to(float t) {
    while (TIME < t) e.step();
  }
  // Steps for `seconds`, rounded to whole steps.
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
  void call(int mode) { e.call(*x, mode); }
};

// A mid-term run (MIDTRM non-zero) from the state count on: MODE 4, 1, 2, 3 and 0 count no
// state and leave GREF, the gate cell VAR(L+`gate`) and the report alone.
inline void expect_mid_term_leaves_cells(UnitBench &b, int gate) {
  b.e.call_all(4);
  NINTEG = 0;
  const float preset = b.V(gate);
  MIDTRM = 1;
  GREF(b.x->mc) = 0.5f;
  for (int mode : {4, 1, 2, 3, 0}) b.call(mode);
  MIDTRM = 0;
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(GREF(b.x->mc), 0.5f);
  EXPECT_EQ(b.V(gate), preset);
  EXPECT_TRUE(b.report.empty());
}

// A run of the bench confined to its model's slots: a reference step of `gref_step` at 1 s, the
// machine off line at 3 s, then the frame operations; nothing outside the slots is touched.
inline void expect_stays_in_slot(UnitBench &b, float gref_step) {
  b.e.confine = true;
  b.e.initialise();
  b.run(1.0f);
  GREF(b.x->mc) += gref_step;
  b.run(2.0f);
  NUMTRM(b.x->mc) = -NUMTRM(b.x->mc);
  b.run(3.0f);
  for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

// The gate's speed as the servo valve's output (state `valve`) within the closing and opening
// rates `vcl` and `vop` of the bench's data, each through one derivative step of the started
// bench: a valve output far past either rate gives the rate itself, one between them passes.
inline void expect_gate_rates(UnitBench &b, int valve, int gate, float vcl, float vop) {
  const float mid = 0.5f * (vcl + vop);
  for (const auto &[v, rate] :
       {std::pair{10.0f, vop}, std::pair{-10.0f, vcl}, std::pair{mid, mid}}) {
    b.S(valve) = v;
    b.call(2);
    EXPECT_EQ(b.dS(gate), rate) << "valve output " << v;
  }
}

// The data check of the bench's model (MODE `mode`, 7 or 9) as it must come: with no `lines` the
// all-clear of `model`; otherwise the bus and machine, the suspicious parameters `lines`, then the
// model's own report of its data (what MODE 5 writes).
inline void expect_data_check(UnitBench &b, const std::string &model,
                              const std::vector<std::string> &lines, const std::string &what,
                              int mode = 7) {
  b.report.clear();
  b.call(mode);
  if (lines.empty()) {
    EXPECT_EQ(b.report, (std::vector<std::string>{"", all_clear(model)})) << what;
    return;
  }
  std::vector<std::string> head = {"", "", " BUS    101  MACHINE 1 :"};
  head.insert(head.end(), lines.begin(), lines.end());
  ASSERT_GT(b.report.size(), head.size()) << what;
  const auto cut = b.report.begin() + static_cast<std::ptrdiff_t>(head.size());
  EXPECT_EQ(std::vector<std::string>(b.report.begin(), cut), head) << what;
  const std::vector<std::string> tail(cut, b.report.end());
  b.report.clear();
  b.call(5);
  EXPECT_EQ(tail, b.report) << what;
}

} // namespace zov::test
