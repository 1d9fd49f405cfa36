// The limiting blocks: clamps in both orders, the non-windup clamp in its four forms, rate-limited
// tracking in its variants and the two deadbands, at their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/limits.h"
#include "blocks/linear.h"
#include "tests/blocks_bench.h"

using namespace zov;
using zov::test::BlockBench;

namespace {

constexpr int k = 2;
constexpr float kOldStore = 9.0f; // a STORE value that shows whether the clamp wrote it

enum class Form { Inclusive, Strict, NoElse, NoStore };

float clamp_by(Form f, float lo, float hi) {
  switch (f) {
  case Form::Inclusive:
    return clamp_state(k, lo, hi);
  case Form::Strict:
    return clamp_state_strict(k, lo, hi);
  case Form::NoElse:
    return clamp_state_no_else(k, lo, hi);
  case Form::NoStore:
    return clamp_state_no_store(k, lo, hi);
  }
  return 0.0f;
}

} // namespace

TEST(BlocksLimits, ClampOrders) {
  struct Row {
    float x, lo, hi, low_wins, high_wins;
  } rows[] = {
      {0.5f, 0.0f, 1.0f, 0.5f, 0.5f},  {2.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {-1.0f, 0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.5f, 1.0f, 0.0f, 1.0f, 0.0f}, // lo > hi: the named bound wins
      {5.0f, 1.0f, 0.0f, 1.0f, 0.0f},  {-5.0f, 1.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(clamp_low_wins(r.x, r.lo, r.hi), r.low_wins) << r.x << " " << r.lo << " " << r.hi;
    EXPECT_EQ(clamp_high_wins(r.x, r.lo, r.hi), r.high_wins) << r.x << " " << r.lo << " " << r.hi;
    EXPECT_EQ(clamp_high_wins_inclusive(r.x, r.lo, r.hi), r.high_wins) << r.x;
  }
  // At a bound the inclusive form writes the bound: -0 at a bound of +0 becomes +0.
  EXPECT_TRUE(std::signbit(clamp_high_wins(-0.0f, 0.0f, 1.0f)));
  EXPECT_FALSE(std::signbit(clamp_high_wins_inclusive(-0.0f, 0.0f, 1.0f)));
  EXPECT_FALSE(std::signbit(clamp_high_wins_inclusive(-0.0f, -1.0f, 0.0f)));
  EXPECT_EQ(fmin2(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(fmax2(1.0f, 2.0f), 2.0f);
}

TEST(BlocksLimits, NonWindupClamp) {
  // From STATE = x, STORE = 9 (to see its write) and DSTATE = d.
  struct Row {
    Form form;
    float lo, hi, x, d;
    float state, store, dstate;
  } rows[] = {
      // At exactly hi: clamped and a positive derivative removed; strict: left alone.
      {Form::Inclusive, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f},
      {Form::Inclusive, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f, 1.0f, -0.5f},
      {Form::Strict, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, kOldStore, 0.5f},
      {Form::NoElse, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f},
      {Form::NoStore, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, kOldStore, 0.0f},
      // Beyond the bounds.
      {Form::Inclusive, 0.0f, 1.0f, 1.2f, 0.5f, 1.0f, 1.0f, 0.0f},
      {Form::Strict, 0.0f, 1.0f, 1.2f, 0.5f, 1.0f, 1.0f, 0.0f},
      {Form::Inclusive, 0.0f, 1.0f, -0.2f, -0.5f, 0.0f, 0.0f, 0.0f},
      {Form::Inclusive, 0.0f, 1.0f, -0.2f, 0.5f, 0.0f, 0.0f, 0.5f},
      {Form::Strict, 0.0f, 1.0f, -0.2f, -0.5f, 0.0f, 0.0f, 0.0f},
      {Form::NoStore, 0.0f, 1.0f, -0.2f, -0.5f, 0.0f, kOldStore, 0.0f},
      // At exactly lo.
      {Form::Inclusive, 0.0f, 1.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f},
      {Form::Strict, 0.0f, 1.0f, 0.0f, -0.5f, 0.0f, kOldStore, -0.5f},
      // Inside.
      {Form::Inclusive, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, kOldStore, 0.5f},
      {Form::NoElse, 0.0f, 1.0f, 0.5f, -0.5f, 0.5f, kOldStore, -0.5f},
      // lo > hi: upper first with else gives hi for x >= hi and lo below; without else lo always.
      {Form::Inclusive, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
      {Form::Inclusive, 1.0f, 0.0f, -0.5f, -0.5f, 1.0f, 1.0f, 0.0f},
      {Form::Strict, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
      {Form::Strict, 1.0f, 0.0f, -0.5f, -0.5f, 1.0f, 1.0f, 0.0f},
      {Form::NoElse, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
      {Form::NoElse, 1.0f, 0.0f, -0.5f, 0.5f, 1.0f, 1.0f, 0.5f},
      {Form::NoStore, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, kOldStore, 0.0f},
      {Form::NoStore, 1.0f, 0.0f, -0.5f, 0.5f, 1.0f, kOldStore, 0.5f},
  };
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, r.x, kOldStore, r.d);
    const float y = clamp_by(r.form, r.lo, r.hi);
    const int form = static_cast<int>(r.form);
    EXPECT_EQ(y, r.state) << "form " << form << " x " << r.x << " lo " << r.lo;
    EXPECT_EQ(STATE(k), r.state) << "form " << form << " x " << r.x << " lo " << r.lo;
    EXPECT_EQ(STORE(k), r.store) << "form " << form << " x " << r.x << " lo " << r.lo;
    EXPECT_EQ(DSTATE(k), r.dstate) << "form " << form << " x " << r.x << " lo " << r.lo;
  }
}

TEST(BlocksLimits, OutputWindowByBackCalculation) {
  struct Row {
    float y, out, state, dstate; // dstate: the derivative 0.5 or -0.5 as written before
    float d0;
  } rows[] = {
      {1.5f, 1.0f, 0.25f, 0.0f, 0.5f},   // above: x_hi, rising derivative removed
      {1.5f, 1.0f, 0.25f, -0.5f, -0.5f}, // above: a falling derivative kept
      {1.0f, 1.0f, 0.25f, 0.0f, 0.5f},   // at hi: inclusive
      {0.0f, 0.0f, -0.75f, 0.0f, -0.5f}, // at lo: inclusive
      {-0.2f, 0.0f, -0.75f, 0.5f, 0.5f}, // below: a rising derivative kept
      {0.5f, 0.5f, 0.125f, 0.5f, 0.5f},  // inside: untouched
  };
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, 0.125f, kOldStore, r.d0);
    EXPECT_EQ(window(k, r.y, 0.0f, 1.0f, -0.75f, 0.25f), r.out) << r.y;
    EXPECT_EQ(STATE(k), r.state) << r.y;
    EXPECT_EQ(STORE(k), r.state == 0.125f ? kOldStore : r.state) << r.y;
    EXPECT_EQ(DSTATE(k), r.dstate) << r.y;
  }
}

TEST(BlocksLimits, PiOutputClampWithConditionalIntegration) {
  // From STATE = 0.5, STORE = 9 and DSTATE = d: the output y is bounded, the state never is.
  enum Which { Held, NoElse, LowFirst };
  struct Row {
    Which which;
    float lo, hi, y, d;
    float out, store, dstate;
  } rows[] = {
      {Held, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f, 0.0f}, // at hi: held, outward derivative gone
      {Held, 0.0f, 1.0f, 1.5f, -0.5f, 1.0f, 0.5f, -0.5f},
      {Held, 0.0f, 1.0f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f},
      {Held, 0.0f, 1.0f, 0.5f, -0.5f, 0.5f, kOldStore, -0.5f}, // inside: nothing written
      {Held, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f},        // lo > hi: the upper test wins
      {NoElse, 0.0f, 1.0f, 1.5f, 0.5f, 1.0f, kOldStore, 0.0f},
      {NoElse, 0.0f, 1.0f, -0.5f, -0.5f, 0.0f, kOldStore, 0.0f},
      {NoElse, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, kOldStore, 0.0f}, // both bounds 0: both tests
      {NoElse, 0.0f, 0.0f, 0.5f, -0.5f, 0.0f, kOldStore, 0.0f},
      {NoElse, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, kOldStore, 0.0f}, // lo > hi: the lower wins
      {LowFirst, -1.0f, 0.0f, -2.0f, -0.5f, -1.0f, kOldStore, 0.0f},
      {LowFirst, -1.0f, 0.0f, 0.5f, 0.5f, 0.0f, kOldStore, 0.0f},
      {LowFirst, -1.0f, 0.0f, -0.5f, 0.5f, -0.5f, kOldStore, 0.5f},
      {LowFirst, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, kOldStore, 0.0f}, // lo > hi: the upper wins
  };
  for (const Row &r : rows) {
    BlockBench b;
    b.set(k, 0.5f, kOldStore, r.d);
    float y = 0.0f;
    if (r.which == Held) y = clamp_output_held(k, r.y, r.lo, r.hi);
    if (r.which == NoElse) y = clamp_output_no_else(k, r.y, r.lo, r.hi);
    if (r.which == LowFirst) y = clamp_output_low_first(k, r.y, r.lo, r.hi);
    EXPECT_EQ(y, r.out) << r.which << " y " << r.y << " lo " << r.lo;
    EXPECT_EQ(STATE(k), 0.5f) << r.which << " y " << r.y;
    EXPECT_EQ(STORE(k), r.store) << r.which << " y " << r.y << " lo " << r.lo;
    EXPECT_EQ(DSTATE(k), r.dstate) << r.which << " y " << r.y << " lo " << r.lo;
  }
}

TEST(BlocksLimits, RateLimitedTracking) {
  // From x = 0.2 with DELT = 0.01.
  enum Variant { Plain, Target, NoUnlimited, TwoDelt, Signed };
  const float x = 0.2f;
  struct Row {
    Variant v;
    float r, R, extra; // extra: the target, or Rmin of the signed form (R is then Rmax)
    float dstate, state_after_call;
  } rows[] = {
      {Plain, 1.0f, 5.0f, 0, 5.0f, x},
      {Plain, 1.0f, 100.0f, 0, (1.0f - x) / 0.01f, x},
      {Plain, -1.0f, 5.0f, 0, -5.0f, x},
      {Plain, 1.0f, 0.0f, 0, 0.0f, 1.0f}, // no limit: at the reference in the same call
      {Plain, -1.0f, 0.0f, 0, 0.0f, -1.0f},
      {Plain, 1.0f, -5.0f, 0, 5.0f, x}, // a negative rate lets the lower bound win
      {Plain, -1.0f, -5.0f, 0, 5.0f, x},
      {Target, 1.0f, 0.0f, 1.5f, 0.0f, 1.5f},
      {Target, 1.0f, 5.0f, 1.5f, 5.0f, x},
      {NoUnlimited, 1.0f, 0.0f, 0, 0.0f, x}, // R = 0 holds
      {NoUnlimited, 1.0f, 5.0f, 0, 5.0f, x},
      {TwoDelt, 1.0f, 100.0f, 0, (1.0f - x) / (0.01f + 0.01f), x},
      {TwoDelt, 1.0f, 5.0f, 0, 5.0f, x},
      {TwoDelt, 1.0f, 0.0f, 0, 0.0f, x},
      {Signed, 1.0f, 3.0f, -2.0f, 3.0f, x},
      {Signed, -1.0f, 3.0f, -2.0f, -2.0f, x},
      {Signed, 0.3f, 3.0f, -2.0f, (0.3f - x) / 0.1f, x},
      {Signed, 1.0f, 0.0f, -0.0f, 0.0f, 1.0f}, // |Rmin| + |Rmax| = 0: no limit
      {Signed, 1.0f, 0.0f, -2.0f, 0.0f, x},    // only one bound zero: limited
  };
  for (const Row &r : rows) {
    BlockBench b(0.01f);
    b.set(k, x, x, 7.0f);
    float d = 0.0f;
    switch (r.v) {
    case Plain:
      d = track(k, r.r, r.R);
      break;
    case Target:
      d = track(k, r.r, r.R, r.extra);
      break;
    case NoUnlimited:
      d = track_no_unlimited(k, r.r, r.R);
      break;
    case TwoDelt:
      d = track_2delt(k, r.r, r.R);
      break;
    case Signed:
      d = track_signed(k, r.r, 0.1f, r.extra, r.R);
      break;
    }
    EXPECT_EQ(d, r.dstate) << "variant " << r.v << " r " << r.r << " R " << r.R;
    EXPECT_EQ(DSTATE(k), r.dstate) << "variant " << r.v << " r " << r.r << " R " << r.R;
    EXPECT_EQ(STATE(k), r.state_after_call) << "variant " << r.v << " R " << r.R;
    EXPECT_EQ(STORE(k), r.state_after_call) << "variant " << r.v << " R " << r.R;
    b.advance();
    EXPECT_EQ(STATE(k), r.state_after_call + 0.01f * r.dstate) << "variant " << r.v;
  }
}

TEST(BlocksLimits, TrackingOnAnErrorOfTheModel) {
  BlockBench b;
  // ((a - x) + c) as the error: the rate bounds as in the plain form.
  b.set(k, 0.25f, 0.25f, 7.0f);
  const float error = (0.5f - 0.25f) + 0.125f;
  EXPECT_EQ(track_error(k, error, 2.0f, 0.125f + 0.5f), 2.0f);
  EXPECT_EQ(track_error(k, -error, 2.0f, 0.0f), -2.0f);
  EXPECT_EQ(track_error(k, 0.001f, 2.0f, 0.0f), 0.001f / DELT);
  EXPECT_EQ(STATE(k), 0.25f);
  // R = 0: the state takes the target at once, the derivative written kept (+-0).
  EXPECT_EQ(track_error(k, error, 0.0f, 0.625f), 0.0f);
  EXPECT_EQ(STATE(k), 0.625f);
  EXPECT_EQ(STORE(k), 0.625f);
  EXPECT_EQ(DSTATE(k), 0.0f);
}

TEST(BlocksLimits, Deadbands) {
  struct Row {
    float x, B, inclusive, strict;
  } rows[] = {
      {0.5f, 0.1f, 0.5f - 0.1f, 0.5f - 0.1f},
      {0.1f, 0.1f, 0.0f, 0.0f}, // the edges give 0
      {-0.1f, 0.1f, 0.0f, 0.0f},
      {0.05f, 0.1f, 0.0f, 0.0f},
      {-0.5f, 0.1f, -0.5f + 0.1f, -0.5f + 0.1f},
      {0.3f, 0.0f, 0.3f, 0.3f}, // B = 0 passes x
      {-0.3f, 0.0f, -0.3f, -0.3f},
      {0.0f, 0.0f, 0.0f, 0.0f},
      {-0.1f, -0.1f, 0.0f, -0.2f}, // a negative band: the tests' strictness matters
  };
  for (const Row &r : rows) {
    EXPECT_EQ(deadband(r.x, r.B), r.inclusive) << r.x << " " << r.B;
    EXPECT_EQ(deadband_strict(r.x, r.B), r.strict) << r.x << " " << r.B;
  }
  const float B = 0.01f;
  struct Speed {
    float speed, y;
  } speeds[] = {
      {0.0f, 1.0f},
      {0.005f, 1.0f},
      {-0.005f, 1.0f},
      {B, (1.0f - B) + B}, // x = 1 + B exactly: inclusive
      {-B, (1.0f + B) + -B},
      {0.02f, (1.0f - B) + 0.02f},
      {-0.02f, (1.0f + B) + -0.02f},
  };
  for (const Speed &s : speeds) EXPECT_EQ(deadband_to_1(s.speed, B), s.y) << s.speed;
  struct Abs {
    float V, y;
  } abs_speeds[] = {
      {1.0f, 1.0f},
      {1.005f, 1.0f},
      {1.0f + B, (1.0f + B) - B},
      {1.0f - B, (1.0f - B) + B},
      {1.02f, 1.02f - B},
      {0.98f, 0.98f + B},
  };
  for (const Abs &a : abs_speeds) EXPECT_EQ(deadband_to_1_abs(a.V, B), a.y) << a.V;
  // Around a reference R, tested on R - speed against 1 + B and 1 - B, inclusive.
  struct Ref {
    float R, speed, y;
  } refs[] = {
      {1.0f, 0.0f, 0.0f},
      {1.0f, 0.005f, 0.0f},
      {1.0f, -B, 0.0f}, // R - speed = 1 + B exactly: the first form, which gives 0
      {1.0f, B, 0.0f},
      {1.0f, -0.02f, 1.0f - 1.0f - -0.02f - B},
      {1.0f, 0.02f, 1.0f - 1.0f - 0.02f + B},
      {1.01f, 0.0f, 1.01f - 1.0f - 0.0f - B}, // a raised reference
      {0.99f, 0.0f, 0.99f - 1.0f - 0.0f + B},
  };
  for (const Ref &r : refs) EXPECT_EQ(deadband_reference(r.R, r.speed, B), r.y) << r.R << r.speed;
}

TEST(BlocksLimits, RampAndClampedIntegratorOverSteps) {
  // A rate-limited ramp towards 1 at 5 pu/s, and an integrator of 1/0.1 held at 0.35, through
  // initialisation, derivative steps, the engine's step and output reads.
  BlockBench b(0.01f);
  const int kr = 1, ki = 2;
  STATE(kr) = 0.0f; // initialisation at the reference's start
  STATE(ki) = 0.0f;
  float x = 0.0f, s = 0.0f;
  for (int n = 0; n < 30; ++n) {
    b.begin();
    const float d = track(kr, 1.0f, 5.0f);
    EXPECT_EQ(d, clamp_low_wins((1.0f - x) / 0.01f, -5.0f, 5.0f));
    integrate(ki, 1.0f, 0.1f);
    const float held = clamp_state(ki, 0.0f, 0.35f);
    const float want_s = s >= 0.35f ? 0.35f : s;
    EXPECT_EQ(held, want_s) << n;
    EXPECT_EQ(DSTATE(ki), s >= 0.35f ? 0.0f : 1.0f / 0.1f) << n;
    b.advance();
    x = x + 0.01f * d;
    s = want_s + 0.01f * (s >= 0.35f ? 0.0f : 1.0f / 0.1f);
    EXPECT_EQ(STATE(kr), x) << n;
    EXPECT_EQ(STATE(ki), s) << n;
  }
  EXPECT_NEAR(STATE(kr), 1.0f, 1e-6f); // 0.05 a step, then the last step closes the gap
  EXPECT_EQ(STATE(ki), 0.35f);
}

TEST(BlocksLimits, VoltsPerHertzReferenceLimit) {
  // VMAX 1.1, GRAD 1: Vlim = 0.1 + (1 + speed), 1.1 at rated speed. The latch sets at r >= 1,
  // clears below the release ratio (the later test winning), and holds in the band between.
  struct Row {
    int latch;
    float ref, speed, release;
    bool on;
    int latch_after;
    float limit;
  } rows[] = {
      {0, 1.1f, 0.0f, kVhzReleaseDerivative, true, 1, 1.1f}, // r = 1 exactly sets
      {0, 1.0f, 0.0f, kVhzReleaseDerivative, true, 0, 1.0f},
      {1, 1.067f, 0.0f, kVhzReleaseDerivative, true, 0, 1.067f}, // r = 0.97
      {1, 1.067f, 0.0f, kVhzReleaseOutput, true, 1, 1.1f},       // r = 0.97 held
      {1, 1.0f, 0.0f, kVhzReleaseOutput, true, 0, 1.0f},         // r = 0.909
      {0, 1.1f, -0.05f, kVhzReleaseDerivative, true, 1, (1.1f - 1.0f) + 1.0f * (1.0f - 0.05f)},
      {0, 1.2f, 0.0f, kVhzReleaseDerivative, false, 1, kVhzOff}, // off: the latch still runs
  };
  for (const Row &r : rows) {
    int latch = r.latch;
    const VhzLimit v = vhz_reference_limit(latch, r.ref, 1.1f, 1.0f, r.speed, r.on, r.release);
    EXPECT_EQ(latch, r.latch_after) << r.ref << " " << r.release;
    EXPECT_EQ(v.limit, r.limit) << r.ref << " " << r.release;
    EXPECT_EQ(v.ratio, r.ref / ((1.1f - 1.0f) + 1.0f * (1.0f + r.speed))) << r.ref;
  }
  // No voltage limit (VMAX = GRAD = 0): no ratio, the latch released, the reference unlimited.
  int latch = 1;
  const VhzLimit v = vhz_reference_limit(latch, 1.0f, 0.0f, 0.0f, 0.0f, true, kVhzReleaseOutput);
  EXPECT_EQ(v.ratio, 0.0f);
  EXPECT_EQ(latch, 0);
  EXPECT_EQ(v.limit, 1.0f);
}
