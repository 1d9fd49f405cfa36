// The control blocks that every model builds its dynamics from. A block takes the absolute state
// index k of its slot (STATE(k), DSTATE(k), STORE(k)), or a VAR/INTICN cell, its input and its
// parameters, and returns its output; it keeps no memory outside the cells it is given. All
// arithmetic is single precision in the order written; 2*DELT is formed as DELT + DELT at each
// test. Per block: *_init is the initialisation (MODE 1), the plain name the derivative step
// (MODE 2), *_out the output step (MODE 3, no state written).
//
// forcing.h   two_delt()                         DELT + DELT
//             bypassed(T, b = Inclusive)         T <= 2*DELT (Bypass::Strict: T < 2*DELT)
//             force(k, v)                        STATE := STORE := v, DSTATE := 0
//             force_keep_derivative(k, v)        STATE := STORE := v
//             force_deferred(k, v)               STORE := v, DSTATE := 0
//             freeze(k)                          DSTATE := 0
//             force_zero(k)                      force(k, 0)
//             force(k, v, Forcing)               one of the five by name
// linear.h    lag_init(k, u) / lag(k, u, T, b = Inclusive, f = Full) / lag_out(k)
//             lag_double(k, u, T)                input and arithmetic in double
//             first_order_lag(k, u, T)           no bypass
//             first_order_lag_zero_follows(k, u, T)   no bypass; T == 0: forced to u
//             floored_2delt(T), floored_delt(T)  max(T, 2*DELT), max(T, DELT)
//             above_2delt_or_delt(T)             T when T > 2*DELT, else DELT
//             integrate(k, u, T)                 u/T, 0 when T == 0
//             integrate_if_positive(k, u, T)     u/T while T > 0, else 0
//             integrate_gain(k, u, K)            u*K
//             washout_init(k, u) / washout(k, u, T, f = Full) / washout_out(k, u)
//                                                lag-difference washout, 0 when bypassed
//             washout_pass_init(k, u) / washout_pass(k, u, T)   pass-through bypass
//             washout_no_bypass(k, u, T)
//             lead_lag_init(k, u, T1, T2)        x = (T2 - T1)*u
//             lead_lag_init_products(k, u, T1, T2)   x = T2*u - T1*u
//             lead_lag(k, u, T1, T2, LeadLagBypass, LeadLagDerivative = InputMinusOutput)
//             lead_lag_out(k, u, T1, T2, LeadLagBypass)
//             lead_lag_bypassed(T2, LeadLagBypass)
//             lead_lag_gain(k, u, K, T1, T2, LeadLagBypass) / lead_lag_gain_out(..)
//                                                input gain inside the products
//             lead_lag_normalised_init / lead_lag_normalised / lead_lag_normalised_out(k, u, T1,
//             T2[, LeadTerm])                    direct term (T1/T2)*u, or (T1*u)/T2
//             lead_lag_lag_state_init(k, u) / lead_lag_lag_state(k, u, T1, T2) / .._out(..)
//             lead_lag_order_init / lead_lag_order / lead_lag_order_out(k, u, Td, N)
//                                                (1+sTd)/(1+sTd/N) in Td and N; Td <= 0 or N == 0:
//                                                y = u
//             filtered_derivative_init(k, u) / filtered_derivative(k, u, Kd, T) / .._out(..)
//             derivative_of_lag(k, K)            K * DSTATE(k)
//             filtered_derivative_scaled_init / .._scaled / .._scaled_out(k, u, K, T)
//             previous_error_pd(prev, e, Kp, Td) Kp*e + Kp*Td*(e - prev)/DELT, prev := e
//             one_step_pd_servo(k, d, Kpg, Tdg, Kpsv, Tdsv)   gate and servo-valve PD in one
//             notch_init(kv, kp, u, W) / notch(kv, kp, u, W, B)
//             notch_on_speed(kv, kp, speed, W, B) (s^2 + W)/(s^2 + B*s + W); W = B = 0 passes
//             two_stage_servo(k, prev_g, prev_v, d, KPG, TDG, KPSV, TDSV)
//                                                gate regulator PD, then servo valve PD -> dv/dt
// limits.h    fmin2(a, b), fmax2(a, b)
//             clamp_low_wins(x, lo, hi)          max(min(x, hi), lo)
//             clamp_high_wins(x, lo, hi)         min(max(x, lo), hi)
//             clamp_high_wins_inclusive(x, lo, hi)   x <= lo: lo; then hi <= x: hi
//             clamp_state(k, lo, hi)             non-windup, inclusive, upper first, else
//             clamp_state_strict(k, lo, hi)
//             clamp_state_no_else(k, lo, hi)
//             clamp_state_no_store(k, lo, hi)
//             clamp_state_held(k, lo, hi, hold_hi, hold_lo)   bound also taken on hold
//             window(k, y, lo, hi, x_lo, x_hi)   output window by back-calculation of its state
//             clamp_output_held(k, y, lo, hi)    PI output bound, integrator unlimited: upper
//                                                first, else lower; DSTATE outward removed,
//                                                STORE := STATE at a bound
//             clamp_output_no_else(k, y, lo, hi), clamp_output_low_first(k, y, lo, hi)
//                                                both tests, DSTATE only
//             track(k, r, R[, target])           rate-limited tracking, R == 0: forced
//             track_error(k, e, R, target)       the same on an error the model forms
//             track_no_unlimited(k, r, R)
//             track_2delt(k, r, R)
//             track_signed(k, r, T, Rmin, Rmax)  |Rmin| + |Rmax| == 0: forced
//             deadband(x, B), deadband_strict(x, B)
//             deadband_reference(R, speed, B)    around R on 1 + speed, tested on R - speed
//             deadband_to_1(speed, B), deadband_to_1_abs(V, B)
//             vhz_reference_limit(latch, ref, VMAX, GRAD, speed, on, release)
//                                                V/Hz limit of a reference with its latch
// curves.h    pairs(&CON(..)), columns(&CON(..), &CON(..)), inverse(curve)
//             clamped_table(curve, np, stored, x)
//             fixed_table(curve, n, x)
//             origin_table(curve, n, x, lo, fallback, OriginSegment = QuotientFirst)
// timers.h    kTimerOff (9999.0)
//             timer_update(cell, condition)
//             timer_elapsed_strict(cell, T)      TIME - cell > T
//             timer_elapsed(cell, T)             TIME - cell >= T
//             timer_reached(cell, T)             TIME >= cell + T
//             flag_set_then_clear(flag, set, clear), flag_clear_then_set(flag, clear, set)
//             flag_toggle(flag, set, clear)
//
// trapezoid.h trapezoid_washout(k, u, a, step, a')   the mid-term forms, history h in STORE(k),
//             trapezoid_lag(k, u, a, step, a')       a and b scaled constants T*(2/DELT); step
//             trapezoid_lead_lag(k, u, a, b, step, a', b')   Output, Advance or Rescale
//
// Inactive gate values of idle limiters are plain constants of each model.
#pragma once

#include "blocks/curves.h"
#include "blocks/forcing.h"
#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/timers.h"
#include "blocks/trapezoid.h"
