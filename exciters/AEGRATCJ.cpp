// AEGRATCJ: static excitation system. A thyristor bridge fed by a compound source of the terminal
// voltage and current, driven by a PI voltage regulator. Five limiters, each with its own switch,
// act on the regulator: the stator current limiter IGLIM and the over-excitation limiter OEL add
// signals to the reference, the volts-per-hertz limiter VHz (no load only) caps the error, the
// under-excitation limiter UEL and the field-current limiter IFLIM bound the output and pull the
// integrator to the winning bound. There is no stabilizer input.
//
// States S0..S12 = STATE(K..K+12), cells V0..V6 = VAR(L..L+6):
//   S0 measured voltage V      S5 IGLIM integrator, leading   S10 UEL integrator
//   S1 regulator integrator    S6 IGLIM integrator, lagging   S11 UEL voltage term
//   S2 measured field current  S7 OEL integrator              S12 IFLIM integrator
//   S3 measured P              S8 VHz integrator
//   S4 measured Q              S9 measured frequency
//   V0 normalised field current IFN, V1 IGLIM signal, V2 OEL signal, V3 VHz gate (cap on the
//   error), V4 UEL gate (lower bound of the output), V5 IFLIM gate (upper bound), V6 VR.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

// ---- Parameters ---------------------------------------------------------------------------------

struct Params {
  // Voltage regulator.
  float TV, KPPI, KIPI, LUPI, LLPI;
  // Static exciter.
  float KPFE, KIFE, XLFE, THETAP, KC, KB, TIF;
  // IFLIM.
  float IFMAX, KPIFLIM, KIFLIM, IFLMAX, IFLMIN;
  // Power measurements.
  float TP, TQ;
  // UEL.
  float TFU, KFU, KPUEL, KIUEL, UELMAX, UELMIN, Q0, P0, Q1, P1, P2;
  // IGLIM.
  float IRMINU, IGMAX, KIGLIM, LIGMAX, LIGMIN, LIGH, LIGL;
  // OEL (OELMAX, CON 42, is only described, reported and recorded).
  float IFPMAX, KIOEL, LHI, LLI;
  // VHz.
  float TF, KPVHz, KIVHz, VHzMAX, VHzMIN, VHzLIM;
};

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  return Params{
      .TV = c(1),
      .KPPI = c(2),
      .KIPI = c(3),
      .LUPI = c(4),
      .LLPI = c(5),
      .KPFE = c(6),
      .KIFE = c(7),
      .XLFE = c(8),
      .THETAP = c(9),
      .KC = c(10),
      .KB = c(11),
      .TIF = c(12),
      .IFMAX = c(13),
      .KPIFLIM = c(14),
      .KIFLIM = c(15),
      .IFLMAX = c(16),
      .IFLMIN = c(17),
      .TP = c(18),
      .TQ = c(19),
      .TFU = c(20),
      .KFU = c(21),
      .KPUEL = c(22),
      .KIUEL = c(23),
      .UELMAX = c(24),
      .UELMIN = c(25),
      .Q0 = c(26),
      .P0 = c(27),
      .Q1 = c(28),
      .P1 = c(29),
      .P2 = c(30),
      .IRMINU = c(31),
      .IGMAX = c(32),
      .KIGLIM = c(33),
      .LIGMAX = c(34),
      .LIGMIN = c(35),
      .LIGH = c(36),
      .LIGL = c(37),
      .IFPMAX = c(38),
      .KIOEL = c(39),
      .LHI = c(40),
      .LLI = c(41),
      .TF = c(43),
      .KPVHz = c(44),
      .KIVHz = c(45),
      .VHzMAX = c(46),
      .VHzMIN = c(47),
      .VHzLIM = c(48),
  };
}

// A limiter's switch: on only when exactly 1.
bool iglim_on(const Slot &s) { return s.icon(0) == 1; }
bool oel_on(const Slot &s) { return s.icon(1) == 1; }
bool vhz_on(const Slot &s) { return s.icon(2) == 1; }
bool uel_on(const Slot &s) { return s.icon(3) == 1; }
bool iflim_on(const Slot &s) { return s.icon(4) == 1; }

// Inactive gate values: what a limiter switched off feeds its gate so that it never wins.
constexpr float kVhzIdle = 999.0f;
constexpr float kUelIdle = -999.0f;
constexpr float kIflimIdle = 999.0f;

// The VHz limiter works only at no load: below this filtered active power.
constexpr float kNoLoad = 0.01f;

// Rate at which the tracking anti-windup drives the integrator to a winning output bound, 1/s.
constexpr float kTracking = 26.5f;

constexpr const char *kName = "AEGRATCJ";

// The compound source of the bridge.
exciter::CompoundSource source(const Params &p) { return {p.KPFE, p.KIFE, p.XLFE, p.THETAP}; }

// The bridge supply of this call: the source voltage VE and the rectifier loading factor FEX.
struct Bridge {
  float VE, FEX;
};
Bridge bridge(const Slot &s, const Params &p) {
  const float VE = exciter::source_voltage(exciter::terminal_phasors(s.MC), source(p));
  return {VE, exciter::loading_factor(p.KC, XADIFD(s.MC), VE)};
}

// ---- Limiters (derivative step) -----------------------------------------------------------------

// Stator current limiter: two integrators, one for leading and one for lagging reactive current,
// each rising while the stator current exceeds IGMAX and the reactive current Qf/V in its
// direction exceeds IRMINU; the leading one raises the reference, the lagging one lowers it.
// Worked in double up to the stored derivatives.
void stator_current_limiter(const Slot &s, const Params &p, float V, float Qf) {
  if (!iglim_on(s)) {
    s.var(1) = 0.0f;
    return;
  }
  const double IT = exciter::magnitude_double(exciter::terminal_phasors(s.MC).it);
  const double a = IT - static_cast<double>(p.IGMAX);
  // min(max(KIGLIM*min(b, a), LIGMIN), LIGMAX), rounded once.
  auto rate = [&p, a](double b) {
    const double r = static_cast<double>(p.KIGLIM) * (a < b ? a : b);
    const double lo = p.LIGMIN, hi = p.LIGMAX;
    const double m = r < lo ? lo : r;
    return static_cast<float>(hi < m ? hi : m);
  };
  if (V == 0.0f) {
    // With no measured voltage the reactive current has no value: both integrators hold.
    s.dstate(5) = 0.0f;
    s.dstate(6) = 0.0f;
  } else {
    const double Vd = V, Qd = Qf;
    s.dstate(5) = rate(-(Qd * 1.0f / Vd) - static_cast<double>(p.IRMINU));
    s.dstate(6) = rate(Qd / Vd - static_cast<double>(p.IRMINU));
  }
  const float lead = clamp_state(s.k(5), p.LIGL, p.LIGH);
  const float lagging = clamp_state(s.k(6), p.LIGL, p.LIGH);
  s.var(1) = fmax2(lead, 0.0f) + fmin2(-lagging, 0.0f);
}

// Over-excitation limiter: an integrator of the margin of IFN below IFPMAX whose negative part
// lowers the reference.
void over_excitation_limiter(const Slot &s, const Params &p, float IFN) {
  if (!oel_on(s)) {
    s.var(2) = 0.0f;
    return;
  }
  s.dstate(7) = p.KIOEL * (p.IFPMAX - IFN);
  s.var(2) = fmin2(clamp_state(s.k(7), p.LLI, p.LHI), 0.0f);
}

// Volts-per-hertz limiter: a PI on the margin of the measured frequency over V/VHzLIM, capping
// the regulator error at no load. The frequency lag and the integrator run whatever the switch.
void volts_per_hertz_limiter(const Slot &s, const Params &p, float V, float Pf) {
  const float F = lag(s.k(9), 1.0f + SPEED(s.MC), p.TF);
  if (p.VHzLIM == 0.0f) {
    // No threshold: the limiter has no margin to work on; its integrator holds, its gate idles.
    s.dstate(8) = 0.0f;
    clamp_state(s.k(8), p.VHzMIN, p.VHzMAX);
    s.var(3) = kVhzIdle;
    return;
  }
  const float x = F - V / p.VHzLIM;
  s.dstate(8) = (p.KIVHz * p.KPVHz) * x;
  const float S8 = clamp_state(s.k(8), p.VHzMIN, p.VHzMAX);
  s.var(3) =
      vhz_on(s) && Pf < kNoLoad ? clamp_high_wins(p.KPVHz * x + S8, p.VHzMIN, p.VHzMAX) : kVhzIdle;
}

// The UEL characteristic: the least reactive power QL at the active power Pf, from Q0 at P0
// through Q1 at P1 to 0 at P2, Q0 below P0 and 0 above P2.
float uel_characteristic(const Params &p, float Pf) {
  if (Pf < p.P0) return p.Q0;
  if (Pf <= p.P1) {
    // P0 = P1 makes the first segment a step of no width: at Pf = P0 its start holds.
    if (p.P1 - p.P0 == 0.0f) return p.Q0;
    return p.Q0 + ((p.Q1 - p.Q0) * (Pf - p.P0)) / (p.P1 - p.P0);
  }
  if (Pf <= p.P2) return p.Q1 + ((-p.Q1) * (Pf - p.P1)) / (p.P2 - p.P1);
  return 0.0f;
}

// Under-excitation limiter: a PI on the margin of the measured Q above the characteristic,
// corrected by the voltage term, bounding the output from below.
void under_excitation_limiter(const Slot &s, const Params &p, float Pf, float Qf) {
  if (!uel_on(s)) {
    s.var(4) = kUelIdle;
    return;
  }
  const float QL = uel_characteristic(p, Pf);
  const float UV = lag(s.k(11), (ETERM(s.MC) - 1.0f) * p.KFU, p.TFU);
  const float y = QL - UV - Qf;
  s.dstate(10) = (p.KPUEL * p.KIUEL) * y;
  const float S10 = clamp_state(s.k(10), p.UELMIN, p.UELMAX);
  s.var(4) = clamp_high_wins(p.KPUEL * y + S10, p.UELMIN, p.UELMAX);
}

// Field-current limiter: a PI on the margin of IFN below IFMAX, bounding the output from above.
void field_current_limiter(const Slot &s, const Params &p, float IFN) {
  if (!iflim_on(s)) {
    s.var(5) = kIflimIdle;
    return;
  }
  const float z = p.IFMAX - IFN;
  s.dstate(12) = (p.KPIFLIM * p.KIFLIM) * z;
  const float S12 = clamp_state(s.k(12), p.IFLMIN, p.IFLMAX);
  s.var(5) = clamp_high_wins(z * p.KPIFLIM + S12, p.IFLMIN, p.IFLMAX);
}

// ---- Regulator ----------------------------------------------------------------------------------

// The regulator error from the reference with the IGLIM and OEL signals, capped by the VHz gate.
float regulator_error(const Slot &s) {
  const float e = ((VREF(s.MC) + s.var(1)) + s.var(2)) - s.state(0);
  return fmin2(s.var(3), e);
}

// The PI output, within the regulator limits.
float regulator_output(const Slot &s, const Params &p, float e) {
  return clamp_high_wins(e * p.KPPI + s.state(1), p.LLPI, p.LUPI);
}

// The output gate: the UEL gate joined to the negative field current floor below, the IFLIM gate
// above, which wins.
float output_gate(const Slot &s, float u) {
  const float VR = fmin2(fmax2(u, exciter::field_current_floor(s.var(4), s.var(0))), s.var(5));
  s.var(6) = VR;
  return VR;
}

// ---- Operations ---------------------------------------------------------------------------------

void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Measurements.
  s.state(0) = ETERM(mc);
  s.state(2) = XADIFD(mc);
  s.state(3) = machine_p_product_first(mc);
  s.state(4) = machine_q_product_first(mc);

  // Limiters at their inactive ends.
  s.state(5) = p.LIGL;
  s.state(6) = p.LIGL;
  s.state(7) = p.LHI;
  s.state(8) = p.VHzMAX;
  s.state(9) = 1.0f + SPEED(mc);
  s.state(10) = p.UELMIN;
  s.state(11) = (ETERM(mc) - 1.0f) * p.KFU;
  s.state(12) = p.IFLMAX;
  s.var(0) = XADIFD(mc) * p.KB;
  s.var(1) = 0.0f;
  s.var(2) = 0.0f;
  s.var(3) = p.VHzMAX;
  s.var(4) = p.UELMIN;
  s.var(5) = p.IFLMAX;

  // Regulator output that holds the present field voltage.
  const Bridge b = bridge(s, p);
  float VR0;
  if (b.FEX * b.VE != 0.0f) {
    VR0 = EFD(mc) / (b.FEX * b.VE);
  } else {
    VR0 = EFD(mc);
    init_error(s, kName, "VE = 0. o FEX=0");
  }
  s.var(6) = VR0;
  s.state(1) = VR0;

  // The reference the regulator error starts at 0 from.
  VREF(mc) = s.state(0);
}

void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Measurements.
  const float V = lag(s.k(0), ETERM(mc), p.TV);
  lag(s.k(2), XADIFD(mc), p.TIF);
  const float IFN = s.state(2) * p.KB;
  s.var(0) = IFN;
  const float Pf = lag(s.k(3), machine_p_product_first(mc), p.TP);
  const float Qf = lag(s.k(4), machine_q_product_first(mc), p.TQ);

  // Limiters.
  stator_current_limiter(s, p, V, Qf);
  over_excitation_limiter(s, p, IFN);
  volts_per_hertz_limiter(s, p, V, Pf);
  under_excitation_limiter(s, p, Pf, Qf);
  field_current_limiter(s, p, IFN);

  // PI regulator with its limited integrator.
  const float e = regulator_error(s);
  s.dstate(1) = (p.KPPI * p.KIPI) * e;
  clamp_state(s.k(1), p.LLPI, p.LUPI);
  const float u = regulator_output(s, p, e);

  // Tracking anti-windup: an output beyond the UEL or the IFLIM gate drives the integrator to it.
  if (u < s.var(4))
    s.dstate(1) = (s.var(4) - s.state(1)) * kTracking;
  else if (u > s.var(5))
    s.dstate(1) = (s.var(5) - s.state(1)) * kTracking;

  const float VR = output_gate(s, u);
  const Bridge b = bridge(s, p);
  EFD(mc) = (b.FEX * VR) * b.VE;
}

void output(const Slot &s) {
  const Params p = load(s);
  const float VR = output_gate(s, regulator_output(s, p, regulator_error(s)));
  const Bridge b = bridge(s, p);
  EFD(s.MC) = (b.FEX * VR) * b.VE;
}

// ---- Texts --------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TV [s] Constante de tiempo del transductor de tension.",                       // 1
    "KPPI [pu] Ganancia proporcional del regulador de tension.",                    // 2
    "KIPI [pu] Ganancia integral del regulador de tension.",                        // 3
    "LUPI [pu] Limite maximo del SE.",                                              // 4
    "LLPI [pu] Limite minimo del SE.",                                              // 5
    "KPFE [pu] Factor de aporte de la fuente de tension.",                          // 6
    "KIFE [pu] Factor de aporte de la fuente de corriente.",                        // 7
    "XLFE [pu] Reactancia de compensacion.",                                        // 8
    "THETAP [DEG] angulo de la fuente de tension.",                                 // 9
    "KC [pu] Factor de conmutacion .",                                              // 10
    "KB [pu] Factor de normalizacion de la corriente de excitacion.",               // 11
    "TIF [s] Constante de tiempo filtro medicion IF.",                              // 12
    "IFMAX [pu] Corriente instantanea maxima de excitacion (Ib 590A) .",            // 13
    "KPIFLIM [pu] Ganancia proporcional del limitador de corriente IFLIM.",         // 14
    "KIFLIM [pu] Ganancia integral del limitador de corriente IFLIM.",              // 15
    "IFLMAX [pu] Limite maximo del limitador de corriente IFLIM.",                  // 16
    "IFLMIN [pu] Limite minimo del limitador de corriente IFLIM.",                  // 17
    "TP [s] Constante de tiempo del transductor de potencia activa.",               // 18
    "TQ [s] Constante de tiempo del transductor de potencia reactiva.",             // 19
    "TFU [s] Constante de tiempo del filtro error de tension (UEL).",               // 20
    "KFU [pu] Ganancia del filtro de error de tension (UEL).",                      // 21
    "KPUEL [pu] Ganancia proporcional del UEL.",                                    // 22
    "KIUEL [pu] Ganancia integral del UEL.",                                        // 23
    "UELMAX [pu] Limite maximo del UEL.",                                           // 24
    "UELMIN [pu] Limite minimo del UEL.",                                           // 25
    "Q0 [pu] Potencia reactiva punto Q0 (a P=0) (UEL) - pu MBASE.",                 // 26
    "P0 [pu] Potencia activa punto 0 (UEL) - pu MBASE.",                            // 27
    "Q1 [pu] Potencia reactiva punto 1 (UEL) - pu MBASE.",                          // 28
    "P1 [pu] Potencia activa punto 1 (UEL) - pu MBASE.",                            // 29
    "P2 [pu] Potencia activa punto 2 (a Q=0) (UEL) - pu MBASE.",                    // 30
    "IRMINU [pu] Minima corriente reactiva para limitar por tension (IGLIM).",      // 31
    "IGMAX [pu] Maxima corriente permanente de estator (IGLIM).",                   // 32
    "KIGLIM [pu] Ganancia integral del limitador de corriente de estator (IGLIM).", // 33
    "LIGMAX [pu] Limite superior del limitador de corriente de estator (IGLIM).",   // 34
    "LIGMIN [pu] Limite inferior del limitador de corriente de estator (IGLIM).",   // 35
    "LIGH [pu] Limite superior del integrador (IGLIM).",                            // 36
    "LIGL [pu] Limite inferior del integrador (IGLIM).",                            // 37
    "IFPMAX [pu] Corriente permanente maxima de excitacion (Ib 590A) (OEL).",       // 38
    "KIOEL [pu] Ganancia integral del limitador OEL.",                              // 39
    "LHI [pu] Limite superior control integral (OEL).",                             // 40
    "LLI [pu] Limite inferior control integral (OEL).",                             // 41
    "OELMAX [pu] Limite maximo del limitador de maxima excitacion (OEL).",          // 42
    "TF [s] Constante de tiempo filtro frecuencia (VHz).",                          // 43
    "KPVHz [pu] Ganancia proporcional del VHz.",                                    // 44
    "KIVHz [pu] Ganancia integral del VHz.",                                        // 45
    "VHzMAX [pu] Limite maximo del VHz.",                                           // 46
    "VHzMIN [pu] Limite minimo del VHz.",                                           // 47
    "VHzLIM [pu] Valor umbral VHz (1/X).",                                          // 48
};

const char *const kIconTexts[] = {
    "IGLIM Habilitado. (0) - NO / (1) - SI.",
    "OEL Habilitado. (0) - NO / (1) - SI.",
    "VHz Habilitado. (0) - NO / (1) - SI. (solo en vacio)",
    "UEL Habilitado. (0) - NO / (1) - SI.",
    "IFLIM Habilitado. (0) - NO / (1) - SI.",
};

const RecordRow kRecordRows[] = {
    empty_row(), icon_row(5, 13), // ICON 1-5
    con_rows(5),                  // CON 1-45 five to a line, CON 46-48
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = " TV        KPPI       KIPI      LUPI      LLPI      KPFE      KIFE      XLFE      "
               "THETAP",
     .values = cons(1, 9)},
    {.titles = " KC        KB         TIF       IFMAX     KPIFLIM   KIFLIM    IFLMAX    IFLMIN    "
               "TP",
     .values = cons(10, 9)},
    {.titles = " TQ        TFU        KFU       KPUEL     KIUEL     UELMAX    UELMIN    Q0        "
               "P0",
     .values = cons(19, 9)},
    {.titles = " Q1        P1         P2        IRMINU    IGMAX     KIGLIM    LIGMAX    LIGMIN    "
               "LIGH",
     .values = cons(28, 9)},
    {.titles = " LIGL      IFPMAX     KIOEL     LHI       LLI       OELMAX    TF        KPVHz     "
               "KIVHz",
     .values = cons(37, 9)},
    {.titles = " VHzMAX    VHzMIN     VHzLIM", .values = cons(46, 3)},
    {.section = "ACTIVACION DE LIMITADORES 0-OFF, 1-ON",
     .titles = "     IGLIM    OEL       VHz       UEL      IFLIM",
     .values = icons(1, 5, Iw(10))},
};

// The time constants and KB must not be negative, nor VHzLIM; the characteristic's active
// powers must rise from P0 through P1 to P2.
const Rule kRules[] = {
    fails(" TV =", con(1), lt(0.0f)),
    fails(" TIF =", con(12), lt(0.0f)),
    fails(" TP =", con(18), lt(0.0f)),
    fails(" TQ =", con(19), lt(0.0f)),
    fails(" KB =", con(11), lt(0.0f)),
    fails(" TFU =", con(20), lt(0.0f)),
    fails(" TF =", con(43), lt(0.0f)),
    fails(" VHzLIM =", con(48), lt(0.0f)),
    fails(" P1-P0 =", difference(29, 27), le(0.0f)),
    fails(" P2-P1 =", difference(30, 29), le(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = "'AEGRATCJ' 4 0    5 48 13 7", .rows = kRecordRows},
    .report = {.header = {.title = " ** AEGRATCJ **  BUS X-- NAME --X BASEKV MC     ICONS          "
                                   "CONS         STATES         VARS"},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model AEGRATCJ;
constinit const Model AEGRATCJ =
    machine_model(kName, kExciter, {5, 48, 13, 7}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
