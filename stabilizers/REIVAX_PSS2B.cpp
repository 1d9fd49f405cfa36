// REIVAX_PSS2B: power-system stabilizer of one machine (model type 3).
//
// A washed-out speed measure and a washed-out, inertia-scaled power measure are summed and passed
// through a ramp-tracking filter and three lead-lags; the power term is taken out again, a gain
// reduced inside a band of electrical power is applied, the result is washed out once more and
// limited into VOTHSG. Hysteresis flags on the stabilizer's own previous output and on the
// terminal voltage block the stabilizer (output 0) when a high output meets a high voltage, or a
// low output a low voltage, for longer than Tdpu2, and switch the last washout to Tw2p
// (non-linear reset) when the output beyond +-SR meets them for longer than Tdpu1. The chain from
// the ramp-tracking filter on is the one it shares with PSS_REIVAX_RTVX
// (stabilizers/reivax_chain.h); state 3 is the washout 1 state of the power term here.
#include "blocks/linear.h"
#include "frame/model.h"
#include "frame/texts.h"
#include "stabilizers/reivax_chain.h"

namespace zov::models {
namespace {

using namespace reivax;

constexpr const char *kName = "REIVAX_PSS2B";

// The power term taken out after the filters: the washed-out power measure scaled by 1/M, or the
// power measure itself when M is exactly 0.
float power_term(const Slot &s, const Data &d) {
  const float x2 = s.state(kPower);
  if (d.M == 0.0f) return x2;
  return x2 / d.M - s.state(kPowerState);
}

void init(const Slot &s) {
  const Data d(s);
  lag_init(s.k(kSpeed), SPEED(s.MC));
  washout_init(s.k(kSpeedWashout), s.state(kSpeed));
  const float P = power(s);
  lag_init(s.k(kPower), P);
  s.state(kPowerState) = d.M == 0.0f ? 0.0f : P / d.M;
  for (int i = kRamp1; i <= kRamp4; ++i) s.state(i) = 0.0f;
  init_chain(s);
}

void deriv(const Slot &s) {
  const Data d(s);

  // Speed path: measurement lag and washout 1.
  const float x0 = lag(s.k(kSpeed), SPEED(s.MC), d.Tfw);
  const float w = washout(s.k(kSpeedWashout), x0, d.Tw1);

  // Power path: measurement lag and washout 1 of the inertia-scaled power. With M = 0 the power
  // enters unscaled and unwashed. A bypassed washout blocks the power path as it blocks the speed
  // path: its state follows x2/M and it contributes nothing.
  const float x2 = lag(s.k(kPower), power(s), d.Tp);
  float u;
  if (d.M == 0.0f) {
    force(s.k(kPowerState), x2);
    u = w + x2;
  } else if (bypassed(d.Tw1)) {
    washout(s.k(kPowerState), x2 / d.M, d.Tw1);
    u = w;
  } else {
    const float x3 = s.state(kPowerState);
    washout(s.k(kPowerState), x2 / d.M, d.Tw1);
    u = (w + x2 / d.M) - x3;
  }

  stabilize(s, d, kName, u, power_term(s, d));
}

void output(const Slot &s) {
  const Data d(s);
  reivax::output(s, d, power_term(s, d));
}

// ---- Texts ----------------------------------------------------------------------------------

// The last group: Tw2p alone.
constexpr Group kGroups[] = {
    kGroup1, kGroup2, kGroup3, {.titles = "  Tw2p", .values = cons(31, 1)}};

constexpr Texts kTexts{
    .descriptions = {.cons = std::span(kConTexts, 31)},
    .record = {.fixed = " 'REIVAX_PSS2B' 3 0    0 31 13 10", .rows = kRecordRows},
    .report = {.header = header(" ** REIVAX_PSS2B **  BUS X-- NAME --X BASEKV MC     CONS    "
                                "     STATES         VARS"),
               .groups = kGroups},
    .check = {.rules = std::span(kRules, 31)},
};

} // namespace

extern const Model REIVAX_PSS2B;
constinit const Model REIVAX_PSS2B =
    machine_model(kName, kStabilizer, {0, 31, 13, 10}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, init, deriv, output, &kTexts);

} // namespace zov::models
