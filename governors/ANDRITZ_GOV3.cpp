// ANDRITZ_GOV3: hydro-turbine governor with power, speed and opening modes that hands its
// distributor gate to the hydraulic plant model of its unit through VAR(L+3). It is the power-PI
// window variant of its family: the power PI's output is held within 0.1 of the gate. The body it
// shares with ANDRITZ_GOV1 is in governors/andritz_gov1.h; this source holds its no-load speed
// reference, the power PI's window and its own order of the speed PID error.
//
// Signal chain: speed deadband-to-1 n -> droop signal S2 (lag of (100/bP)*(V0 - n)) -> power
// error with the power reference ramp S4 -> power PI (integral S1, output within
// [max(0, G - 0.1), min(1, G + 0.1)] of the gate G at entry) -> opening ramp S7 (power mode);
// speed PID with its droop solved in closed form (integral S3, previous error V5, output in
// [0, 1]); opening reference V2 -> the mode's demand -> opening limiter -> gate S6 -> two-stage
// servo (servo valve S5, previous errors V6, V7) -> G vs GC curve -> plant gate V3.
//
// Operating state INTICN(M): 2 parked, 0 no load, 1 loaded, switched by a 0.1 s load debounce
// (V4). While the machine is off line the opening limiter's upper bound is 0.
//
// States: S0 measured power [MW], S1 power PI integral, S2 droop signal, S3 speed PID integral,
// S4 power reference ramp [pu of the rating], S5 servo valve, S6 servo gate G, S7 opening ramp.
// VARs: V0 speed reference, V1 power reference [MW], V2 opening reference, V3 plant gate GC,
// V4 load debounce timer, V5 previous speed error, V6 previous gate error, V7 previous servo-valve
// error.
#include "governors/andritz_gov1.h"

namespace zov::models {
namespace {

using namespace andritz_gov1;

constexpr float kWindow = 0.1f; // half width of the power PI's window around the gate

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  if (parks(s)) return;
  const Params<false> p(s);

  // Servo gate from the plant's preset gate; at no load the speed reference stands above unit
  // speed by the droop at G0.
  const float G0 = p.g_of_gc(s.var(V3));
  start(s, p, G0, 1.0f + p.bP * G0 / 100.0f);
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Params<false> p(s);
  const bool loaded = debounce(s);

  // Power measurement, speed through its deadband, the power error.
  const float Pm = measured_power(s, p);
  const float n = deadband_to_1(SPEED(s.MC), p.BM);
  const float eP = power_error(s, p, Pm, n);

  // Power PI, its output within 0.1 of the gate as it stands at entry, and within [0, 1]; the
  // opening ramp of the power mode.
  const float G = s.state(S6);
  const float lo = fmax2(0.0f, G - kWindow);
  const float hi = fmin2(1.0f, G + kWindow);
  const float pp = power_pi(s, p, eP, loaded);
  const float u = window(s.k(S1), pp + s.state(S1), lo, hi, lo - pp, hi - pp);
  opening_ramp(s, p, u, loaded);

  // Speed PID with the droop on its own output solved in closed form: the error e that meets
  // e = V0 + GREF - n - (bP/100)*y, with the previous error's term of the derivative.
  const float D = p.TDn / DELT;
  const float previous = previous_speed_term(s, p);
  const float e = (s.var(V0) + GREF(s.MC) - n + p.bP / 100.0f * (previous - s.state(S3))) /
                  (1.0f + p.bP / 100.0f * p.KPn * (1.0f + D));
  const float y = speed_pid(s, p, e, previous);

  gate(s, p, y, loaded);
}

// ---- Texts --------------------------------------------------------------------------------

constexpr auto kPoints = points(22);

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = std::span(kIconTexts, 2), .con_series = kPoints},
    .record = {.fixed = " 'ANDRITZ_GOV3' 5 0    2 32 8 8", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model ANDRITZ_GOV3;
constinit const Model ANDRITZ_GOV3 = machine_model(
    "ANDRITZ_GOV3", kGovernor, {2, 32, 8, 8}, Dispatch::GuardFirst, Guard::MidTermOnly, initialise,
    derivative, output<false>, &kTexts, {.parks = true});

} // namespace zov::models
