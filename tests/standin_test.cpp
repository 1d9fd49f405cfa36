// The stand-in engine: calling order, integration, slot layout, records read back, the
// confinement check and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

Case two_machines() {
  Case c;
  c.buses = {{101, "UNO", 13.8f, 2}, {102, "DOS", 13.8f, 2}};
  Machine m;
  m.bus = 101;
  m.id = "1";
  m.p = 50;
  Machine m2 = m;
  m2.bus = 102;
  m2.id = "2";
  c.machines = {m, m2};
  return c;
}

} // namespace

TEST(StandIn, CallsByKindAndInTheEngineOrder) {
  const Library lib(ZOV_TEST_MODELS);
  Case c = two_machines();
  // Dynamic data order: plant, governor, exciter, stabilizer.
  c.records = parse_records("7 'USRMSC' 'TEST_PLANT' 512 0 1 6 2 3 0  0 0 0 0 0 0 /\n"
                            "101 'USRMDL' 1  'TEST_REFZERO' 5 0 2 3 2 4  0 0  0 0 0 /\n"
                            "101 'USRMDL' 1  'TEST_OFFLINE' 4 0 2 3 2 4  0 0  0 0 0 /\n"
                            "102 'USRMDL' 2  'TEST_OFFLINE' 4 0 2 3 2 4  0 0  0 0 0 /\n"
                            "101 'USRMDL' 1  'TEST_STAB' 3 0 2 3 2 4  0 0  0 0 0 /\n",
                            "t");
  Engine e;
  std::vector<std::string> log;
  e.on_call = [&](const Instance &i, int mode) {
    log.push_back(std::to_string(mode) + i.record->model + std::to_string(i.mc));
  };
  e.load(c, lib);
  e.initialise();
  e.step();
  const std::vector<std::string> want = {
      "4TEST_STAB1", "4TEST_OFFLINE1", "4TEST_OFFLINE2", "4TEST_REFZERO1", "4TEST_PLANT7",
      "1TEST_STAB1", "1TEST_OFFLINE1", "1TEST_OFFLINE2", "1TEST_REFZERO1", "1TEST_PLANT7",
      "2TEST_STAB1", "2TEST_OFFLINE1", "2TEST_OFFLINE2", "2TEST_REFZERO1", "2TEST_PLANT7",
      "3TEST_STAB1", "3TEST_OFFLINE1", "3TEST_OFFLINE2", "3TEST_REFZERO1", "3TEST_PLANT7"};
  EXPECT_EQ(log, want);
  // Slots in the order of the dynamic data, each with the next indices.
  const auto &inst = e.instances();
  EXPECT_EQ(inst[4].record->model, "TEST_PLANT");
  EXPECT_EQ(STRTCCT(1, 1), 1);
  EXPECT_EQ(STRTIN(1, 1), 7); // the governor follows the plant's six CONs
  EXPECT_EQ(STRTIN(3, 2), 4 + 4);
}

TEST(StandIn, IntegratesUpToNintegFromStore) {
  const Library lib(ZOV_TEST_MODELS);
  Case c = two_machines();
  c.records = parse_records("101 'USRMDL' 1  'TEST_STRAY' 4 0 0 2 1 4  0 0.5 /\n"
                            "102 'USRMDL' 2  'TEST_STRAY' 4 0 0 2 1 4  0 0.25 /\n",
                            "t");
  Engine e;
  e.load(c, lib);
  DELT = 0.01f;
  e.initialise();
  NINTEG = 1; // the second model's state is not integrated
  STATE(1) = 1.0f;
  e.step();
  EXPECT_EQ(STATE(1), 1.0f + 0.01f * 0.5f);
  EXPECT_EQ(STATE(2), 0.0f);
  EXPECT_FLOAT_EQ(TIME, 0.01f);
}

TEST(StandIn, ConfinementCatchesStrayWrites) {
  const Library lib(ZOV_TEST_MODELS);
  struct Row {
    int which;
    bool caught;
    const char *cell;
  } rows[] = {{0, false, ""},
              {1, true, "VAR(5)"},
              {2, true, "EFD(2)"},
              {3, false, ""},
              {4, true, "PMECH(1)"}};
  for (const Row &r : rows) {
    Case c = two_machines();
    c.records =
        parse_records("101 'USRMDL' 1  'TEST_STRAY' 4 0 0 2 1 4  " + std::to_string(r.which) +
                          " 0 /\n102 'USRMDL' 2  'TEST_STRAY' 4 0 0 2 1 4  0 0 /\n",
                      "t");
    Engine e;
    e.confine = true;
    e.load(c, lib);
    e.initialise();
    e.step();
    EXPECT_EQ(!e.violations.empty(), r.caught) << r.which;
    if (r.caught) {
      ASSERT_EQ(e.violations.size(), 1u) << r.which;
      EXPECT_NE(e.violations[0].find(r.cell), std::string::npos) << e.violations[0];
    }
  }
}

TEST(StandIn, ConfinementCatchesAWriteJustPastAnArraysEnd) {
  // The last slot's stray write one past its four VARs is one past the end of VAR itself.
  const Library lib(ZOV_TEST_MODELS);
  Case c = two_machines();
  c.records = parse_records("101 'USRMDL' 1  'TEST_STRAY' 4 0 0 2 1 4  0 0 /\n"
                            "102 'USRMDL' 2  'TEST_STRAY' 4 0 0 2 1 4  1 0 /\n",
                            "t");
  Engine e;
  e.confine = true;
  e.load(c, lib);
  e.initialise();
  e.step();
  ASSERT_EQ(VAR.size, 8);
  ASSERT_EQ(e.violations.size(), 1u);
  EXPECT_EQ(e.violations[0], "TEST_STRAY (slot 2, MODE 2) wrote VAR(9), past the array's end "
                             "(VAR(8) is its last)");
}

TEST(StandIn, RecordsReadInModelForm) {
  // The identifier after 'USRMDL' sits in two columns, touching a quoted name or not.
  const std::vector<Record> r = parse_records(
      "    101 'USRMDL' 1  'M_A' 4 0    1 2 3 4\n         7\n  0.50000E-01  -1.5000    /\n"
      "    101 'USRMDL' G1'M_B' 4 0 0 1 0 0 2.0 /\n"
      "\n      3 'USRMSC' 'CH_X' 512 0    5  10   3   4\n      1\n    101 'G1'   3  -1\n"
      "1 2 3 4 5 6\n7 8 9 10\n/\n",
      "f");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].id, "1");
  EXPECT_EQ(r[0].model, "M_A");
  EXPECT_EQ(r[0].icon, std::vector<int>({7}));
  EXPECT_EQ(r[0].con, std::vector<float>({0.05f, -1.5f}));
  EXPECT_EQ(r[1].id, "G1");
  EXPECT_EQ(r[1].model, "M_B");
  EXPECT_TRUE(r[2].plant);
  EXPECT_EQ(r[2].instance, 3);
  EXPECT_EQ(r[2].icon, std::vector<int>({1, 101, 0, 3, -1}));
  EXPECT_EQ(r[2].chricn[2], "G1");
  EXPECT_EQ(r[2].con.size(), 10u);
}

TEST(StandIn, RecordIdentifierAfterOneOrTwoBlanks) {
  // One blank after the keyword (most models) or two (PSS2B_GME), a one- or two-character
  // identifier, touching the quoted name or not; or a quoted identifier.
  const struct {
    const char *text, *id;
  } rows[] = {
      {"101 'USRMDL' 1 'M_A' 3 0 0 0 0 0 /", "1"},
      {"101 'USRMDL' 1'M_A' 3 0 0 0 0 0 /", "1"},
      {"101 'USRMDL' G1'M_A' 3 0 0 0 0 0 /", "G1"},
      {"101 'USRMDL' G1 'M_A' 3 0 0 0 0 0 /", "G1"},
      {"101 'USRMDL'  1  'M_A' 3 0 0 0 0 0 /", "1"},
      {"101 'USRMDL'  G1 'M_A' 3 0 0 0 0 0 /", "G1"},
      {"101 'USRMDL'  1'M_A' 3 0 0 0 0 0 /", "1"},
      {"101 'USRMDL' 'G1' 'M_A' 3 0 0 0 0 0 /", "G1"},
  };
  for (const auto &r : rows) {
    const std::vector<Record> rec = parse_records(r.text, "f");
    ASSERT_EQ(rec.size(), 1u) << r.text;
    EXPECT_EQ(rec[0].id, r.id) << r.text;
    EXPECT_EQ(rec[0].model, "M_A") << r.text;
  }
}

TEST(StandIn, BadInputNamesFileAndLine) {
  // Refused as read, or (values that the record's counts may misplace) kept with the record
  // until the engine has compared its counts with the model's.
  struct Row {
    const char *text;
    const char *message;
  } rows[] = {
      {"101 'USRMDL' 1 'M' 4 0 1 1 0 0 1.5 2 /",
       "f:1: expected an integer (ICON value), found '1.5'"},
      {"101 'USRMDL' 1 'M' 4 0 0 2 0 0\n1.0\n/",
       "f:2: the record holds 1 CON value for its 2 CONs"},
      {"101 'USRMDL' 1 'M' 4 0 0 1 0 0 1.0", "f:1: record ends before its \"/\""},
      {"101 'XYZ' 1", "f:1: unknown record keyword 'XYZ'"},
      {"1 'USRMSC' 'P' 512 0 5 10 3 4 -1", "f:1: bad number of units"},
      {"101 'USRMDL' 1 'M' 4 0 0 0 0 0 /\n101 'USRMDL' 1 'M\n", "f:2: unterminated quoted text"},
  };
  for (const Row &r : rows) {
    try {
      const std::vector<Record> recs = parse_records(r.text, "f");
      ASSERT_FALSE(recs.empty()) << r.text;
      EXPECT_EQ("f:" + std::to_string(recs[0].fault_line) + ": " + recs[0].fault, r.message);
    } catch (const InputError &e) {
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
  EXPECT_THROW(load_case("/nonexistent/x.case"), InputError);
}

TEST(StandIn, MidTermRunPausesAtEachEventAsTheNetworkTakesIt) {
  // A fault and its clearing, and a bus event that the new, longer step after a change of time
  // step brings into that step: each step with an event in it opens with the pause.
  const std::string path = testing::TempDir() + "standin_midterm_pauses.case";
  std::ofstream(path) << "midterm\nbus 101 'UNO' 13.8\nbus 104 'CUATRO' 13.8 v 1\n"
                         "machine 101 '1' mbase 120 p 60 q 10 v 1 dynamic H 3 D 0 Xd 1 Xq 0.6 "
                         "Xdp 0.3 Tdop 5 Xe 0.1\n"
                         "records\n101 'USRMDL'  1  'PSS2B_GME'  3 0  6 21 18 5\n1 0 5 104 0 1\n"
                         "2 2 0.05 2 2 2 0.2 1 0.5 0.1 10 0.15 0.05 0.15 0.05 0.05 0.05 0.6 0.05 "
                         "0.1 -0.1 /\nend\n"
                         "event 0.1 fault 101 '1' 0.05 0.05\nevent 0.2 delt 0.05\n"
                         "event 0.22 busv 104 -0.02\n";
  const Case c = load_case(path);
  const Library lib(ZOV_LIBRARY);
  Engine e;
  e.load(c, lib);
  attach_network(e);
  DELT = 0.01f;
  std::vector<float> paused; // TIME of every derivative step with KPAUSE 1
  e.on_call = [&](const Instance &, int mode) {
    if (mode == 2 && KPAUSE == 1) paused.push_back(TIME);
  };
  e.initialise();
  while (TIME < 0.4f) e.step();
  ASSERT_EQ(paused.size(), 3u);
  EXPECT_NEAR(paused[0], 0.1f, 1e-5f);
  EXPECT_NEAR(paused[1], 0.15f, 1e-5f); // the clearing
  EXPECT_NEAR(paused[2], 0.2f, 1e-5f);  // the change of step, with the bus event at 0.22 s
  MIDTRM = 0;
  DELT = 0.01f;
}

TEST(StandIn, MidTermRunWithBusEventsAndAStepChange) {
  // A case's mid-term lines: the run flag, INSITR, a bus's own voltage and frequency, their steps
  // and a change of time step, which the mid-term step takes at its time.
  const std::string path = testing::TempDir() + "standin_midterm.case";
  std::ofstream(path) << "midterm\ninsitr 1\nbus 101 'UNO' 13.8\n"
                         "bus 104 'CUATRO' 13.8 v 0.98 angle 90 f 0.001\n"
                         "machine 101 '1' p 50\n"
                         "event 0.05 busv 104 0.02\nevent 0.05 busf 104 0.002\n"
                         "event 0.1 delt 0.005\n";
  const Case c = load_case(path);
  EXPECT_TRUE(c.midterm);
  EXPECT_EQ(c.insitr, 1);
  ASSERT_EQ(c.events.size(), 3u);
  EXPECT_EQ(c.events[2].kind, Event::TimeStep);
  const Library lib(ZOV_LIBRARY);
  Engine e;
  e.load(c, lib);
  attach_network(e);
  DELT = 0.01f;
  EXPECT_EQ(MIDTRM, 1);
  EXPECT_EQ(INSITR, 1);
  EXPECT_NEAR(VOLT_P(2).im, 0.98f, 1e-6f);
  EXPECT_NEAR(VOLT_P(2).re, 0.0f, 1e-6f);
  EXPECT_EQ(BSFREQ(2), 0.001f);
  e.initialise();
  while (TIME < 0.049f) e.step();
  EXPECT_EQ(BSFREQ(2), 0.001f);
  e.step();
  EXPECT_NEAR(std::hypot(VOLT_P(2).re, VOLT_P(2).im), 1.0f, 1e-6f); // the magnitude stepped
  EXPECT_NEAR(VOLT_P(2).re, 0.0f, 1e-6f);                           // the angle kept
  EXPECT_EQ(BSFREQ(2), 0.001f + 0.002f);
  while (TIME < 0.099f) e.step();
  EXPECT_EQ(DELT, 0.01f);
  e.step();
  EXPECT_EQ(DELT, 0.005f);
  EXPECT_EQ(DLTOLD, 0.01f);
  EXPECT_EQ(DLTCHG, 0);
  EXPECT_EQ(KPAUSE, 0);
  MIDTRM = 0;
  INSITR = 0;
  DELT = 0.01f;
}
