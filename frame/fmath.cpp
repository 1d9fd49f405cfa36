// Single-precision elementary functions: argument reduction and series in double precision, the
// result rounded once to float. No call reaches the platform's math library, so both builds
// (native and 32-bit Windows, both with SSE2 arithmetic and no contraction) give the same bits.
#include "frame/fmath.h"

#include <cstdint>
#include <cstring>

namespace zov {
namespace {

constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPi6 = 0x1.0c152382d7366p-1;
constexpr double kInvSqrt3 = 0x1.279a74590331cp-1; // tan(pi/6)
constexpr double kTanPi12 = 0.2679491924311227;    // tan(pi/12), the reduction threshold
constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb5p+0; // the first 25 bits of pi/2
constexpr double kPio2Lo = 0x1.110b4611a6263p-26;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Hi = 0x1.62e42feep-1; // n*kLn2Hi is exact for |n| < 2^11
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// The bits of 2/pi after the binary point, 256 of them.
constexpr uint32_t kTwoOverPi[8] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};

uint32_t bits_of(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

bool finite(float x) { return (bits_of(x) & 0x7f800000u) != 0x7f800000u; }

// 2^n for -1022 <= n <= 1023.
double pow2(int n) {
  const uint64_t u = static_cast<uint64_t>(n + 1023) << 52;
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

// Nearest integer of a double of moderate size (ties away from zero).
int nearest(double t) { return static_cast<int>(t < 0.0 ? t - 0.5 : t + 0.5); }

// A finite x reduced to r + n*pi/2 with |r| <= pi/4 (about); returns n mod 4.
int reduce(float x, double &r) {
  const double d = x;
  const double a = d < 0.0 ? -d : d;
  if (a < 4.0e8) {
    const int n = nearest(d * kInvPio2);
    r = (d - n * kPio2Hi) - n * kPio2Lo;
    return n & 3;
  }
  // Large arguments: x = m*2^e with a 24-bit integer m. The bits of 2/pi up to bit e - 2 add
  // multiples of 4 and drop out; a 96-bit window W from bit e - 1 on gives x*2/pi modulo 4 as
  // m*W*2^-94 with plenty of fraction bits.
  const uint32_t u = bits_of(x) & 0x7fffffffu;
  const int e = static_cast<int>(u >> 23) - 150; // >= 4 here
  const uint64_t m = (u & 0x7fffffu) | 0x800000u;
  const int off = e - 2; // the window starts at bit e - 1 (bit 1 is the first after the point)
  const int q = off / 32, s = off % 32;
  uint32_t w[3];
  for (int i = 0; i < 3; ++i)
    w[i] =
        s == 0 ? kTwoOverPi[q + i] : (kTwoOverPi[q + i] << s) | (kTwoOverPi[q + i + 1] >> (32 - s));
  const uint64_t p2 = m * w[2], p1 = m * w[1], p0 = m * w[0];
  uint32_t l0 = static_cast<uint32_t>(p2);
  uint64_t t = p1 + (p2 >> 32);
  uint32_t l1 = static_cast<uint32_t>(t);
  t = p0 + (t >> 32);
  uint32_t l2 = static_cast<uint32_t>(t);
  // m*W*2^-94: bits 94 and 95 are the quadrant, the 94 below them the fraction (made 96 here).
  int n = static_cast<int>(l2 >> 30);
  l2 = (l2 << 2) | (l1 >> 30);
  l1 = (l1 << 2) | (l0 >> 30);
  l0 <<= 2;
  double sign = 1.0;
  if (l2 & 0x80000000u) { // fraction >= 1/2: round up and take the negative remainder
    n = (n + 1) & 3;
    sign = -1.0;
    l0 = ~l0 + 1u;
    const uint32_t c0 = l0 == 0u ? 1u : 0u;
    l1 = ~l1 + c0;
    const uint32_t c1 = (c0 != 0u && l1 == 0u) ? 1u : 0u;
    l2 = ~l2 + c1;
  }
  const double f = (static_cast<double>(l2) * 0x1p32 + static_cast<double>(l1)) * 0x1p-64 +
                   static_cast<double>(l0) * 0x1p-96;
  r = sign * f * kPio2;
  if (x < 0.0f) {
    r = -r;
    n = (4 - n) & 3;
  }
  return n;
}

// Series on |r| <= pi/4: sin r = r + r*z*S(z) and cos r = 1 - z/2 + z*z*C(z), z = r*r, with
// the Taylor coefficients (the first term left out is below 1e-19).
constexpr double kSin[8] = {
    -1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,          1.0 / 362880.0,
    -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCos[8] = {
    1.0 / 24.0,        -1.0 / 720.0,         1.0 / 40320.0,          -1.0 / 3628800.0,
    1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0, -1.0 / 6402373705728000.0};

double horner(const double (&c)[8], double z) {
  double p = c[7];
  for (int i = 6; i >= 0; --i) p = c[i] + z * p;
  return p;
}

double sin_series(double r) {
  const double z = r * r;
  return r + r * z * horner(kSin, z);
}

double cos_series(double r) {
  const double z = r * r;
  return 1.0 - 0.5 * z + z * z * horner(kCos, z);
}

// atan on a double, |result| <= pi/2.
double atan_d(double x) {
  const bool negative = x < 0.0;
  double a = negative ? -x : x;
  const bool inverted = a > 1.0;
  if (inverted) a = 1.0 / a;
  double base = 0.0;
  if (a > kTanPi12) {
    a = (a - kInvSqrt3) / (1.0 + a * kInvSqrt3);
    base = kPi6;
  }
  const double z = a * a;
  double p = 1.0 / 31.0;
  for (int i = 29; i >= 3; i -= 2) p = ((((i - 3) / 2) & 1) ? -1.0 : 1.0) / i + z * p;
  double v = base + (a - a * z * p);
  if (inverted) v = kPio2 - v;
  return negative ? -v : v;
}

// Natural logarithm of a positive finite double.
double log_d(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  int e = static_cast<int>(u >> 52) - 1023;
  if (e == -1023) { // subnormal: scale up first
    x *= 0x1p54;
    std::memcpy(&u, &x, sizeof u);
    e = static_cast<int>(u >> 52) - 1023 - 54;
  }
  u = (u & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
  double m;
  std::memcpy(&m, &u, sizeof m);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double p = 1.0 / 25.0;
  for (int i = 23; i >= 3; i -= 2) p = 1.0 / i + z * p;
  const double lm = 2.0 * (s + s * z * p);
  return e * kLn2 + lm;
}

// Exponential of a double, for |z| <= 200.
double exp_d(double z) {
  const int n = nearest(z * kInvLn2);
  const double r = (z - n * kLn2Hi) - n * kLn2Lo;
  double p = 1.0;
  for (int i = 16; i >= 1; --i) p = 1.0 + r * p / i;
  return p * pow2(n);
}

bool is_integer(float y) {
  const float a = fabs(y);
  if (a >= 0x1p23f) return true;
  return static_cast<float>(static_cast<int32_t>(y)) == y;
}

bool is_odd_integer(float y) {
  const float a = fabs(y);
  if (a >= 0x1p24f) return false;
  return is_integer(y) && (static_cast<int32_t>(y) & 1) != 0;
}

} // namespace

void fsincos(float x, float &s, float &c) {
  if (!finite(x)) {
    s = c = x - x; // NaN
    return;
  }
  if (x == 0.0f) { // keeps the sign of a zero
    s = x;
    c = 1.0f;
    return;
  }
  double r;
  const int n = reduce(x, r);
  const double sr = sin_series(r), cr = cos_series(r);
  switch (n) {
  case 0:
    s = static_cast<float>(sr), c = static_cast<float>(cr);
    break;
  case 1:
    s = static_cast<float>(cr), c = static_cast<float>(-sr);
    break;
  case 2:
    s = static_cast<float>(-sr), c = static_cast<float>(-cr);
    break;
  default:
    s = static_cast<float>(-cr), c = static_cast<float>(sr);
    break;
  }
}

float fsin(float x) {
  float s, c;
  fsincos(x, s, c);
  return s;
}

float fcos(float x) {
  float s, c;
  fsincos(x, s, c);
  return c;
}

float ftan(float x) {
  if (!finite(x)) return x - x;
  if (x == 0.0f) return x;
  double r;
  const int n = reduce(x, r);
  const double sr = sin_series(r), cr = cos_series(r);
  return static_cast<float>((n & 1) ? -cr / sr : sr / cr);
}

float fatan(float x) {
  if (x != x || x == 0.0f) return x;
  return static_cast<float>(atan_d(x));
}

float facos(float x) {
  if (x != x) return x;
  const double d = x;
  if (d > 1.0 || d < -1.0) return (x - x) / (x - x); // NaN
  return static_cast<float>(2.0 * atan_d(dsqrt((1.0 - d) / (1.0 + d))));
}

float fpow(float x, float y) {
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (x != x || y != y) return x + y; // NaN
  const float ax = fabs(x);
  const bool negative_base = (bits_of(x) & 0x80000000u) != 0u; // -0 included
  const bool negative_result = negative_base && is_odd_integer(y);
  if (!finite(y)) {
    if (ax == 1.0f) return 1.0f; // (-1)^(+-inf)
    const bool grows = (ax > 1.0f) == (y > 0.0f);
    return grows ? __builtin_inff() : 0.0f;
  }
  if (ax == 0.0f || !finite(x)) {
    // 0^y and inf^y: a zero or an infinity, signed for a negative base and an odd integer y.
    const bool infinite = (ax == 0.0f) == (y < 0.0f);
    const float v = infinite ? __builtin_inff() : 0.0f;
    return negative_result ? -v : v;
  }
  if (x < 0.0f && !is_integer(y)) return (x - x) / (x - x); // NaN
  double z = static_cast<double>(y) * log_d(ax);
  if (z > 200.0) z = 200.0; // beyond the float range either way
  if (z < -200.0) z = -200.0;
  const float v = static_cast<float>(exp_d(z));
  return negative_result ? -v : v;
}

} // namespace zov
