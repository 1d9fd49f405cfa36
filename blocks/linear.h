// Linear control blocks on one state slot k: lags, integrators, washouts, lead-lags and the
// filtered derivative. For each block, *_init is the initialisation (MODE 1), the plain name the
// derivative step (MODE 2, which writes the derivative or applies the bypass and returns the
// block output for the rest of the chain) and *_out the output step (MODE 3, no state written).
#pragma once

#include "blocks/forcing.h"

namespace zov {

// ---- Lag 1/(1+sT) ---------------------------------------------------------------------------

inline float lag_init(int k, float u) {
  STATE(k) = u;
  return u;
}

// Lag with bypass: when T is at or below 2*DELT (strictly below with Bypass::Strict) the state is
// forced to u by the given forcing and the output is the value the state takes (u; 0 when forced
// to zero; the held state when frozen); otherwise dx/dt = (u - x)/T and the output is x.
inline float lag(int k, float u, float T, Bypass b = Bypass::Inclusive, Forcing f = Forcing::Full) {
  if (bypassed(T, b)) {
    force(k, u, f);
    if (f == Forcing::Freeze || f == Forcing::ToZero) return STATE(k);
    return u;
  }
  DSTATE(k) = (u - STATE(k)) / T;
  return STATE(k);
}

inline float lag_out(int k) { return STATE(k); }

// Lag with bypass of an input formed in double precision (a magnitude): the bypass test compares
// 2*DELT with T in double, the difference with the state and the division by T are double, and
// the state (bypassed: forced, full forcing) and the derivative are stored rounded. Returns x.
inline float lag_double(int k, double u, float T) {
  if (static_cast<double>(T) <= static_cast<double>(DELT) + static_cast<double>(DELT)) {
    force(k, static_cast<float>(u));
    return STATE(k);
  }
  DSTATE(k) = static_cast<float>((u - static_cast<double>(STATE(k))) / static_cast<double>(T));
  return STATE(k);
}

// First-order lag without bypass: dx/dt = (u - x)/T in every call; the output is x.
inline float first_order_lag(int k, float u, float T) {
  DSTATE(k) = (u - STATE(k)) / T;
  return STATE(k);
}

// The same lag where a time constant of exactly 0, which would divide by zero, makes the block
// follow its input at once: the state is forced to u (full forcing) and the output is u, so a
// derivative taken from DSTATE(k) is 0. Any other T integrates, however small.
inline float first_order_lag_zero_follows(int k, float u, float T) {
  if (T == 0.0f) {
    force(k, u);
    return STATE(k);
  }
  return first_order_lag(k, u, T);
}

// ---- Floored time constants (a block with a floored constant is never bypassed) -------------

inline float floored_2delt(float T) {
  const float f = DELT + DELT;
  return T < f ? f : T;
}
inline float floored_delt(float T) { return T < DELT ? DELT : T; }
// A time constant that gives way to DELT at or below 2*DELT: T when T > 2*DELT, else DELT
// (unlike floored_delt, a T between DELT and 2*DELT is replaced too).
inline float above_2delt_or_delt(float T) { return T > DELT + DELT ? T : DELT; }

// ---- Zero-guarded integrator dx/dt = u/T ----------------------------------------------------

// Derivative 0 when T is exactly 0; returns the derivative written.
inline float integrate(int k, float u, float T) {
  DSTATE(k) = T == 0.0f ? 0.0f : u / T;
  return DSTATE(k);
}
// u/T only while T > 0, else derivative 0 (the main-exciter time constant of a brushless stage):
// a constant without a value (NaN) holds the state like a non-positive one.
inline float integrate_if_positive(int k, float u, float T) {
  DSTATE(k) = T > 0.0f ? u / T : 0.0f;
  return DSTATE(k);
}

// ---- Integrator with a gain dx/dt = u*K ------------------------------------------------------

// The derivative u*K (an integral gain in 1/s, as a PI limiter's integral part); returns it.
inline float integrate_gain(int k, float u, float K) {
  DSTATE(k) = u * K;
  return DSTATE(k);
}

// ---- Lag-difference washout sT/(1+sT): y = u - x, x a lag of u ------------------------------

inline float washout_init(int k, float u) {
  STATE(k) = u;
  return 0.0f;
}

// Bypassed (T <= 2*DELT, inclusive): the lag state is forced to u (to 0 with Forcing::ToZero,
// held with Forcing::Freeze) and the washout blocks its signal, output 0. Otherwise
// dx/dt = (u - x)/T and the output is u - x.
inline float washout(int k, float u, float T, Forcing f = Forcing::Full) {
  if (bypassed(T)) {
    force(k, u, f);
    return 0.0f;
  }
  const float x = STATE(k);
  DSTATE(k) = (u - x) / T;
  return u - x;
}

inline float washout_out(int k, float u) { return u - STATE(k); }

// ---- Washout with pass-through bypass: y = u - x, dx/dt = y/T -------------------------------

inline float washout_pass_init(int k, float u) {
  STATE(k) = u;
  return 0.0f;
}

// Bypassed (T <= 2*DELT, inclusive): the signal passes, y = u, and the state is forced to u
// without the derivative write. Otherwise y = u - x and dx/dt = y/T.
inline float washout_pass(int k, float u, float T) {
  if (bypassed(T)) {
    force_keep_derivative(k, u);
    return u;
  }
  const float y = u - STATE(k);
  DSTATE(k) = y / T;
  return y;
}

// The same washout without any bypass: y = u - x, dx/dt = y/T in every call.
inline float washout_no_bypass(int k, float u, float T) {
  const float y = u - STATE(k);
  DSTATE(k) = y / T;
  return y;
}

// ---- Lead-lag (1+sT1)/(1+sT2) ---------------------------------------------------------------

// The bypass rule of a lead-lag use (the floored rule is the plain form with T2 replaced by
// floored_2delt(T2) where the model loads its parameters, with LeadLagBypass::Never).
enum class LeadLagBypass {
  ExactZero,         // T2 == 0: y = u, forcing without the derivative write
  NonPositive,       // T2 <= 0: y = u, forcing without the derivative write
  UnlessPositive,    // the block runs only when T2 > 0 (NaN bypasses too); else as NonPositive
  NonPositiveFreeze, // T2 <= 0: y = u, freeze
  Difference,        // T2 <= 2*DELT: y = u + T1*(u - x)/DELT, deferred forcing to u
  Never,             // no bypass
};

// How the derivative of the standard scaling is written: u - y, or (1 - T1/T2)*u - x/T2.
enum class LeadLagDerivative { InputMinusOutput, Expanded };

inline bool lead_lag_bypassed(float T2, LeadLagBypass b) {
  switch (b) {
  case LeadLagBypass::ExactZero:
    return T2 == 0.0f;
  case LeadLagBypass::NonPositive:
  case LeadLagBypass::NonPositiveFreeze:
    return T2 <= 0.0f;
  case LeadLagBypass::UnlessPositive:
    return !(T2 > 0.0f);
  case LeadLagBypass::Difference:
    return T2 <= DELT + DELT;
  case LeadLagBypass::Never:
    return false;
  }
  return false;
}

// Standard scaling: x = (T2 - T1)*z with z the lag 1/(1+sT2) of u; y = (T1*u + x)/T2.
// Steady state x = (T2 - T1)*u; returns u.
inline float lead_lag_init(int k, float u, float T1, float T2) {
  STATE(k) = (T2 - T1) * u;
  return u;
}
// The same steady state written as T2*u - T1*u.
inline float lead_lag_init_products(int k, float u, float T1, float T2) {
  STATE(k) = T2 * u - T1 * u;
  return u;
}

inline float lead_lag_out(int k, float u, float T1, float T2, LeadLagBypass b) {
  if (lead_lag_bypassed(T2, b)) {
    if (b == LeadLagBypass::Difference) return u + T1 * (u - STATE(k)) / DELT;
    return u;
  }
  return (T1 * u + STATE(k)) / T2;
}

inline float lead_lag(int k, float u, float T1, float T2, LeadLagBypass b,
                      LeadLagDerivative d = LeadLagDerivative::InputMinusOutput) {
  if (lead_lag_bypassed(T2, b)) {
    switch (b) {
    case LeadLagBypass::Difference: {
      // A discrete lead: STATE holds the previous call's input, STORE takes the present one.
      const float y = u + T1 * (u - STATE(k)) / DELT;
      force_deferred(k, u);
      return y;
    }
    case LeadLagBypass::NonPositiveFreeze:
      freeze(k);
      return u;
    default:
      force_keep_derivative(k, u);
      return u;
    }
  }
  const float x = STATE(k);
  const float y = (T1 * u + x) / T2;
  DSTATE(k) = d == LeadLagDerivative::Expanded ? (1.0f - T1 / T2) * u - x / T2 : u - y;
  return y;
}

// Standard scaling on the input K*u with the gain kept in the products:
// dx/dt = ((1 - T1/T2)*K)*u - x/T2 and y = ((K*T1)*u + x)/T2; bypassed, y = K*u.
inline float lead_lag_gain_out(int k, float u, float K, float T1, float T2, LeadLagBypass b) {
  if (lead_lag_bypassed(T2, b)) {
    if (b == LeadLagBypass::Difference) return K * u + T1 * (K * u - STATE(k)) / DELT;
    return K * u;
  }
  return (K * T1 * u + STATE(k)) / T2;
}
inline float lead_lag_gain(int k, float u, float K, float T1, float T2, LeadLagBypass b) {
  if (lead_lag_bypassed(T2, b)) return lead_lag(k, K * u, T1, T2, b);
  const float x = STATE(k);
  DSTATE(k) = (1.0f - T1 / T2) * K * u - x / T2;
  return (K * T1 * u + x) / T2;
}

// Normalised scaling: x = (1 - T1/T2)*z; y = (T1/T2)*u + x; dx/dt = ((1 - T1/T2)*u - x)/T2.
// The direct term is the ratio times the input, (T1/T2)*u, or with LeadTerm::ProductFirst the
// product over the lag, (T1*u)/T2; the two can differ in the last bit.
enum class LeadTerm { RatioFirst, ProductFirst };
inline float lead_term(float u, float T1, float T2, LeadTerm t) {
  return t == LeadTerm::ProductFirst ? (T1 * u) / T2 : (T1 / T2) * u;
}
inline float lead_lag_normalised_init(int k, float u, float T1, float T2) {
  STATE(k) = (1.0f - T1 / T2) * u;
  return u;
}
inline float lead_lag_normalised(int k, float u, float T1, float T2,
                                 LeadTerm t = LeadTerm::RatioFirst) {
  const float x = STATE(k);
  DSTATE(k) = ((1.0f - T1 / T2) * u - x) / T2;
  return lead_term(u, T1, T2, t) + x;
}
inline float lead_lag_normalised_out(int k, float u, float T1, float T2,
                                     LeadTerm t = LeadTerm::RatioFirst) {
  return lead_term(u, T1, T2, t) + STATE(k);
}

// Lag-state scaling: x = z; dx/dt = (u - x)/T2, with DELT as the divisor when T2 <= 0;
// y = x + T1*dx/dt.
inline float lead_lag_lag_state_init(int k, float u) {
  STATE(k) = u;
  return u;
}
inline float lead_lag_lag_state(int k, float u, float T1, float T2) {
  const float x = STATE(k);
  const float dx = (u - x) / (T2 <= 0.0f ? DELT : T2);
  DSTATE(k) = dx;
  return x + T1 * dx;
}
inline float lead_lag_lag_state_out(int k, float u, float T1, float T2) {
  const float x = STATE(k);
  const float dx = (u - x) / (T2 <= 0.0f ? DELT : T2);
  return x + T1 * dx;
}

// Derivative-filter scaling of a measurement lead-lag (1+sTd)/(1+sTd/N): the standard scaling with
// T1 = Td and T2 = Td/N, written in the derivative time Td and the filter order N: x = (Td/N -
// Td)*z, dx/dt = (1 - N)*u - (x/Td)*N, y = N*(u*Td + x)/Td, steady state x = u*(1/N - 1)*Td. Td <=
// 0 is no lead: y = u and the state frozen. An order of exactly 0, a lag without end whose steady
// state divides by 0, is taken as no lead too (state 0, frozen), so the measurement stays finite.
inline bool lead_lag_order_bypassed(float Td, float N) { return Td <= 0.0f || N == 0.0f; }
inline float lead_lag_order_init(int k, float u, float Td, float N) {
  STATE(k) = N == 0.0f ? 0.0f : u * (1.0f / N - 1.0f) * Td;
  return u;
}
inline float lead_lag_order(int k, float u, float Td, float N) {
  if (lead_lag_order_bypassed(Td, N)) {
    freeze(k);
    return u;
  }
  const float x = STATE(k);
  DSTATE(k) = (1.0f - N) * u - (x / Td) * N;
  return N * (u * Td + x) / Td;
}
inline float lead_lag_order_out(int k, float u, float Td, float N) {
  if (lead_lag_order_bypassed(Td, N)) return u;
  return N * (u * Td + STATE(k)) / Td;
}

// ---- Filtered derivative Kd*s/(1+sT) --------------------------------------------------------

inline float filtered_derivative_init(int k, float u) {
  STATE(k) = u;
  return 0.0f;
}
// D = Kd*(u - x)/T with x the lag of u, whose derivative (u - x)/T is written.
inline float filtered_derivative(int k, float u, float Kd, float T) {
  const float x = STATE(k);
  DSTATE(k) = (u - x) / T;
  return Kd * (u - x) / T;
}
inline float filtered_derivative_out(int k, float u, float Kd, float T) {
  return Kd * (u - STATE(k)) / T;
}
// The derivative as a gain times the derivative just written for its lag (first_order_lag or lag).
inline float derivative_of_lag(int k, float K) { return K * DSTATE(k); }

// Scaled form: D = K*u/T - x with dx/dt = D/T, x a lag of K*u/T (initial x = K*u/T, D = 0).
inline float filtered_derivative_scaled_init(int k, float u, float K, float T) {
  STATE(k) = K * u / T;
  return 0.0f;
}
inline float filtered_derivative_scaled(int k, float u, float K, float T) {
  const float D = K * u / T - STATE(k);
  DSTATE(k) = D / T;
  return D;
}
inline float filtered_derivative_scaled_out(int k, float u, float K, float T) {
  return K * u / T - STATE(k);
}

// ---- Previous-error PD of a gate servo stage --------------------------------------------------

// Proportional action plus the derivative over one step of the error kept from the previous call:
// ((Td/DELT + 1)*Kp)*e - ((Kp*Td)*prev)/DELT, that is Kp*e + Kp*Td*(e - prev)/DELT; then the cell
// takes e. The cell is a VAR cell of the model; it relies on one MODE 2 call per time step.
inline float previous_error_pd(float &prev, float e, float Kp, float Td) {
  const float y = ((Td / DELT + 1.0f) * Kp) * e - ((Kp * Td) * prev) / DELT;
  prev = e;
  return y;
}

// One-step PD servo: a gate position regulator (Kpg, Tdg) driving a servo-valve regulator
// (Kpsv, Tdsv) in one expression, each derivative action taken over one step of the present
// error: dx/dt = ((Tdsv/DELT + 1)*Kpsv)*(((Tdg/DELT + 1)*Kpg)*d - x), x the servo-valve state
// and d the gate error. No previous error is kept. Returns the derivative written.
inline float one_step_pd_servo(int k, float d, float Kpg, float Tdg, float Kpsv, float Tdsv) {
  DSTATE(k) = ((Tdsv / DELT + 1.0f) * Kpsv) * (((Tdg / DELT + 1.0f) * Kpg) * d - STATE(k));
  return DSTATE(k);
}

// Two-stage gate servo: the gate regulator's previous-error PD of the gate error d (cell
// prev_gate) gives the valve demand c; the servo valve's previous-error PD of c - v, v the valve
// state k, is the valve's derivative (cell prev_valve). Returns the derivative written.
inline float two_stage_servo(int k, float &prev_gate, float &prev_valve, float d, float KPG,
                             float TDG, float KPSV, float TDSV) {
  const float c = previous_error_pd(prev_gate, d, KPG, TDG);
  DSTATE(k) = previous_error_pd(prev_valve, c - STATE(k), KPSV, TDSV);
  return DSTATE(k);
}

// ---- Notch filter (s^2 + W)/(s^2 + B*s + W) ------------------------------------------------

// W is the squared blocking frequency, B the bandwidth. Controllable form with a rate state v
// (index kv) and a position state p (index kp): dv/dt = (u - B*v) - W*p, dp/dt = v, y = u - B*v.
// W and B both exactly 0 pass the input: dv/dt = 0 (v holds), dp/dt = v.
inline float notch_init(int kv, int kp, float u, float W) {
  STATE(kv) = 0.0f;
  STATE(kp) = W != 0.0f ? u / W : 0.0f;
  return u;
}
inline bool notch_passes(float W, float B) { return W == 0.0f && B == 0.0f; }
inline float notch(int kv, int kp, float u, float W, float B) {
  const float v = STATE(kv);
  DSTATE(kv) = notch_passes(W, B) ? 0.0f : (u - v * B) - STATE(kp) * W;
  DSTATE(kp) = v;
  return u - v * B;
}
// The same filter on the absolute speed 1 + speed, given as its deviation and summed last:
// dv/dt = ((1 - B*v) - W*p) + speed, y = (1 - v*B) + speed.
inline float notch_on_speed(int kv, int kp, float speed, float W, float B) {
  const float v = STATE(kv);
  DSTATE(kv) = notch_passes(W, B) ? 0.0f : ((1.0f - B * v) - W * STATE(kp)) + speed;
  DSTATE(kp) = v;
  return (1.0f - v * B) + speed;
}

} // namespace zov
