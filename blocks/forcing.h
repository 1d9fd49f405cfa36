// State forcing and the bypass threshold shared by every dynamic block.
//
// A block works on one state slot k, an absolute index into the engine's STATE, DSTATE and STORE.
// The engine forms the next state as STORE(k) + DELT * DSTATE(k) after the derivative step, so a
// state written to STATE and STORE with a zero derivative enters the next step unchanged.
#pragma once

#include "engine/engine.h"

namespace zov {

// The threshold 2*DELT, formed from the engine's current step at each test (DELT may change
// between calls, which moves a block into or out of its bypass).
inline float two_delt() { return DELT + DELT; }

// Bypass tests against 2*DELT: inclusive (T <= 2*DELT, the usual form) or strict (T < 2*DELT).
enum class Bypass { Inclusive, Strict };
inline bool bypassed(float T, Bypass b = Bypass::Inclusive) {
  return b == Bypass::Inclusive ? T <= DELT + DELT : T < DELT + DELT;
}

// How a bypass sets a state to a value v within one call.
enum class Forcing {
  Full,           // STATE := STORE := v, DSTATE := 0
  KeepDerivative, // STATE := STORE := v; DSTATE keeps what it holds
  Deferred,       // STORE := v, DSTATE := 0; STATE keeps the previous step's value this call
  Freeze,         // DSTATE := 0 only; the state holds
  ToZero,         // full forcing with v = 0 (a block switched off)
};

inline void force(int k, float v) {
  STATE(k) = v;
  STORE(k) = v;
  DSTATE(k) = 0.0f;
}
inline void force_keep_derivative(int k, float v) {
  STATE(k) = v;
  STORE(k) = v;
}
inline void force_deferred(int k, float v) {
  STORE(k) = v;
  DSTATE(k) = 0.0f;
}
inline void freeze(int k) { DSTATE(k) = 0.0f; }
inline void force_zero(int k) { force(k, 0.0f); }

// The forcing variant f of state k to v (ToZero ignores v, Freeze ignores it too).
inline void force(int k, float v, Forcing f) {
  switch (f) {
  case Forcing::Full:
    return force(k, v);
  case Forcing::KeepDerivative:
    return force_keep_derivative(k, v);
  case Forcing::Deferred:
    return force_deferred(k, v);
  case Forcing::Freeze:
    return freeze(k);
  case Forcing::ToZero:
    return force_zero(k);
  }
}

} // namespace zov
