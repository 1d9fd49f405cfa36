// FUJI_OEL1 and FUJI_UEL1 through the stand-in engine. Most tests hold the machine at its
// operating point and set its powers between steps; one runs the over-excitation limiter with an
// ALSTOM_HPC840 exciter on a one-axis machine. Each behaviour is checked on both sides of the
// line: the under-excitation limiter mirrors the over-excitation one (Q and the VREF steps of the
// opposite sign). The texts are compared byte for byte by the golden files (tests/golden/).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/fmath.h"
#include "standin/standin.h"

using namespace zov::sim;

namespace {

// CON positions, counted from 0.
enum Con { Tp, Tq, Offset, Alfa, T1, T2, Kv, Kd, kCons };
using Cons = std::array<float, kCons>;

// Binary-exact data: the line Q = 1 - P/tan(45 degrees) on the over-excitation side, its mirror
// Q = P/tan(45 degrees) - 1 on the under-excitation side; at P = 0.8 the line is at +-0.2.
Cons typical() { return {0.0f, 0.0f, 1.0f, 45.0f, 0.5f, 0.25f, 0.0078125f, 0.015625f}; }

// One side of the line as the tests see it: Q beyond the line is q_sign times a positive value,
// and each VREF step is step_sign times Kv.
struct Side {
  const char *name;
  int type;
  bool over;
  float q_sign;
  float step_sign;
};
const Side kSides[] = {{"FUJI_OEL1", 10, true, 1.0f, -1.0f}, {"FUJI_UEL1", 9, false, -1.0f, 1.0f}};

std::string record_text(const Side &side, const char *id, const Cons &c) {
  std::string t = std::string("101 'USRMDL' ") + id + "'" + side.name + "' " +
                  std::to_string(side.type) + " 0 0 8 3 1";
  char buf[32];
  for (float v : c) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    t += buf;
  }
  return t + " /\n";
}

// A limiter on a machine held at P = 0.8 on a 128 MVA base, the system base too, so that the
// machine-base powers are the engine's exactly; its reactive power is set by the test.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Engine e;
  Case cs;
  const Side &side;
  Cons c;
  std::vector<std::string> report;

  Bench(const Side &sd, const Cons &data, float dt, float q, std::vector<Event> events = {},
        const char *id = "1")
      : side(sd), c(data) {
    cs.sbase = 128;
    cs.buses = {{101, "UNO", 13.8f, 2}};
    Machine m;
    m.bus = 101;
    m.id = id;
    m.mbase = 128;
    m.p = 0.8f * 128.0f;
    m.q = q * 128.0f;
    cs.machines = {m};
    cs.records = parse_records(record_text(side, id, c), "test");
    cs.events = std::move(events);
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.load(cs, lib);
    attach_network(e);
    DELT = dt;
    VREF(1) = 1.0f;
  }
  Instance &x() { return e.instances()[0]; }
  float &S(int n) { return STATE(x().K + n); }
  float &dS(int n) { return DSTATE(x().K + n); }
  float &timer() { return VAR(x().L); }
  // The limit line at the filtered power x0, as the limiter forms it.
  float qlim(float x0) const {
    const float t = zov::ftan(c[Alfa] * 0.017453292f);
    return side.over ? c[Offset] - x0 / t : x0 / t - c[Offset];
  }
  // Sets Q, the machine-base Q the limiter forms, (QELEC*SBASE)/MBASE, being exactly q.
  void set_q(float q) {
    QELEC(1) = q;
    ASSERT_EQ((QELEC(1) * SBASE) / MBASE(1), q);
  }
  // Steps until the next derivative step runs at TIME t (DELT a power of two: TIME is exact).
  void step_to(float t) {
    while (TIME < t) e.step();
  }
};

// The value one float further beyond the line (away from the inside) than v.
float beyond(const Side &s, float v) { return std::nextafter(v, s.q_sign * 1e9f); }
float inward(const Side &s, float v) { return std::nextafter(v, -s.q_sign * 1e9f); }

// The TIME after each step in which VREF changed, and whether each change was exactly one step.
struct Steps {
  std::vector<float> times;
  bool exact = true;
};
Steps run_recording(Bench &b, float end) {
  Steps s;
  while (TIME + 0.5f * DELT < end) {
    const float before = VREF(1);
    b.e.step();
    if (VREF(1) != before) {
      s.times.push_back(TIME);
      const float kv = b.c[Kv];
      s.exact = s.exact && VREF(1) == (b.side.over ? before - kv : before + kv);
    }
  }
  return s;
}

} // namespace

TEST(FUJI_OEL1, FlatStartInsideTheLineHoldsEverythingFor20s) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Cons c = typical();
    c[Tp] = c[Tq] = 0.05f;
    Bench b(side, c, 0.01f, side.q_sign * 0.1f);
    b.e.confine = true;
    VOEL(1) = 0.0f;
    VUEL(1) = 7.0f;
    b.e.initialise();
    EXPECT_EQ(NINTEG, b.x().K + 2);
    const float x0 = b.S(0), x1 = b.S(1);
    EXPECT_EQ(x0, 0.8f);
    EXPECT_EQ(x1, side.q_sign * 0.1f);
    for (int k = 0; k < 2000; ++k) {
      b.e.step();
      ASSERT_EQ(b.timer(), 9999.0f) << TIME;
      ASSERT_EQ(VREF(1), 1.0f) << TIME;
      ASSERT_EQ(side.over ? VOEL(1) : VUEL(1), side.over ? 100000.0f : 0.0f) << TIME;
      ASSERT_EQ(b.S(0), x0);
      ASSERT_EQ(b.S(1), x1);
      ASSERT_EQ(b.S(2), 0.0f);
      ASSERT_EQ(b.dS(2), 0.0f);
    }
    EXPECT_EQ(side.over ? VUEL(1) : VOEL(1), side.over ? 7.0f : 0.0f); // the other one untouched
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(FUJI_OEL1, StepsVrefByKvOneStepAfterT1PlusT2ThenEveryT2) {
  // DELT = 1/128: the crossing's derivative step at TIME 1 starts the timer, the sequencer runs
  // from the derivative step at 1.5 + DELT and reaches T2 in the output step at 1.75 + DELT.
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Bench b(side, typical(), 0.0078125f, side.q_sign * 0.1f);
    b.e.initialise();
    b.step_to(1.0f);
    b.set_q(side.q_sign * 0.3f);
    const Steps s = run_recording(b, 3.0f);
    EXPECT_EQ(b.timer(), 1.0f);
    EXPECT_EQ(s.times,
              (std::vector<float>{1.7578125f, 2.0078125f, 2.2578125f, 2.5078125f, 2.7578125f}));
    EXPECT_TRUE(s.exact);
    EXPECT_EQ(VREF(1), 1.0f + side.step_sign * 5.0f * 0.0078125f);
  }
}

TEST(FUJI_OEL1, SequencerSumsItsStepsInSinglePrecision) {
  // At DELT = 0.01 a hundred steps of the sequencer give 0.99999934, short of T2 = 1, so the
  // steps come every 101 time steps.
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Cons c = typical();
    c[T2] = 1.0f;
    Bench b(side, c, 0.01f, side.q_sign * 0.3f);
    b.e.initialise();
    std::vector<int> at;
    for (int k = 1; k <= 600; ++k) {
      const float before = VREF(1);
      b.e.step();
      if (VREF(1) != before) at.push_back(k);
    }
    ASSERT_EQ(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 101);
  }
}

TEST(FUJI_OEL1, StartsOnlyBeyondTheLineAndResetsOnlyInsideTheDeadBand) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Bench b(side, typical(), 0.0078125f, side.q_sign * 0.1f);
    b.e.initialise();
    const float qlim = b.qlim(0.8f);
    // On the line: no start.
    b.set_q(qlim);
    b.step_to(2.0f);
    EXPECT_EQ(b.timer(), 9999.0f);
    EXPECT_EQ(VREF(1), 1.0f);
    // One float beyond: started at this derivative step's TIME.
    b.set_q(beyond(side, qlim));
    b.e.step();
    EXPECT_EQ(b.timer(), 2.0f);
    // Inside the line, but exactly at the dead band's edge: still running, stepping.
    const float edge = side.over ? qlim - b.c[Kd] : qlim + b.c[Kd];
    b.set_q(edge);
    b.step_to(3.0f);
    EXPECT_EQ(b.timer(), 2.0f);
    EXPECT_NE(VREF(1), 1.0f);
    EXPECT_EQ(b.dS(2), 1.0f);
    // One float further inside: reset in this derivative step.
    const float vref = VREF(1);
    b.set_q(inward(side, edge));
    b.e.step();
    EXPECT_EQ(b.timer(), 9999.0f);
    EXPECT_EQ(b.S(2), 0.0f);
    EXPECT_EQ(b.dS(2), 0.0f);
    b.step_to(5.0f);
    EXPECT_EQ(VREF(1), vref); // the steps made remain
  }
}

TEST(FUJI_OEL1, ReleasedWhenTheBreakerOpensKeepingItsSteps) {
  // Beyond the line from the start; the breaker opens at 2 s and P and Q drop to 0: the
  // filtered Q falls through its lag while the line moves out with the filtered P, and the reset
  // comes in the first derivative step with x1 inside the line by more than Kd.
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Cons c = typical();
    c[Tp] = 0.1f;
    c[Tq] = 0.4f;
    Event open;
    open.kind = Event::OpenBreaker;
    open.time = 2.0f;
    open.bus = 101;
    open.id = "1";
    Bench b(side, c, 0.0078125f, side.q_sign * 0.3f, {open});
    b.e.confine = true;
    int call = 0, inside_at = 0, reset_at = 0;
    b.e.on_call = [&](const Instance &, int mode) {
      if (mode != 2) return;
      ++call;
      const float x1 = b.S(1), lim = b.qlim(b.S(0));
      const bool inside = side.over ? x1 < lim - b.c[Kd] : x1 > lim + b.c[Kd];
      if (inside && inside_at == 0) inside_at = call;
    };
    b.e.initialise();
    const Steps s = run_recording(b, 1.999f);
    ASSERT_EQ(s.times.size(), 5u); // from 0.7578125 s every 0.25 s
    float vref = 0.0f;
    while (TIME < 4.0f) {
      b.e.step();
      if (b.timer() == 9999.0f && reset_at == 0) {
        reset_at = call;
        vref = VREF(1);
      }
    }
    EXPECT_GT(inside_at, 256); // after the opening
    EXPECT_EQ(reset_at, inside_at);
    EXPECT_EQ(VREF(1), vref);
    EXPECT_EQ(b.S(2), 0.0f);
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(FUJI_OEL1, ExciterFollowsTheStepsUntilQIsBackInside) {
  // The case's unit 1: a one-axis machine with ALSTOM_HPC840, its limit line at Q = 0.367; the
  // infinite bus drops by 0.04 pu at 1 s and the exciter's voltage regulation pushes Q beyond.
  Library lib(ZOV_LIBRARY);
  Case cs = load_case(std::string(ZOV_SOURCE_DIR) + "/tests/cases/fuji_oel1.case");
  Event drop;
  drop.kind = Event::StepVinf;
  drop.time = 1.0f;
  drop.bus = 101;
  drop.id = "1";
  drop.value = -0.04f;
  cs.events = {drop};
  Engine e;
  e.load(cs, lib);
  attach_network(e);
  DELT = 0.01f;
  e.confine = true;
  e.initialise();
  const Instance &lim = e.instance("FUJI_OEL1", 101);
  const float vref0 = VREF(1), kv = CON(lim.J + Kv);
  int steps = 0;
  float last = 0.0f, crossed = 0.0f;
  while (TIME + 0.005f < 20.0f) {
    const float before = VREF(1);
    e.step();
    if (crossed == 0.0f && VAR(lim.L) != 9999.0f) crossed = VAR(lim.L);
    if (VREF(1) != before) {
      ++steps;
      last = TIME;
      ASSERT_EQ(VREF(1), before - kv) << TIME;
    }
  }
  EXPECT_GE(crossed, 1.0f);
  ASSERT_GE(steps, 1);
  EXPECT_EQ(VREF(1), vref0 - static_cast<float>(steps) * kv);
  EXPECT_GT(last, crossed + 3.0f); // T1 + T2 after the crossing
  EXPECT_LT(last, 15.0f);
  // Idle again, Q back inside its line by more than Kd.
  EXPECT_EQ(VAR(lim.L), 9999.0f);
  const float x0 = STATE(lim.K), x1 = STATE(lim.K + 1);
  const float qlim = 1.2f - x0 / zov::ftan(45.0f * 0.017453292f);
  EXPECT_LT(x1, qlim - 0.02f);
  EXPECT_EQ(VOEL(1), 100000.0f);
  EXPECT_TRUE(e.violations.empty()) << e.violations.front();
}

TEST(FUJI_OEL1, NonPositiveT2StepsInEveryOutputStepWhileStepping) {
  // T2 <= 0: a step in every output step once the sequencer runs; none while idle or while T1
  // runs.
  for (const Side &side : kSides) {
    for (float t2 : {0.0f, -1.0f}) {
      SCOPED_TRACE(std::string(side.name) + " T2 " + std::to_string(t2));
      Cons c = typical();
      c[T2] = t2;
      Bench b(side, c, 0.0078125f, side.q_sign * 0.1f);
      b.e.initialise();
      b.step_to(1.0f);
      EXPECT_EQ(VREF(1), 1.0f); // idle
      b.set_q(side.q_sign * 0.3f);
      const Steps s = run_recording(b, 2.0f);
      ASSERT_FALSE(s.times.empty());
      EXPECT_EQ(s.times.front(), 1.5f + 2.0f * 0.0078125f);
      EXPECT_EQ(s.times.size(), 63u); // every output step from there to 2 s
      EXPECT_TRUE(s.exact);
      b.set_q(0.0f);
      b.e.step();
      const float vref = VREF(1);
      b.step_to(3.0f);
      EXPECT_EQ(VREF(1), vref);
    }
  }
}

TEST(FUJI_OEL1, LagsAtTwiceTheStepFollowTheirInputExactly) {
  for (const Side &side : kSides) {
    for (int which : {Tp, Tq}) {
      for (bool at_bound : {true, false}) {
        SCOPED_TRACE(std::string(side.name) + (which == Tp ? " Tp" : " Tq") +
                     (at_bound ? " = 2*DELT" : " just above"));
        Cons c = typical();
        c[which] = at_bound ? 0.02f : std::nextafter(0.02f, 1.0f);
        Bench b(side, c, 0.01f, side.q_sign * 0.1f);
        b.e.initialise();
        b.e.step();
        PELEC(1) = 0.7f;
        b.set_q(side.q_sign * 0.05f);
        b.e.step();
        const float p = PELEC(1), q = QELEC(1);
        const float x = b.S(which == Tp ? 0 : 1), u = which == Tp ? p : q;
        if (at_bound) {
          EXPECT_EQ(x, u);
          EXPECT_EQ(b.dS(which == Tp ? 0 : 1), 0.0f);
        } else {
          EXPECT_NE(x, u);
        }
      }
    }
  }
}

TEST(FUJI_OEL1, LineWithoutSlopeOrBeyondTheRealsLimitsNothing) {
  // tan(Alfa) = 0 would put the line at infinity (x0 > 0), or make it undefined (x0 = 0); so
  // would a slope too steep for a real. The limiter stays idle whatever Q is.
  struct Row {
    float alfa, p, q;
  };
  const Row rows[] = {{0.0f, 0.8f, 0.3f},   {0.0f, 0.8f, -0.3f}, {-0.0f, 0.8f, 0.3f},
                      {0.0f, 0.0f, 0.3f},   {0.0f, 0.0f, -0.3f}, {1e-38f, 0.8f, 0.3f},
                      {1e-38f, 0.8f, -0.3f}};
  for (const Side &side : kSides) {
    for (const Row &r : rows) {
      SCOPED_TRACE(std::string(side.name) + " Alfa " + std::to_string(r.alfa) + " P " +
                   std::to_string(r.p) + " Q " + std::to_string(r.q));
      Cons c = typical();
      c[Alfa] = r.alfa;
      Bench b(side, c, 0.01f, r.q);
      PELEC(1) = r.p;
      b.e.initialise();
      for (int k = 0; k < 500; ++k) b.e.step();
      EXPECT_EQ(b.timer(), 9999.0f);
      EXPECT_EQ(VREF(1), 1.0f);
      EXPECT_EQ(b.S(2), 0.0f);
    }
  }
}

TEST(FUJI_OEL1, TrippedMachineKeepsTheStepsMadeAndIsLeftAlone) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Event trip;
    trip.kind = Event::Trip;
    trip.time = 1.5f;
    trip.bus = 101;
    trip.id = "1";
    Bench b(side, typical(), 0.0078125f, side.q_sign * 0.3f, {trip});
    b.e.initialise();
    b.step_to(1.5f);
    const float vref = VREF(1), timer = b.timer(), x2 = b.S(2);
    ASSERT_NE(vref, 1.0f);
    VOEL(1) = VUEL(1) = 5.0f;
    b.step_to(3.0f);
    EXPECT_LE(NUMTRM(1), 0);
    EXPECT_EQ(VREF(1), vref);
    EXPECT_EQ(b.timer(), timer);
    EXPECT_EQ(VOEL(1), 5.0f);
    EXPECT_EQ(VUEL(1), 5.0f);
    // The sequencer's state goes on integrating its last derivative in the engine, but no step
    // is made while the machine is off line.
    EXPECT_GE(b.S(2), x2);
  }
}

TEST(FUJI_OEL1, StaleSequencerDerivativeFromAnEarlierRunDoesNotStepAnIdleLimiter) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Bench b(side, typical(), 0.01f, side.q_sign * 0.1f);
    DSTATE(b.x().K + 2) = 1.0f;
    b.e.initialise();
    for (int k = 0; k < 300; ++k) b.e.step();
    EXPECT_EQ(VREF(1), 1.0f);
    EXPECT_EQ(b.S(2), 0.0f);
  }
}

TEST(FUJI_OEL1, StaysInItsSlotOverALongRunBeyondTheLine) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Cons c = typical();
    c[Tp] = c[Tq] = 0.05f;
    Bench b(side, c, 0.01f, side.q_sign * 0.3f);
    b.e.confine = true;
    b.e.initialise();
    const Steps s = run_recording(b, 120.0f);
    EXPECT_GT(s.times.size(), 400u); // VREF walks as long as Q stays beyond the line
    EXPECT_TRUE(s.exact);
    for (int mode : {5, 6, 7, 8}) b.e.call(b.x(), mode);
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(FUJI_OEL1, RecordReadsBackWithATwoCharacterIdentifier) {
  for (const Side &side : kSides) {
    SCOPED_TRACE(side.name);
    Cons c = typical();
    c[Tp] = 0.05f;
    c[Kd] = 125000.0f; // exponent form
    Bench b(side, c, 0.01f, 0.0f, {}, "G1");
    b.e.call(b.x(), 6);
    ASSERT_EQ(b.report.size(), 4u);
    EXPECT_EQ(b.report[0], std::string("    101 'USRMDL' G1'") + side.name + "' " +
                               (side.over ? "10" : "9") + " 0    0 8 3 1");
    std::string text;
    for (const std::string &l : b.report) text += l + "\n";
    const std::vector<Record> back = parse_records(text, "record");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].model, side.name);
    EXPECT_EQ(back[0].id, "G1");
    EXPECT_EQ(back[0].type, side.type);
    EXPECT_EQ(back[0].nc, 8);
    EXPECT_EQ(back[0].ns, 3);
    EXPECT_EQ(back[0].nv, 1);
    EXPECT_EQ(back[0].con, std::vector<float>(c.begin(), c.end()));
  }
}

TEST(FUJI_OEL1, CheckFailsJustBelowTwiceTheStepAndPassesAtIt) {
  for (const Side &side : kSides) {
    for (bool below : {true, false}) {
      SCOPED_TRACE(std::string(side.name) + (below ? " below" : " at 2*DELT"));
      Cons c = typical();
      c[Tp] = below ? std::nextafter(0.02f, 0.0f) : 0.02f;
      Bench b(side, c, 0.01f, 0.0f);
      b.e.call(b.x(), 7);
      if (below) {
        // The check header and its line, then the parameter report as MODE 5 writes it.
        std::vector<std::string> want = {"", "", " BUS    101  MACHINE 1 :", " Tp =      0.0200"};
        const std::vector<std::string> check = b.report;
        b.report.clear();
        b.e.call(b.x(), 5);
        ASSERT_FALSE(b.report.empty());
        want.insert(want.end(), b.report.begin(), b.report.end());
        EXPECT_EQ(check, want);
      } else {
        const std::vector<std::string> want = {
            "", std::string(" ") + side.name +
                    " en la barra     101 [UNO         13.800] máquina 1  no se detectaron "
                    "parámetros sospechosos."};
        EXPECT_EQ(b.report, want);
      }
    }
  }
}
