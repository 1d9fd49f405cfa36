// Our single-precision math functions against the host's double-precision library: every result
// must be one of the two floats around the true value (within one ulp), over a grid that spans
// the whole float range, and the special values must come out as the language defines them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/fmath.h"

namespace {

// o is the float nearest to t or its neighbour on t's other side.
bool within_one_ulp(float o, double t) {
  if (std::isnan(t)) return std::isnan(o);
  const float f = static_cast<float>(t);
  if (o == f) return true;
  if (static_cast<double>(f) == t) return false;
  return o == std::nextafterf(f, t > static_cast<double>(f) ? INFINITY : -INFINITY);
}

float from_bits(uint32_t u) {
  float x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

template <class Fn> void grid(const char *name, Fn check) {
  int failures = 0;
  // Every 4099th bit pattern covers both signs and all exponents; then a fine grid of the
  // ranges the models use.
  for (uint64_t u = 0; u < 0x100000000ull && failures < 5; u += 4099) {
    const float x = from_bits(static_cast<uint32_t>(u));
    if (std::isfinite(x) && !check(x)) ADD_FAILURE() << name << "(" << x << ")", ++failures;
  }
  for (int i = -200000; i <= 200000 && failures < 5; ++i) {
    const float x = static_cast<float>(i) * 1e-4f;
    if (!check(x)) ADD_FAILURE() << name << "(" << x << ")", ++failures;
  }
}

} // namespace

TEST(BlocksMath, WithinOneUlpOfTheTrueValue) {
  grid("fsin", [](float x) { return within_one_ulp(zov::fsin(x), std::sin(double{x})); });
  grid("fcos", [](float x) { return within_one_ulp(zov::fcos(x), std::cos(double{x})); });
  grid("ftan", [](float x) { return within_one_ulp(zov::ftan(x), std::tan(double{x})); });
  grid("fatan", [](float x) { return within_one_ulp(zov::fatan(x), std::atan(double{x})); });
  grid("facos", [](float x) {
    return std::fabs(x) > 1.0f ? std::isnan(zov::facos(x))
                               : within_one_ulp(zov::facos(x), std::acos(double{x}));
  });
  grid("fsincos", [](float x) {
    float s, c;
    zov::fsincos(x, s, c);
    return s == zov::fsin(x) && c == zov::fcos(x);
  });
  // Powers: bases over the float range with exponents of the saturation and loss formulas.
  int failures = 0;
  for (uint64_t u = 0; u < 0x80000000ull && failures < 5; u += 65537) {
    const float x = from_bits(static_cast<uint32_t>(u));
    for (float y : {-30.5f, -3.0f, -1.0f, -0.5f, 0.25f, 0.5f, 1.0f, 1.7f, 2.0f, 3.0f, 29.75f}) {
      if (!within_one_ulp(zov::fpow(x, y), std::pow(double{x}, double{y}))) {
        ADD_FAILURE() << "fpow(" << x << ", " << y << ")";
        ++failures;
      }
    }
  }
  for (int i = 1; i <= 400 && failures < 5; ++i)
    for (int j = -400; j <= 400; j += 7) {
      const float x = static_cast<float>(i) * 0.01f, y = static_cast<float>(j) * 0.05f;
      if (!within_one_ulp(zov::fpow(x, y), std::pow(double{x}, double{y}))) {
        ADD_FAILURE() << "fpow(" << x << ", " << y << ")";
        ++failures;
      }
    }
}

TEST(BlocksMath, SpecialValues) {
  const float inf = INFINITY, nan = NAN;
  for (float x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(zov::fsin(x)));
    EXPECT_TRUE(std::isnan(zov::fcos(x)));
    EXPECT_TRUE(std::isnan(zov::ftan(x)));
  }
  EXPECT_EQ(zov::fatan(inf), static_cast<float>(std::atan(double{inf})));
  EXPECT_EQ(zov::fatan(-inf), -zov::fatan(inf));
  EXPECT_TRUE(std::isnan(zov::fatan(nan)));
  EXPECT_TRUE(std::isnan(zov::facos(nan)));
  EXPECT_TRUE(std::isnan(zov::facos(1.0001f)));
  EXPECT_EQ(zov::facos(1.0f), 0.0f);
  EXPECT_EQ(zov::facos(-1.0f), static_cast<float>(M_PI));
  EXPECT_EQ(zov::fsin(-0.0f), -0.0f);
  for (float (*f)(float) : {zov::fsin, zov::ftan, zov::fatan}) {
    EXPECT_TRUE(std::signbit(f(-0.0f)));
    EXPECT_FALSE(std::signbit(f(0.0f)));
  }
  EXPECT_EQ(zov::fcos(0.0f), 1.0f);
  // Exact powers come out exact.
  EXPECT_EQ(zov::fpow(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(zov::fpow(10.0f, 3.0f), 1000.0f);
  EXPECT_EQ(zov::fpow(0.25f, 0.5f), 0.5f);
  EXPECT_EQ(zov::fpow(-2.0f, 3.0f), -8.0f);
  EXPECT_EQ(zov::fpow(-2.0f, -2.0f), 0.25f);
  struct Row {
    float x, y;
  } rows[] = {{0.0f, -1.0f}, {-0.0f, -1.0f}, {-0.0f, -2.0f}, {0.0f, 2.0f},   {-0.0f, 3.0f},
              {-0.0f, 0.5f}, {nan, 0.0f},    {1.0f, nan},    {-1.0f, inf},   {-1.0f, -inf},
              {0.5f, inf},   {0.5f, -inf},   {2.0f, inf},    {2.0f, -inf},   {inf, -1.0f},
              {inf, 0.5f},   {-inf, 3.0f},   {-inf, -3.0f},  {-inf, 2.0f},   {-2.0f, 0.5f},
              {nan, 1.0f},   {2.0f, nan},    {3e38f, 2.0f},  {1e-30f, 3.0f}, {-8.0f, 1.0f / 3.0f}};
  for (const Row &r : rows) {
    const float o = zov::fpow(r.x, r.y);
    const double t = std::pow(double{r.x}, double{r.y});
    EXPECT_TRUE(within_one_ulp(o, t)) << r.x << " ^ " << r.y << " = " << o;
    if (t == 0.0 || std::isinf(t)) {
      EXPECT_EQ(std::signbit(o), std::signbit(t)) << r.x << " ^ " << r.y;
    }
  }
  EXPECT_EQ(zov::fsqrt(2.0f), std::sqrt(2.0f));
  EXPECT_EQ(zov::fabs(-3.5f), 3.5f);
}
