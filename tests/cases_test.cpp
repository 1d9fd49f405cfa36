// Every case that ships (cases/*.case, tests/cases/*.case, found by their names so new cases join
// by themselves) is the flat start and the slot confinement run of its models: without its
// events it stays where it starts, every machine channel, state and VAR cell, and no model writes
// outside its slot. A case that cannot start at rest says why in its opening comment, in a line
// "# not at rest: <why>", and is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/shipped.h"

using namespace zov::sim;
using zov::test::case_name;
using zov::test::shipped_cases;

namespace {

// The reason the case's opening comment gives for not starting at rest; empty when none.
std::string not_at_rest(const std::string &path) {
  std::ifstream f(path);
  std::string line;
  const std::string marker = "# not at rest:";
  while (std::getline(f, line) && line.rfind("#", 0) == 0)
    if (line.rfind(marker, 0) == 0) return line.substr(marker.size());
  return "";
}

// One watched quantity of a run: its name, where it is, its value at the start.
struct Watched {
  std::string name;
  const float *cell;
  float start;
  bool model; // a model's own cell (state or VAR), else a machine channel
};

std::vector<Watched> watched(Engine &e) {
  std::vector<Watched> out;
  const Case &c = e.case_data();
  for (size_t m = 0; m < c.machines.size(); ++m) {
    const int mc = static_cast<int>(m) + 1;
    const std::string at =
        "machine '" + c.machines[m].id + "' at bus " + std::to_string(c.machines[m].bus) + ": ";
    const struct {
      const char *name;
      const zov::Array<float> &a;
    } arrays[] = {{"SPEED", SPEED}, {"PELEC", PELEC}, {"QELEC", QELEC}, {"ETERM", ETERM},
                  {"EFD", EFD},     {"PMECH", PMECH}, {"VREF", VREF},   {"VOTHSG", VOTHSG}};
    for (const auto &a : arrays) out.push_back({at + a.name, &a.a(mc), 0.0f, false});
  }
  for (const Instance &inst : e.instances()) {
    const Record &r = *inst.record;
    const std::string at =
        r.model +
        (r.plant ? " (plant " + std::to_string(r.instance) + ")"
                 : " at machine '" + r.id + "' at bus " + std::to_string(r.bus)) +
        ": ";
    for (int i = 0; i < r.ns; ++i)
      out.push_back(
          {at + "state " + std::to_string(i) + " (STATE(" + std::to_string(inst.K + i) + "))",
           &STATE(inst.K + i), 0.0f, true});
    for (int i = 0; i < r.nv; ++i)
      out.push_back({at + "VAR " + std::to_string(i) + " (VAR(" + std::to_string(inst.L + i) + "))",
                     &VAR(inst.L + i), 0.0f, true});
  }
  for (Watched &w : out) w.start = *w.cell;
  return out;
}

class ShippedCase : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(ShippedCase, StartsAtRestWithoutItsEventsAndStaysInItsSlots) {
  const std::string path = GetParam();
  const std::string why = not_at_rest(path);
  Case c = load_case(path);
  c.events.clear();
  const Library lib(ZOV_LIBRARY);
  Engine e;
  e.confine = true;
  e.load(c, lib);
  DELT = 0.01f;
  attach_network(e);
  e.initialise();
  std::vector<Watched> w = watched(e);
  // A model may write a working cell for the first time in its first step (a timer started at
  // 0 s, the state of a bypassed filter): the models' own cells are watched from the first step
  // on, the machines' channels from the start.
  e.step();
  for (Watched &x : w)
    if (x.model) x.start = *x.cell;

  // Every quantity within 1e-5 of its start (relative to it, or absolute below 1), for 10 s.
  std::vector<std::string> moved(w.size());
  while (TIME + 0.5f * DELT < 10.0f) {
    e.step();
    for (size_t i = 0; i < w.size(); ++i) {
      const double d = std::fabs(double(*w[i].cell) - w[i].start);
      if (moved[i].empty() && !(d <= 1e-5 * std::max(1.0, std::fabs(double(w[i].start))))) {
        std::ostringstream m;
        m << w[i].name << " moved from " << w[i].start << " to " << *w[i].cell << " by t = " << TIME
          << " s";
        moved[i] = m.str();
      }
    }
  }
  std::string outside;
  for (size_t i = 0; i < e.violations.size() && i < 10; ++i) outside += "\n  " + e.violations[i];
  EXPECT_TRUE(e.violations.empty())
      << path << ": " << e.violations.size() << " writes outside a model's slot:" << outside;
  if (!why.empty()) GTEST_SKIP() << path << " does not start at rest:" << why;
  std::string report;
  int count = 0;
  for (const std::string &m : moved)
    if (!m.empty() && ++count <= 20) report += "\n  " + m;
  if (count > 20) report += "\n  and " + std::to_string(count - 20) + " more";
  EXPECT_TRUE(report.empty()) << path << " does not stay at rest without its events:" << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippedCase, testing::ValuesIn(shipped_cases()), case_name);
