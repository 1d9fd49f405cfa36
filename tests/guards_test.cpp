// The machine guard of every exported model, on the shipped cases: each model is loaded from a
// case that has it (without its events) and initialised, then its machine is taken off line, or
// the run made a mid-term one, and its MODE 1 to 4 show what its guard does. A guard that returns
// writes no engine cell at all; a guard that goes on lets the model's work run. The guard of each
// model is stated in the table below as the model is described, not as its source says; a model
// of the export table without a row, or a row without a shipped case, fails. TSS2A, the second
// entry of PSS2B_GME, is called in the same scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/shipped.h"

using namespace zov::sim;

namespace {

enum class Guard { OffLineReturn, ReferenceZeroing, MidTermOnly, Plant, StabilizerBus };

const std::map<std::string, Guard> &guards() {
  static const std::map<std::string, Guard> table = {
      // Limiters and stabilizers.
      {"FUJI_OEL1", Guard::OffLineReturn},
      {"FUJI_UEL1", Guard::OffLineReturn},
      {"REIVAX_PSS2B", Guard::OffLineReturn},
      {"PSS_REIVAX_RTVX", Guard::OffLineReturn},
      {"PSS2B_GME", Guard::StabilizerBus},
      // Excitation systems.
      {"AEGRATCJ", Guard::OffLineReturn},
      {"ALSTOM_HPC840", Guard::OffLineReturn},
      {"ALSTOM_P320", Guard::OffLineReturn},
      {"ANDRITZ_GMR3", Guard::OffLineReturn},
      {"RAT_REIVAX_RTVX", Guard::OffLineReturn},
      {"SEPAC_1111", Guard::OffLineReturn},
      {"TOSHIBA_D_AVR", Guard::OffLineReturn},
      {"UNITROL_ABB_6080", Guard::OffLineReturn},
      // Turbine governors.
      {"ALSTOM_HPC640", Guard::ReferenceZeroing},
      {"ALSTOM_TSLG", Guard::ReferenceZeroing},
      {"TOSHIBA_GBII", Guard::ReferenceZeroing},
      {"TOSHIBA_GOV", Guard::ReferenceZeroing},
      {"ANDRITZ_GOV1", Guard::MidTermOnly},
      {"ANDRITZ_GOV1_FN", Guard::MidTermOnly},
      {"ANDRITZ_GOV2", Guard::MidTermOnly},
      {"ANDRITZ_GOV2_FN", Guard::MidTermOnly},
      {"ANDRITZ_GOV3", Guard::MidTermOnly},
      {"FUJI_GOV1", Guard::MidTermOnly},
      {"GOV_REIVAX_RTVX", Guard::MidTermOnly},
      {"CJNGOV", Guard::OffLineReturn},
      {"PENSA_GOV", Guard::OffLineReturn},
      // The hydraulic plant model under its thirteen names.
      {"CH_RIDEVOZAD", Guard::Plant},
      {"CH_DUROZE", Guard::Plant},
      {"CH_RODUZ_U12", Guard::Plant},
      {"CH_RODUZ_U34", Guard::Plant},
      {"CH_ZIRAZADAV", Guard::Plant},
      {"CH_RIDARURIDUV", Guard::Plant},
      {"CH_VOZO", Guard::Plant},
      {"CH_VUZUROR", Guard::Plant},
      {"CH_RODODA", Guard::Plant},
      {"CH_RADARU", Guard::Plant},
      {"CH_DAVUVERERE", Guard::Plant},
      {"CH_ZIV_IDEDE_12", Guard::Plant},
      {"CH_ZIV_IDEDE_34", Guard::Plant},
  };
  return table;
}

// The first shipped case with a record of each model.
const std::map<std::string, std::string> &case_of() {
  static const std::map<std::string, std::string> found = [] {
    std::map<std::string, std::string> m;
    for (const std::string &path : zov::test::shipped_cases())
      for (const Record &r : load_case(path).records) m.emplace(r.model, path);
    return m;
  }();
  return found;
}

// What the machine and the run are like for the calls.
struct Scene {
  const char *name;
  int numtrm; // 1: on line; 0; -1: minus the terminal bus
  int code;   // JCODE_P of the terminal bus (0: as loaded)
  int status; // MCSTAT_P of the machine (-1: as loaded)
  int midtrm; // MIDTRM
};

enum class Outcome {
  Returns,       // no engine cell written, no state counted, no message
  ZeroesReturns, // only the reference VAR(L) written, with 0
  GoesOn,        // the model's work runs
  ZeroesGoesOn,  // VAR(L) := 0, and the model's work runs
};

const Scene kScenes[] = {
    {"on line", 1, 0, -1, 0},
    {"NUMTRM 0", 0, 0, -1, 0},
    {"NUMTRM negative, bus code 2, in service", -1, 2, 1, 0},
    {"NUMTRM negative, bus code 3, in service", -1, 3, 1, 0},
    {"NUMTRM negative, bus code 2, out of service", -1, 2, 0, 0},
    {"on line, mid-term run", 1, 0, -1, 1},
    {"NUMTRM 0, mid-term run", 0, 0, -1, 1},
};

Outcome expected(Guard g, const Scene &s) {
  const bool off = s.numtrm <= 0;
  switch (g) {
  case Guard::OffLineReturn:
    return off || s.midtrm ? Outcome::Returns : Outcome::GoesOn;
  case Guard::ReferenceZeroing:
    if (s.midtrm) return off ? Outcome::ZeroesReturns : Outcome::Returns;
    return off ? Outcome::ZeroesGoesOn : Outcome::GoesOn;
  case Guard::MidTermOnly:
  case Guard::Plant:
    return s.midtrm ? Outcome::Returns : Outcome::GoesOn;
  case Guard::StabilizerBus:
    if (s.numtrm == 0) return Outcome::Returns;
    if (s.numtrm < 0 && !(s.code == 2 && s.status > 0)) return Outcome::Returns;
    return Outcome::GoesOn;
  }
  return Outcome::Returns;
}

// Every engine array, byte for byte.
struct View {
  const char *name;
  const void *data;
  size_t elem, count;
};

template <class T> View view(const char *name, const zov::Array<T> &a) {
  return {name, a.data, sizeof(T), static_cast<size_t>(a.size) + 1};
}

std::vector<View> views() {
  return {view("NUMTRM", NUMTRM),
          view("EFD", EFD),
          view("ETERM", ETERM),
          view("ECOMP", ECOMP),
          view("XADIFD", XADIFD),
          view("VREF", VREF),
          view("VOTHSG", VOTHSG),
          view("VOEL", VOEL),
          view("VUEL", VUEL),
          view("SPEED", SPEED),
          view("PELEC", PELEC),
          view("QELEC", QELEC),
          view("PMECH", PMECH),
          view("GREF", GREF),
          view("MBASE", MBASE),
          view("MACHID", MACHID),
          view("ZSORCE", ZSORCE),
          view("ISORCE", ISORCE),
          view("MCSTAT_P", MCSTAT_P),
          view("BUSNAM", BUSNAM),
          view("BASVLT", BASVLT),
          view("VOLT_P", VOLT_P),
          view("JCODE_P", JCODE_P),
          view("BSFREQ", BSFREQ),
          view("CON", CON),
          view("ICON", ICON),
          view("INTICN", INTICN),
          view("CHRICN", CHRICN),
          view("STATE", STATE),
          view("DSTATE", DSTATE),
          view("STORE", STORE),
          view("VAR", VAR),
          view("STORMT", STORMT),
          view("CON_DSCRPT", CON_DSCRPT),
          view("ICON_DSCRPT", ICON_DSCRPT)};
}

using Snapshot = std::vector<std::vector<char>>;

Snapshot snapshot() {
  Snapshot s;
  for (const View &v : views()) {
    const char *p = static_cast<const char *>(v.data);
    s.emplace_back(p, p + v.elem * v.count);
  }
  return s;
}

// The cells that differ from the snapshot, as NAME(index).
std::vector<std::string> written(const Snapshot &before) {
  std::vector<std::string> out;
  const std::vector<View> vs = views();
  for (size_t a = 0; a < vs.size(); ++a) {
    const char *now = static_cast<const char *>(vs[a].data);
    for (size_t i = 0; i < vs[a].count; ++i)
      if (std::memcmp(now + i * vs[a].elem, before[a].data() + i * vs[a].elem, vs[a].elem) != 0)
        out.push_back(std::string(vs[a].name) + "(" + std::to_string(i) + ")");
  }
  return out;
}

std::string list(const std::vector<std::string> &cells) {
  std::string t;
  for (size_t i = 0; i < cells.size() && i < 8; ++i) t += " " + cells[i];
  if (cells.size() > 8) t += " and " + std::to_string(cells.size() - 8) + " more";
  return t.empty() ? " none" : t;
}

// The model's case (events cleared, not mid-term) loaded and initialised, then its machine put in
// the scene (a plant: every unit's machine) and MIDTRM set as the scene says. Lines printed go to
// `messages`.
Instance &stage(Engine &e, const Case &c, const Library &lib, const std::string &model,
                const Scene &sc, std::vector<std::string> &messages) {
  e.progress = [&](const std::string &l) { messages.push_back(l); };
  e.report = [&](const std::string &l) { messages.push_back(l); };
  DELT = 0.01f;
  e.load(c, lib);
  attach_network(e);
  e.initialise();
  Instance &x = e.instance(model);

  // The machines of the call: its own, or a plant's every unit.
  std::vector<int> machines;
  if (x.record->plant)
    for (size_t m = 1; m <= c.machines.size(); ++m) machines.push_back(static_cast<int>(m));
  else
    machines.push_back(x.mc);
  for (int mc : machines) {
    const int bus = std::abs(NUMTRM(mc));
    if (sc.numtrm <= 0) NUMTRM(mc) = sc.numtrm == 0 ? 0 : -bus;
    if (sc.code != 0) JCODE_P(bus) = sc.code;
    if (sc.status >= 0) MCSTAT_P(mc) = sc.status;
  }
  // A mid-term run's output step writes only after a change of time step.
  MIDTRM = sc.midtrm;
  DLTCHG = sc.midtrm;
  DLTOLD = 0.02f;
  return x;
}

// A shipped case with the model, without its events and not mid-term.
Case case_with(const std::string &path) {
  Case c = load_case(path);
  c.events.clear();
  c.midterm = false;
  return c;
}

// Back to a run that is not mid-term, after the call or a failed assertion.
void leave_scene() {
  MIDTRM = 0;
  DLTCHG = 0;
  DLTOLD = 0.0f;
}

class MachineGuard : public testing::TestWithParam<std::string> {
protected:
  void TearDown() override { leave_scene(); }
};

class SecondEntry : public testing::Test {
protected:
  void TearDown() override { leave_scene(); }
};

} // namespace

TEST(GuardTable, EveryRowIsAnExportedModel) {
  const std::vector<std::string> exported = zov::test::exported_models();
  for (const auto &row : guards())
    EXPECT_NE(std::find(exported.begin(), exported.end(), row.first), exported.end())
        << row.first << " has a guard row but is not in the export table";
}

TEST_P(MachineGuard, DoesWhatItsGuardSaysOffLineAndInMidTerm) {
  const std::string model = GetParam();
  const auto row = guards().find(model);
  ASSERT_NE(row, guards().end()) << model << " has no row in the guard table";
  const auto found = case_of().find(model);
  ASSERT_NE(found, case_of().end()) << model << " is in no shipped case";
  const Case c = case_with(found->second);
  const Library lib(ZOV_LIBRARY);

  for (const Scene &sc : kScenes) {
    const Outcome want = expected(row->second, sc);
    for (int mode : {1, 2, 3, 4}) {
      const std::string at =
          model + " (" + found->second + ") " + sc.name + ", MODE " + std::to_string(mode);
      Engine e;
      std::vector<std::string> messages;
      Instance &x = stage(e, c, lib, model, sc, messages);
      const Record &r = *x.record;

      // Cells that the operation's work writes, set apart from what it would write there.
      auto mark = [](float &cell, int i) { cell = 0.25f + 0.01f * static_cast<float>(i); };
      if (mode == 1)
        for (int i = 0; i < r.ns; ++i) mark(STATE(x.K + i), i);
      if (mode == 2)
        for (int i = 0; i < r.ns; ++i) mark(DSTATE(x.K + i), i);
      if (mode == 3) {
        for (int i = 0; i < r.nv; ++i) mark(VAR(x.L + i), i);
        for (size_t m = 1; m <= c.machines.size(); ++m)
          for (const zov::Array<float> *a : {&EFD, &VREF, &VOTHSG, &PMECH, &GREF, &VOEL, &VUEL})
            mark((*a)(static_cast<int>(m)), static_cast<int>(m));
      }
      if (mode == 4) NINTEG = 0;
      const bool zeroing = row->second == Guard::ReferenceZeroing;
      if (r.nv > 0) VAR(x.L) = 7.0f; // a reference the zeroing guard would clear

      const Snapshot before = snapshot();
      const int ninteg = NINTEG;
      const size_t lines = messages.size();
      e.call(x, mode);
      leave_scene();

      const std::vector<std::string> cells = written(before);
      const std::string ref = "VAR(" + std::to_string(x.L) + ")";
      std::vector<std::string> work;
      for (const std::string &cell : cells)
        if (!(zeroing && cell == ref)) work.push_back(cell);
      const bool counted = NINTEG != ninteg;
      const bool ran = !work.empty() || counted;

      switch (want) {
      case Outcome::Returns:
        EXPECT_TRUE(cells.empty() && !counted && messages.size() == lines)
            << at << ": the guard returns, yet the call wrote" << list(cells)
            << (counted ? ", counted its states" : "")
            << (messages.size() != lines ? ", printed a line" : "");
        break;
      case Outcome::ZeroesReturns:
        EXPECT_EQ(VAR(x.L), 0.0f) << at << ": the guard zeroes the reference";
        EXPECT_FALSE(ran) << at << ": the guard returns after zeroing, yet the call wrote"
                          << list(work) << (counted ? ", counted its states" : "");
        break;
      case Outcome::GoesOn:
        EXPECT_TRUE(ran) << at << ": the guard goes on, yet the model's work wrote nothing";
        break;
      case Outcome::ZeroesGoesOn:
        // The initialisation sets the reference anew; the other operations leave it zeroed.
        if (mode != 1) {
          EXPECT_EQ(VAR(x.L), 0.0f) << at << ": the guard zeroes the reference";
        }
        EXPECT_TRUE(ran) << at << ": the guard goes on, yet the model's work wrote nothing";
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, MachineGuard, testing::ValuesIn(zov::test::exported_models()),
                         [](const testing::TestParamInfo<std::string> &p) { return p.param; });

// TSS2A, the output entry of PSS2B_GME in a mid-term run, has no operation of its own and makes the
// stabilizer bus guard on every call: where the guard goes on it writes the stabilizer output and
// nothing else, where it returns nothing at all.
TEST_F(SecondEntry, Tss2aWritesTheOutputOnlyWhereTheBusGuardGoesOn) {
  const auto found = case_of().find("PSS2B_GME");
  ASSERT_NE(found, case_of().end()) << "PSS2B_GME is in no shipped case";
  const Case c = case_with(found->second);
  const Library lib(ZOV_LIBRARY);
  for (const Scene &sc : kScenes) {
    Engine e;
    std::vector<std::string> messages;
    Instance &x = stage(e, c, lib, "PSS2B_GME", sc, messages);
    const Routine tss2a = e.entry_of(x);
    ASSERT_NE(tss2a, nullptr) << "the library has no TSS2A";
    VOTHSG(x.mc) = 0.25f; // apart from the output at rest
    const Snapshot before = snapshot();
    const size_t lines = messages.size();
    e.call_entry(x, tss2a);
    leave_scene();
    const std::vector<std::string> cells = written(before);
    const std::vector<std::string> output = {"VOTHSG(" + std::to_string(x.mc) + ")"};
    EXPECT_EQ(cells, expected(Guard::StabilizerBus, sc) == Outcome::GoesOn
                         ? output
                         : std::vector<std::string>())
        << sc.name << ": TSS2A wrote" << list(cells);
    EXPECT_EQ(messages.size(), lines) << sc.name;
  }
}
