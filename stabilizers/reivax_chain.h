// The stabilizing chain the two REIVAX stabilizers share (REIVAX_PSS2B, PSS_REIVAX_RTVX): from
// the ramp-tracking filter on, both are one stabilizer. Each forms its own speed and power paths
// into the filter input u and its own power term p, taken out again after the filter; the chain
// then runs three lead-lags, a gain reduced inside a band of electrical power, hysteresis flags on
// the previous output and on the terminal voltage with the blocking and non-linear reset delays
// and their messages, washout 2 (Tw2, or Tw2p in non-linear reset) and the output clamp into
// VOTHSG. It also holds the texts both state alike.
//
// Slot, from K: 0 speed measure (lag Tfw), 1 washout 1 of the speed, 2 power measure (lag Tp),
// 3 the power state of each model, 4 to 7 the ramp-tracking filter, 8 to 10 the lead-lags,
// 11 washout 2, 12 terminal-voltage measure (lag Tv); VAR(L..L+9) the flags and timers below.
#pragma once

#include "engine/slot.h"
#include "frame/texts.h"

namespace zov::reivax {

// States, from K.
enum : int {
  kSpeed = 0,        // speed measure, lag Tfw
  kSpeedWashout = 1, // washout 1 of the speed measure, lag Tw1 of state 0
  kPower = 2,        // power measure, lag Tp of P on the machine base
  kPowerState = 3,   // the power state of each model
  kRamp1 = 4,        // ramp-tracking filter, states 4 to 7
  kRamp2 = 5,
  kRamp3 = 6,
  kRamp4 = 7,
  kLeadLag1 = 8,       // T3 / T4
  kLeadLag2 = 9,       // T5 / T6
  kLeadLag3 = 10,      // T7 / T8
  kOutputWashout = 11, // washout 2, Tw2 (Tw2p in non-linear reset)
  kVoltage = 12,       // terminal-voltage measure, lag Tv of ETERM
};

// Working cells, from L.
enum : int {
  kHighOutput = 0,    // v >= SA sets, v <= SP clears
  kLowOutput = 1,     // v <= SB sets, v >= SN clears
  kBlocked = 2,       // stabilizer blocked
  kHighVoltage = 3,   // Vt >= Vta sets, Vt <= Vtar clears
  kHighOutputRnl = 4, // v >= SR sets, v <= SP clears
  kLowVoltage = 5,    // Vt <= Vtb sets, Vt >= Vtbr clears
  kLowOutputRnl = 6,  // v <= -SR sets, v >= SN clears
  kRnl = 7,           // non-linear reset active
  kBlockTimer = 8,    // event timer of the blocking delay Tdpu2
  kRnlTimer = 9,      // event timer of the non-linear reset delay Tdpu1
};

// The 31 parameters both share, CON(J) to CON(J+30), under their own names.
struct Data {
  explicit Data(const Slot &slot) : s(slot) {}
  const Slot &s;
  const float Tfw = s.con(0);
  const float Tw1 = s.con(1);
  const float Tp = s.con(2);
  const float M = s.con(3);
  const float Tr = s.con(4);
  const float T3 = s.con(5);
  const float T4 = s.con(6);
  const float T5 = s.con(7);
  const float T6 = s.con(8);
  const float T7 = s.con(9);
  const float T8 = s.con(10);
  const float K1 = s.con(11);
  const float K2 = s.con(12);
  const float Pemax = s.con(13);
  const float Pemin = s.con(14);
  const float Lmax = s.con(15);
  const float Lmin = s.con(16);
  const float SP = s.con(17);
  const float SA = s.con(18);
  const float SB = s.con(19);
  const float SN = s.con(20);
  const float Tdpu2 = s.con(21);
  const float Tv = s.con(22);
  const float Vta = s.con(23);
  const float Vtar = s.con(24);
  const float Vtb = s.con(25);
  const float Vtbr = s.con(26);
  const float SR = s.con(27);
  const float Tdpu1 = s.con(28);
  const float Tw2 = s.con(29);
  const float Tw2p = s.con(30);
};

// Electrical power on the machine base.
float power(const Slot &s);

// MODE 1 from the lead-lags on: lead-lags and washout 2 at 0, the voltage measure at ETERM, the
// flags clear and the timers idle.
void init_chain(const Slot &s);

// The ramp-tracking filter (1 + 4*s*Tr)/(1 + s*Tr)^4 at rest for the input u: x4 = (-3*Tr)*u,
// x5 = x6 = x7 = u.
void ramp_tracking_init(const Slot &s, float u, float Tr);

// MODE 2 from the ramp-tracking filter on, with the filter input u and the power term p; `name`
// is the model's name in its messages. Writes VOTHSG.
void stabilize(const Slot &s, const Data &d, const char *name, float u, float p);

// MODE 3: the output from the states with the power term p. Writes VOTHSG, no state.
void output(const Slot &s, const Data &d, float p);

// ---- Texts ----------------------------------------------------------------------------------

// The descriptions of the 31 shared parameters, then PSS_REIVAX_RTVX's 32nd (Xq).
extern const char *const kConTexts[32];
// One check rule per parameter, in CON order: the 31 shared, then Xq's.
extern const Rule kRules[32];

// An empty line, then the CONs five to a line, the last line with the rest.
inline constexpr RecordRow kRecordRows[] = {empty_row(), con_rows(5)};

// The report's groups of ten: CONs 1 to 30.
inline constexpr Group kGroup1{
    .titles = "  Tfw       Tw1       Tp        M         Tr        T3        T4        T5        "
              "T6        T7",
    .values = cons(1, 10)};
inline constexpr Group kGroup2{
    .titles = "  T8        K1        K2        Pemax     Pemin     Lmax      Lmin      SP        "
              "SA        SB",
    .values = cons(11, 10)};
inline constexpr Group kGroup3{
    .titles = "  SN        Tdpu2     Tv        Vta       Vtar      Vtb       Vtbr      SR        "
              "Tdpu1     Tw2",
    .values = cons(21, 10)};

// The report header of a title line: no ICON block, the bus number in I24.
constexpr ReportHeader header(const char *title) {
  return {.title = title, .bus_width = 24, .ranges = Ranges::NoIcons};
}

} // namespace zov::reivax
