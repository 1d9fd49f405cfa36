// The library's functions against correctly rounded references, a program of its own so that it
// runs in both builds (natively, and the 32-bit Windows build under wine). For each function,
// random arguments over the ranges the models use and over all float bit patterns, and the
// special values: each result must be the float nearest to the true value, taken as the
// platform's double function rounded to float. Where that double lies within a few of its units
// of a midpoint between two floats it cannot decide (flagged and counted), and the result must
// then equal the slower evaluation's. It prints a digest of all results: the two builds must
// print the same "checked" lines. Exit status 0 when every check holds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "frame/fmath.h"

namespace {

uint32_t bits(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

float from_bits(uint32_t u) {
  float x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// A reproducible generator, the same in both builds.
struct Random {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 32);
  }
  float uniform(float lo, float hi) { // in [lo, hi)
    return lo + (hi - lo) * static_cast<float>(next() >> 8) * 0x1p-24f;
  }
  float any() { return from_bits(next()); } // any bit pattern
};

struct Tally {
  const char *name;
  long checked = 0, flagged = 0, failed = 0; // flagged: the reference undecided or untrusted
  uint64_t digest = 1469598103934665603ull;
};

// The double t cannot decide the rounding: within 4 units of its last place of a midpoint.
bool undecided(double t) {
  if (!(std::fabs(t) >= 0x1p-126) || std::isinf(t)) return false;
  uint64_t u;
  std::memcpy(&u, &t, sizeof u);
  const int64_t d = static_cast<int64_t>(u & 0x1fffffffu) - 0x10000000;
  return d > -4 && d < 4;
}

bool same(float a, float b) { return bits(a) == bits(b) || (a != a && b != b); }

// own: the library's result; ref: the true value in double; slow: the slower evaluation's.
void check(Tally &t, const char *args, float own, double ref, float slow, bool trusted = true) {
  ++t.checked;
  // A NaN counts as one value: the 32-bit calling convention returns floats through the x87
  // stack, which makes a signalling NaN quiet.
  t.digest = (t.digest ^ (own != own ? 0x7fc00000u : bits(own))) * 1099511628211ull;
  bool ok;
  if (!trusted || undecided(ref)) {
    ++t.flagged;
    ok = same(own, slow);
  } else {
    ok = same(own, static_cast<float>(ref));
  }
  if (!ok && ++t.failed <= 5)
    std::printf("FAIL %s(%s) = %a, correctly rounded %a, slow %a\n", t.name, args, own,
                static_cast<float>(ref), slow);
}

// The 32-bit Windows C library reduces the arguments of sin and cos above 2^20 or so
// inexactly: there the native build's reference alone decides (and the digest compares).
bool trusted_trig(float x) {
#ifdef _WIN32
  return std::fabs(x) < 0x1p20f;
#else
  (void)x;
  return true;
#endif
}

template <class Own, class Ref, class Slow>
void unary(Tally &t, float x, Own own, Ref ref, Slow slow, bool trusted = true) {
  char args[32];
  std::snprintf(args, sizeof args, "%a", x);
  check(t, args, own(x), ref(static_cast<double>(x)), slow(x), trusted);
}

void binary(Tally &t, float x, float y) {
  char args[64];
  std::snprintf(args, sizeof args, "%a, %a", x, y);
  check(t, args, zov::fpow(x, y), std::pow(static_cast<double>(x), static_cast<double>(y)),
        zov::exact::fpow(x, y));
}

bool report(const Tally &t) {
  // The reference's undecided cases depend on the platform's library; the rest must not.
  std::printf("%s: %ld left to the slower evaluation\n", t.name, t.flagged);
  std::printf("%s: %ld checked, %ld failed, digest %016llx\n", t.name, t.checked, t.failed,
              static_cast<unsigned long long>(t.digest));
  return t.failed == 0;
}

} // namespace

int main(int argc, char **argv) {
  long n = 400000; // random arguments per range
  if (argc > 1) n = std::atol(argv[1]);
  const float inf = INFINITY, nan = NAN;
  Random rnd{20261227u};
  bool ok = true;

  auto sin_own = [](float x) { return zov::fsin(x); };
  auto sin_ref = [](double x) { return std::sin(x); };
  auto sin_slow = [](float x) { return zov::exact::fsin(x); };
  auto cos_own = [](float x) { return zov::fcos(x); };
  auto cos_ref = [](double x) { return std::cos(x); };
  auto cos_slow = [](float x) { return zov::exact::fcos(x); };
  auto sincos_s = [](float x) {
    float s, c;
    zov::fsincos(x, s, c);
    return s;
  };
  auto sincos_c = [](float x) {
    float s, c;
    zov::fsincos(x, s, c);
    return c;
  };
  const float trig_special[] = {0.0f,    -0.0f,      inf,        -inf,       nan,  1e-30f,
                                -1e-40f, 0x1p-12f,   0x1p20f,    -0x1p20f,   1e6f, 3e38f,
                                -3e38f,  1.5707964f, 3.1415927f, 6.2831855f, 1e9f, 16367173.0f};
  Tally ts{"sin"}, tc{"cos"}, tsc{"sincos"};
  for (int range = 0; range < 4; ++range)
    for (long i = 0; i < n; ++i) {
      // Angles of machines and phasors, then wider, then any float.
      const float x = range == 0   ? rnd.uniform(-7.0f, 7.0f)
                      : range == 1 ? rnd.uniform(-1000.0f, 1000.0f)
                      : range == 2 ? rnd.uniform(-2e6f, 2e6f)
                                   : rnd.any();
      unary(ts, x, sin_own, sin_ref, sin_slow, trusted_trig(x));
      unary(tc, x, cos_own, cos_ref, cos_slow, trusted_trig(x));
      unary(tsc, x, sincos_s, sin_ref, sin_slow, trusted_trig(x));
      unary(tsc, x, sincos_c, cos_ref, cos_slow, trusted_trig(x));
    }
  for (float x : trig_special) {
    unary(ts, x, sin_own, sin_ref, sin_slow, trusted_trig(x));
    unary(tc, x, cos_own, cos_ref, cos_slow, trusted_trig(x));
  }
  ok &= report(ts) & report(tc) & report(tsc);

  Tally ta{"atan"};
  auto atan_own = [](float x) { return zov::fatan(x); };
  auto atan_ref = [](double x) { return std::atan(x); };
  auto atan_slow = [](float x) { return zov::exact::fatan(x); };
  for (int range = 0; range < 3; ++range)
    for (long i = 0; i < n; ++i) {
      const float x = range == 0   ? rnd.uniform(-2.0f, 2.0f)
                      : range == 1 ? rnd.uniform(-100.0f, 100.0f)
                                   : rnd.any();
      unary(ta, x, atan_own, atan_ref, atan_slow);
    }
  for (float x : {0.0f, -0.0f, inf, -inf, nan, 1e-30f, 0x1p-4f, 0x1p26f, -0x1p26f, 3e38f, 1.0f})
    unary(ta, x, atan_own, atan_ref, atan_slow);
  ok &= report(ta);

  Tally tac{"acos"};
  auto acos_own = [](float x) { return zov::facos(x); };
  auto acos_ref = [](double x) { return std::acos(x); };
  auto acos_slow = [](float x) { return zov::exact::facos(x); };
  for (int range = 0; range < 3; ++range)
    for (long i = 0; i < n; ++i) {
      // The whole domain, then close to 1 and -1 where acos is steep.
      const float x = range == 0   ? rnd.uniform(-1.0f, 1.0f)
                      : range == 1 ? 1.0f - rnd.uniform(0.0f, 1e-3f)
                                   : -1.0f + rnd.uniform(0.0f, 1e-3f);
      unary(tac, x, acos_own, acos_ref, acos_slow);
    }
  for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 0.70710677f, -0.70710677f, 0x1.fffffep-1f,
                  -0x1.fffffep-1f, 1e-30f})
    unary(tac, x, acos_own, acos_ref, acos_slow);
  for (float x : {1.0000001f, -1.0000001f, inf, -inf, nan}) { // outside the domain: NaN
    ++tac.checked;
    if (!std::isnan(zov::facos(x)) && ++tac.failed <= 5) std::printf("FAIL acos(%a)\n", x);
  }
  ok &= report(tac);

  Tally tp{"pow"};
  for (int range = 0; range < 5; ++range)
    for (long i = 0; i < n; ++i) {
      float x, y;
      switch (range) {
      case 0: // saturation curves and voltage ratios
        x = rnd.uniform(0.0f, 4.0f), y = rnd.uniform(-5.0f, 5.0f);
        break;
      case 1: // per-unit quantities to the limiters' and losses' exponents
        x = rnd.uniform(0.5f, 2.0f), y = rnd.uniform(-40.0f, 40.0f);
        break;
      case 2: // close to 1 with large exponents
        x = 1.0f + rnd.uniform(-0.01f, 0.01f), y = rnd.uniform(-20000.0f, 20000.0f);
        break;
      case 3: // small integer and half-integer exponents, negative bases included
        x = rnd.uniform(-100.0f, 100.0f), y = static_cast<float>(rnd.next() % 13) * 0.5f - 3.0f;
        break;
      default: // any positive base, any exponent
        x = fabsf(rnd.any()), y = rnd.any();
        break;
      }
      binary(tp, x, y);
    }
  // Zeros, infinities, NaN, negative bases, integer exponents, exact powers (midpoints among
  // them, rounded to even) and the ends of the float range.
  const float pow_special[][2] = {
      {0.0f, -1.0f},        {-0.0f, -1.0f},   {-0.0f, -2.0f},     {0.0f, 2.0f},
      {-0.0f, 3.0f},        {-0.0f, 0.5f},    {nan, 0.0f},        {1.0f, nan},
      {-1.0f, inf},         {-1.0f, -inf},    {0.5f, inf},        {0.5f, -inf},
      {2.0f, inf},          {2.0f, -inf},     {inf, -1.0f},       {inf, 0.5f},
      {-inf, 3.0f},         {-inf, -3.0f},    {-inf, 2.0f},       {-2.0f, 0.5f},
      {nan, 1.0f},          {2.0f, nan},      {3e38f, 2.0f},      {1e-30f, 3.0f},
      {-8.0f, 1.0f / 3.0f}, {2.0f, 10.0f},    {10.0f, 3.0f},      {0.25f, 0.5f},
      {-2.0f, 3.0f},        {-2.0f, -2.0f},   {4097.0f, 2.0f},    {4099.0f, 2.0f},
      {103041.0f, 1.5f},    {-4097.0f, 3.0f}, {1e-40f, 0.5f},     {2.0f, 127.5f},
      {2.0f, 128.0f},       {2.0f, -149.0f},  {2.0f, -150.0f},    {3.0f, -94.0f},
      {1.0f, 1e30f},        {0.999f, 1e9f},   {1.0000001f, 1e9f}, {0x1p-126f, 0.99f},
      {7.0f, 1e-30f}};
  for (const auto &r : pow_special) binary(tp, r[0], r[1]);
  ok &= report(tp);

  std::printf(ok ? "fmath: all results correctly rounded\n" : "fmath: FAILED\n");
  return ok ? 0 : 1;
}
