// PSS_REIVAX_RTVX: power-system stabilizer of one machine with a synthesized speed (model type 3).
//
// The speed input is synthesized: the terminal bus frequency deviation plus the rate of change of
// the machine's internal angle, formed from P, Q, the terminal voltage and the quadrature
// reactance Xq, through an angle follower. The power path is the integral form: the power state
// is a lag with gain Tw1 of the inertia-scaled power measure (the washed-out integral of P/M),
// entering the ramp-tracking filter with the washed-out speed and taken out again after it. From
// the ramp-tracking filter on, the chain is REIVAX_PSS2B's (stabilizers/reivax_chain.h).
//
// States 0 to 12 as the shared chain has them, state 3 the integral power state; state 13 the
// angle follower. VAR(L..L+9) the shared flags and timers; VAR(L+10) the synthesized speed.
#include "blocks/forcing.h"
#include "blocks/linear.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"
#include "stabilizers/reivax_chain.h"

namespace zov::models {
namespace {

using namespace reivax;

constexpr const char *kName = "PSS_REIVAX_RTVX";

enum : int { kAngle = 13 };       // angle follower, lag of the internal angle
enum : int { kSynthesized = 10 }; // synthesized speed, the input of the speed lag Tfw

// The 32nd parameter.
float Xq(const Slot &s) { return s.con(31); }

// The internal angle from the machine's powers and terminal voltage, over W0: the arctangent of
// (P*Xq)/(V*V + Q*Xq), P and Q on the machine base; 0 when the denominator is exactly 0.
float internal_angle(const Slot &s) {
  const int mc = s.MC;
  const float xq = Xq(s);
  const float V = ETERM(mc);
  const float den = V * V + ((SBASE * QELEC(mc)) * xq) / MBASE(mc);
  if (den == 0.0f) return 0.0f;
  return fatan((((SBASE * xq) * PELEC(mc)) / MBASE(mc)) / den) / W0;
}

// The power path is open when M is exactly 0 (the power enters unscaled) and blocked when its
// washout is bypassed (Tw1 <= 2*DELT): the washed-out integral then passes nothing, as the
// bypassed washout of the speed passes nothing, and its state is held at 0.
bool power_blocked(const Data &d) { return d.M != 0.0f && bypassed(d.Tw1); }

// The power term taken out after the filter: the power state, or the power measure when M is 0.
float power_term(const Slot &s, const Data &d) {
  return d.M == 0.0f ? s.state(kPower) : s.state(kPowerState);
}

void init(const Slot &s) {
  const Data d(s);
  lag_init(s.k(kSpeed), SPEED(s.MC));
  washout_init(s.k(kSpeedWashout), s.state(kSpeed));
  const float P = power(s);
  lag_init(s.k(kPower), P);
  const float x3 = d.M == 0.0f || power_blocked(d) ? 0.0f : d.Tw1 * P / d.M;
  s.state(kPowerState) = x3;
  ramp_tracking_init(s, x3, d.Tr);
  init_chain(s);
  s.state(kAngle) = internal_angle(s);
  s.var(kSynthesized) = SPEED(s.MC);
}

void deriv(const Slot &s) {
  const Data d(s);

  // Synthesized speed: the bus frequency plus the rate of the internal angle, through the angle
  // follower of time constant max(0.01, DELT) (never bypassed).
  first_order_lag(s.k(kAngle), internal_angle(s), floored_delt(0.01f));
  s.var(kSynthesized) = BSFREQ(NUMTRM(s.MC)) + s.dstate(kAngle);

  // Speed path: measurement lag and washout 1.
  const float x0 = lag(s.k(kSpeed), s.var(kSynthesized), d.Tfw);
  const float w = washout(s.k(kSpeedWashout), x0, d.Tw1);

  // Power path: measurement lag and the integral power state, dx3/dt = x2/M - x3/Tw1.
  const float x2 = lag(s.k(kPower), power(s), d.Tp);
  float u;
  if (d.M == 0.0f) {
    force_zero(s.k(kPowerState));
    u = w + x2;
  } else if (power_blocked(d)) {
    force_zero(s.k(kPowerState));
    u = w;
  } else {
    const float x3 = s.state(kPowerState);
    s.dstate(kPowerState) = x2 / d.M - x3 / d.Tw1;
    u = w + x3;
  }

  stabilize(s, d, kName, u, power_term(s, d));
}

void output(const Slot &s) {
  const Data d(s);
  reivax::output(s, d, power_term(s, d));
}

// ---- Texts ----------------------------------------------------------------------------------

// The last group: Tw2p and Xq.
constexpr Group kGroups[] = {
    kGroup1, kGroup2, kGroup3, {.titles = "  Tw2p      Xq", .values = cons(31, 2)}};

constexpr Texts kTexts{
    .descriptions = {.cons = kConTexts},
    .record = {.fixed = " 'PSS_REIVAX_RTVX' 3 0    0 32 14 11", .rows = kRecordRows},
    .report = {.header = header(" ** PSS_REIVAX_RTVX **  BUS X-- NAME --X BASEKV MC     CONS    "
                                "     STATES         VARS"),
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model PSS_REIVAX_RTVX;
constinit const Model PSS_REIVAX_RTVX =
    machine_model(kName, kStabilizer, {0, 32, 14, 11}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, init, deriv, output, &kTexts);

} // namespace zov::models
