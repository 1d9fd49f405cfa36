// Trapezoidal forms of the washout, the lag and the lead-lag, for a model that discretises its
// chain itself in a mid-term run instead of leaving it to the engine's integration. A block keeps
// one history term h in STORE(k); a and b are its lead and lag constants scaled to the step,
// T*(2/DELT). Each call forms the output y from h and the input u, then, by the step asked:
// leaves h (Output), advances it one time step (Advance), or rescales it to the new scaled
// constants a' (and b') of a changed time step so that they give the same output for the same
// input (Rescale).
#pragma once

#include "engine/engine.h"

namespace zov {

enum class TrapezoidStep { Output, Advance, Rescale };

// Washout sT/(1+sT): y = (a*u - h)/(1 + a); h := a*u + (1 - a)*y; rescaled h := a'*u - (1 + a')*y.
inline float trapezoid_washout(int k, float u, float a, TrapezoidStep step = TrapezoidStep::Output,
                               float a_new = 0.0f) {
  const float y = (a * u - STORE(k)) / (1.0f + a);
  if (step == TrapezoidStep::Advance) STORE(k) = a * u + (1.0f - a) * y;
  if (step == TrapezoidStep::Rescale) STORE(k) = a_new * u - (1.0f + a_new) * y;
  return y;
}

// Lag 1/(1+sT): y = (u + h)/(1 + a); h := u - (1 - a)*y; rescaled h := (1 + a')*y - u.
inline float trapezoid_lag(int k, float u, float a, TrapezoidStep step = TrapezoidStep::Output,
                           float a_new = 0.0f) {
  const float y = (u + STORE(k)) / (1.0f + a);
  if (step == TrapezoidStep::Advance) STORE(k) = u - (1.0f - a) * y;
  if (step == TrapezoidStep::Rescale) STORE(k) = (1.0f + a_new) * y - u;
  return y;
}

// Lead-lag (1+sTa)/(1+sTb): y = ((1 + a)*u + h)/(1 + b); h := (1 - a)*u - (1 - b)*y; rescaled
// h := (1 + b')*y - (1 + a')*u.
inline float trapezoid_lead_lag(int k, float u, float a, float b,
                                TrapezoidStep step = TrapezoidStep::Output, float a_new = 0.0f,
                                float b_new = 0.0f) {
  const float y = ((1.0f + a) * u + STORE(k)) / (1.0f + b);
  if (step == TrapezoidStep::Advance) STORE(k) = (1.0f - a) * u - (1.0f - b) * y;
  if (step == TrapezoidStep::Rescale) STORE(k) = (1.0f + b_new) * y - (1.0f + a_new) * u;
  return y;
}

} // namespace zov
