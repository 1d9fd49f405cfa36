// Single-precision elementary functions, correctly rounded: each is evaluated in double precision
// with table-driven argument reduction, and the double result is rounded to float when its error
// bound shows that it lies on the same side of every rounding boundary (a midpoint between two
// floats) as the true value. Otherwise, rarely, a slower evaluation with longer series decides.
// No call reaches the platform's math library, so both builds (native and 32-bit Windows, both
// with SSE2 arithmetic and no contraction) give the same bits.
#include "frame/fmath.h"

#include <bit>
#include <cstdint>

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

constexpr uint32_t bits_of(float x) { return std::bit_cast<uint32_t>(x); }
constexpr float float_of(uint32_t u) { return std::bit_cast<float>(u); }

bool finite(float x) { return (bits_of(x) & 0x7f800000u) != 0x7f800000u; }

// 2^n for -1022 <= n <= 1023.
constexpr double pow2(int n) {
  return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52);
}

// Nearest integer of a double of moderate size (ties away from zero).
constexpr int nearest(double t) { return static_cast<int>(t < 0.0 ? t - 0.5 : t + 0.5); }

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

constexpr double horner(const double (&c)[8], double z) {
  double p = c[7];
  for (int i = 6; i >= 0; --i) p = c[i] + z * p;
  return p;
}

constexpr double sin_series(double r) {
  const double z = r * r;
  return r + r * z * horner(kSin, z);
}

constexpr double cos_series(double r) {
  const double z = r * r;
  return 1.0 - 0.5 * z + z * z * horner(kCos, z);
}

// atan on a double, |result| <= pi/2.
constexpr double atan_d(double x) {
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
constexpr double log_d(double x) {
  uint64_t u = std::bit_cast<uint64_t>(x);
  int e = static_cast<int>(u >> 52) - 1023;
  if (e == -1023) { // subnormal: scale up first
    x *= 0x1p54;
    u = std::bit_cast<uint64_t>(x);
    e = static_cast<int>(u >> 52) - 1023 - 54;
  }
  u = (u & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
  double m = std::bit_cast<double>(u);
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
constexpr double exp_d(double z) {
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

// Products and sums of doubles with their rounding errors (no fused multiply-add: a factor is
// split in halves of 26 and 27 bits, whose products with a float are exact).
void split(double a, double &hi, double &lo) {
  const double c = 134217729.0 * a; // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

void two_sum(double a, double b, double &s, double &e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// x^y for a finite x > 0 and a finite y, with an error of a few units in the last
// place of a double: y ln x and the remainder of its reduction carried in two parts, so that
// neither is rounded to a double's relative precision at the size of y ln x.
double pow_accurate(float x, float y) {
  // x = 2^e m, sqrt(1/2) < m <= sqrt(2); ln m = 2 atanh s, s = (m - 1) / (m + 1) in two parts.
  const uint64_t u = std::bit_cast<uint64_t>(static_cast<double>(x)); // a normal double
  int e = static_cast<int>(u >> 52) - 1023;
  double m = std::bit_cast<double>((u & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  const double num = m - 1.0, den = m + 1.0; // exact: m has 24 bits
  const double s = num / den;
  double sh, sl;
  split(s, sh, sl);
  const double s_lo = ((num - den * sh) - den * sl) / den; // the remainder is exact
  const double z = s * s;
  double p = 1.0 / 25.0;
  for (int i = 23; i >= 3; i -= 2) p = 1.0 / i + z * p;
  double mh, me, lh, le; // ln m, then ln x = e ln 2 + ln m, each with its low part
  two_sum(2.0 * s, 2.0 * (s * z * p), mh, me);
  two_sum(e * kLn2Hi, mh, lh, le);
  const double ll = le + (e * kLn2Lo + (me + 2.0 * s_lo));
  // w = y ln x in two parts.
  const double yd = y;
  double h1, h2, wh, we;
  split(lh, h1, h2);
  two_sum(yd * h1, yd * h2, wh, we);
  const double wl = we + yd * ll;
  if (wh > 200.0) return 0x1p300; // beyond the float range either way
  if (wh < -200.0) return 0x1p-300;
  // e^w = 2^n e^r.
  const int n = nearest(wh * kInvLn2);
  const double r = ((wh - n * kLn2Hi) - n * kLn2Lo) + wl;
  double q = 1.0;
  for (int i = 16; i >= 1; --i) q = 1.0 + r * q / i;
  return q * pow2(n);
}

// x^y when it is a dyadic number of at most 53 significant bits (an exact power such as
// 4097^2, 103041^1.5 or 2^-150), in e: its rounding to float must then be the rounding of the
// exact value, which series cannot decide when the value lies on a midpoint between two floats.
// x > 0 finite, y finite and not zero.
bool exact_power(float x, float y, double &e) {
  const uint32_t iy = bits_of(y) & 0x7fffffffu, ix = bits_of(x);
  if (iy >= 0x45800000u || (ix & 0x7f800000u) == 0u) return false; // |y| >= 2^12, x subnormal
  // |y| = my * 2^ey and x = mx * 2^ex with my, mx odd.
  uint32_t my = (iy & 0x7fffffu) | 0x800000u;
  int ey = static_cast<int>(iy >> 23) - 150;
  while ((my & 1u) == 0u) my >>= 1, ++ey;
  uint32_t mx = (ix & 0x7fffffu) | 0x800000u;
  int ex = static_cast<int>(ix >> 23) - 150;
  while ((mx & 1u) == 0u) mx >>= 1, ++ex;
  // The 2^-ey-th root of x must be dyadic: mx a perfect square -ey times over, ex divisible.
  uint64_t s = mx;
  for (int k = ey; k < 0; ++k) {
    if ((ex & 1) != 0) return false;
    ex /= 2;
    const uint64_t q = static_cast<uint64_t>(dsqrt(static_cast<double>(s)));
    if (q * q != s) return false;
    s = q;
  }
  if (y < 0.0f && s != 1u) return false;                             // 1 / s^a is not dyadic
  const uint64_t a = ey >= 0 ? static_cast<uint64_t>(my) << ey : my; // the power after the roots
  // |x^y| = s^a * 2^(ex * a), the exponent negated for y < 0.
  uint64_t v = 1;
  for (uint64_t k = 0; k < a && s != 1u; ++k) {
    if (v > (1ull << 53) / s) return false;
    v *= s;
  }
  long long scale = static_cast<long long>(ex) * static_cast<long long>(a);
  if (y < 0.0f) scale = -scale;
  if (scale < -1000 || scale > 1000) return false;
  e = static_cast<double>(v) * pow2(static_cast<int>(scale));
  return true;
}

} // namespace

// The slower evaluations: longer series, no table, powers in two-part arithmetic; they decide
// the cases the fast ones leave.
namespace exact {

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
  double e;
  if (exact_power(ax, y, e)) { // rounded once, ties to even
    const float v = static_cast<float>(e);
    return negative_result ? -v : v;
  }
  const float v = static_cast<float>(pow_accurate(ax, y));
  return negative_result ? -v : v;
}

} // namespace exact

namespace {

// --- The fast evaluations ----------------------------------------------------------------------

// The rounding decision: v is within kMargin units in its last place of the true value (each
// evaluation below keeps its error bound well inside that, about 2^-42 of the value at most). The
// float nearest to the true value is the one nearest to v unless a midpoint between two floats
// lies within kMargin units of v; then the slow evaluation decides (about 1 in 30000 arguments).
// For doubles in the range of normal floats: the 29 bits below a float's precision are looked at.
constexpr uint32_t kMargin = 1u << 13;

bool decided(double v) {
  const uint32_t low = static_cast<uint32_t>(std::bit_cast<uint64_t>(v)) & 0x1fffffffu;
  return low - (0x10000000u - kMargin) > 2u * kMargin;
}

constexpr double kShift = 0x1.8p52; // adding it rounds a double below 2^31 to an integer

// sin and cos: x = n*pi/32 + r, |r| <= pi/64, for |x| < 2^20, with pi/32 in three parts (the
// first two of 25 bits, so that n times them is exact); sin and cos of n*pi/32 from a table of
// the 64 points of the circle.
constexpr double kInvPi32 = kInvPio2 * 16.0;
constexpr double kPi32P1 = 0x1.921fb5p+0 / 16.0;
constexpr double kPi32P2 = 0x1.110b46p-26 / 16.0;
constexpr double kPi32P3 = 0x1.1a62633145c07p-54 / 16.0;
constexpr uint32_t kTrigFastLimit = 0x49800000u; // 2^20
constexpr uint32_t kTiny = 0x39800000u;          // 2^-12: sin x, atan x round to x; cos x to 1

struct TrigTable {
  double s[64], c[64];
};

constexpr TrigTable make_trig_table() {
  double s8[9] = {}, c8[9] = {}; // the first octant, by the series
  for (int k = 0; k <= 8; ++k) {
    s8[k] = sin_series(k * (kPio2 / 16.0));
    c8[k] = cos_series(k * (kPio2 / 16.0));
  }
  TrigTable t{};
  for (int j = 0; j < 64; ++j) {
    const int k = j % 16;
    const double sk = k <= 8 ? s8[k] : c8[16 - k], ck = k <= 8 ? c8[k] : s8[16 - k];
    switch (j / 16) { // the quadrant
    case 0:
      t.s[j] = sk, t.c[j] = ck;
      break;
    case 1:
      t.s[j] = ck, t.c[j] = -sk;
      break;
    case 2:
      t.s[j] = -sk, t.c[j] = -ck;
      break;
    default:
      t.s[j] = -ck, t.c[j] = sk;
      break;
    }
  }
  return t;
}

constexpr TrigTable kTrig = make_trig_table();

// For 2^-12 <= |x| < 2^20: x = n*pi/32 + r; sin r and cos r - 1 by their Taylor series (the
// first term left out below 2^-50 of the value); the result is the table's point n mod 64.
[[gnu::always_inline]] inline int reduce_fast(float x, double &sr, double &cm) {
  const double d = x;
  const double t = d * kInvPi32 + kShift;
  const int n = static_cast<int>(static_cast<uint32_t>(std::bit_cast<uint64_t>(t)));
  const double nd = t - kShift;
  const double r = ((d - nd * kPi32P1) - nd * kPi32P2) - nd * kPi32P3;
  const double z = r * r;
  sr = r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0)));
  cm = z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0)));
  return n & 63;
}

// sin(a + r) and cos(a + r) for the table's point a = j*pi/32.
double sin_at(int j, double sr, double cm) {
  return kTrig.s[j] + (kTrig.s[j] * cm + kTrig.c[j] * sr);
}

double cos_at(int j, double sr, double cm) {
  return kTrig.c[j] + (kTrig.c[j] * cm - kTrig.s[j] * sr);
}

// atan: |x| in [2^-4, 2^26) goes to the nearest of 16 points c per binary octave (c the middle
// of x's octave sixteenth), atan x = atan c + atan t with t = (x - c) / (1 + x c), |t| < 1/64.
constexpr uint32_t kAtanTableFirst = 0x3d800000u; // 2^-4
constexpr uint32_t kAtanTableEnd = 0x4c800000u;   // 2^26: atan x rounds to pi/2 beyond
constexpr int kAtanTableSize = static_cast<int>((kAtanTableEnd - kAtanTableFirst) >> 19);

constexpr float atan_point(int i) {
  return float_of(((static_cast<uint32_t>(i) + (kAtanTableFirst >> 19)) << 19) | 0x40000u);
}

struct AtanTable {
  double v[kAtanTableSize];
};

constexpr AtanTable make_atan_table() {
  AtanTable t{};
  for (int i = 0; i < kAtanTableSize; ++i) t.v[i] = atan_d(atan_point(i));
  return t;
}

constexpr AtanTable kAtan = make_atan_table();

// atan t - t for |t| < 1/16 (x <= 2^-4 directly) and for the table's |t| < 1/64.
double atan_tail(double t) {
  const double z = t * t;
  return t * z *
         (-1.0 / 3.0 + z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0 + z * (-1.0 / 11.0)))));
}

// acos: with s = sqrt(1 - x^2), the angle of (x, s) goes to the nearest of the angles whose
// cosine (for x <= s) or sine (for x > s) is k/32, k = 0..23, and the rest is asin of the cross
// product, |u| < 0.023.
constexpr int kAcosPoints = 24;

// Square root of 1 >= x >= 1/2 by Newton's iteration, for the tables.
constexpr double sqrt_c(double x) {
  double s = 1.0;
  for (int i = 0; i < 8; ++i) s = 0.5 * (s + x / s);
  return s;
}

struct AcosTable {
  double root[kAcosPoints];    // sqrt(1 - (k/32)^2)
  double acos_of[kAcosPoints]; // acos(k/32)
  double asin_of[kAcosPoints]; // asin(k/32)
};

constexpr AcosTable make_acos_table() {
  AcosTable t{};
  for (int k = 0; k < kAcosPoints; ++k) {
    const double c = k / 32.0;
    t.root[k] = sqrt_c(1.0 - c * c);
    t.asin_of[k] = atan_d(c / t.root[k]);
    t.acos_of[k] = k == 0 ? kPio2 : atan_d(t.root[k] / c);
  }
  return t;
}

constexpr AcosTable kAcos = make_acos_table();

double asin_small(double u) {
  const double w = u * u;
  return u + u * w * (1.0 / 6.0 + w * (3.0 / 40.0 + w * (5.0 / 112.0 + w * (35.0 / 1152.0))));
}

// pow for x > 0: log2 x = k + log2 c + log2(1 + r), c the middle of one of 128 parts of x's
// octave [kLogOff, 2 kLogOff), the part that holds 1 centred on it so that log2 c = 0 there;
// r = z / c - 1 exact through 1/c rounded to float, |r| < 2^-8. Then 2^w = 2^(n/128) 2^f.
constexpr uint32_t kLogOff = 0x3f338000u;
constexpr int kLogParts = 128;

struct LogTable {
  double invc[kLogParts];
  double logc[kLogParts]; // log2(1/invc), with the error of the series only
};

constexpr LogTable make_log_table() {
  LogTable t{};
  for (int i = 0; i < kLogParts; ++i) {
    const float c = float_of(kLogOff + static_cast<uint32_t>(i) * 0x10000u + 0x8000u);
    const float invc = static_cast<float>(1.0 / c);
    t.invc[i] = invc;
    t.logc[i] = -log_d(invc) * kInvLn2;
  }
  return t;
}

constexpr LogTable kLog = make_log_table();

struct Exp2Table {
  double v[128]; // 2^(j/128)
};

constexpr Exp2Table make_exp2_table() {
  Exp2Table t{};
  for (int j = 0; j < 128; ++j) t.v[j] = exp_d(j / 128.0 * kLn2);
  return t;
}

constexpr Exp2Table kExp2 = make_exp2_table();

// log2(1 + r) and 2^f - 1 for |r| < 2^-8 and |f| <= 1/256, Taylor series.
constexpr double kL1 = kInvLn2, kL2 = -kInvLn2 / 2.0, kL3 = kInvLn2 / 3.0, kL4 = -kInvLn2 / 4.0,
                 kL5 = kInvLn2 / 5.0, kL6 = -kInvLn2 / 6.0;
constexpr double kE1 = kLn2, kE2 = kE1 * kLn2 / 2.0, kE3 = kE2 * kLn2 / 3.0, kE4 = kE3 * kLn2 / 4.0;

// x^y for a normal x > 0 and a finite y != 0.
float pow_positive(float x, float y) {
  const uint32_t ix = bits_of(x);
  const uint32_t tmp = ix - kLogOff;
  const int i = static_cast<int>((tmp >> 16) & (kLogParts - 1));
  const uint32_t top = tmp & 0xff800000u;
  const int k = static_cast<int32_t>(top) >> 23;
  const double z = float_of(ix - top);
  const double r = z * kLog.invc[i] - 1.0;
  const double r2 = r * r;
  const double p = r * (kL1 + r * kL2) + r2 * r * ((kL3 + r * kL4) + r2 * (kL5 + r * kL6));
  const double l = (static_cast<double>(k) + kLog.logc[i]) + p;
  const double w = static_cast<double>(y) * l;
  if (!(w < 129.0)) return __builtin_inff();
  if (w < -125.0) return w < -151.0 ? 0.0f : exact::fpow(x, y); // below 2^-150: zero
  const double t = w * 128.0 + kShift;
  const int n = static_cast<int>(static_cast<uint32_t>(std::bit_cast<uint64_t>(t)));
  const double f = w - (t - kShift) * 0x1p-7;
  const double e = kExp2.v[n & 127];
  const double m = e + e * (f * ((kE1 + f * kE2) + f * f * (kE3 + f * kE4)));
  if (!decided(m)) return exact::fpow(x, y);
  return static_cast<float>(m * pow2(n >> 7));
}

} // namespace

void fsincos(float x, float &s, float &c) {
  const uint32_t ax = bits_of(x) & 0x7fffffffu;
  if (ax < kTiny) {
    s = x;
    c = 1.0f;
    return;
  }
  if (ax >= kTrigFastLimit) return exact::fsincos(x, s, c);
  double sr, cm;
  const int j = reduce_fast(x, sr, cm);
  const double vs = sin_at(j, sr, cm), vc = cos_at(j, sr, cm);
  s = decided(vs) ? static_cast<float>(vs) : exact::fsin(x);
  c = decided(vc) ? static_cast<float>(vc) : exact::fcos(x);
}

float fsin(float x) {
  const uint32_t ax = bits_of(x) & 0x7fffffffu;
  if (ax < kTiny) return x;
  if (ax >= kTrigFastLimit) return exact::fsin(x);
  double sr, cm;
  const int j = reduce_fast(x, sr, cm);
  const double v = sin_at(j, sr, cm);
  return decided(v) ? static_cast<float>(v) : exact::fsin(x);
}

float fcos(float x) {
  const uint32_t ax = bits_of(x) & 0x7fffffffu;
  if (ax < kTiny) return 1.0f;
  if (ax >= kTrigFastLimit) return exact::fcos(x);
  double sr, cm;
  const int j = reduce_fast(x, sr, cm);
  const double v = cos_at(j, sr, cm);
  return decided(v) ? static_cast<float>(v) : exact::fcos(x);
}

float fatan(float x) {
  const uint32_t ix = bits_of(x), ax = ix & 0x7fffffffu;
  if (ax < kTiny || ax > 0x7f800000u) return x; // tiny, zero or NaN
  double v;
  if (ax >= kAtanTableEnd) {
    v = kPio2;
  } else {
    const double a = float_of(ax);
    if (ax < kAtanTableFirst) {
      v = a + atan_tail(a);
    } else {
      const int i = static_cast<int>((ax - kAtanTableFirst) >> 19);
      const double c = atan_point(i);
      const double t = (a - c) / (1.0 + a * c);
      v = kAtan.v[i] + (t + atan_tail(t));
    }
    if (!decided(v)) return exact::fatan(x);
  }
  const float f = static_cast<float>(v);
  return (ix >> 31) != 0u ? -f : f;
}

float facos(float x) {
  if (x != x) return x;
  const double d = x;
  if (d > 1.0 || d < -1.0) return (x - x) / (x - x); // NaN
  const double a = d < 0.0 ? -d : d;
  const double s = dsqrt((1.0 - a) * (1.0 + a));
  double base, u;
  if (a <= s) {
    const int k = static_cast<int>(a * 32.0 + 0.5);
    base = kAcos.acos_of[k];
    u = s * (k / 32.0) - a * kAcos.root[k];
  } else {
    const int k = static_cast<int>(s * 32.0 + 0.5);
    base = kAcos.asin_of[k];
    u = s * kAcos.root[k] - a * (k / 32.0);
  }
  const double theta = base + asin_small(u);
  const double v = d < 0.0 ? kPi - theta : theta;
  if (v != 0.0 && !decided(v)) return exact::facos(x);
  return static_cast<float>(v);
}

float fpow(float x, float y) {
  const uint32_t ix = bits_of(x), ay = bits_of(y) & 0x7fffffffu;
  if (ix - 0x00800000u < 0x7f000000u && ay - 1u < 0x7f7fffffu) return pow_positive(x, y);
  return exact::fpow(x, y); // zeros, infinities, NaN, negative and subnormal bases
}
float ftan(float x) {
  if (!finite(x)) return x - x;
  if (x == 0.0f) return x;
  double r;
  const int n = reduce(x, r);
  const double sr = sin_series(r), cr = cos_series(r);
  return static_cast<float>((n & 1) ? -cr / sr : sr / cr);
}

} // namespace zov
