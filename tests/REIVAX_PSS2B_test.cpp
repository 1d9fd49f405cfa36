// REIVAX_PSS2B through the stand-in engine, its machine held at the operating point and its
// quantities (SPEED, PELEC, ETERM) set between steps: flat start, the step response against the
// transfer function, blocking and non-linear reset with their messages, the discrete lead of a
// bypassed lead-lag, the power path with a bypassed washout, and what the report and the data
// check write in each state (their bytes are the golden files').
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// CON positions, counted from 0.
// clang-format off
enum Con {
  Tfw, Tw1, Tp, M, Tr, T3, T4, T5, T6, T7, T8, K1, K2, Pemax, Pemin, Lmax, Lmin,
  SP, SA, SB, SN, Tdpu2, Tv, Vta, Vtar, Vtb, Vtbr, SR, Tdpu1, Tw2, Tw2p, kCons
};
// clang-format on
using Cons = std::array<float, kCons>;

// A data set that passes the check, its extras out of the way of a small signal.
Cons typical() {
  return {0.0f,  3.0f, 0.0f, 5.0f, 0.1f, 0.2f,  0.05f, 0.3f, 0.1f,  0.1f, 0.4f,
          10.0f, 5.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f,  0.9f, -0.9f, 0.0f, 1.0f,
          0.0f,  2.0f, 1.9f, 0.1f, 0.2f, 0.95f, 1.0f,  5.0f, 5.0f};
}

// A saturating data set for the blocking scenario: the measurement lags, the ramp-tracking filter
// and the lead-lags bypassed, a high gain, the output limited to +-0.1, blocking after 0.505 s and
// the non-linear reset after 0.205 s.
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

std::string record_text(int bus, const char *id, const Cons &c) {
  std::string t = std::to_string(bus) + " 'USRMDL' " + id + " 'REIVAX_PSS2B' 3 0 0 31 13 10";
  char buf[32];
  for (float v : c) {
    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    t += buf;
  }
  return t + " /\n";
}

// One machine per stabilizer, bus 101 ("UNO", 13.8 kV) and on, 50 MW on a 100 MVA base.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> progress, report;
  std::vector<float> after_deriv; // VOTHSG of machine 1 as the derivative step left it

  explicit Bench(const Cons &c, int machines = 1, float dt = 0.01f) {
    Case cs;
    std::string recs;
    for (int i = 0; i < machines; ++i) {
      cs.buses.push_back({101 + i, i == 0 ? "UNO" : "DOS", 13.8f, 2});
      Machine m;
      m.bus = 101 + i;
      m.id = std::to_string(i + 1);
      m.p = 50;
      cs.machines.push_back(m);
      recs += record_text(m.bus, m.id.c_str(), c);
    }
    cs.records = parse_records(recs, "test");
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.on_call = [this](const Instance &i, int mode) {
      if (mode == 3 && i.mc == 1) after_deriv.push_back(VOTHSG(1));
    };
    e.load(cs, lib);
    DELT = dt;
  }
  Instance &pss(int i = 0) { return e.instances()[static_cast<size_t>(i)]; }
  // Steps until TIME has passed `end` (the derivative step sees TIME before the step).
  void run_to(float end) {
    while (TIME + 0.5f * DELT < end) e.step();
  }
};

// ---- The transfer function, evaluated on its own ------------------------------------------

using Poly = std::vector<double>; // coefficients in ascending powers of s

Poly operator*(const Poly &a, const Poly &b) {
  Poly p(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) p[i + j] += a[i] * b[j];
  return p;
}

// Step response of N(s)/D(s) (strictly proper) to a step of size d at t = 0, sampled every h,
// from the controllable canonical form integrated by fourth-order Runge-Kutta with a fine step.
std::vector<double> step_response(const Poly &N, const Poly &D, double d, double h, int samples) {
  const size_t n = D.size() - 1;
  std::vector<double> a(n), b(n, 0.0);
  for (size_t i = 0; i < n; ++i) a[i] = D[i] / D[n];
  for (size_t i = 0; i < N.size(); ++i) b[i] = N[i] / D[n];
  auto f = [&](const std::vector<double> &x) {
    std::vector<double> dx(n);
    for (size_t i = 0; i + 1 < n; ++i) dx[i] = x[i + 1];
    double last = d;
    for (size_t i = 0; i < n; ++i) last -= a[i] * x[i];
    dx[n - 1] = last;
    return dx;
  };
  const int sub = 50;
  const double dt = h / sub;
  std::vector<double> x(n, 0.0), out;
  for (int k = 1; k <= samples; ++k) {
    for (int j = 0; j < sub; ++j) {
      auto add = [&](const std::vector<double> &v, double s) {
        std::vector<double> r(n);
        for (size_t i = 0; i < n; ++i) r[i] = x[i] + s * v[i];
        return r;
      };
      const auto k1 = f(x), k2 = f(add(k1, dt / 2)), k3 = f(add(k2, dt / 2)), k4 = f(add(k3, dt));
      for (size_t i = 0; i < n; ++i) x[i] += dt / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    double y = 0.0;
    for (size_t i = 0; i < n; ++i) y += b[i] * x[i];
    out.push_back(y);
  }
  return out;
}

// VOTHSG over 10 s after a speed step of 0.001 pu, stepped at h.
std::vector<double> speed_step_run(const Cons &c, float h) {
  Bench b(c, 1, h);
  b.e.initialise();
  SPEED(1) = 0.001f;
  std::vector<double> y;
  for (int k = 0, n = static_cast<int>(10.0f / h + 0.5f); k < n; ++k) {
    b.e.step();
    y.push_back(VOTHSG(1));
  }
  EXPECT_TRUE(b.progress.empty());
  return y;
}

std::string message(const char *tag, const char *word, const char *time) {
  return std::string(" REIVAX_PSS2B en la barra     101 [UNO         13.800] unidad 1 ") + tag +
         word + " a los " + time + " s.";
}

} // namespace

TEST(ReivaxPss2b, FlatStartHoldsZeroWithoutMessages) {
  Bench b(typical());
  b.e.confine = true;
  b.e.initialise();
  EXPECT_EQ(NINTEG, b.pss().K + 12);
  for (int k = 0; k < 1000; ++k) {
    b.e.step();
    ASSERT_EQ(VOTHSG(1), 0.0f) << "at " << TIME;
    ASSERT_EQ(b.after_deriv.back(), 0.0f) << "at " << TIME;
  }
  EXPECT_TRUE(b.progress.empty());
  EXPECT_TRUE(b.e.violations.empty());
}

TEST(ReivaxPss2b, SpeedStepFollowsTheTransferFunctionWithinTheEulerError) {
  // Washout 1, ramp-tracking filter, three lead-lags, gain and washout 2, with the measurement
  // lags bypassed and the power constant. The forward-Euler error halves with the step, and the
  // extrapolation of the two runs to a zero step meets the transfer function far closer.
  const Cons c = typical();
  auto lag = [](double T) { return Poly{1.0, T}; };
  auto washout = [](double T) { return Poly{0.0, T}; };
  const Poly N = Poly{c[K1]} * washout(c[Tw1]) * Poly{1.0, 4.0 * c[Tr]} * lag(c[T3]) * lag(c[T5]) *
                 lag(c[T7]) * washout(c[Tw2]);
  const Poly D = lag(c[Tw1]) * lag(c[Tr]) * lag(c[Tr]) * lag(c[Tr]) * lag(c[Tr]) * lag(c[T4]) *
                 lag(c[T6]) * lag(c[T8]) * lag(c[Tw2]);
  const float h = 0.005f;
  const std::vector<double> exact = step_response(N, D, 0.001, h, 2000);
  const std::vector<double> y1 = speed_step_run(c, h), y2 = speed_step_run(c, h / 2);
  ASSERT_EQ(y1.size(), exact.size());
  ASSERT_EQ(y2.size(), 2 * exact.size());
  double peak = 0.0, e1 = 0.0, e2 = 0.0, e0 = 0.0;
  for (size_t k = 0; k < exact.size(); ++k) {
    peak = std::fmax(peak, std::fabs(exact[k]));
    e1 = std::fmax(e1, std::fabs(y1[k] - exact[k]));
    e2 = std::fmax(e2, std::fabs(y2[2 * k + 1] - exact[k]));
    e0 = std::fmax(e0, std::fabs(2.0 * y2[2 * k + 1] - y1[k] - exact[k]));
  }
  EXPECT_GT(peak, 0.01);
  EXPECT_LT(e1, 0.05 * peak);
  EXPECT_NEAR(e2 / e1, 0.5, 0.05);
  EXPECT_LT(e0, 0.05 * e2);
}

TEST(ReivaxPss2b, BlocksAndReconnectsWithTheNonLinearReset) {
  // A speed step saturates the output at Lmax while the terminal voltage is high: the reset
  // switches on 0.205 s after the flags met, the blocking 0.505 s after; the zero output clears
  // the flags in the next derivative step, which reconnects the stabilizer and ends the reset,
  // and the cycle starts again. While the reset is active washout 2 runs with Tw2p.
  const Cons c = saturating();
  Bench b(c);
  b.e.confine = true;
  b.e.initialise();
  SPEED(1) = 0.01f;
  ETERM(1) = 1.2f;
  const int K = b.pss().K, L = b.pss().L;
  int reset_steps = 0;
  while (TIME + 0.005f < 1.1f) {
    b.e.step();
    // Washout 2 of g = K1*(x7 - p), the lead-lags passing their input; x11 before the step is
    // in STORE.
    const bool reset = VAR(L + 7) == 1.0f;
    reset_steps += reset;
    const float g = c[K1] * (STATE(K + 7) - (STATE(K + 2) / c[M] - STATE(K + 3)));
    ASSERT_EQ(DSTATE(K + 11), (g - STORE(K + 11)) / (reset ? c[Tw2p] : c[Tw2])) << TIME;
  }
  EXPECT_EQ(reset_steps, 31 + 31);
  const char *pss = ", estabilizador ";
  const char *rnl = ", reset no lineal ";
  const std::vector<std::string> want = {
      "", message(rnl, "activado", "  0.220"),    "", message(pss, "bloqueado", "  0.520"),
      "", message(pss, "reconectado", "  0.530"), "", message(rnl, "desactivado", "  0.530"),
      "", message(rnl, "activado", "  0.750"),    "", message(pss, "bloqueado", "  1.050"),
      "", message(pss, "reconectado", "  1.060"), "", message(rnl, "desactivado", "  1.060"),
  };
  EXPECT_EQ(b.progress, want);
  // The output: Lmax but for the blocked step (written 0 by both the derivative and the output
  // step of the call at 0.52 s).
  ASSERT_EQ(b.after_deriv.size(), 110u);
  for (size_t k = 0; k < b.after_deriv.size(); ++k) {
    const bool blocked = k == 52 || k == 105;
    EXPECT_EQ(b.after_deriv[k], blocked ? 0.0f : 0.1f) << k;
  }
  EXPECT_TRUE(b.e.violations.empty());
}

TEST(ReivaxPss2b, BlockingDelayWithRnlFlagsClearBlocksAndReconnectsInOneCall) {
  // SR above Lmax: the output never sets the reset flags, so each call past the delay writes
  // both messages and the stabilizer stays connected.
  Cons c = saturating();
  c[SR] = 0.5f;
  Bench b(c);
  b.e.initialise();
  SPEED(1) = 0.01f;
  ETERM(1) = 1.2f;
  b.run_to(0.54f);
  const char *pss = ", estabilizador ";
  const std::vector<std::string> want = {
      "", message(pss, "bloqueado", "  0.520"), "", message(pss, "reconectado", "  0.520"),
      "", message(pss, "bloqueado", "  0.530"), "", message(pss, "reconectado", "  0.530"),
  };
  EXPECT_EQ(b.progress, want);
  EXPECT_EQ(VOTHSG(1), 0.1f);
  for (float v : b.after_deriv) EXPECT_NE(v, 0.0f);
}

TEST(ReivaxPss2b, BypassedLeadLagLeadsByOneStep) {
  // Lead-lag 1 with T4 = 2*DELT (bypassed): the derivative step's output is the input plus T3
  // times its backward difference over DELT; once the state holds the input the lead is gone,
  // and the output step, which sees the stored input, has none.
  Cons c = typical();
  c[Tw1] = 1.0e6f; // washout 1 as good as open over two steps
  c[Tr] = 0.0f;
  c[T4] = 0.02f;
  c[T5] = c[T6] = c[T7] = c[T8] = 0.0f;
  c[Tw2] = 10.0f;
  c[Lmax] = 10.0f;
  c[Lmin] = -10.0f;
  Bench b(c);
  PELEC(1) = 0.0f;
  b.e.initialise();
  const float d = 0.001f;
  SPEED(1) = d;
  b.e.step();
  const float x11 = STATE(b.pss().K + 11);
  EXPECT_EQ(b.after_deriv[0], c[K1] * (d + c[T3] * (d - 0.0f) / DELT));
  EXPECT_EQ(VOTHSG(1), c[K1] * d - x11);
  b.e.step();
  EXPECT_EQ(b.after_deriv[1], c[K1] * d - x11);
}

TEST(ReivaxPss2b, FirstOutputsOfTheChain) {
  // The first derivative step's output for a speed step, through the gain band, the clamp and
  // the unscaled power term of M = 0 (all filters passing their input at the first instant).
  struct Row {
    const char *what;
    float p, pemin, pemax, lmin, lmax, m, speed, want;
  } rows[] = {
      {"K1 below the band", 0.5f, 0.6f, 0.9f, -1.0f, 1.0f, 5.0f, 0.001f, 0.01f},
      {"K2 inside the band", 0.5f, 0.4f, 0.9f, -1.0f, 1.0f, 5.0f, 0.001f, 0.005f},
      {"K1 at Pemin", 0.5f, 0.5f, 0.9f, -1.0f, 1.0f, 5.0f, 0.001f, 0.01f},
      {"K1 at Pemax", 0.5f, 0.1f, 0.5f, -1.0f, 1.0f, 5.0f, 0.001f, 0.01f},
      {"Lmax", 0.5f, 0.0f, 0.0f, -1.0f, 0.004f, 5.0f, 0.001f, 0.004f},
      {"Lmax wins over Lmin", 0.5f, 0.0f, 0.0f, 0.3f, 0.2f, 5.0f, 0.001f, 0.2f},
      {"M = 0: -K1*P", 0.5f, 0.0f, 0.0f, -10.0f, 1.0f, 0.0f, 0.0f, -5.0f},
      {"M = 0: -K1*P limited", 0.5f, 0.0f, 0.0f, -0.3f, 1.0f, 0.0f, 0.0f, -0.3f},
  };
  for (const Row &r : rows) {
    Cons c = typical();
    c[Tr] = 0.1f;
    c[T3] = c[T4] = c[T5] = c[T6] = c[T7] = c[T8] = 1.0f;
    c[K1] = 10.0f;
    c[K2] = 5.0f;
    c[Pemin] = r.pemin;
    c[Pemax] = r.pemax;
    c[Lmin] = r.lmin;
    c[Lmax] = r.lmax;
    c[M] = r.m;
    if (r.m != 0.0f) c[Tr] = 0.0f; // the speed step reaches the lead-lags at once
    Bench b(c);
    PELEC(1) = r.p;
    b.e.initialise();
    SPEED(1) = r.speed;
    b.e.step();
    EXPECT_NEAR(b.after_deriv[0], r.want, 1e-6f) << r.what;
  }
}

TEST(ReivaxPss2b, OutputAtABoundTakesTheBound) {
  // The clamp tests o <= Lmin and Lmax <= o inclusively: an output equal to a bound is replaced by
  // the bound. With a zero gain and a falling signal, g = 0*y3 is -0, and with Lmin = 0 (or
  // Lmax = 0) the written output is the bound's +0 in both the derivative and the output step.
  for (const bool at_lmax : {false, true}) {
    Cons c = typical();
    c[K1] = c[K2] = 0.0f;
    c[Tr] = 0.0f;
    (at_lmax ? c[Lmax] : c[Lmin]) = 0.0f;
    Bench b(c);
    b.e.initialise();
    SPEED(1) = -0.001f;
    for (int k = 0; k < 3; ++k) b.e.step();
    for (float v : b.after_deriv) EXPECT_FALSE(std::signbit(v)) << at_lmax;
    EXPECT_FALSE(std::signbit(VOTHSG(1))) << at_lmax;
  }
}

TEST(ReivaxPss2b, BypassedPowerWashoutContributesNothing) {
  // Tw1 = 2*DELT with M not 0: the power washout blocks like the speed washout, so a power step
  // leaves the output at 0 (the unwashed power would enter the filter otherwise).
  Cons c = typical();
  c[Tw1] = 0.02f;
  Bench b(c);
  b.e.initialise();
  b.run_to(1.0f);
  PELEC(1) = 0.7f;
  b.run_to(3.0f);
  for (float v : b.after_deriv) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(VOTHSG(1), 0.0f);
}

TEST(ReivaxPss2b, OffLineMachineKeepsItsOutput) {
  Bench b(saturating());
  b.e.initialise();
  SPEED(1) = 0.01f;
  b.e.step();
  ASSERT_EQ(VOTHSG(1), 0.1f);
  NUMTRM(1) = 0;
  const float x0 = STATE(b.pss().K);
  SPEED(1) = -0.01f;
  b.e.step();
  EXPECT_EQ(VOTHSG(1), 0.1f);
  EXPECT_EQ(STATE(b.pss().K), x0);
}

TEST(ReivaxPss2b, TwoSlotsRunAsEachAloneAndStayInTheirSlots) {
  Bench one(saturating());
  one.e.initialise();
  SPEED(1) = 0.01f;
  ETERM(1) = 1.2f;
  one.run_to(1.1f);
  const std::vector<float> alone = one.after_deriv;

  Bench two(saturating(), 2);
  two.e.confine = true;
  two.e.initialise();
  SPEED(1) = SPEED(2) = 0.01f;
  ETERM(1) = ETERM(2) = 1.2f;
  two.run_to(1.1f);
  EXPECT_EQ(two.after_deriv, alone);
  EXPECT_EQ(VOTHSG(2), VOTHSG(1));
  EXPECT_EQ(two.progress.size(), 2 * one.progress.size());
  for (int mode : {5, 6, 7, 8}) two.e.call(two.pss(1), mode);
  EXPECT_TRUE(two.e.violations.empty()) << two.e.violations.front();
}

// ---- Texts (their bytes are pinned by the golden files) ------------------------------------

TEST(ReivaxPss2b, Descriptions) {
  const Library lib(ZOV_LIBRARY);
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("REIVAX_PSS2B"), cons, icons);
  ASSERT_EQ(cons.size(), 31u);
  EXPECT_TRUE(icons.empty());
  EXPECT_EQ(cons[13][21], '\xE1') << cons[13]; // Pemax's "máxima": one byte per accent
}

TEST(ReivaxPss2b, ReportAndDataCheck) {
  // What MODE 5 and the data check write, row by row: the failing rules' lines after the header
  // and then the report (MODE 5's of the same data), the all-clear line, or nothing. Each bound
  // of a pair is met with equality in one row (0 passes every sign rule, a pair equal passes its
  // order), and each rule fails once by its sign alone and once by its order alone where its pair
  // allows it.
  enum Out { Nothing, LinesThenReport, AllClear };
  struct Row {
    const char *what;
    std::vector<std::pair<int, float>> changes;
    int mode, docuhd;
    Out out;
    std::vector<std::string> lines; // the failing rules' lines
  } rows[] = {
      {"the report, silenced by DOCUHD", {}, 5, 1, Nothing, {}},
      {"Pemin above Pemax; Vtbr negative and below Vtb",
       {{Pemin, 0.8f}, {Vtbr, -0.5f}},
       7,
       0,
       LinesThenReport,
       {" Pemax =      0.0000", " Pemin =      0.8000", " Vtb =      0.1000",
        " Vtbr =     -0.5000"}},
      {"Vtb and Vtbr in order but negative",
       {{Vtb, -0.5f}, {Vtbr, -0.25f}},
       7,
       0,
       LinesThenReport,
       {" Vtb =     -0.5000", " Vtbr =     -0.2500"}},
      {"Vtbr positive but below Vtb, the order rule of Vtbr alone",
       {{Vtbr, 0.05f}},
       7,
       0,
       LinesThenReport,
       {" Vtb =      0.1000", " Vtbr =      0.0500"}},
      {"Vtbr = Vtb = 0 passes", {{Vtb, 0.0f}, {Vtbr, 0.0f}}, 7, 0, AllClear, {}},
      {"Pemax and Pemin in order but negative",
       {{Pemax, -0.0625f}, {Pemin, -0.125f}},
       7,
       0,
       LinesThenReport,
       {" Pemax =     -0.0625", " Pemin =     -0.1250"}},
      {"Lmax just below 0", {{Lmax, -0.0625f}}, 7, 0, LinesThenReport, {" Lmax =     -0.0625"}},
      {"Lmin just above 0", {{Lmin, 0.0625f}}, 7, 0, LinesThenReport, {" Lmin =      0.0625"}},
      {"Lmax positive but below Lmin, the order rule of Lmax",
       {{Lmax, 0.25f}, {Lmin, 0.5f}},
       7,
       0,
       LinesThenReport,
       {" Lmax =      0.2500", " Lmin =      0.5000"}},
      {"Lmin negative but above Lmax, the order rule of Lmin",
       {{Lmax, -0.5f}, {Lmin, -0.25f}},
       7,
       0,
       LinesThenReport,
       {" Lmax =     -0.5000", " Lmin =     -0.2500"}},
      {"Lmax = Lmin = 0 passes", {{Lmax, 0.0f}, {Lmin, 0.0f}}, 7, 0, AllClear, {}},
      {"SP above SA, both positive",
       {{SP, 0.5f}, {SA, 0.25f}},
       7,
       0,
       LinesThenReport,
       {" SP =      0.5000", " SA =      0.2500"}},
      {"SP and SA in order but negative",
       {{SP, -0.125f}, {SA, -0.0625f}},
       7,
       0,
       LinesThenReport,
       {" SP =     -0.1250", " SA =     -0.0625"}},
      {"SP = SA = 0 passes", {{SP, 0.0f}, {SA, 0.0f}}, 7, 0, AllClear, {}},
      {"SB above SN, both negative",
       {{SB, -0.25f}, {SN, -0.5f}},
       7,
       0,
       LinesThenReport,
       {" SB =     -0.2500", " SN =     -0.5000"}},
      {"SB and SN in order but positive",
       {{SB, 0.125f}, {SN, 0.25f}},
       7,
       0,
       LinesThenReport,
       {" SB =      0.1250", " SN =      0.2500"}},
      {"SB = SN = 0 passes", {{SB, 0.0f}, {SN, 0.0f}}, 7, 0, AllClear, {}},
      {"Vtar above Vta",
       {{Vta, 2.0f}, {Vtar, 2.25f}},
       7,
       0,
       LinesThenReport,
       {" Vta =      2.0000", " Vtar =      2.2500"}},
      {"Vta and Vtar in order but negative",
       {{Vta, -0.0625f}, {Vtar, -0.125f}},
       7,
       0,
       LinesThenReport,
       {" Vta =     -0.0625", " Vtar =     -0.1250"}},
      {"Vta = Vtar = 0 passes", {{Vta, 0.0f}, {Vtar, 0.0f}}, 7, 0, AllClear, {}},
      {"a failure silenced by DOCUHD", {{Pemin, 0.8f}, {Vtbr, -0.5f}}, 7, 1, Nothing, {}},
      {"every one-sided rule at 0 passes",
       {{Tfw, 0.0f},
        {Tw1, 0.0f},
        {Tp, 0.0f},
        {M, 0.0f},
        {Tr, 0.0f},
        {T3, 0.0f},
        {T4, 0.0f},
        {T5, 0.0f},
        {T6, 0.0f},
        {T7, 0.0f},
        {T8, 0.0f},
        {K1, 0.0f},
        {K2, 0.0f},
        {Tdpu2, 0.0f},
        {Tv, 0.0f},
        {SR, 0.0f},
        {Tdpu1, 0.0f},
        {Tw2, 0.0f},
        {Tw2p, 0.0f}},
       7,
       0,
       AllClear,
       {}},
      {"Tfw just below 0", {{Tfw, -0.0625f}}, 7, 0, LinesThenReport, {" Tfw =     -0.0625"}},
      {"a NaN fails its rule", {{Tfw, NAN}}, 7, 0, LinesThenReport, {" Tfw =         NaN"}},
      {"all clear, DOCUHD not asked", {}, 7, 1, AllClear, {}},
      {"all clear in MODE 9", {}, 9, 1, AllClear, {}},
      {"all clear in MODE 100", {}, 100, 1, AllClear, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Bench b(typical());
    for (const auto &[con, v] : r.changes) CON(b.pss().J + con) = v;
    b.e.call(b.pss(), 5);
    const std::vector<std::string> report = b.report;
    ASSERT_GE(report.size(), 5u);
    EXPECT_NE(report[4].find(" 101 UNO          13.800 1 "), std::string::npos) << report[4];
    b.report.clear();
    b.e.docuhd = r.docuhd;
    b.e.call(b.pss(), r.mode);
    if (r.out == Nothing) {
      EXPECT_TRUE(b.report.empty());
    } else if (r.out == LinesThenReport) {
      std::vector<std::string> want = {"", "", " BUS    101  MACHINE 1 :"};
      want.insert(want.end(), r.lines.begin(), r.lines.end());
      want.insert(want.end(), report.begin(), report.end());
      EXPECT_EQ(b.report, want);
    } else {
      // Two lines, the second naming this unit's bus, its "máquina" with an accent of one byte.
      ASSERT_EQ(b.report.size(), 2u);
      EXPECT_EQ(b.report[0], "");
      const size_t bus = b.report[1].find("[UNO         13.800] m");
      ASSERT_NE(bus, std::string::npos) << b.report[1];
      EXPECT_EQ(b.report[1][bus + 22], '\xE1') << b.report[1];
    }
  }
}
