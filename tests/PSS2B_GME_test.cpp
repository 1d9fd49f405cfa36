// PSS2B_GME and TSS2A through the stand-in engine, the machines held at their operating point
// and their quantities set between steps: flat starts, the step response of input 1, the
// ramp-tracking filter's size, the input set-up and initialisation messages, remote buses, the
// stabilizer bus guard, and the mid-term scheme (histories, pauses, a change of time step) in
// direct calls and in the stand-in's mid-term run. The texts are compared by the golden files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// CON positions, counted from 0, and ICON positions.
// clang-format off
enum Con {
  TW1, TW2, T6, TW3, TW4, T7, KS2, KS3, T8, T9, KS1, T1, T2, T3, T4, T10, T11, Xslip, Tf,
  VSTMAX, VSTMIN, kCons
};
// clang-format on
enum Icon { IC1, REMBUS1, IC2, REMBUS2, Mf, Nf, kIcons };
using Cons = std::array<float, kCons>;
using Icons = std::array<int, kIcons>;

Cons typical() {
  return {2.0f,   2.0f,    0.0625f, 2.0f,    2.0f,    2.0f,    0.25f, 1.0f,    0.5f, 0.125f, 8.0f,
          0.125f, 0.0625f, 0.125f,  0.0625f, 0.0625f, 0.0625f, 0.5f,  0.0625f, 0.1f, -0.1f};
}
Icons speed_and_power() { return {1, 0, 3, 0, 5, 1}; }

// Input 1 alone through TW1 only: M = 0, TW2 = T6 = T2 = T4 = T11 = 0 (and no leads), input 2 off.
Cons washout_only() {
  Cons c = typical();
  c[TW2] = c[T6] = c[T2] = c[T4] = c[T11] = 0.0f;
  c[T1] = c[T3] = c[T10] = 0.0f;
  c[VSTMAX] = 10.0f;
  c[VSTMIN] = -10.0f;
  return c;
}

std::string record_text(int bus, const char *id, const Icons &ic, const Cons &c) {
  std::string t = std::to_string(bus) + " 'USRMDL'  " + id + "  'PSS2B_GME'  3 0  6 21 18 5";
  char buf[32];
  for (int v : ic) t += " " + std::to_string(v);
  for (float v : c) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    t += buf;
  }
  return t + " /\n";
}

// The stabilizer on machine 1 at bus 101 (held at P = 0.5, Q = 0.25, V = 1 on a 100 MVA base);
// bus 102 carries machine 2 (V = 1.03); bus 103 is out of service; buses 104 and 105 have no
// machine, 104 at 0.98 pu.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Engine e;
  Case cs;
  std::vector<std::string> progress, report;
  std::vector<float> after_deriv; // VOTHSG as each derivative step left it
  zov::sim::Routine tss2a = nullptr;

  Bench(const Icons &ic, const Cons &c, float dt = 0.01f, bool midterm = false) {
    cs.buses = {{101, "UNO", 13.8f, 2},
                {102, "DOS", 13.8f, 2},
                {103, "TRES", 13.8f, 4},
                {104, "CUATRO", 13.8f, 2, 0.98f},
                {105, "CINCO", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.p = 50;
    m.q = 25;
    Machine m2 = m;
    m2.bus = 102;
    m2.id = "2";
    m2.p = 30;
    m2.q = 0;
    m2.v = 1.03f;
    cs.machines = {m, m2};
    cs.records = parse_records(record_text(101, "1", ic, c), "test");
    cs.midterm = midterm;
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.on_call = [this](const Instance &, int mode) {
      if (mode == 3) after_deriv.push_back(VOTHSG(1));
    };
    e.load(cs, lib);
    attach_network(e);
    tss2a = lib.bind("TSS2A");
    DELT = dt;
  }
  Instance &x() { return e.instances()[0]; }
  float &S(int n) { return STATE(x().K + n); }
  float &dS(int n) { return DSTATE(x().K + n); }
  float &H(int n) { return STORE(x().K + n); }
  float &V(int n) { return VAR(x().L + n); }
  float &C(int n) { return CON(x().J + n); }
  int &I(int n) { return ICON(x().M + n); }
  int &bus_of(int input) { return INTICN(x().M + 2 * input); }
  void call(int mode) { e.call(x(), mode); }
  void entry() { e.call_entry(x(), tss2a); }
};

std::string msg(const std::string &rest) { return " PSS2B_GME AT BUS    101 MACHINE 1 " + rest; }

} // namespace

TEST(PSS2B_GME, FlatStartForEachPairOfInputs) {
  const Icons pairs[] = {
      speed_and_power(), {7, 0, 4, 0, 5, 1}, {2, 102, 5, 104, 2, 4}, {6, 0, 6, 104, 1, 3}};
  for (const Icons &ic : pairs) {
    SCOPED_TRACE("codes " + std::to_string(ic[IC1]) + ", " + std::to_string(ic[IC2]));
    Bench b(ic, typical());
    b.e.confine = true;
    b.e.initialise();
    EXPECT_EQ(NINTEG, b.x().K + 17);
    for (int k = 0; k < 2000; ++k) {
      b.e.step();
      ASSERT_EQ(VOTHSG(1), 0.0f) << TIME;
      ASSERT_EQ(b.after_deriv.back(), 0.0f) << TIME;
      for (int n = 0; n < 18; ++n) ASSERT_EQ(b.dS(n), 0.0f) << "state " << n << " at " << TIME;
    }
    EXPECT_TRUE(b.progress.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(PSS2B_GME, SpeedStepThroughTheFirstWashout) {
  // KS1*d in the first derivative step, then the washout's decay (1 - DELT/TW1) per step.
  Bench b({1, 0, 0, 0, 0, 1}, washout_only());
  b.e.initialise();
  const float d = 0.001f;
  SPEED(1) = d;
  std::vector<float> out;
  for (int k = 0; k < 100; ++k) {
    b.e.step();
    out.push_back(b.after_deriv.back());
    ASSERT_EQ(VOTHSG(1), out.back()) << k; // the output step reads the bypassed lag's state
  }
  EXPECT_EQ(out[0], 8.0f * d);
  for (size_t k = 1; k < out.size(); ++k)
    EXPECT_NEAR(out[k] / out[k - 1], 1.0f - 0.01f / 2.0f, 1e-5f) << k;
}

TEST(PSS2B_GME, RampTrackingFilterOfFourSectionsOfTwo) {
  // M 2, N 4: four lead-lags on K+6..K+9, four lags on K+10..K+13; the output step reads the
  // filter's output from STATE(K+13).
  Cons c = washout_only();
  c[KS2] = 0.0f;
  Bench b({1, 0, 0, 0, 2, 4}, c);
  b.e.initialise();
  SPEED(1) = 0.001f;
  for (int k = 0; k < 50; ++k) b.e.step();
  for (int n = 6; n <= 13; ++n) EXPECT_NE(b.S(n), 0.0f) << n;
  EXPECT_EQ(VOTHSG(1), 8.0f * b.S(13));
}

TEST(PSS2B_GME, FilterBeyondEightStatesIsLeftOutAndStaysInItsSlot) {
  // M 3, N 4 asks twelve states: the message, then no filter, as with M = 0; nothing written past
  // the filter's eight states, nothing outside the slot.
  Cons c = washout_only();
  std::vector<float> outs[2];
  for (int m : {3, 0}) {
    Bench b({1, 0, 0, 0, m, 4}, c);
    b.e.confine = true;
    b.e.initialise();
    SPEED(1) = 0.001f;
    for (int k = 0; k < 100; ++k) {
      b.e.step();
      outs[m == 0].push_back(VOTHSG(1));
    }
    for (int n = 6; n <= 13; ++n) EXPECT_EQ(b.S(n), 0.0f) << n;
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
    if (m == 3) {
      const std::vector<std::string> want = {
          msg(": EXCEEDED MAXIMUM NUMBER OF EIGHT RAMP-TRACKING"),
          std::string(31, ' ') + "FILTER STATES.  NEED TO REDUCE 'M' OR 'N'."};
      EXPECT_EQ(b.progress, want);
    }
  }
  EXPECT_EQ(outs[0], outs[1]);
  // ICONs far beyond: no overflow in forming M*N, the filter left out.
  Bench big({1, 0, 0, 0, 2147483647, 2147483647}, c);
  big.e.confine = true;
  big.e.initialise();
  SPEED(1) = 0.001f;
  for (int k = 0; k < 20; ++k) big.e.step();
  EXPECT_TRUE(big.e.violations.empty());
}

TEST(PSS2B_GME, InputSetUpMessagesAndBuses) {
  struct Row {
    Icons ic;
    std::vector<std::string> messages;
    int bus1, bus2; // internal bus indices of the inputs after the set-up
    int ic1;        // ICON 1 after the set-up
  };
  const Row rows[] = {
      {{9, 0, 1, 0, 0, 1}, {msg(" INVALID SIGNAL CODE  9 FOR INPUT 1 SET TO 2")}, 1, 1, 2},
      {{3, 102, 1, 0, 0, 1}, {msg(" MACHINE INPUT FROM REMOTE BUS    102 INVALID")}, 1, 1, 3},
      {{1, 0, 5, 103, 0, 1}, {msg(" REMOTE BUS    103 OUT OF SERVICE")}, 1, 1, 1},
      {{2, 999, 1, 0, 0, 1}, {msg(" REMOTE BUS    999 NOT FOUND")}, 1, 1, 2},
      {{2, 102, 7, 104, 0, 1}, {}, 2, 4, 2},
      {{-1, 0, 8, 105, 0, 1},
       {msg(" INVALID SIGNAL CODE -1 FOR INPUT 1 SET TO 2"),
        msg(" INVALID SIGNAL CODE  8 FOR INPUT 2 SET TO 2")},
       1,
       5,
       2},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.ic[IC1]);
    Bench b(r.ic, typical());
    b.call(4);
    EXPECT_EQ(b.progress, r.messages);
    EXPECT_EQ(b.bus_of(0), r.bus1);
    EXPECT_EQ(b.bus_of(1), r.bus2);
    EXPECT_EQ(b.I(IC1), r.ic1);
    EXPECT_EQ(NINTEG, b.x().K + 17);
  }
}

TEST(PSS2B_GME, CorrectedCodeReadsTheBusFrequencyAndIsRecorded) {
  Bench b({9, 0, 0, 0, 0, 1}, washout_only());
  b.e.initialise();
  BSFREQ(1) = 0.002f;
  b.e.step();
  EXPECT_EQ(b.after_deriv.back(), 8.0f * 0.002f);
  b.call(6);
  ASSERT_GE(b.report.size(), 2u);
  EXPECT_EQ(b.report[1].substr(0, 13), "            2");
}

TEST(PSS2B_GME, VoltageFromAnotherMachinesBus) {
  // Input 1 reads bus 102's voltage (machine 2's terminal): at rest at 1.03, then a step there
  // moves the output; a step of the own terminal's voltage does not.
  Bench b({5, 102, 0, 0, 0, 1}, washout_only());
  b.e.initialise();
  EXPECT_EQ(b.S(0), 1.03f);
  VOLT_P(1) = {1.1f, 0.0f};
  b.e.step();
  EXPECT_EQ(VOTHSG(1), 0.0f);
  VOLT_P(2) = {1.04f, 0.0f};
  b.e.step();
  EXPECT_NEAR(b.after_deriv.back(), 8.0f * (1.04f - 1.03f), 1e-6f);
}

TEST(PSS2B_GME, InitialisationMessages) {
  struct Row {
    Icons ic;
    Cons c;
    std::vector<std::string> messages;
  };
  Cons lead = typical();
  lead[T2] = 0.0f;
  lead[T11] = 0.0f;
  const std::string more(31, ' ');
  const Row rows[] = {
      {{1, 0, 3, 0, 3, 3},
       typical(),
       {msg(": EXCEEDED MAXIMUM NUMBER OF EIGHT RAMP-TRACKING"),
        more + "FILTER STATES.  NEED TO REDUCE 'M' OR 'N'."}},
      {{1, 0, 3, 0, -1, -2},
       typical(),
       {msg(": 'M' IS NEGATIVE.  NUMBER OF RAMP-TRACKING"), more + "FILTER STATES SET TO ZERO.",
        msg(": 'N' IS NEGATIVE.  NUMBER OF RAMP-TRACKING"), more + "FILTER STATES SET TO ZERO."}},
      {speed_and_power(), lead, {msg(" LEAD BUT NO LAG T1/T2"), msg(" LEAD BUT NO LAG T10/T11")}},
  };
  for (const Row &r : rows) {
    Bench b(r.ic, r.c);
    b.e.initialise();
    EXPECT_EQ(b.progress, r.messages);
  }
}

TEST(PSS2B_GME, StabilizerBusGuard) {
  Bench b(speed_and_power(), typical());
  b.e.confine = true;
  NUMTRM(1) = 0;
  VOTHSG(1) = 0.5f;
  for (int mode : {4, 1, 2, 3, 0}) b.call(mode);
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(VOTHSG(1), 0.5f);
  EXPECT_TRUE(b.progress.empty());
  for (int mode : {5, 6, 7}) b.call(mode);
  EXPECT_FALSE(b.report.empty());
  // An off-line machine at bus index 5 goes on only on a type-2 bus with a positive status.
  struct Row {
    int code, status;
    bool runs;
  };
  for (const Row &r : {Row{2, 1, true}, Row{4, 1, false}, Row{2, 0, false}}) {
    NINTEG = 0;
    NUMTRM(1) = -5;
    JCODE_P(5) = r.code;
    MCSTAT_P(1) = r.status;
    b.call(4);
    EXPECT_EQ(NINTEG, r.runs ? b.x().K + 17 : 0) << r.code << " " << r.status;
    if (r.runs) {
      EXPECT_EQ(b.bus_of(0), 5);
    }
  }
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(PSS2B_GME, ZeroWashoutOrFilterLagStaysFinite) {
  // TW1 = 0 passes nothing of input 1; T9 = 0 leaves the filter out. No division by zero.
  Cons c = typical();
  c[TW1] = 0.0f;
  c[T9] = 0.0f;
  Bench b({1, 0, 1, 0, 5, 1}, c);
  b.e.initialise();
  SPEED(1) = 0.01f;
  for (int k = 0; k < 200; ++k) {
    b.e.step();
    ASSERT_TRUE(std::isfinite(VOTHSG(1)));
    ASSERT_TRUE(std::isfinite(b.after_deriv.back()));
  }
  // Without the filter input 2 enters through KS3 = 1 and is taken out again.
  EXPECT_EQ(VOTHSG(1), 0.0f);
}

// ---- Mid-term -------------------------------------------------------------------------------

TEST(PSS2B_GME, MidTermSteadyInputsGiveZeroAndKeepTheWashoutHistories) {
  Bench b(speed_and_power(), typical(), 0.01f, true);
  b.e.confine = true;
  b.e.initialise();
  const float u2 = 0.5f; // P
  EXPECT_EQ(b.H(0), 2.0f / 0.01f * 2.0f * 0.0f);
  EXPECT_EQ(b.H(3), 2.0f / 0.01f * 2.0f * u2);
  for (int k = 0; k < 500; ++k) {
    b.e.step();
    ASSERT_EQ(VOTHSG(1), 0.0f) << TIME;
  }
  EXPECT_EQ(b.H(3), 2.0f / 0.01f * 2.0f * u2);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(PSS2B_GME, MidTermSpeedStepFollowsTheTrapezoidalWashout) {
  // y_n = KS1*d*a/(1+a)*((a-1)/(a+1))^n, a = 2*TW1/DELT, close to the ordinary run's
  // KS1*d*(1 - DELT/TW1)^n.
  const float d = 0.001f;
  std::vector<float> mid, ordinary;
  for (bool midterm : {true, false}) {
    Bench b({1, 0, 0, 0, 0, 1}, washout_only(), 0.01f, midterm);
    b.e.initialise();
    SPEED(1) = d;
    for (int k = 0; k < 200; ++k) {
      b.e.step();
      (midterm ? mid : ordinary).push_back(midterm ? VOTHSG(1) : b.after_deriv.back());
    }
  }
  const double a = 2.0 * 2.0 / 0.01;
  for (size_t n = 0; n < mid.size(); ++n) {
    const double want =
        8.0 * d * a / (1.0 + a) * std::pow((a - 1.0) / (a + 1.0), static_cast<double>(n) + 1.0);
    EXPECT_NEAR(mid[n], want, 1e-5 * 8.0 * d) << n;
    EXPECT_NEAR(mid[n], ordinary[n], 0.01 * 8.0 * d) << n;
  }
}

TEST(PSS2B_GME, MidTermPauseKeepsAndAveragesTheInputs) {
  Bench b(speed_and_power(), typical(), 0.01f, true);
  MIDTRM = 1;
  b.e.initialise();
  const float h0 = b.H(0), h3 = b.H(3);
  // A derivative step with KPAUSE 1: only STORMT changes.
  SPEED(1) = 1.0f;
  KPAUSE = 1;
  b.call(2);
  EXPECT_EQ(STORMT(2 * b.x().K - 1), 1.0f);
  EXPECT_EQ(STORMT(2 * b.x().K), 0.5f);
  EXPECT_EQ(b.H(0), h0);
  EXPECT_EQ(b.H(3), h3);
  // TSS2A with KPAUSE 2, u1 = 1.0 now and 0.0 stored: the chain sees 0.5.
  STORMT(2 * b.x().K - 1) = 0.0f;
  KPAUSE = 2;
  b.entry();
  const float paused = VOTHSG(1);
  KPAUSE = 0;
  SPEED(1) = 0.5f;
  b.entry();
  EXPECT_EQ(VOTHSG(1), paused);
  EXPECT_NE(paused, 0.0f);
  EXPECT_EQ(b.H(0), h0); // TSS2A changes no history
  MIDTRM = 0;
}

TEST(PSS2B_GME, MidTermChangeOfStepKeepsTheOutput) {
  // Inputs equal to the stored ones: the output TSS2A gives just before the change with the old
  // DELT is the one it gives after the rescaling with the new DELT.
  Cons c = typical();
  c[VSTMAX] = 10.0f;
  c[VSTMIN] = -10.0f;
  Bench b({1, 0, 3, 0, 2, 2}, c, 0.01f, true);
  b.e.initialise();
  SPEED(1) = 0.002f;
  for (int k = 0; k < 30; ++k) b.e.step();
  b.entry();
  const float before = VOTHSG(1);
  ASSERT_NE(before, 0.0f);
  KPAUSE = 1;
  b.call(2); // keeps the inputs
  DLTOLD = DELT;
  DELT = 0.005f;
  DLTCHG = 1;
  KPAUSE = 0;
  b.call(3);
  DLTCHG = 0;
  b.entry();
  EXPECT_NEAR(VOTHSG(1), before, 1e-3f * std::fabs(before));
}

TEST(PSS2B_GME, MidTermLeadLagWithoutLagPassesAndKeepsItsHistory) {
  Cons c = typical();
  c[T11] = 0.0f;
  c[T10] = 0.0f;
  Bench b(speed_and_power(), c, 0.01f, true);
  b.e.initialise();
  b.H(16) = 0.25f;
  SPEED(1) = 0.001f;
  for (int k = 0; k < 20; ++k) b.e.step();
  EXPECT_EQ(b.H(16), 0.25f);
}

TEST(PSS2B_GME, MidTermRunPausesAtEventsAndRescalesAtAStepChange) {
  // The stand-in's mid-term step: an event's step pauses (KPAUSE 1, then 2), a change of time
  // step adds the output step with DLTCHG 1 at the new DELT; TSS2A follows every output step.
  Bench b({2, 0, 0, 0, 0, 1}, washout_only(), 0.01f, true);
  Event f;
  f.kind = Event::StepBusFrequency;
  f.time = 0.1f;
  f.bus = 101;
  f.value = 0.01f;
  Event dt;
  dt.kind = Event::TimeStep;
  dt.time = 0.2f;
  dt.value = 0.005f;
  b.cs.events = {f, dt};
  b.e.load(b.cs, b.lib);
  attach_network(b.e);
  DELT = 0.01f;
  struct Call {
    int mode, kpause, dltchg;
    float delt;
    bool operator==(const Call &) const = default;
  };
  std::vector<Call> calls;
  float stored = -1.0f;
  b.e.on_call = [&](const Instance &, int mode) {
    if (TIME > 0.095f && TIME < 0.215f) calls.push_back({mode, KPAUSE, DLTCHG, DELT});
  };
  b.e.confine = true;
  b.e.initialise();
  while (TIME < 0.25f) {
    b.e.step();
    if (stored < 0.0f && KPAUSE == 0 && TIME > 0.1f) stored = STORMT(2 * b.x().K - 1);
  }
  EXPECT_EQ(stored, 0.0f); // the input before the frequency step
  const std::vector<Call> want = {
      // the step of the frequency event, at 0.1 s
      {2, 1, 0, 0.01f},
      {2, 2, 0, 0.01f},
      {3, 2, 0, 0.01f},
      {3, 2, 0, 0.01f},
      // the step of the change, at 0.2 s: the rescaling, then the step at the new DELT
      {2, 1, 0, 0.01f},
      {3, 2, 1, 0.005f},
      {3, 2, 1, 0.005f},
      {2, 2, 0, 0.005f},
      {3, 2, 0, 0.005f},
      {3, 2, 0, 0.005f}};
  std::vector<Call> seen;
  for (const Call &c : calls)
    if (c.kpause != 0) seen.push_back(c);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(DELT, 0.005f);
  EXPECT_TRUE(std::isfinite(VOTHSG(1)));
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  MIDTRM = 0;
  DELT = 0.01f;
}

TEST(PSS2B_GME, RecordReadsBackWithATwoCharacterIdentifier) {
  Bench b(speed_and_power(), typical());
  std::string text = record_text(101, "G1", speed_and_power(), typical());
  const std::vector<Record> in = parse_records(text, "in");
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].id, "G1");
  // What the model writes for a machine "G1" reads back to the same data.
  MACHID(1) = zov::Text<2>{{'G', '1'}};
  b.call(6);
  ASSERT_EQ(b.report.size(), 7u);
  EXPECT_EQ(b.report[0], "    101 'USRMDL'  G1 'PSS2B_GME'  3 0  6 21 18 5");
  std::string written;
  for (const std::string &l : b.report) written += l + "\n";
  const std::vector<Record> back = parse_records(written, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].id, "G1");
  EXPECT_EQ(back[0].model, "PSS2B_GME");
  EXPECT_EQ(back[0].icon, std::vector<int>({1, 0, 3, 0, 5, 1}));
  const Cons c = typical();
  EXPECT_EQ(back[0].con, std::vector<float>(c.begin(), c.end()));
}

TEST(PSS2B_GME, DataCheckLines) {
  struct Row {
    Icons ic;
    int con;
    float value;
    std::vector<std::string> lines; // the check lines after the header
  };
  const Row rows[] = {
      {speed_and_power(), VSTMAX, 1.0f, {" VSTMAX=      1.0000"}},
      {{-1, 5, 3, 0, 5, 1},
       -1,
       0,
       {" INPUT SIGNAL CODE=  -1", " INPUT SIGNAL CODE=  -1 FOR REMOTE BUS      5"}},
      {{0, 0, 0, 0, 5, 1}, -1, 0, {" BOTH INPUT SIGNAL CODES ARE ZERO"}},
      {{1, 0, 3, 0, 3, 3}, -1, 0, {" 'M' * 'N' IS GREATER THAN EIGHT   *** ERROR ***"}},
      {{1, 0, 3, 0, -1, 1}, -1, 0, {" 'M' IS LESS THAN ZERO   *** ERROR ***"}},
      {speed_and_power(), TW1, 0.0f, {" TW1=         0.0000     *** FATAL ERROR ***"}},
      {speed_and_power(), TW1, 20.0f, {" TW1=        20.0000"}},
      {{1, 0, 3, 0, 1, 2}, T9, 0.0f, {" T9=          0.0000     *** FATAL ERROR ***"}},
      {{1, 0, 3, 0, 0, 2}, T9, 0.0f, {" T9=          0.0000"}},
      {speed_and_power(), Xslip, -0.5f, {" Xslip=         -0.5000"}},
      {speed_and_power(), VSTMIN, -0.5f, {" VSTMIN=     -0.5000"}},
      {speed_and_power(), TW2, 20.0f, {" TW2=        20.0000"}},
      {speed_and_power(), TW3, 0.0f, {" TW3=         0.0000     *** FATAL ERROR ***"}},
      {speed_and_power(), TW4, 1.0f, {" TW4=         1.0000"}},
      {speed_and_power(), T6, 0.02f, {" T6=          0.0200"}},
      {speed_and_power(), T7, 0.0f, {" T7=          0.0000"}},
      {speed_and_power(), T8, 3.0f, {" T8=          3.0000"}},
      {speed_and_power(), T9, 2.0f, {" T9=          2.0000"}},
      {speed_and_power(), T1, 3.0f, {" T1=          3.0000"}},
      {speed_and_power(), T3, 0.01f, {" T3=          0.0100"}},
      {speed_and_power(), T2, 7.0f, {" T2=          7.0000"}},
      {speed_and_power(), T4, 0.01f, {" T4=          0.0100"}},
      {speed_and_power(), T10, 7.0f, {" T10=          7.0000"}},
      {speed_and_power(), T11, 0.01f, {" T11=          0.0100"}},
      {speed_and_power(), Tf, 0.01f, {" Tf=          0.0100"}},
      {{1, 0, 3, 0, 1, -1}, -1, 0, {" 'N' IS LESS THAN ZERO   *** ERROR ***"}},
  };
  for (const Row &r : rows) {
    Cons c = typical();
    if (r.con >= 0) c[static_cast<size_t>(r.con)] = r.value;
    Bench b(r.ic, c);
    b.call(7);
    SCOPED_TRACE(r.lines[0]);
    ASSERT_GE(b.report.size(), 3u + r.lines.size());
    EXPECT_EQ(b.report[2], " BUS    101  MACHINE 1 :");
    for (size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(b.report[3 + i], r.lines[i]);
    EXPECT_EQ(b.report[3 + r.lines.size()], ""); // the report follows
    EXPECT_EQ(b.report.size(), 3u + r.lines.size() + 13u);
  }
  // Nothing at all when every rule passes, and no DOCUHD asked; DOCUHD 1 silences a failure.
  Bench ok(speed_and_power(), typical());
  ok.e.docuhd = 1;
  ok.call(7);
  EXPECT_TRUE(ok.report.empty());
  Cons bad = typical();
  bad[VSTMAX] = 1.0f;
  Bench quiet(speed_and_power(), bad);
  quiet.e.docuhd = 1;
  quiet.call(7);
  EXPECT_TRUE(quiet.report.empty());
}
