// The dispatch forms and machine guards, through the stand-in engine with the test models.
#include <gtest/gtest.h>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// Calls the test models with chosen MODE values and engine settings, and tells from cells the
// models write whether their operation ran. A Bench loads these records onto two machines and
// finds each model's instance by name. A test then changes engine globals such as NUMTRM or
// MIDTRM, makes the call and reads the cells back. The call counter goes on through the life of a
// loaded case, so checks of an exact count depend on starting from a new Bench.
std::string records() {
  return "101 'USRMDL' 1  'TEST_OFFLINE' 4 0 2 3 2 4  0 0  0 0 0 /\n"
         "101 'USRMDL' 1  'TEST_REFZERO' 5 0 2 3 2 4  0 0  0 0 0 /\n"
         "5 'USRMDL' 1  'TEST_MIDTERM' 5 0 0 3 2 4  0 0 0 /\n" // a second governor: its own machine
         "101 'USRMDL' 1  'TEST_STAB' 3 0 2 3 2 4  0 0  0 0 0 /\n"
         "7 'USRMSC' 'TEST_PLANT' 512 0 1 6 2 3 0  0 0 0 0 0 0 /\n"
         "5 'USRMDL' 1  'TEST_COUNTING' 4 0 2 3 2 4  0 0  0 0 0 /\n";
}

struct Bench {
  // Declared before the engine, so it is destroyed after it and outlives the instances loaded from
  // it.
  Library lib{ZOV_TEST_MODELS};
  Engine e;
  std::vector<std::string> out;
  Bench() {
    Case c;
    c.sbase = 100;
    c.buses = {{101, "UNO", 13.8f, 2}, {5, "CINCO", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.p = 50;
    Machine m5 = m;
    // Both machines keep the identifier 1, so only the bus tells them apart. This one is the
    // second in the list, which is why TEST_COUNTING on bus 5 is put off line through NUMTRM(2).
    m5.bus = 5;
    c.machines = {m, m5};
    c.records = parse_records(records(), "test");
    // Set before the load so that its lines are kept too. The callback holds this Bench's address,
    // so a Bench must stay where it was built.
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
  }
  Instance &model(const std::string &name) { return e.instance(name); }
  // The test models leave the number of the operation they ran in VAR(L+1) and a running count of
  // operations in VAR(L+2). VAR(L) is left to the reference that the zeroing guard clears.
  float last(const std::string &name) { return VAR(model(name).L + 1); }
  float calls(const std::string &name) { return VAR(model(name).L + 2); }
};

} // namespace

TEST(Dispatch, OperationsByModeOnLine) {
  // MODE 1..4 run their operation in every form; other values run no operation.
  for (const char *name : {"TEST_OFFLINE", "TEST_REFZERO", "TEST_MIDTERM", "TEST_PLANT"}) {
    for (int mode : {1, 2, 3, 4}) {
      Bench b;
      b.e.call(b.model(name), mode);
      EXPECT_EQ(b.last(name), static_cast<float>(mode)) << name << " MODE " << mode;
    }
    for (int mode : {-1, 0, 5, 6, 7, 8, 9, 100}) {
      Bench b;
      b.e.call(b.model(name), mode);
      EXPECT_EQ(b.calls(name), 0.0f) << name << " MODE " << mode;
    }
  }
}

// The expected 3 for MODE -1 and 0 shows that the output step ran, not merely that some operation
// did.
TEST(Dispatch, StabilizerFormRunsOutputStepBelowOneAndForThree) {
  for (int mode : {-1, 0, 3}) {
    Bench b;
    b.e.call(b.model("TEST_STAB"), mode);
    EXPECT_EQ(b.last("TEST_STAB"), 3.0f) << mode;
  }
  for (int mode : {5, 6, 7, 8, 9, 100}) {
    Bench b;
    b.e.call(b.model("TEST_STAB"), mode);
    EXPECT_EQ(b.calls("TEST_STAB"), 0.0f) << mode;
  }
}

TEST(Dispatch, GuardsOffLineAndMidTerm) {
  struct Row {
    int numtrm, midtrm;
    const char *model;
    bool runs;
  } rows[] = {
      {1, 0, "TEST_OFFLINE", true},  {0, 0, "TEST_OFFLINE", false}, {-5, 0, "TEST_OFFLINE", false},
      {1, 1, "TEST_OFFLINE", false}, {0, 0, "TEST_REFZERO", true},  {1, 1, "TEST_REFZERO", false},
      {0, 0, "TEST_MIDTERM", true},  {1, 1, "TEST_MIDTERM", false}, {1, 1, "TEST_PLANT", false},
      {0, 0, "TEST_PLANT", true},    {0, 0, "TEST_STAB", false},    {1, 1, "TEST_STAB", true},
      {-2, 0, "TEST_STAB", true}, // bus 2 has code 2 and the machine is in service
  };
  for (const Row &r : rows) {
    for (int mode : {1, 2, 3, 4}) {
      Bench b;
      NUMTRM(1) = r.numtrm;
      MIDTRM = r.midtrm;
      b.e.call(b.model(r.model), mode);
      // MIDTRM is a global that outlives the Bench, so it is cleared before the check and cannot
      // reach the next row.
      MIDTRM = 0;
      EXPECT_EQ(b.calls(r.model) == 1.0f, r.runs)
          << r.model << " NUMTRM " << r.numtrm << " MIDTRM " << r.midtrm << " MODE " << mode;
    }
  }
}

TEST(Dispatch, StabilizerBusGuardNeedsTypeTwoBusAndStatus) {
  struct Row {
    int code, status;
    bool runs;
  } rows[] = {{2, 1, true}, {3, 1, false}, {1, 1, false}, {2, 0, false}};
  for (const Row &r : rows) {
    Bench b;
    // A negative NUMTRM carries the terminal bus number as its magnitude: -2 makes the guard look
    // at JCODE_P(2), while the status is looked up by machine, MCSTAT_P(1).
    NUMTRM(1) = -2;
    JCODE_P(2) = r.code;
    MCSTAT_P(1) = r.status;
    b.e.call(b.model("TEST_STAB"), 2);
    EXPECT_EQ(b.calls("TEST_STAB") == 1.0f, r.runs) << r.code << " " << r.status;
  }
}

TEST(Dispatch, ReferenceZeroingGuardZeroesFirstCellEvenInMidTerm) {
  for (int mode : {0, 1, 2, 3, 4}) {
    Bench b;
    Instance &m = b.model("TEST_REFZERO");
    // 7 is a marker: reading 0 afterwards proves that the guard wrote the cell, although the count
    // of 0 shows the model's work never ran.
    VAR(m.L) = 7.0f;
    NUMTRM(1) = 0;
    MIDTRM = 1;
    b.e.call(m, mode);
    MIDTRM = 0;
    EXPECT_EQ(VAR(m.L), 0.0f) << mode;
    EXPECT_EQ(b.calls("TEST_REFZERO"), 0.0f);
  }
  Bench b;
  Instance &m = b.model("TEST_REFZERO");
  VAR(m.L) = 7.0f;
  b.e.call(m, 5); // no guard above MODE 4
  EXPECT_EQ(VAR(m.L), 7.0f);
}

TEST(Dispatch, ParkedGovernorIgnoresAllButInitialisation) {
  Bench b;
  Instance &m = b.model("TEST_REFZERO");
  CON(m.J) = 2.0f; // parks
  b.e.call(m, 1);
  ASSERT_EQ(INTICN(m.M), 2);
  for (int mode : {-1, 0, 2, 3, 4}) b.e.call(m, mode);
  EXPECT_EQ(b.calls("TEST_REFZERO"), 1.0f);
  // A parked governor must not add its states either, so the count has to be the same after MODE
  // 4.
  const int ninteg = NINTEG;
  b.e.call(m, 4);
  EXPECT_EQ(NINTEG, ninteg);
  b.e.call(m, 1); // a new initialisation is always run
  EXPECT_EQ(b.calls("TEST_REFZERO"), 2.0f);
}

TEST(Dispatch, StateCountTakesLargerValue) {
  Bench b;
  Instance &m = b.model("TEST_MIDTERM");
  NINTEG = 0;
  b.e.call(m, 4);
  // Each record has two states, K and K+1, so the highest index used is K+1. Starting from 1000
  // the count must stay, since another model may already have claimed more.
  EXPECT_EQ(NINTEG, m.K + 1);
  NINTEG = 1000;
  b.e.call(m, 4);
  EXPECT_EQ(NINTEG, 1000);
  // The plant counts N+2 states for its N units.
  Instance &p = b.model("TEST_PLANT");
  // The plant's record gives 0 units, so N+2 is 2 and the last state is again K+1.
  NINTEG = 0;
  b.e.call(p, 4);
  EXPECT_EQ(NINTEG, p.K + 1);
}

TEST(Dispatch, ValuesBelowOneCountTheStatesWhereTheModelSaysSo) {
  // A value below 1 counts the states like MODE 4 and runs the model's MODE 4 work, in place of
  // the data check; the off-line return guard still comes first.
  for (int mode : {0, -1, -100}) {
    Bench b;
    b.e.confine = true;
    Instance &m = b.model("TEST_COUNTING");
    NINTEG = 0;
    b.e.call(m, mode);
    EXPECT_EQ(NINTEG, m.K + 1) << mode;
    // The message after the check is evaluated only when it fails, so violations[0] is not read
    // from an empty list.
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
    EXPECT_EQ(b.last("TEST_COUNTING"), 4.0f) << mode;
    NINTEG = 0;
    NUMTRM(2) = 0;
    b.e.call(m, mode);
    EXPECT_EQ(NINTEG, 0) << mode;
    EXPECT_EQ(b.calls("TEST_COUNTING"), 1.0f) << mode;
  }
  // Without the flag nothing is counted; MODE 7 is the data check in either model.
  for (const char *name : {"TEST_OFFLINE", "TEST_COUNTING"}) {
    for (int mode : {0, 7}) {
      // The loop above has already shown that this pair does count its states.
      if (mode == 0 && std::string(name) == "TEST_COUNTING") continue;
      Bench b;
      NINTEG = 0;
      b.e.call(b.model(name), mode);
      EXPECT_EQ(NINTEG, 0) << name << " " << mode;
      EXPECT_EQ(b.calls(name), 0.0f) << name << " " << mode;
    }
  }
}
