// Single-precision elementary functions computed by our own code, so that the native build and
// the 32-bit Windows build give the same bits (the platforms' math libraries differ). fsin, fcos,
// fsincos, fatan, facos and fpow are correctly rounded: the float nearest to the true value.
// ftan is evaluated in double precision and rounded once to float, within one float ulp.
// The square root is the processor's instruction in both builds.
#pragma once

namespace zov {

float fsin(float x);
float fcos(float x);
void fsincos(float x, float &s, float &c); // the same values as fsin(x), fcos(x)
float ftan(float x);
float fatan(float x);
float facos(float x);
float fpow(float x, float y);

// The slower evaluations the functions above fall back on where their fast result lies too close
// to a midpoint between two floats; the same results, for the accuracy checks.
namespace exact {
float fsin(float x);
float fcos(float x);
void fsincos(float x, float &s, float &c);
float fatan(float x);
float facos(float x);
float fpow(float x, float y);
} // namespace exact

inline float fsqrt(float x) { return __builtin_sqrtf(x); }
inline double dsqrt(double x) { return __builtin_sqrt(x); }
inline float fabs(float x) { return __builtin_fabsf(x); }

} // namespace zov
