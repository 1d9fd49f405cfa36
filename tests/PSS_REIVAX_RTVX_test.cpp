// PSS_REIVAX_RTVX through the stand-in engine, its machine held at the operating point and its
// quantities (BSFREQ at the terminal bus, PELEC, QELEC, ETERM) set between steps: the start at
// rest on a loaded machine, the same answer to the bus frequency as REIVAX_PSS2B gives to the
// speed when Xq is 0, the angle follower and its arctangent, the power state with M = 0 and with
// a bypassed washout, and the data check of Xq. The texts and the record are compared by the
// golden files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frame/fmath.h"
#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON positions, counted from 0.
// clang-format off
enum Con {
  Tfw, Tw1, Tp, M, Tr, T3, T4, T5, T6, T7, T8, K1, K2, Pemax, Pemin, Lmax, Lmin,
  SP, SA, SB, SN, Tdpu2, Tv, Vta, Vtar, Vtb, Vtbr, SR, Tdpu1, Tw2, Tw2p, Xq, kCons
};
// clang-format on
using Cons = std::array<float, kCons>;

// Binary-exact data that pass the check, the extras out of the way of a small signal. With the
// bench's P = 0.5, Q = 0.25 and V = 1, Xq = 4 gives P*Xq = V*V + Q*Xq = 2: an internal angle of
// atan(1)/W0 = (pi/4)/(100 pi) = 1/400.
Cons typical() {
  return {0.0f, 2.0f, 0.0f,   4.0f,   0.25f, 0.25f,   0.0625f, 0.5f,   0.125f,  0.125f, 0.5f,
          8.0f, 4.0f, 0.0f,   0.0f,   1.0f,  -1.0f,   0.0f,    0.875f, -0.875f, 0.0f,   1.0f,
          0.0f, 2.0f, 1.875f, 0.125f, 0.25f, 0.9375f, 1.0f,    4.0f,   4.0f,    4.0f};
}

// REIVAX_PSS2B's saturating data set (its test): blocking after 0.505 s, the non-linear reset
// after 0.205 s.
Cons saturating() {
  Cons c{};
  c[Tw1] = 10.0f;
  c[M] = 5.0f;
  c[K1] = c[K2] = 100.0f;
  c[Lmax] = 0.1f;
  c[Lmin] = -0.1f;
  c[SP] = 0.02f;
  c[SA] = 0.05f;
  c[SB] = -0.05f;
  c[SN] = -0.02f;
  c[Tdpu2] = 0.505f;
  c[Vta] = 1.1f;
  c[Vtar] = 1.05f;
  c[Vtb] = 0.9f;
  c[Vtbr] = 0.95f;
  c[SR] = 0.08f;
  c[Tdpu1] = 0.205f;
  c[Tw2] = 10.0f;
  c[Tw2p] = 1.0f;
  return c;
}

std::string record_text(const char *model, const Cons &c) {
  const bool rtvx = std::string(model) == "PSS_REIVAX_RTVX";
  std::string t =
      std::string("101 'USRMDL' 1  '") + model + "' 3 0 0 " + (rtvx ? "32 14 11" : "31 13 10");
  char buf[32];
  for (size_t i = 0; i < (rtvx ? c.size() : c.size() - 1); ++i) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(c[i]));
    t += buf;
  }
  return t + " /\n";
}

// One stabilizer on a machine at bus 101 ("UNO", 13.8 kV) held at P = 0.5, Q = 0.25, V = 1 on a
// 100 MVA base, the system base too.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> progress, report;
  std::vector<float> after_deriv; // VOTHSG as the derivative step left it

  explicit Bench(const Cons &c, float dt = 0.01f, float p = 50.0f,
                 const char *model = "PSS_REIVAX_RTVX") {
    Case cs;
    cs.buses.push_back({101, "UNO", 13.8f, 2});
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.p = p;
    m.q = 25.0f;
    cs.machines.push_back(m);
    cs.records = parse_records(record_text(model, c), "test");
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.on_call = [this](const Instance &, int mode) {
      if (mode == 3) after_deriv.push_back(VOTHSG(1));
    };
    e.load(cs, lib);
    DELT = dt;
  }
  Instance &x() { return e.instances()[0]; }
  float &S(int n) { return STATE(x().K + n); }
  float &dS(int n) { return DSTATE(x().K + n); }
  float &V(int n) { return VAR(x().L + n); }
};

// Internal angles over W0 (100 pi) and the angle follower's answer at DELT = 0.01,
// worked by hand from atan(P*Xq/(V*V + Q*Xq)) with Xq = 4 and V = 1.
constexpr float kAngleOfOne = 0.0025f;        // P 0.5, Q 0.25: atan(2/2) = pi/4, over 100 pi
constexpr float kAngleOfTwo = 0.00352416376f; // atan(2) = 1.10714872, over W0
// P 0.5 -> 1: the quotient goes from 1 to 2, the synthesized speed takes
// (atan 2 - atan 1)/(W0*0.01) = atan(1/3)/pi.
constexpr float kStepOfTwo = 0.10241638f;

// Every state and VAR cell of the slot.
std::vector<float> cells(Bench &b) {
  std::vector<float> v;
  for (int i = 0; i < 14; ++i) v.push_back(b.S(i));
  for (int i = 0; i < 11; ++i) v.push_back(b.V(i));
  return v;
}

} // namespace

TEST(PSS_REIVAX_RTVX, StartsAtRestOnALoadedMachine) {
  Bench b(typical());
  b.e.confine = true;
  b.e.initialise();
  EXPECT_EQ(NINTEG, b.x().K + 13);
  // x3 = Tw1*P/M, the ramp-tracking filter at rest for it, the angle follower on the angle.
  EXPECT_EQ(b.S(3), 0.25f);
  EXPECT_EQ(b.S(4), -0.1875f);
  for (int i = 5; i <= 7; ++i) EXPECT_EQ(b.S(i), 0.25f);
  EXPECT_NEAR(b.S(13), kAngleOfOne, 1e-9f);
  EXPECT_EQ(b.V(10), 0.0f);
  const std::vector<float> start = cells(b);
  for (int k = 0; k < 2000; ++k) {
    b.e.step();
    ASSERT_EQ(VOTHSG(1), 0.0f) << TIME;
    ASSERT_EQ(b.after_deriv.back(), 0.0f) << TIME;
    for (int i = 0; i < 14; ++i) ASSERT_EQ(b.dS(i), 0.0f) << "state " << i << " at " << TIME;
  }
  EXPECT_EQ(cells(b), start);
  EXPECT_TRUE(b.progress.empty());
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

namespace {

// A run of 3 s after a step of 0.01 pu in the speed input (BSFREQ for PSS_REIVAX_RTVX, SPEED for
// REIVAX_PSS2B) with a high terminal voltage, on an unloaded machine.
struct Answer {
  std::vector<float> outputs, after_deriv;
  std::vector<std::string> progress;
};
Answer speed_step(const char *model, const Cons &c) {
  Bench b(c, 0.01f, 0.0f, model);
  b.e.initialise();
  if (std::string(model) == "REIVAX_PSS2B")
    SPEED(1) = 0.01f;
  else
    BSFREQ(1) = 0.01f;
  ETERM(1) = 1.2f;
  Answer a;
  for (int k = 0; k < 300; ++k) {
    b.e.step();
    a.outputs.push_back(VOTHSG(1));
  }
  a.after_deriv = b.after_deriv;
  a.progress = b.progress;
  return a;
}

} // namespace

TEST(PSS_REIVAX_RTVX, WithoutXqAnswersTheBusFrequencyAsReivaxPss2bTheSpeed) {
  // No power, Xq = 0: the synthesized speed is the bus frequency deviation alone, and a step of
  // it gives REIVAX_PSS2B's answer to the same step of SPEED: every output, and with the
  // saturating data the blocking and non-linear reset cycle with its messages at the same times.
  for (const Cons &base : {typical(), saturating()}) {
    Cons c = base;
    c[Xq] = 0.0f;
    const Answer rtvx = speed_step("PSS_REIVAX_RTVX", c);
    const Answer pss = speed_step("REIVAX_PSS2B", c);
    EXPECT_EQ(rtvx.outputs, pss.outputs);
    EXPECT_EQ(rtvx.after_deriv, pss.after_deriv);
    EXPECT_NE(pss.outputs[5], 0.0f);
    ASSERT_EQ(rtvx.progress.size(), pss.progress.size());
    for (size_t i = 0; i < pss.progress.size(); ++i) {
      std::string want = pss.progress[i];
      if (!want.empty()) want.replace(1, 12, "PSS_REIVAX_RTVX");
      EXPECT_EQ(rtvx.progress[i], want);
    }
  }
  EXPECT_GE(speed_step("PSS_REIVAX_RTVX", saturating()).progress.size(), 8u);
}

TEST(PSS_REIVAX_RTVX, AngleFollowerTakesTheNewAngleInOneStepAtTheHundredthOfASecond) {
  // At DELT = 0.01 the follower divides by DELT itself: a PELEC step puts (d1 - d0)/DELT into the
  // synthesized speed for one step; the follower has then taken d1 (to rounding) and the next
  // step's term is far smaller.
  Bench b(typical());
  b.e.initialise();
  b.e.step();
  PELEC(1) = 1.0f;
  b.e.step();
  EXPECT_NEAR(b.V(10), kStepOfTwo, 1e-6f);
  EXPECT_NEAR(b.S(13), kAngleOfTwo, 1e-9f);
  const float first = b.V(10);
  b.e.step();
  EXPECT_LT(std::fabs(b.V(10)), 1e-4f * first);
}

TEST(PSS_REIVAX_RTVX, AngleFollowerLagsByAHundredthOfASecondBelowIt) {
  // At DELT = 0.005 the follower is a lag of 0.01 s: each step takes half the remaining angle,
  // so the speed term halves from step to step.
  Bench b(typical(), 0.005f);
  b.e.initialise();
  b.e.step();
  PELEC(1) = 1.0f;
  std::vector<float> term;
  for (int k = 0; k < 6; ++k) {
    b.e.step();
    term.push_back(b.V(10));
  }
  EXPECT_NEAR(term[0], kStepOfTwo, 1e-6f);
  for (size_t k = 1; k < term.size(); ++k) EXPECT_NEAR(term[k] / term[k - 1], 0.5f, 1e-3f) << k;
}

TEST(PSS_REIVAX_RTVX, AngleOfTheSquaredVoltageAndThePowersOnTheMachineBase) {
  // MBASE 200: PELEC 1 and QELEC -1 are P 0.5 and Q -0.5 on the machine base; with V = 2,
  // V*V + Q*Xq = 4 - 2 = 2 = P*Xq, the angle of atan(1) again.
  Bench b(typical());
  MBASE(1) = 200.0f;
  PELEC(1) = 1.0f;
  QELEC(1) = -1.0f;
  ETERM(1) = 2.0f;
  b.e.initialise();
  EXPECT_NEAR(b.S(13), kAngleOfOne, 1e-9f);
}

TEST(PSS_REIVAX_RTVX, AngleOfAZeroDenominatorIsZeroAndANegativeOneTakesTheSingleArctangent) {
  // Q*Xq = -V*V (Q -0.25): the denominator is exactly 0 and the angle 0. At Q 0 the quotient is
  // 2/1, at Q -0.5 it is 2/-1: the single-argument arctangent goes from atan 2 to -atan 2 (the
  // two-argument one would go on to pi - atan 2), a step of -2 atan(2)/(W0*DELT) = -0.70483275
  // in the synthesized speed.
  Bench b(typical());
  QELEC(1) = -0.25f;
  b.e.initialise();
  EXPECT_EQ(b.S(13), 0.0f);
  QELEC(1) = 0.0f;
  b.e.step();
  b.e.step();
  EXPECT_NEAR(b.S(13), kAngleOfTwo, 1e-9f);
  QELEC(1) = -0.5f;
  b.e.step();
  EXPECT_NEAR(b.V(10), -0.70483275f, 1e-6f);
  EXPECT_NEAR(b.S(13), -kAngleOfTwo, 1e-9f);
  for (float v : cells(b)) EXPECT_TRUE(std::isfinite(v));
}

TEST(PSS_REIVAX_RTVX, WithoutInertiaThePowerStateIsHeldAtZero) {
  // M = 0: the power enters unscaled and unwashed, state 3 stays 0, and the answer is
  // REIVAX_PSS2B's with the same data and Xq = 0 (its state 3 follows the power instead).
  Cons c = typical();
  c[M] = 0.0f;
  c[Xq] = 0.0f;
  std::vector<float> out[2];
  const char *models[] = {"PSS_REIVAX_RTVX", "REIVAX_PSS2B"};
  for (int m = 0; m < 2; ++m) {
    Bench b(c, 0.01f, 50.0f, models[m]);
    b.e.initialise();
    if (m == 0) {
      EXPECT_EQ(b.S(3), 0.0f);
    }
    for (int k = 0; k < 500; ++k) {
      if (k == 100) PELEC(1) = 0.6f;
      b.e.step();
      out[m].push_back(VOTHSG(1));
      if (m == 0) {
        ASSERT_EQ(b.S(3), 0.0f);
        ASSERT_EQ(b.dS(3), 0.0f);
      }
    }
  }
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(out[0][0], -1.0f); // -P through the gain, limited
}

TEST(PSS_REIVAX_RTVX, BypassedWashoutBlocksThePowerPath) {
  // Tw1 = 2*DELT with M not 0: the speed washout passes nothing, and so does the washed-out
  // integral of the power: its state is held at 0, and neither a power step nor the angle's
  // answer to it reaches the output.
  Cons c = typical();
  c[Tw1] = 0.02f;
  Bench b(c);
  b.e.confine = true;
  b.e.initialise();
  EXPECT_EQ(b.S(3), 0.0f);
  for (int i = 4; i <= 7; ++i) EXPECT_EQ(b.S(i), 0.0f);
  for (int k = 0; k < 500; ++k) {
    if (k == 100) PELEC(1) = 0.75f;
    b.e.step();
    ASSERT_EQ(VOTHSG(1), 0.0f) << TIME;
    ASSERT_EQ(b.after_deriv.back(), 0.0f) << TIME;
    ASSERT_EQ(b.S(3), 0.0f);
  }
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(PSS_REIVAX_RTVX, StaysInItsSlotOverALongRunAndSkipsAnOffLineMachine) {
  Bench b(typical());
  b.e.confine = true;
  b.e.initialise();
  for (int k = 0; k < 6000; ++k) {
    const float t = TIME;
    BSFREQ(1) = 0.002f * zov::fsin(6.0f * t);
    PELEC(1) = 0.5f + 0.1f * zov::fsin(1.3f * t);
    QELEC(1) = 0.25f + 0.05f * zov::fcos(0.7f * t);
    ETERM(1) = 1.0f + 0.02f * zov::fsin(0.9f * t);
    b.e.step();
    ASSERT_TRUE(std::isfinite(VOTHSG(1)));
  }
  EXPECT_NE(VOTHSG(1), 0.0f);
  NUMTRM(1) = 0;
  const std::vector<float> held = cells(b);
  const float out = VOTHSG(1);
  PELEC(1) = 0.9f;
  for (int k = 0; k < 10; ++k) b.e.step();
  EXPECT_EQ(VOTHSG(1), out);
  // Its cells untouched (the engine still integrates the states from their last derivatives).
  for (int i = 0; i < 11; ++i) EXPECT_EQ(b.V(i), held[static_cast<size_t>(14 + i)]) << i;
  for (int mode : {5, 6, 7, 8}) b.e.call(b.x(), mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(PSS_REIVAX_RTVX, DataCheckOfXqAfterTheSharedRules) {
  // Xq, the rule after REIVAX_PSS2B's 31: it passes at 0, fails just below it and on a NaN, and
  // its line follows the line of Tw2p, the last shared rule.
  struct Row {
    const char *what;
    std::vector<std::pair<int, float>> changes;
    std::vector<std::string> lines;
  } rows[] = {
      {"Xq = 0 passes", {{Xq, 0.0f}}, {}},
      {"Xq just below 0", {{Xq, -0.0625f}}, {" Xq =     -0.0625"}},
      {"a NaN Xq", {{Xq, NAN}}, {" Xq =         NaN"}},
      {"Tw2p and Xq negative",
       {{Tw2p, -0.5f}, {Xq, -0.25f}},
       {" Tw2p =     -0.5000", " Xq =     -0.2500"}},
  };
  for (const Row &r : rows) {
    zov::test::UnitBench b(record_text("PSS_REIVAX_RTVX", typical()),
                           {zov::test::unit(50.0f, 25.0f, 1.0f)}, 0.01f);
    for (const auto &[con, v] : r.changes) b.C(con + 1) = v;
    zov::test::expect_data_check(b, "PSS_REIVAX_RTVX", r.lines, r.what);
  }
}
