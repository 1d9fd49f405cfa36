// Limiting blocks: value clamps in their two orders, the non-windup clamp of an integrating state,
// rate-limited tracking of a reference and the deadbands.
#pragma once

#include "blocks/forcing.h"

namespace zov {

// ---- min / max / clamp ----------------------------------------------------------------------

// min(a, b) and max(a, b) of two reals (a is returned on a tie).
inline float fmin2(float a, float b) { return b < a ? b : a; }
inline float fmax2(float a, float b) { return a < b ? b : a; }

// Clamp of x to [lo, hi]; the two orders differ only when lo > hi.
inline float clamp_low_wins(float x, float lo, float hi) { return fmax2(fmin2(x, hi), lo); }
inline float clamp_high_wins(float x, float lo, float hi) { return fmin2(fmax2(x, lo), hi); }
// High bound wins with both tests inclusive: x <= lo gives lo, then hi <= x gives hi, so a value
// equal to a bound is replaced by the bound (differs from clamp_high_wins only in a zero's sign).
inline float clamp_high_wins_inclusive(float x, float lo, float hi) {
  if (x <= lo) x = lo;
  if (hi <= x) x = hi;
  return x;
}

// ---- Non-windup clamp of an integrating state, after its derivative is written --------------
// Each returns the state after the clamp.

// x >= hi: STATE := STORE := hi, DSTATE := min(DSTATE, 0); else x <= lo: STATE := STORE := lo,
// DSTATE := max(DSTATE, 0).
inline float clamp_state(int k, float lo, float hi) {
  if (STATE(k) >= hi) {
    STATE(k) = hi;
    STORE(k) = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  } else if (STATE(k) <= lo) {
    STATE(k) = lo;
    STORE(k) = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return STATE(k);
}

// Strict tests: x > hi, else x < lo; a state at a bound is left alone.
inline float clamp_state_strict(int k, float lo, float hi) {
  if (STATE(k) > hi) {
    STATE(k) = hi;
    STORE(k) = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  } else if (STATE(k) < lo) {
    STATE(k) = lo;
    STORE(k) = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return STATE(k);
}

// Inclusive, the lower test made after the upper one on the possibly clamped state (lo wins
// when lo > hi).
inline float clamp_state_no_else(int k, float lo, float hi) {
  if (STATE(k) >= hi) {
    STATE(k) = hi;
    STORE(k) = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  }
  if (STATE(k) <= lo) {
    STATE(k) = lo;
    STORE(k) = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return STATE(k);
}

// As clamp_state_no_else, writing STATE and DSTATE only (STORE untouched).
inline float clamp_state_no_store(int k, float lo, float hi) {
  if (STATE(k) >= hi) {
    STATE(k) = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  }
  if (STATE(k) <= lo) {
    STATE(k) = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return STATE(k);
}

// Inclusive, upper first, else lower, where a bound is also taken while its hold condition is
// met, whatever the state (an integrator held at a bound while its limiter is switched off):
// x >= hi or hold_hi gives hi; else x <= lo or hold_lo gives lo.
inline float clamp_state_held(int k, float lo, float hi, bool hold_hi, bool hold_lo) {
  if (STATE(k) >= hi || hold_hi) {
    STATE(k) = hi;
    STORE(k) = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  } else if (STATE(k) <= lo || hold_lo) {
    STATE(k) = lo;
    STORE(k) = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return STATE(k);
}

// Window of a regulator output y = x + p, x the integrating state k and p the rest of the output,
// after the state's derivative is written: y >= hi gives STATE := STORE := x_hi (the state that
// puts the output at hi, as the model forms it) and DSTATE := min(DSTATE, 0); else y <= lo gives
// x_lo and DSTATE := max(DSTATE, 0). Returns the output within the window.
inline float window(int k, float y, float lo, float hi, float x_lo, float x_hi) {
  if (y >= hi) {
    STATE(k) = x_hi;
    STORE(k) = x_hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
    return hi;
  }
  if (y <= lo) {
    STATE(k) = x_lo;
    STORE(k) = x_lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
    return lo;
  }
  return y;
}

// ---- Output clamp of a PI with conditional integration ------------------------------------------
// The PI's output y is bounded while its integrator state k is not: at a bound the output takes
// the bound and the integrator's derivative that would drive it further out is removed. Each
// returns the bounded output.

// Upper test first, else the lower: y >= hi gives hi and DSTATE := min(DSTATE, 0); y <= lo gives
// lo and DSTATE := max(DSTATE, 0). At a bound STORE := STATE, the integrator held where it stands.
inline float clamp_output_held(int k, float y, float lo, float hi) {
  if (y >= hi) {
    STORE(k) = STATE(k);
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
    return hi;
  }
  if (y <= lo) {
    STORE(k) = STATE(k);
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
    return lo;
  }
  return y;
}

// Both tests, the second on the possibly bounded output (no else), DSTATE alone written: the
// upper test first (the lower bound wins when lo > hi), or the lower first (the upper wins).
inline float clamp_output_no_else(int k, float y, float lo, float hi) {
  if (y >= hi) {
    y = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  }
  if (y <= lo) {
    y = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  return y;
}
inline float clamp_output_low_first(int k, float y, float lo, float hi) {
  if (y <= lo) {
    y = lo;
    DSTATE(k) = fmax2(DSTATE(k), 0.0f);
  }
  if (y >= hi) {
    y = hi;
    DSTATE(k) = fmin2(DSTATE(k), 0.0f);
  }
  return y;
}

// ---- Rate-limited tracking of a reference r -------------------------------------------------
// Each returns the derivative written.

// dx/dt = max(min((r - x)/DELT, R), -R), the upper rate first; R exactly 0 is no limit: the
// state is forced to `target` (STATE := STORE := target, the derivative just written kept).
inline float track(int k, float r, float R, float target) {
  DSTATE(k) = clamp_low_wins((r - STATE(k)) / DELT, -R, R);
  if (R == 0.0f) force_keep_derivative(k, target);
  return DSTATE(k);
}
inline float track(int k, float r, float R) { return track(k, r, R, r); }

// The same on a tracking error formed by the model (a reference that is a sum including the state,
// as ((a - x) + b)): dx/dt = max(min(error/DELT, R), -R); R exactly 0 forces the state to
// `target`, the reference written as the model sums it.
inline float track_error(int k, float error, float R, float target) {
  DSTATE(k) = clamp_low_wins(error / DELT, -R, R);
  if (R == 0.0f) force_keep_derivative(k, target);
  return DSTATE(k);
}

// No unlimited case: R = 0 gives derivative 0 and the state holds.
inline float track_no_unlimited(int k, float r, float R) {
  DSTATE(k) = clamp_low_wins((r - STATE(k)) / DELT, -R, R);
  return DSTATE(k);
}

// Divisor 2*DELT: max(min((r - x)/(DELT + DELT), R), -R); the case R = 0 is the model's own.
inline float track_2delt(int k, float r, float R) {
  DSTATE(k) = clamp_low_wins((r - STATE(k)) / (DELT + DELT), -R, R);
  return DSTATE(k);
}

// Signed bounds with a divisor T (a time constant, or DELT): max(min((r - x)/T, Rmax), Rmin),
// Rmin entered negative; |Rmin| + |Rmax| exactly 0 is no limit (STATE := STORE := r).
inline float track_signed(int k, float r, float T, float Rmin, float Rmax) {
  DSTATE(k) = clamp_low_wins((r - STATE(k)) / T, Rmin, Rmax);
  if (__builtin_fabsf(Rmin) + __builtin_fabsf(Rmax) == 0.0f) force_keep_derivative(k, r);
  return DSTATE(k);
}

// ---- Deadbands ------------------------------------------------------------------------------

// Shifted deadband: x - B for x >= B, else x + B for x <= -B, else 0.
inline float deadband(float x, float B) {
  if (x >= B) return x - B;
  if (x <= -B) return x + B;
  return 0.0f;
}
// The same with strict tests (differs from deadband only when B < 0).
inline float deadband_strict(float x, float B) {
  if (x > B) return x - B;
  if (x < -B) return x + B;
  return 0.0f;
}

// Deadband around an absolute speed reference R on the absolute speed 1 + speed, tested on
// w = R - speed: (R - 1) - speed - B when w >= 1 + B, else (R - 1) - speed + B when 1 - B >= w,
// else 0. At w = 1 + B exactly the first form gives 0.
inline float deadband_reference(float R, float speed, float B) {
  const float w = R - speed;
  if (w >= 1.0f + B) return R - 1.0f - speed - B;
  if (1.0f - B >= w) return R - 1.0f - speed + B;
  return 0.0f;
}

// Deadband-to-1 on the absolute speed x = 1 + speed: (1 - B) + speed when x >= 1 + B, else
// (1 + B) + speed when 1 - B >= x, else exactly 1.
inline float deadband_to_1(float speed, float B) {
  const float x = 1.0f + speed;
  if (x >= 1.0f + B) return (1.0f - B) + speed;
  if (1.0f - B >= x) return (1.0f + B) + speed;
  return 1.0f;
}
// Deadband-to-1 on a measured absolute speed V: V - B when V >= 1 + B, else V + B when
// 1 - B >= V, else exactly 1.
inline float deadband_to_1_abs(float V, float B) {
  if (V >= 1.0f + B) return V - B;
  if (1.0f - B >= V) return V + B;
  return 1.0f;
}

// ---- Volts-per-hertz reference limit ------------------------------------------------------

// The release ratios of the latch: the derivative step releases below 0.99, the output step
// below 0.95.
constexpr float kVhzReleaseDerivative = 0.99f;
constexpr float kVhzReleaseOutput = 0.95f;
// The limit of a reference with the V/Hz limit switched off.
constexpr float kVhzOff = 100.0f;

struct VhzLimit {
  float limit; // the limit in use
  float ratio; // ref/Vlim
};

// A volts-per-hertz limit of a voltage reference ref. The voltage limit falls with the speed,
// Vlim = (VMAX - GRAD) + GRAD*(1 + speed); a latch (hysteresis flag) is set when the ratio
// r = ref/Vlim reaches 1 and then cleared when r falls below `release`. The limit in use is Vlim
// while latched and ref itself otherwise; kVhzOff when the limit is switched off (the latch and
// the ratio are kept up whatever the switch). A Vlim of exactly 0 is no limit: the ratio is
// taken as 0, which releases the latch, rather than an infinite or undefined quotient.
inline VhzLimit vhz_reference_limit(int &latch, float ref, float VMAX, float GRAD, float speed,
                                    bool on, float release) {
  const float Vlim = (VMAX - GRAD) + GRAD * (1.0f + speed);
  const float r = Vlim == 0.0f ? 0.0f : ref / Vlim;
  if (r >= 1.0f) latch = 1;
  if (r < release) latch = 0;
  if (!on) return {kVhzOff, r};
  return {latch == 1 ? Vlim : ref, r};
}

} // namespace zov
