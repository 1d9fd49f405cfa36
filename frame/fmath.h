// Single-precision elementary functions computed by our own code, so that the native build and
// the 32-bit Windows build give the same bits (the platforms' math libraries differ). Each is
// evaluated in double precision and rounded once to float; the error is below one float ulp.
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

inline float fsqrt(float x) { return __builtin_sqrtf(x); }
inline double dsqrt(double x) { return __builtin_sqrt(x); }
inline float fabs(float x) { return __builtin_fabsf(x); }

} // namespace zov
