// PSS2B_GME: dual-input power-system stabilizer of the PSS2B structure (model type 3), and its
// second entry point TSS2A.
//
// Each input is chosen by a signal code (speed, bus frequency, electrical power, accelerating
// power, bus voltage, filtered voltage derivative, synthesized speed), the bus signals optionally
// from a remote bus. Input 1 passes two washouts (TW1, TW2) and a lag (T6); input 2 two washouts
// (TW3, TW4), a lag (T7) and the gain KS2; their sum (input 2 through KS3) feeds a ramp-tracking
// filter [(1 + s*T8)/(1 + s*T9)^M]^N, from whose output the gained input 2 is subtracted; the
// result times KS1 passes three lead-lags and the output limits into VOTHSG.
//
// In an ordinary run the engine integrates the chain's states. In a mid-term run (MIDTRM set) the
// chain is discretised by the trapezoidal rule, each block keeping a history term in STORE at its
// state index: the derivative step advances the histories, the output step after a change of
// time step rescales them, and TSS2A forms the output from them at any call.
//
// Slot: CON(J..J+20) TW1 TW2 T6 TW3 TW4 T7 KS2 KS3 T8 T9 KS1 T1 T2 T3 T4 T10 T11 Xslip Tf VSTMAX
// VSTMIN; ICON(M..M+5) IC1 REMBUS1 IC2 REMBUS2 M N; STATE(K..K+17): K, K+1, K+2 the washouts and
// lag of input 1, K+3, K+4, K+5 those of input 2, K+6..K+13 the filter (its N lead-lags, then its
// N*(M-1) lags), K+14..K+16 the lead-lags, K+17 the synthesized speed's angle; VAR(L), VAR(L+1)
// previous voltage and filtered derivative of input 1 (code 6), VAR(L+2), VAR(L+3) those of input
// 2, VAR(L+4) the last synthesized speed; INTICN(M), INTICN(M+2) the internal bus of each input.
#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/trapezoid.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {

extern const Model PSS2B_GME;

namespace {

constexpr int kFilter = 6;    // first state of the ramp-tracking filter
constexpr int kMaxFilter = 8; // its states, K+6 to K+13
constexpr int kLeadLag1 = 14, kLeadLag2 = 15, kLeadLag3 = 16;
constexpr int kAngle = 17;

struct Data {
  explicit Data(const Slot &slot) : s(slot) {}
  const Slot &s;
  const float TW1 = s.con(0);
  const float TW2 = s.con(1);
  const float T6 = s.con(2);
  const float TW3 = s.con(3);
  const float TW4 = s.con(4);
  const float T7 = s.con(5);
  const float KS2 = s.con(6);
  const float KS3 = s.con(7);
  const float T8 = s.con(8);
  const float T9 = s.con(9);
  const float KS1 = s.con(10);
  const float T1 = s.con(11);
  const float T2 = s.con(12);
  const float T3 = s.con(13);
  const float T4 = s.con(14);
  const float T10 = s.con(15);
  const float T11 = s.con(16);
  const float Xslip = s.con(17);
  const float Tf = s.con(18);
  const float VSTMAX = s.con(19);
  const float VSTMIN = s.con(20);
  const int Mf = s.icon(4); // lags per filter section
  const int Nf = s.icon(5); // filter sections
};

// The internal index of the terminal bus, as the stabilizer bus guard found it.
int terminal_bus(const Slot &s) {
  const int b = NUMTRM(s.MC);
  return b < 0 ? -b : b;
}

// ---- Run-time messages: " PSS2B_GME AT BUS", the terminal bus, " MACHINE ", the identifier --

Line message(const Slot &s) {
  Line l;
  l.a(" PSS2B_GME AT BUS").i(NUMBUS(terminal_bus(s)), 7).a(" MACHINE ").a(MACHID(s.MC));
  return l;
}

void second_line(const char *text) {
  Line l;
  l.x(31).a(text).write(LPDEV);
}

// ---- Input set-up (MODE 4, and an output step during a pause) -----------------------------

// Input i (0 or 1): its code ICON(M+2i), remote bus ICON(M+2i+1) and bus cell INTICN(M+2i).
void set_up(const Slot &s) {
  const int terminal = terminal_bus(s);
  for (int i = 0; i < 2; ++i) {
    int &code = s.icon(2 * i);
    const int remote = s.icon(2 * i + 1);
    if (code < 0 || code > 7) {
      message(s)
          .a(" INVALID SIGNAL CODE")
          .i(code, 3)
          .a(" FOR INPUT")
          .i(i + 1, 2)
          .a(" SET TO 2")
          .write(LPDEV);
      code = 2;
    }
    int bus = terminal;
    if (remote > 0) {
      int index = 0;
      if (BSSEQN(remote, index) == 1)
        message(s).a(" REMOTE BUS").i(remote, 7).a(" NOT FOUND").write(LPDEV);
      else if (JCODE_P(index) > 2)
        message(s).a(" REMOTE BUS").i(remote, 7).a(" OUT OF SERVICE").write(LPDEV);
      else if (code == 2 || code >= 5)
        bus = index; // a bus signal from the remote bus
      else
        message(s).a(" MACHINE INPUT FROM REMOTE BUS").i(remote, 7).a(" INVALID").write(LPDEV);
    }
    s.inticn(2 * i) = bus;
  }
}

// ---- Input signals ----------------------------------------------------------------------------

// The magnitude of a bus voltage, formed in double and rounded.
float bus_voltage(int bus) {
  const Complex v = VOLT_P(bus);
  const double re = v.re, im = v.im;
  return static_cast<float>(dsqrt(re * re + im * im));
}

// Code 6: the filtered derivative of the voltage magnitude v, in the input's cells.
float voltage_derivative(const Slot &s, int i, float v) {
  float &before = s.var(2 * i);
  float &d = s.var(2 * i + 1);
  const int mode = MODE;
  if (mode == 1) {
    before = v;
    d = 0.0f;
    return d;
  }
  if (mode == 2) {
    if (KPAUSE != 2) d = 0.2f * ((v - before) / DELT + 4.0f * d);
    before = v;
    return d;
  }
  if (INSITR != 0 && KPAUSE != 2) return 0.2f * ((v - before) / DELT + 4.0f * d);
  return d;
}

// Code 7: the bus frequency plus the rate of the load angle atan(P*Xslip/(E*E + Q*Xslip))/W0
// through a lag of max(Tf, DELT) (never bypassed); kept in VAR(L+4).
float synthesized_speed(const Slot &s, const Data &d, int bus) {
  const float P = machine_p(s.MC), Q = machine_q(s.MC), E = ETERM(s.MC);
  const float den = E * E + Q * d.Xslip;
  const float angle = den == 0.0f ? 0.0f : fatan(P * d.Xslip / den) / W0;
  const int mode = MODE;
  if (mode == 1) s.state(kAngle) = angle;
  const float r = (angle - s.state(kAngle)) / floored_delt(d.Tf);
  if (mode == 2) s.dstate(kAngle) = r;
  const float w = BSFREQ(bus) + r;
  s.var(4) = w;
  return w;
}

// Input i by its code, from the bus its set-up stored (the terminal bus before any set-up).
float input(const Slot &s, const Data &d, int i) {
  int bus = s.inticn(2 * i);
  if (bus <= 0) bus = terminal_bus(s);
  switch (s.icon(2 * i)) {
  case 1:
    return SPEED(s.MC);
  case 2:
    return BSFREQ(bus);
  case 3:
    return machine_p(s.MC);
  case 4: {
    float loss = 0.0f;
    STLOSS(s.MC, loss);
    return PMECH(s.MC) - loss - machine_p(s.MC);
  }
  case 5:
    return bus_voltage(bus);
  case 6:
    return voltage_derivative(s, i, bus_voltage(bus));
  case 7:
    return synthesized_speed(s, d, bus);
  default:
    return 0.0f;
  }
}

struct Inputs {
  float u1, u2;
};
Inputs inputs(const Slot &s, const Data &d) {
  const float u1 = input(s, d, 0);
  const float u2 = input(s, d, 1);
  return {u1, u2};
}

// The inputs averaged with those stored before a pause.
Inputs averaged(const Slot &s, Inputs in) {
  return {(in.u1 + STORMT(2 * s.K - 1)) * 0.5f, (in.u2 + STORMT(2 * s.K)) * 0.5f};
}

// ---- The chain ----------------------------------------------------------------------------

// The ramp-tracking filter's size: N lead-lags and N*(M-1) lags when M > 0 and N > 0, none
// otherwise. More than the eight states the slot holds for it (M*N > 8) would run into the
// lead-lags and past the slot: such a filter is left out too.
struct Filter {
  int leadlags = 0, lags = 0;
};
long long states_asked(const Data &d) {
  return static_cast<long long>(d.Nf) + static_cast<long long>(d.Nf) * (d.Mf - 1LL);
}
Filter filter_of(const Data &d) {
  if (d.Mf <= 0 || d.Nf <= 0 || states_asked(d) > kMaxFilter) return {};
  return {d.Nf, d.Nf * (d.Mf - 1)};
}

// The output limit: above VSTMAX gives VSTMAX, otherwise at least VSTMIN.
float limited(float y, const Data &d) { return y > d.VSTMAX ? d.VSTMAX : fmax2(y, d.VSTMIN); }

void init_messages(const Slot &s, const Data &d) {
  if (d.Mf > 0 && states_asked(d) > kMaxFilter) {
    message(s).a(": EXCEEDED MAXIMUM NUMBER OF EIGHT RAMP-TRACKING").write(LPDEV);
    second_line("FILTER STATES.  NEED TO REDUCE 'M' OR 'N'.");
  }
  for (int n = 0; n < 2; ++n) {
    if ((n == 0 ? d.Mf : d.Nf) >= 0) continue;
    message(s)
        .a(": '")
        .a(n == 0 ? "M" : "N")
        .a("' IS NEGATIVE.  NUMBER OF RAMP-TRACKING")
        .write(LPDEV);
    second_line("FILTER STATES SET TO ZERO.");
  }
}

void lead_messages(const Slot &s, const Data &d) {
  if (d.T1 > 0.0f && d.T2 == 0.0f) message(s).a(" LEAD BUT NO LAG T1/T2").write(LPDEV);
  if (d.T3 > 0.0f && d.T4 == 0.0f) message(s).a(" LEAD BUT NO LAG T3/T4").write(LPDEV);
  if (d.T10 > 0.0f && d.T11 == 0.0f) message(s).a(" LEAD BUT NO LAG T10/T11").write(LPDEV);
}

// Mid-term: the chain on its histories, every block forming its output with the constants
// scaled by c, then taking `step` (the rescaling to c_new). Returns the output before the limit.
float trapezoid_chain(const Slot &s, const Data &d, Inputs in, TrapezoidStep step, float c,
                      float c_new) {
  const int K = s.K;
  // A washout of TW2 or TW4 exactly 0 and a lead-lag with a lag exactly 0 pass their input.
  auto washout = [&](int n, float u, float T, bool passes) {
    const float a = T * c;
    if (passes && a == 0.0f) return u;
    return trapezoid_washout(K + n, u, a, step, T * c_new);
  };
  auto lag = [&](int n, float u, float T) {
    return trapezoid_lag(K + n, u, T * c, step, T * c_new);
  };
  auto lead_lag = [&](int n, float u, float Ta, float Tb, bool passes) {
    const float b = Tb * c;
    if (passes && b == 0.0f) return u;
    return trapezoid_lead_lag(K + n, u, Ta * c, b, step, Ta * c_new, Tb * c_new);
  };
  const float y3 = lag(2, washout(1, washout(0, in.u1, d.TW1, false), d.TW2, true), d.T6);
  const float z3 = lag(5, washout(4, washout(3, in.u2, d.TW3, false), d.TW4, true), d.T7);
  const float s2 = d.KS2 * z3;
  float w = y3 + d.KS3 * s2;
  const Filter f = filter_of(d);
  for (int i = 0; i < f.leadlags; ++i) w = lead_lag(kFilter + i, w, d.T8, d.T9, false);
  for (int j = 0; j < f.lags; ++j) w = lag(kFilter + f.leadlags + j, w, d.T9);
  float p = d.KS1 * (w - s2);
  p = lead_lag(kLeadLag1, p, d.T1, d.T2, true);
  p = lead_lag(kLeadLag2, p, d.T3, d.T4, true);
  p = lead_lag(kLeadLag3, p, d.T10, d.T11, true);
  return p;
}

// ---- Operations -------------------------------------------------------------------------------

// MODE 4: the input set-up (the frame counts the states after it).
void count(const Slot &s) { set_up(s); }

void init(const Slot &s) {
  const Data d(s);
  const Inputs in = inputs(s, d);
  init_messages(s, d);
  // Both first washouts start at output 0; every other block of the chain is then at rest at 0.
  if (MIDTRM != 0) {
    for (int n = 0; n <= kLeadLag3; ++n) s.store(n) = 0.0f;
    s.store(0) = 2.0f / DELT * d.TW1 * in.u1;
    s.store(3) = 2.0f / DELT * d.TW3 * in.u2;
  } else {
    for (int n = 0; n <= kLeadLag3; ++n) s.state(n) = 0.0f;
    s.state(0) = in.u1;
    s.state(3) = in.u2;
  }
  lead_messages(s, d);
}

// The derivative step of an ordinary run.
void derivatives(const Slot &s, const Data &d, Inputs in) {
  // Input 1: TW1 (never bypassed; a TW1 of exactly 0 passes nothing, its state following the
  // input), TW2 with the pass-through bypass, the lag T6.
  float e1 = 0.0f;
  if (d.TW1 == 0.0f)
    force(s.k(0), in.u1);
  else
    e1 = washout_no_bypass(s.k(0), in.u1, d.TW1);
  const float a = lag(s.k(2), washout_pass(s.k(1), e1, d.TW2), d.T6, Bypass::Inclusive,
                      Forcing::KeepDerivative);
  // Input 2 alike with TW3, TW4, T7.
  float e2 = 0.0f;
  if (d.TW3 == 0.0f)
    force(s.k(3), in.u2);
  else
    e2 = washout_no_bypass(s.k(3), in.u2, d.TW3);
  const float b = lag(s.k(5), washout_pass(s.k(4), e2, d.TW4), d.T7, Bypass::Inclusive,
                      Forcing::KeepDerivative);
  const float s2 = d.KS2 * b;
  float w = a + d.KS3 * s2;
  // Ramp-tracking filter, never bypassed; a T9 of exactly 0 leaves it out.
  const Filter f = d.T9 == 0.0f ? Filter{} : filter_of(d);
  for (int i = 0; i < f.leadlags; ++i)
    w = lead_lag(s.k(kFilter + i), w, d.T8, d.T9, LeadLagBypass::Never);
  for (int j = 0; j < f.lags; ++j) w = first_order_lag(s.k(kFilter + f.leadlags + j), w, d.T9);
  float p = d.KS1 * (w - s2);
  p = lead_lag(s.k(kLeadLag1), p, d.T1, d.T2, LeadLagBypass::ExactZero);
  p = lead_lag(s.k(kLeadLag2), p, d.T3, d.T4, LeadLagBypass::ExactZero);
  p = lead_lag(s.k(kLeadLag3), p, d.T10, d.T11, LeadLagBypass::ExactZero);
  VOTHSG(s.MC) = limited(p, d);
}

void deriv(const Slot &s) {
  const Data d(s);
  Inputs in = inputs(s, d);
  if (MIDTRM == 0) return derivatives(s, d, in);
  // Mid-term: a pause stores the inputs before it and averages them into the step after it.
  if (KPAUSE == 1) {
    STORMT(2 * s.K - 1) = in.u1;
    STORMT(2 * s.K) = in.u2;
    return;
  }
  if (KPAUSE == 2) in = averaged(s, in);
  const float c = 2.0f / DELT;
  VOTHSG(s.MC) = limited(trapezoid_chain(s, d, in, TrapezoidStep::Advance, c, c), d);
}

// The output step of an ordinary run, from the states.
void outputs(const Slot &s, const Data &d) {
  const float s2 = d.KS2 * s.state(5);
  const Filter f = d.T9 == 0.0f ? Filter{} : filter_of(d);
  float w;
  if (f.lags > 0) {
    w = s.state(kFilter + f.leadlags + f.lags - 1);
  } else {
    w = s.state(2) + d.KS3 * s2;
    for (int i = 0; i < f.leadlags; ++i)
      w = lead_lag_out(s.k(kFilter + i), w, d.T8, d.T9, LeadLagBypass::Never);
  }
  float p = d.KS1 * (w - s2);
  p = lead_lag_out(s.k(kLeadLag1), p, d.T1, d.T2, LeadLagBypass::ExactZero);
  p = lead_lag_out(s.k(kLeadLag2), p, d.T3, d.T4, LeadLagBypass::ExactZero);
  p = lead_lag_out(s.k(kLeadLag3), p, d.T10, d.T11, LeadLagBypass::ExactZero);
  VOTHSG(s.MC) = limited(p, d);
}

// MODE 3 and any MODE at or below 0.
void output(const Slot &s) {
  const Data d(s);
  // After a pause the set-up runs again (a remote bus may have gone out of service).
  const bool paused = MODE == 3 && KPAUSE == 2;
  if (paused) set_up(s);
  if (MIDTRM == 0) {
    inputs(s, d);
    return outputs(s, d);
  }
  // Mid-term: only a change of time step has work here, the rescaling of the histories.
  if (DLTCHG == 0) {
    if (!paused) inputs(s, d);
    return;
  }
  const Inputs in = averaged(s, inputs(s, d));
  trapezoid_chain(s, d, in, TrapezoidStep::Rescale, 2.0f / DLTOLD, 2.0f / DELT);
}

// ---- Texts ------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TW1 (>0) Washout Time constant - Signal 1",
    "TW2 Washout Time Constant - Signal 1",
    "T6  Lag Time Constant - Signal 1",
    "TW3 (>0) Washout Time Constant - Signal 2",
    "TW4 Washout Time Constant - Signal 2",
    "T7  Lag Time Constant - Signal 2",
    "KS2 Gain - Signal 2",
    "KS3 Gain - Signal 2",
    "T8  Ramp Tracking Filter Lead Time Constant",
    "T9  (>0) Ramp Tracking Filter Lag Time Constant",
    "KS1 Stabilizer Gain",
    "T1  Lead Time Constant - Phase Comp. Block 1",
    "T2  Lag Time Constant  - Phase Comp. Block 1",
    "T3  Lead Time Constant - Phase Comp. Block 2",
    "T4  Lag Time Constant  - Phase Comp. Block 2",
    "T10 Lead Time Constant - Phase Comp. Block 3",
    "T11 Lag Time Constant  - Phase Comp. Block 3",
    "Xslip Compensating reactance for w calculation",
    "Tf Derivative Time Constant for w calculation",
    "VSTMAX Stabilizer Output Maximum",
    "VSTMIN Stabilizer Output Minimum",
};
const char *const kIconTexts[] = {
    "IC1 First Stab. Input Code (see manual)",
    "REMBUS1 First Remote Bus Number",
    "IC2 Second Stab. Input Code (see manual)",
    "REMBUS2 Second Remote Bus Number",
    "M",
    "N",
};

// The six ICONs (6I13); four lines of 7 blanks and five CONs; 7 blanks, CON 21 and "/".
const RecordRow kRecordRows[] = {icon_row(6, 13), con_rows(5, "       ", "/")};

const Group kGroups[] = {
    {.titles = "IC1 REMBUS1     IC2 REMBUS2       M       N",
     .values = icons(1, 6, Iw(8), 6, 15),
     .indent = 20},
    {.titles = "TW1      TW2      T6       TW3      TW4      T7       KS2      KS3",
     .values = cons(1, 8, Fw(9, 3), 8, 2),
     .indent = 7},
    {.titles = "T8       T9      KS1       T1       T2       T3       T4      T10      T11      "
               "Xslip     Tf   VSTMAX   VSTMIN  ",
     .values = cons(9, 13, Fw(9, 3), 13, 2),
     .empty_after = false,
     .indent = 7},
};

// The data check, English: every failing rule writes its line; nothing at all when none fails.
void check_rules(const Model &model, const Slot &s, const Site &site) {
  const Data d(s);
  CheckRun run(model, s, site, CheckHeader::Machine);
  const float two_delt = DELT + DELT;
  auto fail = [&](Line l) { return run.fail(l); };
  auto number = [&](const char *label, float v, int w = 15) {
    Line l;
    l.a(label).f(v, w, 4);
    return l;
  };
  auto fatal = [](Line l) {
    l.x(5).a("*** FATAL ERROR ***");
    return l;
  };
  for (int i = 0; i < 2; ++i) {
    const int code = s.icon(2 * i), remote = s.icon(2 * i + 1);
    if (code < 0 || code > 7) {
      Line l;
      l.a(" INPUT SIGNAL CODE=").i(code, 4);
      if (!fail(l)) return;
    }
    if (remote != 0 && code != 2 && code < 5) {
      Line l;
      l.a(" INPUT SIGNAL CODE=").i(code, 4).a(" FOR REMOTE BUS").i(remote, 7);
      if (!fail(l)) return;
    }
  }
  if (s.icon(0) <= 0 && s.icon(2) <= 0) {
    Line l;
    l.a(" BOTH INPUT SIGNAL CODES ARE ZERO");
    if (!fail(l)) return;
  }
  const long long mn = static_cast<long long>(d.Mf) * d.Nf;
  const struct {
    bool failed;
    const char *text;
  } filter_rules[] = {
      {mn > 8, " 'M' * 'N' IS GREATER THAN EIGHT   *** ERROR ***"},
      {d.Mf < 0, " 'M' IS LESS THAN ZERO   *** ERROR ***"},
      {d.Nf < 0, " 'N' IS LESS THAN ZERO   *** ERROR ***"},
  };
  for (const auto &r : filter_rules) {
    if (!r.failed) continue;
    Line l;
    l.a(r.text);
    if (!fail(l)) return;
  }
  auto washout_out = [](float T) { return T < 1.5f || T > 15.0f; };
  const struct {
    bool failed;
    Line line;
  } rules[] = {
      {washout_out(d.TW1), d.TW1 == 0.0f ? fatal(number(" TW1=", d.TW1)) : number(" TW1=", d.TW1)},
      {washout_out(d.TW2), number(" TW2=", d.TW2)},
      {washout_out(d.TW3), d.TW3 == 0.0f ? fatal(number(" TW3=", d.TW3)) : number(" TW3=", d.TW3)},
      {washout_out(d.TW4), number(" TW4=", d.TW4)},
      {d.T6 <= two_delt, number(" T6= ", d.T6)},
      {d.T7 <= two_delt, number(" T7= ", d.T7)},
      {d.T8 <= two_delt || d.T8 > 2.0f, number(" T8= ", d.T8)},
      {d.T9 <= two_delt || d.T9 >= 2.0f,
       d.T9 <= 0.0f && mn > 0 ? fatal(number(" T9= ", d.T9)) : number(" T9= ", d.T9)},
      {d.T1 < two_delt || d.T1 > 2.0f, number(" T1= ", d.T1)},
      {d.T3 < two_delt || d.T3 > 2.0f, number(" T3= ", d.T3)},
      {d.T2 < two_delt || d.T2 > 6.0f, number(" T2= ", d.T2)},
      {d.T4 < two_delt || d.T4 > 6.0f, number(" T4= ", d.T4)},
      {d.T10 < two_delt || d.T10 > 6.0f, number(" T10= ", d.T10)},
      {d.T11 < two_delt || d.T11 > 6.0f, number(" T11= ", d.T11)},
      {d.Xslip < 0.0f, number(" Xslip= ", d.Xslip)},
      {d.Tf < two_delt, number(" Tf= ", d.Tf)},
      {d.VSTMAX <= 0.0f || d.VSTMAX >= 0.99f, number(" VSTMAX=", d.VSTMAX, 12)},
      {d.VSTMIN < -0.3f || d.VSTMIN > 0.0f, number(" VSTMIN=", d.VSTMIN, 12)},
  };
  for (const auto &r : rules)
    if (r.failed && !fail(r.line)) return;
  if (run.failed()) report_body(model, s, site);
}

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.keyword = " 'USRMDL'  ",
               .fixed = " 'PSS2B_GME'  3 0  6 21 18 5",
               .rows = kRecordRows,
               .end = nullptr},
    .report = {.header = {.title =
                              " ** PSS2B_GME **   BUS X-- NAME --X BASEKV MC    C O N S     S T A "
                              "T E S     V A R S      I C O N S",
                          .dashes = false,
                          .bus_width = 22,
                          .ranges = Ranges::IconsLast},
               .groups = kGroups,
               .dashes = 0},
    .check = {.custom = check_rules},
};

} // namespace

// TSS2A: the stabilizer output of a mid-term run from the histories and the present inputs (the
// inputs of a pause averaged with the stored ones), on every call; no history is changed.
void TSS2A(int mc, int islot) {
  Slot s;
  if (!entry_slot(PSS2B_GME, mc, islot, s)) return;
  const Data d(s);
  Inputs in = inputs(s, d);
  if (KPAUSE == 2) in = averaged(s, in);
  const float c = 2.0f / DELT;
  VOTHSG(mc) = limited(trapezoid_chain(s, d, in, TrapezoidStep::Output, c, c), d);
}

constinit const Model PSS2B_GME =
    machine_model("PSS2B_GME", kStabilizer, {6, 21, 18, 5}, Dispatch::Stabilizer,
                  Guard::StabilizerBus, init, deriv, output, &kTexts, {.count = count});

} // namespace zov::models
