// The linear control blocks on the engine arrays: exact values of single calls, the Euler
// recursion over a few steps, bypass edges, and step responses against their continuous forms.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/linear.h"
#include "blocks/trapezoid.h"
#include "tests/blocks_bench.h"

using namespace zov;
using zov::test::BlockBench;

namespace {

constexpr int k = 3;
constexpr float kUntouched = 7.0f; // a derivative left from before, to see whether it is kept
constexpr float kNaN = __builtin_nanf(""); // a constant without a value

struct Cell {
  float state, store, dstate;
};

void expect_cell(const Cell &c, const char *what) {
  EXPECT_EQ(STATE(k), c.state) << what;
  EXPECT_EQ(STORE(k), c.store) << what;
  EXPECT_EQ(DSTATE(k), c.dstate) << what;
}

} // namespace

TEST(BlocksLinear, StateForcing) {
  struct Row {
    const char *name;
    Forcing f;
    Cell after;
  } rows[] = {
      {"full", Forcing::Full, {5.0f, 5.0f, 0.0f}},
      {"without derivative", Forcing::KeepDerivative, {5.0f, 5.0f, 3.0f}},
      {"deferred", Forcing::Deferred, {1.0f, 5.0f, 0.0f}},
      {"freeze", Forcing::Freeze, {1.0f, 2.0f, 0.0f}},
      {"to zero", Forcing::ToZero, {0.0f, 0.0f, 0.0f}},
  };
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, 1.0f, 2.0f, 3.0f);
    force(k, 5.0f, r.f);
    expect_cell(r.after, r.name);
  }
  // The named forms are the same rules.
  BlockBench b;
  b.set(k, 1.0f, 2.0f, 3.0f);
  force_keep_derivative(k, 4.0f);
  expect_cell({4.0f, 4.0f, 3.0f}, "named without derivative");
  force_deferred(k, 6.0f);
  expect_cell({4.0f, 6.0f, 0.0f}, "named deferred");
  DSTATE(k) = 1.0f;
  freeze(k);
  expect_cell({4.0f, 6.0f, 0.0f}, "named freeze");
  force_zero(k);
  expect_cell({0.0f, 0.0f, 0.0f}, "named to zero");
}

TEST(BlocksLinear, LagBypassVariants) {
  // One derivative step from x = 0.25 with u = 1 and DELT = 0.01 (2*DELT = 0.02).
  const float x = 0.25f, u = 1.0f;
  struct Row {
    float T;
    Bypass b;
    Forcing f;
    float y;
    Cell after;
  } rows[] = {
      {0.02f, Bypass::Inclusive, Forcing::Full, u, {u, u, 0.0f}},
      {0.02f, Bypass::Strict, Forcing::Full, x, {x, x, (u - x) / 0.02f}},
      {0.0199f, Bypass::Strict, Forcing::Full, u, {u, u, 0.0f}},
      {0.0201f, Bypass::Inclusive, Forcing::Full, x, {x, x, (u - x) / 0.0201f}},
      {0.0f, Bypass::Inclusive, Forcing::Full, u, {u, u, 0.0f}},
      {-1.0f, Bypass::Strict, Forcing::Full, u, {u, u, 0.0f}},
      {0.02f, Bypass::Inclusive, Forcing::KeepDerivative, u, {u, u, kUntouched}},
      {0.02f, Bypass::Inclusive, Forcing::Freeze, x, {x, x, 0.0f}},
      {0.02f, Bypass::Inclusive, Forcing::ToZero, 0.0f, {0.0f, 0.0f, 0.0f}},
  };
  for (const Row &r : rows) {
    BlockBench b(0.01f);
    b.set(k, x, x, kUntouched);
    const float y = lag(k, u, r.T, r.b, r.f);
    EXPECT_EQ(y, r.y) << "T " << r.T;
    expect_cell(r.after, "lag");
  }
}

TEST(BlocksLinear, LagRecursionAndOutput) {
  // Initialisation, then the exact Euler recursion x := x + DELT*(u - x)/T for a constant input;
  // the output in the derivative step is the state at its start, in the output step the state.
  BlockBench b(0.01f);
  const float T = 0.1f, u = 2.0f;
  EXPECT_EQ(lag_init(k, 0.5f), 0.5f);
  float x = 0.5f;
  for (int n = 0; n < 5; ++n) {
    b.begin();
    EXPECT_EQ(lag(k, u, T), x);
    b.advance();
    x = x + 0.01f * ((u - x) / T);
    EXPECT_EQ(lag_out(k), x);
    EXPECT_EQ(STATE(k), x);
  }
  // The first-order lag has no bypass: it integrates at any T.
  b.set(k, 0.5f, 0.5f, 0.0f);
  EXPECT_EQ(first_order_lag(k, u, 0.001f), 0.5f);
  EXPECT_EQ(DSTATE(k), (u - 0.5f) / 0.001f);
  // Its zero-guarded form integrates alike at any T but 0, where it follows its input at once.
  b.set(k, 0.5f, 0.5f, kUntouched);
  EXPECT_EQ(first_order_lag_zero_follows(k, u, 0.001f), 0.5f);
  EXPECT_EQ(DSTATE(k), (u - 0.5f) / 0.001f);
  b.set(k, 0.5f, 0.25f, kUntouched);
  EXPECT_EQ(first_order_lag_zero_follows(k, u, 0.0f), u);
  expect_cell({u, u, 0.0f}, "zero time constant");
}

TEST(BlocksLinear, DeltChangeMovesLagAcrossItsBypass) {
  BlockBench b(0.02f);
  const float T = 0.03f; // bypassed while 2*DELT = 0.04, runs once 2*DELT = 0.02
  lag_init(k, 0.0f);
  b.begin();
  EXPECT_EQ(lag(k, 1.0f, T), 1.0f);
  expect_cell({1.0f, 1.0f, 0.0f}, "bypassed");
  b.advance();
  DELT = 0.01f;
  b.begin();
  EXPECT_EQ(lag(k, 1.5f, T), 1.0f); // integrates from the forced state
  EXPECT_EQ(DSTATE(k), 0.5f / T);
  b.advance();
  DELT = 0.02f;
  b.begin();
  EXPECT_EQ(lag(k, 1.5f, T), 1.5f);
  EXPECT_EQ(STATE(k), 1.5f);
}

TEST(BlocksLinear, FlooredTimeConstants) {
  BlockBench b(0.01f);
  struct Row {
    float T, two, one;
  } rows[] = {{0.005f, 0.02f, 0.01f},
              {0.01f, 0.02f, 0.01f},
              {0.02f, 0.02f, 0.02f},
              {0.5f, 0.5f, 0.5f},
              {-1.0f, 0.02f, 0.01f}};
  for (const Row &r : rows) {
    EXPECT_EQ(floored_2delt(r.T), r.two) << r.T;
    EXPECT_EQ(floored_delt(r.T), r.one) << r.T;
  }
  // The DELT fallback replaces every T up to 2*DELT inclusive, not only those below DELT.
  struct Fallback {
    float T, used;
  } fallbacks[] = {{0.5f, 0.5f},    {0.020001f, 0.020001f}, {0.02f, 0.01f},
                   {0.015f, 0.01f}, {0.0f, 0.01f},          {-1.0f, 0.01f}};
  for (const Fallback &f : fallbacks) EXPECT_EQ(above_2delt_or_delt(f.T), f.used) << f.T;
}

TEST(BlocksLinear, ZeroGuardedIntegrator) {
  struct Row {
    bool positive_guard;
    float u, T, d;
  } rows[] = {
      {false, 0.3f, 0.0f, 0.0f},          {false, 0.3f, 1e-30f, 0.3f / 1e-30f},
      {false, 0.3f, -2.0f, 0.3f / -2.0f}, {false, 0.3f, 2.0f, 0.15f},
      {true, 0.3f, 0.0f, 0.0f},           {true, 0.3f, -2.0f, 0.0f},
      {true, 0.3f, 2.0f, 0.15f},          {true, 0.3f, 1e-30f, 0.3f / 1e-30f},
      {true, 0.3f, kNaN, 0.0f}, // runs only while T > 0
  };
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, 1.0f, 1.0f, kUntouched);
    b.begin();
    const float d = r.positive_guard ? integrate_if_positive(k, r.u, r.T) : integrate(k, r.u, r.T);
    EXPECT_EQ(d, r.d) << r.T;
    EXPECT_EQ(DSTATE(k), r.d);
    b.advance();
    if (r.d == 0.0f) {
      EXPECT_EQ(STATE(k), 1.0f) << "holds";
    }
  }
}

TEST(BlocksLinear, IntegratorWithAGain) {
  // u*K in one product, whatever the signs; the state integrates it over the step.
  struct Row {
    float u, K;
  } rows[] = {{0.3f, 2.0f}, {-0.3f, 0.1f}, {0.3f, 0.0f}, {0.25f, -4.0f}};
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, 1.0f, 1.0f, kUntouched);
    b.begin();
    EXPECT_EQ(integrate_gain(k, r.u, r.K), r.u * r.K);
    EXPECT_EQ(DSTATE(k), r.u * r.K);
    b.advance();
    EXPECT_EQ(STATE(k), 1.0f + DELT * (r.u * r.K)) << r.u << " " << r.K;
  }
}

TEST(BlocksLinear, Washouts) {
  // One derivative step from x = 0.25 with u = 1, DELT = 0.01: the lag-difference washout blocks
  // its signal in the bypass, the pass-through washout passes it.
  const float x = 0.25f, u = 1.0f;
  struct Row {
    bool pass;
    float T;
    Forcing f;
    float y;
    Cell after;
  } rows[] = {
      {false, 0.02f, Forcing::Full, 0.0f, {u, u, 0.0f}},
      {false, 0.0f, Forcing::Full, 0.0f, {u, u, 0.0f}},
      {false, 0.02f, Forcing::ToZero, 0.0f, {0.0f, 0.0f, 0.0f}},
      {false, 0.02f, Forcing::Freeze, 0.0f, {x, x, 0.0f}},
      {false, 0.0201f, Forcing::Full, u - x, {x, x, (u - x) / 0.0201f}},
      {true, 0.02f, Forcing::Full, u, {u, u, kUntouched}},
      {true, 0.0201f, Forcing::Full, u - x, {x, x, (u - x) / 0.0201f}},
  };
  for (const Row &r : rows) {
    BlockBench b(0.01f);
    b.set(k, x, x, kUntouched);
    const float y = r.pass ? washout_pass(k, u, r.T) : washout(k, u, r.T, r.f);
    EXPECT_EQ(y, r.y) << (r.pass ? "pass-through " : "lag-difference ") << r.T;
    expect_cell(r.after, "washout");
  }
  // Initial output 0; the output step subtracts the state; no bypass in washout_no_bypass.
  BlockBench b(0.01f);
  EXPECT_EQ(washout_init(k, 0.7f), 0.0f);
  EXPECT_EQ(washout_out(k, 0.7f), 0.0f);
  EXPECT_EQ(washout_out(k, 1.0f), 1.0f - 0.7f);
  EXPECT_EQ(washout_pass_init(k, 0.7f), 0.0f);
  EXPECT_EQ(STATE(k), 0.7f);
  EXPECT_EQ(washout_no_bypass(k, 1.0f, 0.001f), 1.0f - 0.7f);
  EXPECT_EQ(DSTATE(k), (1.0f - 0.7f) / 0.001f);
}

TEST(BlocksLinear, LeadLagBypassRules) {
  // One derivative step from x = 0.4 with u = 1, T1 = 0.05, DELT = 0.01.
  const float x = 0.4f, u = 1.0f, T1 = 0.05f;
  const auto run = [&](float T2) { return (T1 * u + x) / T2; };
  struct Row {
    LeadLagBypass rule;
    float T2;
    float y;
    Cell after;
  } rows[] = {
      {LeadLagBypass::ExactZero, 0.0f, u, {u, u, kUntouched}},
      {LeadLagBypass::ExactZero, 0.001f, run(0.001f), {x, x, u - run(0.001f)}},
      {LeadLagBypass::NonPositive, 0.0f, u, {u, u, kUntouched}},
      {LeadLagBypass::NonPositive, -0.5f, u, {u, u, kUntouched}},
      {LeadLagBypass::NonPositive, 0.001f, run(0.001f), {x, x, u - run(0.001f)}},
      {LeadLagBypass::UnlessPositive, 0.0f, u, {u, u, kUntouched}},
      {LeadLagBypass::UnlessPositive, -0.5f, u, {u, u, kUntouched}},
      {LeadLagBypass::UnlessPositive, kNaN, u, {u, u, kUntouched}},
      {LeadLagBypass::UnlessPositive, 0.001f, run(0.001f), {x, x, u - run(0.001f)}},
      {LeadLagBypass::NonPositiveFreeze, 0.0f, u, {x, x, 0.0f}},
      {LeadLagBypass::NonPositiveFreeze, 0.3f, run(0.3f), {x, x, u - run(0.3f)}},
      {LeadLagBypass::Difference, 0.02f, u + T1 * (u - x) / 0.01f, {x, u, 0.0f}},
      {LeadLagBypass::Difference, 0.0201f, run(0.0201f), {x, x, u - run(0.0201f)}},
      {LeadLagBypass::Never, 0.001f, run(0.001f), {x, x, u - run(0.001f)}},
  };
  for (const Row &r : rows) {
    BlockBench b(0.01f);
    b.set(k, x, x, kUntouched);
    const float y3 = lead_lag_out(k, u, T1, r.T2, r.rule);
    const float y = lead_lag(k, u, T1, r.T2, r.rule);
    EXPECT_EQ(y, r.y) << static_cast<int>(r.rule) << " T2 " << r.T2;
    EXPECT_EQ(y3, r.y) << "output step, same test and formula";
    expect_cell(r.after, "lead-lag");
  }
}

TEST(BlocksLinear, LeadLagScalingsAndForms) {
  BlockBench b(0.01f);
  const float u = 0.7f, T1 = 0.2f, T2 = 0.5f;
  // Standard scaling: steady state (T2 - T1)*u, or written T2*u - T1*u.
  EXPECT_EQ(lead_lag_init(k, u, T1, T2), u);
  EXPECT_EQ(STATE(k), (T2 - T1) * u);
  lead_lag_init_products(k, u, 0.3f, 0.9f);
  EXPECT_EQ(STATE(k), 0.9f * u - 0.3f * u);
  // The two derivative forms of the standard scaling.
  const float x = 0.1f, v = 1.3f;
  b.set(k, x, x, 0.0f);
  float y = lead_lag(k, v, T1, T2, LeadLagBypass::Never);
  EXPECT_EQ(y, (T1 * v + x) / T2);
  EXPECT_EQ(DSTATE(k), v - (T1 * v + x) / T2);
  y = lead_lag(k, v, T1, T2, LeadLagBypass::Never, LeadLagDerivative::Expanded);
  EXPECT_EQ(y, (T1 * v + x) / T2);
  EXPECT_EQ(DSTATE(k), (1.0f - T1 / T2) * v - x / T2);
  // The gain inside the products.
  const float K = 3.0f;
  y = lead_lag_gain(k, v, K, T1, T2, LeadLagBypass::NonPositiveFreeze);
  EXPECT_EQ(y, (K * T1 * v + x) / T2);
  EXPECT_EQ(DSTATE(k), (1.0f - T1 / T2) * K * v - x / T2);
  EXPECT_EQ(lead_lag_gain_out(k, v, K, T1, T2, LeadLagBypass::NonPositiveFreeze), y);
  DSTATE(k) = kUntouched;
  EXPECT_EQ(lead_lag_gain(k, v, K, T1, 0.0f, LeadLagBypass::NonPositiveFreeze), K * v);
  EXPECT_EQ(lead_lag_gain_out(k, v, K, T1, 0.0f, LeadLagBypass::NonPositiveFreeze), K * v);
  expect_cell({x, x, 0.0f}, "gain form frozen");
  // Normalised scaling.
  EXPECT_EQ(lead_lag_normalised_init(k, u, T1, T2), u);
  EXPECT_EQ(STATE(k), (1.0f - T1 / T2) * u);
  b.set(k, x, x, 0.0f);
  EXPECT_EQ(lead_lag_normalised(k, v, T1, T2), (T1 / T2) * v + x);
  EXPECT_EQ(DSTATE(k), ((1.0f - T1 / T2) * v - x) / T2);
  EXPECT_EQ(lead_lag_normalised_out(k, v, T1, T2), (T1 / T2) * v + x);
  // The direct term product first: (T1*u)/T2, which differs from (T1/T2)*u at 1, 3, 0.3.
  b.set(k, x, x, 0.0f);
  EXPECT_EQ(lead_lag_normalised(k, 0.3f, 1.0f, 3.0f, LeadTerm::ProductFirst),
            (1.0f * 0.3f) / 3.0f + x);
  EXPECT_EQ(DSTATE(k), ((1.0f - 1.0f / 3.0f) * 0.3f - x) / 3.0f);
  EXPECT_EQ(lead_lag_normalised_out(k, 0.3f, 1.0f, 3.0f, LeadTerm::ProductFirst),
            (1.0f * 0.3f) / 3.0f + x);
  EXPECT_NE(lead_lag_normalised_out(k, 0.3f, 1.0f, 3.0f),
            lead_lag_normalised_out(k, 0.3f, 1.0f, 3.0f, LeadTerm::ProductFirst));
  // Lag-state scaling, with DELT as the divisor for T2 <= 0.
  EXPECT_EQ(lead_lag_lag_state_init(k, u), u);
  EXPECT_EQ(STATE(k), u);
  b.set(k, x, x, 0.0f);
  EXPECT_EQ(lead_lag_lag_state(k, v, T1, T2), x + T1 * ((v - x) / T2));
  EXPECT_EQ(DSTATE(k), (v - x) / T2);
  EXPECT_EQ(lead_lag_lag_state_out(k, v, T1, T2), x + T1 * ((v - x) / T2));
  for (float t2 : {0.0f, -1.0f}) {
    EXPECT_EQ(lead_lag_lag_state(k, v, T1, t2), x + T1 * ((v - x) / 0.01f));
    EXPECT_EQ(DSTATE(k), (v - x) / 0.01f);
    EXPECT_EQ(lead_lag_lag_state_out(k, v, T1, t2), x + T1 * ((v - x) / 0.01f));
  }
}

TEST(BlocksLinear, LeadLagWithEqualTimeConstants) {
  // T1 = T2: the state starts and stays at 0 and the output is the input (bit for bit when the
  // constant is a power of two; otherwise (T*u)/T, within one rounding of u).
  for (float T : {0.25f, 0.3f}) {
    BlockBench b(0.01f);
    const float inputs[] = {0.7f, 0.7f, 1.9f, -0.4f};
    lead_lag_init(k, inputs[0], T, T);
    EXPECT_EQ(STATE(k), 0.0f);
    for (float u : inputs) {
      b.begin();
      const float y = lead_lag(k, u, T, T, LeadLagBypass::Never);
      EXPECT_EQ(y, (T * u + 0.0f) / T);
      if (T == 0.25f) {
        EXPECT_EQ(y, u);
        EXPECT_EQ(DSTATE(k), 0.0f);
      }
      EXPECT_NEAR(y, u, 1e-6f);
      b.advance();
      if (T == 0.25f) {
        EXPECT_EQ(STATE(k), 0.0f);
      }
    }
  }
}

TEST(BlocksLinear, DifferenceBypassLeadsByOneStep) {
  // T2 <= 2*DELT: a constant input passes; a step of d gives u + T1*d/DELT for one step.
  BlockBench b(0.01f);
  const float T1 = 0.05f, T2 = 0.01f;
  STATE(k) = 0.5f;
  const LeadLagBypass rule = LeadLagBypass::Difference;
  const struct {
    float u, y2, y3;
  } steps[] = {
      {0.5f, 0.5f, 0.5f},
      {0.5f, 0.5f, 0.5f},
      {0.8f, 0.8f + T1 * (0.8f - 0.5f) / 0.01f, 0.8f},
      {0.8f, 0.8f, 0.8f},
  };
  for (const auto &s : steps) {
    b.begin();
    EXPECT_EQ(lead_lag(k, s.u, T1, T2, rule), s.y2) << s.u;
    EXPECT_EQ(STORE(k), s.u);
    EXPECT_EQ(DSTATE(k), 0.0f);
    b.advance();
    EXPECT_EQ(STATE(k), s.u); // the input of this call, for the next one
    EXPECT_EQ(lead_lag_out(k, s.u, T1, T2, rule), s.y3);
  }
}

TEST(BlocksLinear, FilteredDerivative) {
  BlockBench b(0.01f);
  const float Kd = 2.0f, T = 0.1f;
  EXPECT_EQ(filtered_derivative_init(k, 0.5f), 0.0f);
  EXPECT_EQ(filtered_derivative_out(k, 0.5f, Kd, T), 0.0f);
  b.begin();
  EXPECT_EQ(filtered_derivative(k, 0.8f, Kd, T), Kd * (0.8f - 0.5f) / T);
  EXPECT_EQ(DSTATE(k), (0.8f - 0.5f) / T);
  EXPECT_EQ(derivative_of_lag(k, Kd), Kd * ((0.8f - 0.5f) / T));
  b.advance();
  const float x = 0.5f + 0.01f * ((0.8f - 0.5f) / T);
  EXPECT_EQ(filtered_derivative_out(k, 0.8f, Kd, T), Kd * (0.8f - x) / T);
  // Scaled form: D = K*u/T - x, dx/dt = D/T, x starting at K*u/T.
  EXPECT_EQ(filtered_derivative_scaled_init(k, 0.5f, Kd, T), 0.0f);
  EXPECT_EQ(STATE(k), Kd * 0.5f / T);
  const float D = Kd * 0.8f / T - Kd * 0.5f / T;
  EXPECT_EQ(filtered_derivative_scaled(k, 0.8f, Kd, T), D);
  EXPECT_EQ(DSTATE(k), D / T);
  EXPECT_EQ(filtered_derivative_scaled_out(k, 0.8f, Kd, T), D);
}

TEST(BlocksLinear, PreviousErrorPdKeepsTheErrorForTheNextStep) {
  BlockBench b(0.01f);
  float prev = 0.0f;
  // A steady error gives the proportional action alone once the cell holds it.
  const float Kp = 2.0f, Td = 0.05f;
  const float first = previous_error_pd(prev, 0.1f, Kp, Td);
  EXPECT_EQ(first, ((Td / 0.01f + 1.0f) * Kp) * 0.1f - ((Kp * Td) * 0.0f) / 0.01f);
  EXPECT_EQ(prev, 0.1f);
  EXPECT_NEAR(previous_error_pd(prev, 0.1f, Kp, Td), Kp * 0.1f, 1e-6f);
  // A step of the error by 0.2 adds Kp*Td*0.2/DELT once.
  EXPECT_NEAR(previous_error_pd(prev, 0.3f, Kp, Td), Kp * 0.3f + Kp * Td * 0.2f / 0.01f, 1e-5f);
  EXPECT_EQ(prev, 0.3f);
  // Td = 0: proportional only, whatever the previous error.
  EXPECT_EQ(previous_error_pd(prev, -0.4f, Kp, 0.0f), Kp * -0.4f);
}

TEST(BlocksLinear, OneStepPdServo) {
  BlockBench b(0.01f);
  // From rest (x = 0) a gate error d asks (1 + Tdsv/DELT)*Kpsv*(1 + Tdg/DELT)*Kpg*d at once; at
  // x equal to the regulator's demand the servo valve holds.
  const float Kpg = 2.0f, Tdg = 0.02f, Kpsv = 3.0f, Tdsv = 0.01f;
  STATE(k) = 0.0f;
  EXPECT_EQ(one_step_pd_servo(k, 0.1f, Kpg, Tdg, Kpsv, Tdsv),
            (2.0f * 3.0f) * ((3.0f * 2.0f) * 0.1f));
  EXPECT_EQ(DSTATE(k), 6.0f * (6.0f * 0.1f));
  STATE(k) = (3.0f * 2.0f) * 0.1f;
  EXPECT_EQ(one_step_pd_servo(k, 0.1f, Kpg, Tdg, Kpsv, Tdsv), 0.0f);
}

TEST(BlocksLinear, LeadLagInDerivativeTimeAndFilterOrder) {
  BlockBench b(0.01f);
  const float Td = 0.5f, N = 4.0f, w = 1.0f;
  // Steady state: the output is the input and the derivative is 0 (to the rounding of 1/N).
  EXPECT_EQ(lead_lag_order_init(k, w, Td, N), w);
  EXPECT_EQ(STATE(k), w * (1.0f / N - 1.0f) * Td);
  EXPECT_EQ(lead_lag_order_out(k, w, Td, N), w);
  b.begin();
  EXPECT_EQ(lead_lag_order(k, w, Td, N), w);
  EXPECT_EQ(DSTATE(k), 0.0f);
  // A step of the input by d: the output jumps by N*d at once, the derivative is (1 - N)*d.
  const float d = 0.01f, x = STATE(k);
  EXPECT_EQ(lead_lag_order(k, w + d, Td, N), N * ((w + d) * Td + x) / Td);
  EXPECT_NEAR(lead_lag_order_out(k, w + d, Td, N), w + N * d, 1e-6f);
  EXPECT_EQ(DSTATE(k), (1.0f - N) * (w + d) - (x / Td) * N);
  EXPECT_NEAR(DSTATE(k), (1.0f - N) * d, 1e-6f);
  // It is the standard scaling with T1 = Td, T2 = Td/N.
  b.advance();
  const float s = STATE(k);
  EXPECT_NEAR(lead_lag_order_out(k, w + d, Td, N),
              lead_lag_out(k, w + d, Td, Td / N, LeadLagBypass::Never), 1e-6f);
  EXPECT_EQ(STATE(k), s);
  // No lead: Td <= 0, or an order of exactly 0, passes the input and freezes the state.
  const struct { float Td, N; } none[] = {{0.0f, N}, {-1.0f, N}, {Td, 0.0f}};
  for (const auto &r : none) {
    b.set(k, 0.25f, 0.5f, 3.0f);
    EXPECT_EQ(lead_lag_order(k, 1.5f, r.Td, r.N), 1.5f);
    EXPECT_EQ(lead_lag_order_out(k, 1.5f, r.Td, r.N), 1.5f);
    expect_cell({0.25f, 0.5f, 0.0f}, "no lead");
  }
  EXPECT_EQ(lead_lag_order_init(k, 1.0f, Td, 0.0f), 1.0f);
  EXPECT_EQ(STATE(k), 0.0f); // finite, where 1/N would make it infinite
  EXPECT_EQ(lead_lag_order_init(k, 1.0f, 0.0f, N), 1.0f);
  EXPECT_EQ(STATE(k), 0.0f);
}

TEST(BlocksLinear, TwoStageServoChainsItsPreviousErrors) {
  BlockBench b(0.01f);
  const float KPG = 5.0f, TDG = 0.02f, KPSV = 10.0f, TDSV = 0.01f;
  float pg = 0.0f, pv = 0.0f;
  b.set(k, 0.125f, 0.125f, 0.0f);
  const float d = 0.0625f;
  const float c = ((TDG / 0.01f + 1.0f) * KPG) * d - ((KPG * TDG) * 0.0f) / 0.01f;
  const float e = c - 0.125f;
  const float dv = ((TDSV / 0.01f + 1.0f) * KPSV) * e - ((KPSV * TDSV) * 0.0f) / 0.01f;
  EXPECT_EQ(two_stage_servo(k, pg, pv, d, KPG, TDG, KPSV, TDSV), dv);
  EXPECT_EQ(DSTATE(k), dv);
  EXPECT_EQ(pg, d);
  EXPECT_EQ(pv, e);
  // The same error again: the gate stage gives KPG*d, the valve stage differences its error.
  const float c2 = ((TDG / 0.01f + 1.0f) * KPG) * d - ((KPG * TDG) * d) / 0.01f;
  const float e2 = c2 - 0.125f;
  EXPECT_EQ(two_stage_servo(k, pg, pv, d, KPG, TDG, KPSV, TDSV),
            ((TDSV / 0.01f + 1.0f) * KPSV) * e2 - ((KPSV * TDSV) * e) / 0.01f);
  EXPECT_NEAR(c2, KPG * d, 1e-6f);
  // Without derivative times both stages are proportional: KPSV*(KPG*d - v).
  EXPECT_EQ(two_stage_servo(k, pg, pv, d, KPG, 0.0f, KPSV, 0.0f), KPSV * (KPG * d - 0.125f));
}

TEST(BlocksLinear, NotchFilter) {
  const int kv = 1, kp = 2;
  BlockBench b(0.01f);
  // Steady state on a constant input: zero derivatives, the output is the input.
  EXPECT_EQ(notch_init(kv, kp, 1.0f, 100.0f), 1.0f);
  EXPECT_EQ(STATE(kv), 0.0f);
  EXPECT_EQ(STATE(kp), 0.01f);
  EXPECT_EQ(notch(kv, kp, 1.0f, 100.0f, 5.0f), 1.0f);
  EXPECT_EQ(DSTATE(kv), 0.0f);
  EXPECT_EQ(DSTATE(kp), 0.0f);
  EXPECT_EQ(notch_on_speed(kv, kp, 0.0f, 100.0f, 5.0f), 1.0f);
  EXPECT_EQ(DSTATE(kv), 0.0f);
  // The forms in their own orders.
  b.set(kv, 0.25f, 0.25f, 0.0f);
  b.set(kp, 0.5f, 0.5f, 0.0f);
  EXPECT_EQ(notch(kv, kp, 1.5f, 3.0f, 2.0f), 1.5f - 0.25f * 2.0f);
  EXPECT_EQ(DSTATE(kv), (1.5f - 0.25f * 2.0f) - 0.5f * 3.0f);
  EXPECT_EQ(DSTATE(kp), 0.25f);
  EXPECT_EQ(notch_on_speed(kv, kp, 0.5f, 3.0f, 2.0f), (1.0f - 0.25f * 2.0f) + 0.5f);
  EXPECT_EQ(DSTATE(kv), ((1.0f - 2.0f * 0.25f) - 3.0f * 0.5f) + 0.5f);
  // W = B = 0: the input passes and the rate state holds.
  EXPECT_EQ(notch_init(kv, kp, 1.2f, 0.0f), 1.2f);
  EXPECT_EQ(STATE(kp), 0.0f);
  EXPECT_EQ(notch(kv, kp, 1.2f, 0.0f, 0.0f), 1.2f);
  EXPECT_EQ(DSTATE(kv), 0.0f);
  EXPECT_EQ(notch_on_speed(kv, kp, 0.2f, 0.0f, 0.0f), 1.2f);
  EXPECT_EQ(DSTATE(kv), 0.0f);
  EXPECT_EQ(DSTATE(kp), 0.0f);
}

TEST(BlocksLinear, NotchRemovesItsFrequency) {
  // u = 1 + A sin(w t) at w = 10 rad/s (W = 100) with a bandwidth of 5 rad/s: after the transient
  // the output is the constant part; at 3 rad/s the oscillation passes nearly whole.
  for (float w : {10.0f, 3.0f}) {
    const int kv = 1, kp = 2;
    const float h = 0.0005f, A = 0.01f;
    BlockBench b(h);
    notch_init(kv, kp, 1.0f, 100.0f);
    double worst = 0.0;
    for (int n = 0; n < 40000; ++n) {
      b.begin();
      const float t = static_cast<float>(n) * h;
      const float y = notch(kv, kp, 1.0f + A * std::sin(w * t), 100.0f, 5.0f);
      b.advance();
      if (t > 15.0f) worst = std::fmax(worst, std::fabs(y - 1.0));
    }
    if (w == 10.0f)
      EXPECT_LT(worst, 0.03 * A) << w;
    else
      EXPECT_GT(worst, 0.9 * A) << w;
  }
}

TEST(BlocksLinear, StepResponsesFollowContinuousForms) {
  // A unit step from rest with a small step h = DELT: Euler's error stays below about
  // h/(2T)*e^-1 of the step (plus the float rounding of the recursion).
  const float h = 0.001f, T = 0.5f, T1 = 0.2f;
  const double tol = 0.25 * h / T + 2e-5;
  BlockBench b(h, 16);
  const int kl = 1, kw = 2, ks = 3, kn = 4, kg = 5, kd = 6;
  lag_init(kl, 0.0f);
  washout_init(kw, 0.0f);
  lead_lag_init(ks, 0.0f, T1, T);
  lead_lag_normalised_init(kn, 0.0f, T1, T);
  lead_lag_lag_state_init(kg, 0.0f);
  filtered_derivative_init(kd, 0.0f);
  double worst = 0.0;
  for (int n = 1; n <= 2000; ++n) {
    b.begin();
    lag(kl, 1.0f, T);
    washout(kw, 1.0f, T);
    lead_lag(ks, 1.0f, T1, T, LeadLagBypass::Never);
    lead_lag_normalised(kn, 1.0f, T1, T);
    lead_lag_lag_state(kg, 1.0f, T1, T);
    filtered_derivative(kd, 1.0f, 1.0f, T);
    b.advance();
    const double t = n * static_cast<double>(h), e = std::exp(-t / T);
    const double lead = 1.0 - (1.0 - T1 / static_cast<double>(T)) * e;
    const double got[] = {lag_out(kl),
                          washout_out(kw, 1.0f),
                          lead_lag_out(ks, 1.0f, T1, T, LeadLagBypass::Never),
                          lead_lag_normalised_out(kn, 1.0f, T1, T),
                          lead_lag_lag_state_out(kg, 1.0f, T1, T),
                          T * filtered_derivative_out(kd, 1.0f, 1.0f, T)};
    const double want[] = {1.0 - e, e, lead, lead, lead, e};
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(got[i], want[i], tol) << "block " << i << " at t = " << t;
      worst = std::fmax(worst, std::fabs(got[i] - want[i]));
    }
  }
  EXPECT_GT(worst, 1e-5); // the comparison sees Euler's error, not a copy of the closed form
}

TEST(BlocksLinear, TrapezoidalFormsAdvanceAndRescaleTheirHistory) {
  BlockBench b;
  // A lag at rest for u holds h = a*u and gives u; the advance keeps it there.
  const float a = 0.5f * (2.0f / 0.01f);
  STORE(k) = a * 2.0f;
  EXPECT_EQ(trapezoid_lag(k, 2.0f, a, TrapezoidStep::Advance), 2.0f);
  EXPECT_EQ(STORE(k), a * 2.0f);
  // A washout at rest (h = a*u) gives 0; the output form leaves h alone.
  STORE(k) = a * 2.0f;
  EXPECT_EQ(trapezoid_washout(k, 2.0f, a), 0.0f);
  EXPECT_EQ(STORE(k), a * 2.0f);
  // The bilinear recursion of a lag: y(n) = (u + h)/(1 + a), h := u - (1 - a)*y, against the
  // continuous step response 1 - exp(-t/T) of T = 0.5 s within the rule's error.
  STORE(k) = 0.0f;
  float y = 0.0f;
  for (int n = 1; n <= 50; ++n) y = trapezoid_lag(k, 1.0f, a, TrapezoidStep::Advance);
  EXPECT_NEAR(y, 1.0 - std::exp(-(50 - 0.5) * 0.01 / 0.5), 1e-4);
  // A lead-lag: the history of one step, then a rescaling to a halved step keeps the output.
  STORE(k) = 0.3f;
  const float la = 0.2f * 200.0f, lb = 0.05f * 200.0f;
  const float before = trapezoid_lead_lag(k, 1.5f, la, lb);
  EXPECT_EQ(before, ((1.0f + la) * 1.5f + 0.3f) / (1.0f + lb));
  EXPECT_EQ(trapezoid_lead_lag(k, 1.5f, la, lb, TrapezoidStep::Advance), before);
  EXPECT_EQ(STORE(k), (1.0f - la) * 1.5f - (1.0f - lb) * before);
  const float y0 = trapezoid_lead_lag(k, 1.5f, la, lb);
  trapezoid_lead_lag(k, 1.5f, la, lb, TrapezoidStep::Rescale, 2.0f * la, 2.0f * lb);
  EXPECT_NEAR(trapezoid_lead_lag(k, 1.5f, 2.0f * la, 2.0f * lb), y0, 1e-5f * std::fabs(y0));
  // The washout and the lag rescaled keep their outputs too.
  STORE(k) = 0.7f;
  const float w0 = trapezoid_washout(k, 1.0f, a);
  trapezoid_washout(k, 1.0f, a, TrapezoidStep::Rescale, 2.0f * a);
  EXPECT_NEAR(trapezoid_washout(k, 1.0f, 2.0f * a), w0, 1e-6f);
  STORE(k) = 0.7f;
  const float l0 = trapezoid_lag(k, 1.0f, a);
  trapezoid_lag(k, 1.0f, a, TrapezoidStep::Rescale, 2.0f * a);
  EXPECT_NEAR(trapezoid_lag(k, 1.0f, 2.0f * a), l0, 1e-6f);
}
