// What every model shares, a row per shipped case or per exported model: the data record each
// instance writes (MODE 6) reads back to the data it was loaded with, and the descriptions
// (MODE 8) come without a case, one per parameter of the model's own record. That every model of
// the export table is in a case is Golden.EveryModelRunsInATestCase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/shipped.h"

using namespace zov::sim;
using zov::test::case_name;
using zov::test::exported_models;
using zov::test::shipped_cases;

namespace {

// A shipped case loaded with the library, its report lines collected.
struct Loaded {
  const Library lib{ZOV_LIBRARY};
  Engine e;
  std::string report;

  explicit Loaded(const std::string &path) {
    DELT = 0.01f;
    e.report = [this](const std::string &l) { report += l + "\n"; };
    e.load(load_case(path), lib);
    attach_network(e);
  }
};

// An instance named in a row: its model and its machine's bus (a plant: its instance number).
std::string where(const Record &r) {
  return r.model + (r.plant ? " plant " + std::to_string(r.instance)
                            : " at machine '" + r.id + "' of bus " + std::to_string(r.bus));
}

// What a plant's record shows of a unit's machine identifier: its first two characters, a
// shorter one filled with blanks.
std::string two(const std::string &id) { return (id + "  ").substr(0, 2); }

std::vector<uint32_t> bits(const std::vector<float> &v) {
  std::vector<uint32_t> b(v.size());
  if (!v.empty()) std::memcpy(b.data(), v.data(), v.size() * sizeof(float));
  return b;
}

// Every field of a written record against the one expected, CONs bit for bit.
void expect_same(const Record &want, const Record &got) {
  EXPECT_EQ(got.model, want.model);
  EXPECT_EQ(got.plant, want.plant);
  if (want.plant) {
    EXPECT_EQ(got.instance, want.instance);
  } else {
    EXPECT_EQ(got.bus, want.bus);
    EXPECT_EQ(got.id, want.id);
  }
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(std::vector<int>({got.ni, got.nc, got.ns, got.nv}),
            std::vector<int>({want.ni, want.nc, want.ns, want.nv}));
  EXPECT_EQ(got.icon, want.icon);
  // The first CON whose bits differ, by its number and both values.
  const std::vector<uint32_t> is = bits(got.con), was = bits(want.con);
  const size_t k = static_cast<size_t>(
      std::mismatch(is.begin(), is.end(), was.begin(), was.end()).first - is.begin());
  auto value = [](const std::vector<float> &v, size_t n) {
    std::ostringstream o;
    o.precision(9);
    if (n < v.size())
      o << v[n];
    else
      o << "none";
    return o.str();
  };
  EXPECT_TRUE(is == was) << "CON " << k + 1 << " reads back as " << value(got.con, k)
                         << ", loaded as " << value(want.con, k);
  std::vector<std::string> units = want.chricn, shown = got.chricn;
  for (std::string &id : units)
    if (!id.empty()) id = two(id);
  EXPECT_EQ(shown, units) << "the units' machine identifiers";
}

// The record an instance writes now reads back to `want`.
void expect_reads_back(Loaded &l, Instance &x, const Record &want) {
  SCOPED_TRACE(where(*x.record));
  l.report.clear();
  l.e.call(x, 6);
  std::vector<Record> back;
  try {
    back = parse_records(l.report, "the written record");
  } catch (const InputError &err) {
    ADD_FAILURE() << err.what();
    return;
  }
  ASSERT_EQ(back.size(), 1u);
  expect_same(want, back[0]);
}

// The ICONs a model rewrites during its initialisation, as a record written after it shows them
// (a record written before it shows the loaded value): case, model, bus, ICON, value.
struct RunTimeIcon {
  const char *case_stem;
  const char *model;
  int bus;
  int icon;
  int value;
};
const RunTimeIcon kRunTime[] = {
    // The PSS state: off (-1) when PSSon (1.5) is above the unit's initial power.
    {"demo", "ALSTOM_HPC840", 102, 3, -1},
    {"fuji_oel1", "ALSTOM_HPC840", 101, 3, -1},
    // The control mode: speed (2) after a start without load.
    {"andritz_gov2", "ANDRITZ_GOV2", 503, 1, 2},
};

std::string stem(const std::string &path) { return std::filesystem::path(path).stem().string(); }

class RecordOf : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(RecordOf, ReadsBackAsLoaded) {
  Loaded l(GetParam());
  for (Instance &x : l.e.instances()) expect_reads_back(l, x, *x.record);
}

TEST_P(RecordOf, ReadsBackInitialised) {
  Loaded l(GetParam());
  l.e.initialise();
  for (Instance &x : l.e.instances()) {
    Record want = *x.record;
    for (const RunTimeIcon &r : kRunTime)
      if (stem(GetParam()) == r.case_stem && want.model == r.model && want.bus == r.bus)
        want.icon.at(static_cast<size_t>(r.icon - 1)) = r.value;
    expect_reads_back(l, x, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordOf, testing::ValuesIn(shipped_cases()), case_name);

// A run-time row names an instance of a shipped case whose loaded ICON is not the row's value.
TEST(Records, RunTimeRowsChangeAnInstanceOfTheirCase) {
  for (const RunTimeIcon &r : kRunTime) {
    SCOPED_TRACE(std::string(r.case_stem) + ": " + r.model + " at bus " + std::to_string(r.bus));
    const std::vector<std::string> cases = shipped_cases();
    const auto path = std::find_if(cases.begin(), cases.end(),
                                   [&](const std::string &p) { return stem(p) == r.case_stem; });
    ASSERT_NE(path, cases.end());
    int found = 0;
    for (const Record &rec : load_case(*path).records)
      if (rec.model == r.model && rec.bus == r.bus) {
        ++found;
        ASSERT_LE(static_cast<size_t>(r.icon), rec.icon.size());
        EXPECT_NE(rec.icon[static_cast<size_t>(r.icon - 1)], r.value);
      }
    EXPECT_EQ(found, 1);
  }
}

namespace {

// The units a plant entry describes, whatever a slot's number of units: its own.
const std::map<std::string, int> kPlantUnits = {
    {"CH_RIDEVOZAD", 3},    {"CH_DUROZE", 3},      {"CH_RODUZ_U12", 2},  {"CH_RODUZ_U34", 2},
    {"CH_ZIRAZADAV", 2},    {"CH_RIDARURIDUV", 2}, {"CH_VOZO", 2},       {"CH_VUZUROR", 3},
    {"CH_RODODA", 2},       {"CH_RADARU", 2},      {"CH_DAVUVERERE", 4}, {"CH_ZIV_IDEDE_12", 2},
    {"CH_ZIV_IDEDE_34", 2},
};

class DescriptionsOf : public testing::TestWithParam<std::string> {};

} // namespace

// With no case loaded, MODE 8 fills exactly as many CON and ICON descriptions as the model's own
// record counts (a plant's for a slot of the units it describes), each a whole cell of text.
TEST_P(DescriptionsOf, ComeWithoutACaseOneForEveryParameter) {
  const Library lib(ZOV_LIBRARY);
  const Routine routine = lib.bind(GetParam());
  ASSERT_NE(routine, nullptr);
  std::vector<std::string> cons, icons;
  Engine::describe(routine, cons, icons);
  Record own;
  std::string why;
  ASSERT_TRUE(Engine::own_record(routine, false, 0, own, &why)) << why;
  if (own.plant) {
    const auto units = kPlantUnits.find(GetParam());
    ASSERT_NE(units, kPlantUnits.end()) << "a plant entry whose units described are not known";
    ASSERT_TRUE(Engine::own_record(routine, true, units->second, own, &why)) << why;
  }
  EXPECT_EQ(cons.size(), static_cast<size_t>(own.nc));
  EXPECT_EQ(icons.size(), static_cast<size_t>(own.ni));
  for (const auto &[kind, texts] : {std::pair{"CON", &cons}, std::pair{"ICON", &icons}})
    for (size_t k = 0; k < texts->size(); ++k) {
      const std::string &t = (*texts)[k];
      EXPECT_EQ(t.find('\0'), std::string::npos) << kind << " " << k + 1 << " is not a whole cell";
      EXPECT_NE(t.find_first_not_of(' '), std::string::npos) << kind << " " << k + 1 << " is blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DescriptionsOf, testing::ValuesIn(exported_models()),
                         [](const testing::TestParamInfo<std::string> &p) { return p.param; });
