// Timing and switching blocks: the event timer with its sentinel and the hysteresis flag.
#pragma once

#include "engine/engine.h"

namespace zov {

// ---- Event timer --------------------------------------------------------------------------
// A cell (a VAR) holding the TIME at which a condition began, or the sentinel when not running.

constexpr float kTimerOff = 9999.0f;

// Started (cell := TIME) only from the sentinel, an exact equality test; reset to the sentinel
// when the condition does not hold; a running timer is left alone.
inline void timer_update(float &cell, bool condition) {
  if (condition) {
    if (cell == kTimerOff) cell = TIME;
  } else {
    cell = kTimerOff;
  }
}

// The three elapsed tests, made after the update.
inline bool timer_elapsed_strict(float cell, float T) { return TIME - cell > T; } // TIME - c > T
inline bool timer_elapsed(float cell, float T) { return TIME - cell >= T; }       // TIME - c >= T
inline bool timer_reached(float cell, float T) { return TIME >= cell + T; }       // TIME >= c + T

// ---- Hysteresis flag ----------------------------------------------------------------------
// A 0/1 flag in a VAR (float) or INTICN (int) cell. Both tests run in a fixed order, each
// assigning the flag when it holds, the later winning. Each returns whether the flag changed.

template <class F> bool flag_set_then_clear(F &flag, bool set, bool clear) {
  const F before = flag;
  if (set) flag = F(1);
  if (clear) flag = F(0);
  return flag != before;
}

template <class F> bool flag_clear_then_set(F &flag, bool clear, bool set) {
  const F before = flag;
  if (clear) flag = F(0);
  if (set) flag = F(1);
  return flag != before;
}

// Only the test that can change the present value: the set test while the flag is 0, the clear
// test otherwise.
template <class F> bool flag_toggle(F &flag, bool set, bool clear) {
  if (flag == F(0)) {
    if (set) flag = F(1);
    return flag != F(0);
  }
  if (clear) {
    flag = F(0);
    return true;
  }
  return false;
}

} // namespace zov
