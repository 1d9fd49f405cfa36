// UNITROL_ABB_6080: static excitation system fed by a compound source, with a two-stage PID
// voltage regulator. The reference takes active and reactive power droop, a reactive-power
// regulator (Qreg) that trims it slowly, and a volts-per-hertz limit; the voltage error is bounded
// from below by the under-excited stator current limiter SCLU and the under-excitation limiter
// UEL, from above by the over-excited stator current limiter SCLO and the field-current limiter
// IFMAX. The stabilizer signal enters weighted by the PSS parameter itself.
//
// States S0..S12 = STATE(K..K+12), cells V1..V7 = VAR(L+1..L+7):
//   S0 measured voltage      S5 measured field current   S10 stator-current integrator
//   S1 measured P            S6 IFMAX time counter       S11 measured stator current
//   S2 measured Q            S7 UEL voltage              S12 Qreg output, added to VREF
//   S3 first PID stage       S8 UEL active power
//   S4 second PID stage      S9 UEL reactive power (also the Qreg measurement)
//   V1 IFMAX signal, V2 reference limit N, V3 UEL signal, V4 SCLO signal, V5 SCLU signal,
//   V6 ratio of the reference to the V/Hz limit, V7 Qreg set-point.
//   INTICN(M) IFMAX over-threshold flag, (M+1) IFMAX timed flag, (M+2) SCLO armed,
//   (M+3) SCLU armed, (M+5) V/Hz latch.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

// ---- Parameters ---------------------------------------------------------------------------------

struct Params {
  // Regulator.
  float TU, TP, TQ, KP, KQ, Ta, Tb, Vp, Vo, Voo, VRMAX, VRMIN, VREFMAX, VREFMIN;
  // Static exciter.
  float GR, KC, KI, XL, THETAP;
  struct {
    float KB, TIFD, TON, BM, ITH, IMAX;
  } ifmax;
  struct {
    float TP, TU, TQ, Xd;
  } uel;
  float VHZ_VMAX, VHZ_GRAD;
  struct {
    float IGTH, KQ, TON; // IGLIM.TOFF (CON 41) is only reported, recorded and checked
    float TIG;
  } iglim;
  struct {
    float BM, KP;
  } qreg;
  // The PID stages' effective lags, floored at 2*DELT.
  float TaEff, TbEff;
};

// An effective lag (T*G1)/G2 floored at 2*DELT. A quotient without a value (0/0: a zero gain
// over a zero gain) is a stage without a lag of its own and takes the floor as well.
float effective_lag(float T, float G1, float G2) {
  const float q = (T * G1) / G2;
  return floored_2delt(q != q ? 0.0f : q);
}

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  Params p{
      .TU = c(1),
      .TP = c(2),
      .TQ = c(3),
      .KP = c(4),
      .KQ = c(5),
      .Ta = c(6),
      .Tb = c(7),
      .Vp = c(8),
      .Vo = c(9),
      .Voo = c(10),
      .VRMAX = c(11),
      .VRMIN = c(12),
      .VREFMAX = c(13),
      .VREFMIN = c(14),
      .GR = c(15),
      .KC = c(16),
      .KI = c(17),
      .XL = c(18),
      .THETAP = c(19),
      .ifmax = {.KB = c(20), .TIFD = c(21), .TON = c(22), .BM = c(23), .ITH = c(24), .IMAX = c(25)},
      .uel = {.TP = c(26), .TU = c(27), .TQ = c(34), .Xd = c(35)},
      .VHZ_VMAX = c(36),
      .VHZ_GRAD = c(37),
      .iglim = {.IGTH = c(38), .KQ = c(39), .TON = c(40), .TIG = c(42)},
      .qreg = {.BM = c(43), .KP = c(44)},
      .TaEff = 0.0f,
      .TbEff = 0.0f,
  };
  p.TaEff = effective_lag(p.Ta, p.Vo, p.Vp);
  p.TbEff = effective_lag(p.Tb, p.Vp, p.Voo);
  return p;
}

// The UEL curve: Q at P = 0, 0.2, 0.4, 0.6, 0.8 and 1.0 (CON 28..33).
constexpr float kUelP[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
Curve uel_curve(const Slot &s) { return columns(kUelP, &s.con(27)); }
constexpr int kUelPoints = 6;

// Switches: the PSS parameter is a factor on VOTHSG; the others are on only when exactly 1.
float pss(const Slot &s) { return static_cast<float>(s.icon(0)); }
bool ifmax_on(const Slot &s) { return s.icon(1) == 1; }
bool sclo_on(const Slot &s) { return s.icon(2) == 1; }
bool sclu_on(const Slot &s) { return s.icon(3) == 1; }
bool uel_on(const Slot &s) { return s.icon(4) == 1; }
bool vhz_on(const Slot &s) { return s.icon(5) == 1; }
bool qreg_on(const Slot &s) { return s.icon(6) == 1; }
int &over_threshold(const Slot &s) { return s.inticn(0); }
int &timed(const Slot &s) { return s.inticn(1); }
int &sclo_armed(const Slot &s) { return s.inticn(2); }
int &sclu_armed(const Slot &s) { return s.inticn(3); }
int &vhz_latch(const Slot &s) { return s.inticn(5); }

// Inactive gate values: a switched-off or idle limiter never wins its gate.
constexpr float kMinGateIdle = 100.0f;  // IFMAX, SCLO
constexpr float kMaxGateIdle = -100.0f; // SCLU, UEL
constexpr float kUnarmed = 9999.0f;     // the limit of an unarmed stator current limiter

// Margins and gains of the limiters.
constexpr float kCounterMargin = 0.5f; // the IFMAX counter and the SCLO integrator run to TON + 0.5
constexpr float kScluRelease = -0.1f;  // SCLU disarms 0.1 pu below IGLIM.IGTH
constexpr float kScluGain = -0.5f;
constexpr float kUelGain = 0.45f;

constexpr const char *kName = "UNITROL_ABB_6080";

// ---- Measurements -------------------------------------------------------------------------------

// The terminal current magnitude.
float stator_current(int mc) { return exciter::magnitude(exciter::terminal_phasors(mc).it); }

// ---- Limiters -----------------------------------------------------------------------------------

// IFMAX: the over-threshold flag of the measured field current x5, set above ITH and cleared at
// ITH - BM or below; then the timed flag of the counter x6 and the signal, whose limit drops from
// IMAX to ITH once the current has stayed above ITH for TON.
void ifmax_flag(const Slot &s, const Params &p) {
  const auto &f = p.ifmax;
  const float e = s.state(5) - f.ITH;
  flag_set_then_clear(over_threshold(s), e > 0.0f, e <= -f.BM);
}

void ifmax_signal(const Slot &s, const Params &p) {
  const auto &f = p.ifmax;
  timed(s) = s.state(6) >= f.TON ? 1 : 0;
  const float lim = timed(s) == 1 ? f.ITH : f.IMAX;
  s.var(1) = ifmax_on(s) ? lim - s.state(5) : kMinGateIdle;
}

// SCLO (armed by the integrator of the stator current's excess, acting over-excited) and SCLU
// (armed by the measured stator current, acting under-excited), at the stator current IT.
void stator_current_limiters(const Slot &s, const Params &p, float IT, float Q) {
  const auto &g = p.iglim;
  const float x10 = s.state(10);
  flag_set_then_clear(sclo_armed(s), x10 > g.TON, x10 <= 0.0f);
  const float limO = sclo_armed(s) == 1 ? g.IGTH : kUnarmed;
  s.var(4) = sclo_on(s) && Q > 0.0f ? limO - IT : kMinGateIdle;

  const float x11 = s.state(11);
  const float eU = x11 - g.IGTH;
  flag_set_then_clear(sclu_armed(s), eU > 0.0f, eU <= kScluRelease);
  const float limU = sclu_armed(s) == 1 ? g.IGTH : kUnarmed;
  s.var(5) = sclu_on(s) && Q < 0.0f ? (limU - x11) * kScluGain : kMaxGateIdle;
}

// The UEL's curve value and voltage term from its measurements x7, x8. A zero UEL.Xd leaves the
// voltage term without a value: the term is then left out.
struct UelTerms {
  float Qp, w;
};
UelTerms uel_terms(const Slot &s, const Params &p) {
  const float x7 = s.state(7);
  const float w = p.uel.Xd == 0.0f ? 0.0f : (1.0f - x7 * x7) / p.uel.Xd;
  return {fixed_table(uel_curve(s), kUelPoints, s.state(8)), w};
}

// MODE 2: the four limiter signals, in their order.
void limiters(const Slot &s, const Params &p) {
  const int mc = s.MC;
  const float Q = s.state(2); // the regulator's reactive power before its lag runs

  // IFMAX.
  lag(s.k(5), p.ifmax.KB * XADIFD(mc), p.ifmax.TIFD, Bypass::Strict);
  ifmax_flag(s, p);
  if (over_threshold(s) == 1) {
    s.dstate(6) = 1.0f;
    clamp_state_no_store(s.k(6), 0.0f, p.ifmax.TON + kCounterMargin);
  } else {
    // Below the band the count starts again from 0 (STORE too, so that the step keeps it).
    force_zero(s.k(6));
  }
  ifmax_signal(s, p);

  // Stator current: its measurement and the integrator of its excess.
  const float IT = stator_current(mc);
  lag_double(s.k(11), static_cast<double>(IT), p.iglim.TIG);
  s.dstate(10) = (IT - p.iglim.IGTH) * p.iglim.KQ;
  clamp_state_no_store(s.k(10), 0.0f, p.iglim.TON + kCounterMargin);
  stator_current_limiters(s, p, IT, Q);

  // UEL.
  lag(s.k(7), ETERM(mc), p.uel.TU);
  lag(s.k(8), machine_p(mc), p.uel.TP, Bypass::Strict);
  lag(s.k(9), machine_q(mc), p.uel.TQ, Bypass::Strict);
  const UelTerms u = uel_terms(s, p);
  s.var(3) = uel_on(s) ? kUelGain * ((u.Qp + u.w) - s.state(9)) : kMaxGateIdle;
}

// MODE 3: the signals from the present states; no state is written.
void limiters_out(const Slot &s, const Params &p) {
  ifmax_flag(s, p);
  ifmax_signal(s, p);
  stator_current_limiters(s, p, stator_current(s.MC), s.state(2));
  const UelTerms u = uel_terms(s, p);
  s.var(3) = uel_on(s) ? kUelGain * ((u.Qp - s.state(9)) + u.w) : kMaxGateIdle;
}

// ---- Regulator ----------------------------------------------------------------------------------

// The reference: VREF with the Qreg output, within its limits (VREF itself is not rewritten);
// and the V/Hz limit N, whose latch releases below `release`.
struct Reference {
  float ref, N;
  float ratio; // ref over the V/Hz voltage limit
};
Reference reference(const Slot &s, const Params &p, float release) {
  const float ref = clamp_low_wins(VREF(s.MC) + s.state(12), p.VREFMIN, p.VREFMAX);
  const VhzLimit v = vhz_reference_limit(vhz_latch(s), ref, p.VHZ_VMAX, p.VHZ_GRAD, SPEED(s.MC),
                                         vhz_on(s), release);
  s.var(2) = v.limit;
  return {ref, v.limit, v.ratio};
}

// The gated error e plus the weighted stabilizer signal: the PID input u.
float pid_input(const Slot &s, float e) {
  const float lo = fmax2(s.var(5), s.var(3)); // SCLU, UEL
  const float hi = fmin2(s.var(4), s.var(1)); // SCLO, IFMAX
  return pss(s) * VOTHSG(s.MC) + clamp_high_wins(e, lo, hi);
}

// ---- Operations ---------------------------------------------------------------------------------

void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Regulator output that holds the present field voltage.
  const float VE =
      exciter::source_voltage(exciter::terminal_phasors(mc), {p.GR, p.KI, p.XL, p.THETAP});
  const float VB = exciter::loading_factor(p.KC, XADIFD(mc), VE) * VE;
  float VR0;
  if (VB == 0.0f) {
    VR0 = EFD(mc);
    init_error(s, kName, "VB = 0.");
  } else {
    VR0 = EFD(mc) / VB;
  }

  // Limiters: a field current above IFMAX.ITH starts the timed limit at once.
  s.state(5) = p.ifmax.KB * XADIFD(mc);
  ifmax_flag(s, p);
  s.state(6) = over_threshold(s) == 1 ? p.ifmax.TON + kCounterMargin : 0.0f;
  ifmax_signal(s, p);
  s.state(11) = stator_current(mc);
  s.state(10) = 0.0f;

  // Measurements.
  const float P = machine_p(mc), Q = machine_q(mc);
  s.state(7) = ETERM(mc);
  s.state(8) = P;
  s.state(9) = Q;
  s.state(0) = ETERM(mc);
  s.state(1) = P;
  s.state(2) = Q;

  // PID stages at rest for the input GR*VR0/Vo; without a low-frequency gain there is no such
  // input and the regulator starts from 0.
  const bool no_gain = p.Vo * p.TaEff * p.TbEff == 0.0f;
  if (no_gain) {
    s.state(3) = 0.0f;
    s.state(4) = 0.0f;
  } else {
    s.state(3) = (1.0f - p.Ta / p.TaEff) * p.GR * (VR0 / p.Vo);
    s.state(4) = (1.0f - p.Tb / p.TbEff) * p.GR * (VR0 / p.Vo);
  }
  const float e0 = (no_gain ? 0.0f : p.GR * (VR0 / p.Vo)) - pss(s) * VOTHSG(mc);

  // The reference that closes the loop at e0; with Qreg on, 1.0 before the clamp and the Qreg
  // state carrying the rest.
  const float droop = (s.state(0) - p.KP * s.state(1)) - p.KQ * s.state(2);
  s.state(12) = qreg_on(s) ? (droop + e0) - 1.0f : 0.0f;
  s.var(7) = s.state(9);
  VREF(mc) = clamp_low_wins(droop - s.state(12) + e0, p.VREFMIN, p.VREFMAX);
}

void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  limiters(s, p);

  // Measurements.
  const float x0 = lag(s.k(0), ETERM(mc), p.TU);
  const float x1 = lag(s.k(1), machine_p(mc), p.TP, Bypass::Strict);
  const float x2 = lag(s.k(2), machine_q(mc), p.TQ, Bypass::Strict);

  const Reference r = reference(s, p, kVhzReleaseDerivative);

  // Qreg: an integrator of the reactive power's deviation from its set-point, past a deadband.
  s.dstate(12) = qreg_on(s) ? p.qreg.KP * deadband(s.var(7) - s.state(9), p.qreg.BM) : 0.0f;

  // The PID stages, never limited.
  const float e = fmin2((p.KP * x1 + p.KQ * x2) + r.ref, r.N) - x0;
  const float u = pid_input(s, e);
  const float y1 = lead_lag_normalised(s.k(3), u, p.Ta, p.TaEff, LeadTerm::ProductFirst);
  lead_lag_normalised(s.k(4), y1, p.Tb, p.TbEff, LeadTerm::ProductFirst);
}

void output(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  limiters_out(s, p);

  const float VE =
      exciter::source_voltage(exciter::terminal_phasors(mc), {p.GR, p.KI, p.XL, p.THETAP});
  const float FEX = exciter::loading_factor(p.KC, XADIFD(mc), VE);

  const Reference r = reference(s, p, kVhzReleaseOutput);
  s.var(6) = r.ratio;
  const float e = fmin2(r.ref + p.KP * s.state(1) + p.KQ * s.state(2), r.N) - s.state(0);
  const float u = pid_input(s, e);
  const float y1 = lead_lag_normalised_out(s.k(3), u, p.Ta, p.TaEff, LeadTerm::ProductFirst);
  const float y2 = lead_lag_normalised_out(s.k(4), y1, p.Tb, p.TbEff, LeadTerm::ProductFirst);

  // The PID output scaled back by GR; 0/0 (GR = 0 with no output) gives no value and is taken
  // as 0.
  float VR = (p.Vo * y2) / p.GR;
  if (VR != VR) VR = 0.0f;
  VR = clamp_low_wins(VR, exciter::field_current_floor(p.VRMIN, XADIFD(mc)), p.VRMAX);
  EFD(mc) = FEX * VE * VR;
}

// ---- Texts --------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TU [s] Constante de tiempo de medición de tensión.",                    // 1
    "TP [s] Constante de tiempo de medición de potencia activa.",            // 2
    "TQ [s] Constante de tiempo de medición de potencia reactiva.",          // 3
    "KP [pu] Ganancia estatismo de potencia activa.",                        // 4
    "KQ [pu] Ganancia estatismo de potencia reactiva.",                      // 5
    "Ta [s] Constante de tiempo de integración.",                            // 6
    "Tb [s] Constante de tiempo de derivación.",                             // 7
    "Vp [pu] Ganancia proporcional.",                                        // 8
    "Vo [pu] Ganancia a baja frecuencia.",                                   // 9
    "Voo [pu] Ganancia a alta frecuencia.",                                  // 10
    "VRMAX [pu] Límite máximo del regulador.",                               // 11
    "VRMIN [pu] Límite mínimo del regulador.",                               // 12
    "VREFMAX [pu] Maxima referencia de tension.",                            // 13
    "VREFMIN [pu] Minima referencia de tension.",                            // 14
    "GR [pu] Factor de aporte de la fuente de tensión.",                     // 15
    "KC [pu] Factor de caída de tensión por conmutación.",                   // 16
    "KI [pu] Factor de aporte de la fuente de corriente.",                   // 17
    "XL [pu] Reactancia de compensación.",                                   // 18
    "THETAP [º] Ángulo de la fuente de tensión.",                            // 19
    "IFMAX.KB [pu] Factor de normalización de la corriente de excitación.",  // 20
    "IFMAX.TIFD [s] Constante de tiempo de medición de corriente de campo.", // 21
    "IFMAX.TON [s] Tiempo de activación del limitador.",                     // 22
    "IFMAX.BM [pu] Banda muerta.",                                           // 23
    "IFMAX.ITH [pu] Máxima corriente de campo temporizada.",                 // 24
    "IFMAX.IMAX [pu] Máxima corriente de campo  instantánea.",               // 25
    "UEL.TP [s] Constante de tiempo de medición de potencia activa UEL.",    // 26
    "UEL.TU [s] Constante de tiempo de medición de tension UEL.",            // 27
    "UEL.Q0 [pu] Punto Q00 de la curva Q vs P.",                             // 28
    "UEL.Q02 [pu] Punto Q02 de la curva Q vs P.",                            // 29
    "UEL.Q04 [pu] Punto Q04 de la curva Q vs P.",                            // 30
    "UEL.Q06 [pu] Punto Q06 de la curva Q vs P.",                            // 31
    "UEL.Q08 [pu] Punto Q08 de la curva Q vs P.",                            // 32
    "UEL.Q1 [pu] Punto Q1 de la curva Q vs P.",                              // 33
    "UEL.TQ [s] Constante de tiempo de medición de potencia reactiva UEL.",  // 34
    "UEL.Xd [pu] Reactancia de eje directo generador.",                      // 35
    "VHZ.VMAX [pu] Tension maxima.",                                         // 36
    "VHZ.GRAD [pu] VHZ gradiente.",                                          // 37
    "IGLIM.IGTH [pu] Máxima corriente de estator temporizada.",              // 38
    "IGLIM.KQ [pu] Ganancia integral.",                                      // 39
    "IGLIM.TON [s] Tiempo de activación del limitador IGLIM+.",              // 40
    "IGLIM.TOFF [s] Umbral de desactivación del limitador IGLIM+.",          // 41
    "IGLIM.TIG [s] Constante de tiempo de medición de corriente IG.",        // 42
    "Qreg.BM [pu] Banda muerta para el control de potencia reactiva.",       // 43
    "Qreg.KP [pu] Ganancia del control de potencia reactiva.",               // 44
};

const char *const kIconTexts[] = {
    "PSS: 0-OFF, 1-ON.", "IFMAX: 0-OFF, 1-ON.", "SCLO: 0-OFF, 1-ON.", "SCLU: 0-OFF, 1-ON.",
    "UEL: 0-OFF, 1-ON.", "VHz: 0-OFF, 1-ON.",   "Qreg: 0-OFF, 1-ON.",
};

const RecordRow kRecordRows[] = {
    empty_row(), icon_row(5, 13), // ICON 1-5
    icon_row(2, 13),              // ICON 6-7
    con_rows(5),                  // CON 1-40 five to a line, CON 41-44
};

// Qreg (ICON 7) has no place in the table.
const Group kGroups[] = {
    {.section = "- REGULADOR PID",
     .titles = "  TU        TP        TQ        KP        KQ        Ta        Tb        Vp",
     .values = cons(1, 8)},
    {.titles = "  Vo        Voo       VRmax     VRmin     VREFmax   VREFmin   GR        KC",
     .values = cons(9, 8)},
    {.titles = "  KI        XL        THETAP    IFMAX.KB  IFMAX.Tifd IFMAX.Ton IFMAX.BM IFMAX.Ith",
     .values = cons(17, 8)},
    {.titles = "  IFMAX.Imax UEL.Tp   UEL.TU    UEL.Q0    UEL.Q02   UEL.Q04   UEL.Q06   UEL.Q08",
     .values = cons(25, 8)},
    {.titles = "  UEL.Q1    UEL.TQ    UEL.Xd    VHz.Vmax  VHz.GRAD  IGLIM.IGth IGLIM.KQ IGLIM.Ton",
     .values = cons(33, 8)},
    {.titles = "  IGLIM.Toff IGLIM.TIG Qreg.BM  Qreg.KP", .values = cons(41, 4)},
    {.section = "- PSS: 0 - No, 1 - Si", .titles = "  PSS", .values = icons(1, 1, Iw(6))},
    {.section = "- ACTIVACION DE LIMITADORES",
     .titles = "    IFMAX      SCLO     SCLU      UEL       VHz",
     .values = icons(2, 5, Iw(10))},
};

// Every parameter at least 0, but VRMIN at most 0, VREFMAX at least 1 and VREFMIN at most 1;
// a value without a number fails. IGLIM.TIG is compared in double, as the lag uses it.
const Rule kRules[] = {
    passes(" TU =", con(1), ge(0.0f)),          passes(" TP =", con(2), ge(0.0f)),
    passes(" TQ =", con(3), ge(0.0f)),          passes(" KP =", con(4), ge(0.0f)),
    passes(" KQ =", con(5), ge(0.0f)),          passes(" Ta =", con(6), ge(0.0f)),
    passes(" Tb =", con(7), ge(0.0f)),          passes(" Vp =", con(8), ge(0.0f)),
    passes(" Vo =", con(9), ge(0.0f)),          passes(" Voo =", con(10), ge(0.0f)),
    passes(" VRMAX =", con(11), ge(0.0f)),      passes(" VRMIN =", con(12), le(0.0f)),
    passes(" VREFMAX =", con(13), ge(1.0f)),    passes(" VREFMIN =", con(14), le(1.0f)),
    passes(" GR =", con(15), ge(0.0f)),         passes(" KC =", con(16), ge(0.0f)),
    passes(" KI =", con(17), ge(0.0f)),         passes(" XL =", con(18), ge(0.0f)),
    passes(" THETAP =", con(19), ge(0.0f)),     passes(" IFMAX.KB =", con(20), ge(0.0f)),
    passes(" IFMAX.TIFD =", con(21), ge(0.0f)), passes(" IFMAX.TON =", con(22), ge(0.0f)),
    passes(" IFMAX.BM =", con(23), ge(0.0f)),   passes(" IFMAX.ITH =", con(24), ge(0.0f)),
    passes(" IFMAX.IMAX =", con(25), ge(0.0f)), passes(" UEL.TP =", con(26), ge(0.0f)),
    passes(" UEL.TU =", con(27), ge(0.0f)),     passes(" UEL.Q0 =", con(28), ge(0.0f)),
    passes(" UEL.Q02 =", con(29), ge(0.0f)),    passes(" UEL.Q04 =", con(30), ge(0.0f)),
    passes(" UEL.Q06 =", con(31), ge(0.0f)),    passes(" UEL.Q08 =", con(32), ge(0.0f)),
    passes(" UEL.Q1 =", con(33), ge(0.0f)),     passes(" UEL.TQ =", con(34), ge(0.0f)),
    passes(" UEL.Xd =", con(35), ge(0.0f)),     passes(" VHZ.VMAX =", con(36), ge(0.0f)),
    passes(" VHZ.GRAD =", con(37), ge(0.0f)),   passes(" IGLIM.IGTH =", con(38), ge(0.0f)),
    passes(" IGLIM.KQ =", con(39), ge(0.0f)),   passes(" IGLIM.TON =", con(40), ge(0.0f)),
    passes(" IGLIM.TOFF =", con(41), ge(0.0f)), passes(" IGLIM.TIG =", con(42), ge(0.0f)),
    passes(" Qreg.BM =", con(43), ge(0.0f)),    passes(" Qreg.KP =", con(44), ge(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'UNITROL_ABB_6080' 4 0    7 44 13 8", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model UNITROL_ABB_6080;
constinit const Model UNITROL_ABB_6080 =
    machine_model(kName, kExciter, {7, 44, 13, 8}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
