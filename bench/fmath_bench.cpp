// The library's own single-precision functions beside the platform's float functions, on the same
// arguments in one run (run: build/bench/zov_bench --benchmark_filter=fmath). Each pair times a
// pass over one table of arguments from the ranges the models use; the ratio of the two times is
// what counts, the platform's being the speed to match.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/fmath.h"

namespace {

constexpr int kCount = 4096;

// A reproducible table of arguments: uniform in [lo, hi).
std::vector<float> uniform(float lo, float hi, uint32_t seed) {
  std::vector<float> v(kCount);
  uint32_t s = seed;
  for (float &x : v) {
    s = s * 1664525u + 1013904223u;
    x = lo + (hi - lo) * static_cast<float>(s >> 8) * 0x1p-24f;
  }
  return v;
}

void unary(benchmark::State &st, float (*f)(float), float lo, float hi) {
  const std::vector<float> x = uniform(lo, hi, 12345u);
  for (auto _ : st)
    for (float a : x) benchmark::DoNotOptimize(f(a));
  st.SetItemsProcessed(st.iterations() * kCount);
}

void binary(benchmark::State &st, float (*f)(float, float)) {
  // Bases of saturation curves and voltage ratios, exponents of loss and limiter formulas.
  const std::vector<float> x = uniform(0.05f, 4.0f, 777u), y = uniform(-4.0f, 4.0f, 999u);
  for (auto _ : st)
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(f(x[i], y[i]));
  st.SetItemsProcessed(st.iterations() * kCount);
}

float platform_sin(float x) { return std::sin(x); }
float platform_cos(float x) { return std::cos(x); }
float platform_atan(float x) { return std::atan(x); }
float platform_acos(float x) { return std::acos(x); }
float platform_pow(float x, float y) { return std::pow(x, y); }

// Registered in pairs, own beside platform, so that each ratio is read off two adjacent lines.
const bool registered = [] {
  struct Unary {
    const char *name;
    float (*own)(float), (*platform)(float);
    float lo, hi;
  };
  for (const Unary &u : {Unary{"sin", zov::fsin, platform_sin, -10.0f, 10.0f},
                         Unary{"cos", zov::fcos, platform_cos, -10.0f, 10.0f},
                         Unary{"atan", zov::fatan, platform_atan, -20.0f, 20.0f},
                         Unary{"acos", zov::facos, platform_acos, -1.0f, 1.0f}}) {
    benchmark::RegisterBenchmark((std::string("fmath/") + u.name + "/own").c_str(),
                                 [u](benchmark::State &st) { unary(st, u.own, u.lo, u.hi); });
    benchmark::RegisterBenchmark((std::string("fmath/") + u.name + "/platform").c_str(),
                                 [u](benchmark::State &st) { unary(st, u.platform, u.lo, u.hi); });
  }
  benchmark::RegisterBenchmark("fmath/pow/own",
                               [](benchmark::State &st) { binary(st, zov::fpow); });
  benchmark::RegisterBenchmark("fmath/pow/platform",
                               [](benchmark::State &st) { binary(st, platform_pow); });
  return true;
}();

} // namespace
