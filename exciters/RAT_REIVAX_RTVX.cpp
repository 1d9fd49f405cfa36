// RAT_REIVAX_RTVX: static excitation system fed by a compound source. The voltage regulator acts
// on the measured terminal voltage with a reactive-current droop, through its gain and a
// lead-lag; its output, bounded by its limits and by the negative field current floor, drives a
// thyristor bridge with its own gain and lag, whose clamped output VR sets the field voltage
// EFD = (VE*VR)*FEX from the compound source VE and the rectifier loading factor FEX. Four
// proportional-integral limiters add their signals to the voltage error: over-excitation on the
// field current with a thermal reference (OEL), stator current (IGLIM), under-excitation (UEL)
// and volts per hertz (VHZ). The stabilizer signal VOTHSG is always admitted.
//
// States S0..S10 = STATE(K..K+10), cells V0..V5 = VAR(L..L+5):
//   S0 measured voltage Vm         S4 measured field current    S8  IGLIM integral part
//   S1 measured reactive current   S5 OEL thermal reference     S9  UEL integral part
//   S2 regulator lead-lag          S6 OEL integral part         S10 VHZ integral part
//   S3 bridge output               S7 measured active current
//   V0 VR, the bridge output after its clamp; V1 IF, the normalised measured field current;
//   V2..V5 the OEL, IGLIM, UEL and VHZ signals.
#include "blocks/blocks.h"
#include "exciters/backend.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

constexpr const char *kName = "RAT_REIVAX_RTVX";

// ---- Cells ----------------------------------------------------------------------------------

constexpr int kVoltage = 0;    // S0 Vm
constexpr int kReactive = 1;   // S1 Ix
constexpr int kLeadLag = 2;    // S2
constexpr int kBridge = 3;     // S3, not limited itself
constexpr int kField = 4;      // S4 XADIFD measured, before its normalisation
constexpr int kThermal = 5;    // S5 within [RIT, LST]
constexpr int kOelPI = 6;      // S6 within [-25000, 0]
constexpr int kActive = 7;     // S7 Ir
constexpr int kStatorPI = 8;   // S8 within [-10, 0]
constexpr int kUnderPI = 9;    // S9 within [0, 50000]
constexpr int kVoltsHzPI = 10; // S10 within [-25000, 0]

constexpr int vVR = 0;
constexpr int vIF = 1;
constexpr int vOel = 2;
constexpr int vStator = 3;
constexpr int vUnder = 4;
constexpr int vVoltsHz = 5;

// ---- Parameters -----------------------------------------------------------------------------

struct Params {
  // Voltage regulator.
  float VRMIN, VRMAX, TQM, KCR, KAV, T1V, T2V, LAMAX, LAMIN;
  // Thyristor bridge and its source.
  float KP, TP, LSEMAX, LSEMIN, TU, KPFE, KIFE, XLFE, THETAP, KC, KB, TIF;
  // Over-excitation limiter.
  float RIT, LST, KITERM, RIPC, KPIFLIM, KIFLIM;
  // Stator-current limiter.
  float TPM, IGMAX, KIQ, KPIGLIM, KIGLIM;
  // Under-excitation limiter.
  float KIR, KIX, KVT, KPUEL, KIUEL;
  // Volts-per-hertz limiter.
  float RVHZ, KPVHZ, KIVHZ;
};

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  return Params{
      .VRMIN = c(1),
      .VRMAX = c(2),
      .TQM = c(3),
      .KCR = c(4),
      .KAV = c(5),
      .T1V = c(6),
      .T2V = c(7),
      .LAMAX = c(8),
      .LAMIN = c(9),
      .KP = c(10),
      .TP = c(11),
      .LSEMAX = c(12),
      .LSEMIN = c(13),
      .TU = c(14),
      .KPFE = c(15),
      .KIFE = c(16),
      .XLFE = c(17),
      .THETAP = c(18),
      .KC = c(19),
      .KB = c(20),
      .TIF = c(21),
      .RIT = c(22),
      .LST = c(23),
      .KITERM = c(24),
      .RIPC = c(25),
      .KPIFLIM = c(26),
      .KIFLIM = c(27),
      .TPM = c(28),
      .IGMAX = c(29),
      .KIQ = c(30),
      .KPIGLIM = c(31),
      .KIGLIM = c(32),
      .KIR = c(33),
      .KIX = c(34),
      .KVT = c(35),
      .KPUEL = c(36),
      .KIUEL = c(37),
      .RVHZ = c(38),
      .KPVHZ = c(39),
      .KIVHZ = c(40),
  };
}

// A limiter is on only when its switch is exactly 1.
bool oel_on(const Slot &s) { return s.icon(0) == 1; }
bool iglim_on(const Slot &s) { return s.icon(1) == 1; }
bool uel_on(const Slot &s) { return s.icon(2) == 1; }
bool vhz_on(const Slot &s) { return s.icon(3) == 1; }

exciter::CompoundSource source(const Params &p) { return {p.KPFE, p.KIFE, p.XLFE, p.THETAP}; }

// ---- Measurements ---------------------------------------------------------------------------

// A current on the machine base from a power at the terminal voltage. Without terminal voltage
// (a bolted fault at the terminals) the quotient has no value: the current is taken as `held`,
// so that its measurement holds and no infinity or NaN reaches the limiters' integrators.
float current(float power, float eterm, float held) {
  const float i = power / eterm;
  return __builtin_isfinite(i) ? i : held;
}

// ---- Limiter signals ------------------------------------------------------------------------

// OEL: the reference is the lower of the thermal reference and the peak current reference.
float oel_reference(const Slot &s, const Params &p) { return fmin2(s.state(kThermal), p.RIPC); }
float oel_signal(const Slot &s, const Params &p, float IF) {
  return clamp_high_wins(p.KPIFLIM * (oel_reference(s, p) - IF) + s.state(kOelPI), -25000.0f, 0.0f);
}

// IGLIM: the reactive current the stator still allows at the active current Ir.
float allowed_reactive(const Params &p, float Ir) {
  const float a2 = p.IGMAX * p.IGMAX - Ir * Ir;
  return a2 <= 0.0f ? 0.0f : fsqrt(a2);
}
float iglim_signal(const Slot &s, const Params &p, float Ir, float Ix) {
  const float pi = clamp_high_wins(
      p.KPIGLIM * (allowed_reactive(p, Ir) - fabs(Ix)) + s.state(kStatorPI), -10.0f, 0.0f);
  return p.KIQ * Ix * pi;
}

// UEL: the error of the under-excitation line in the currents and the voltage.
float uel_error(const Params &p, float Ir, float Ix, float Vm) {
  return (p.KIR * fabs(Ir) - p.KVT * Vm) - p.KIX * Ix;
}
float uel_signal(const Slot &s, const Params &p, float d) {
  return clamp_high_wins(p.KPUEL * d + s.state(kUnderPI), 0.0f, 50000.0f);
}

// VHZ: the margin of the volts-per-hertz ratio below its reference. Without a value of the ratio
// (a machine at standstill) the margin has none either.
float vhz_ratio(int mc) { return ETERM(mc) / (1.0f + SPEED(mc)); }
float vhz_signal(const Slot &s, const Params &p, float d) {
  return clamp_high_wins(p.KPVHZ * d + s.state(kVoltsHzPI), -25000.0f, 0.0f);
}

// ---- Field voltage --------------------------------------------------------------------------

// VR, the bridge output clamped to its limits (the state itself is not limited), into V0, and
// the field voltage from the compound source at the present terminals.
void field_voltage(const Slot &s, const Params &p) {
  const float VR = clamp_high_wins(s.state(kBridge), p.LSEMIN, p.LSEMAX);
  s.var(vVR) = VR;
  const float VE = exciter::source_voltage(exciter::terminal_phasors(s.MC), source(p));
  const float FEX = exciter::loading_factor(p.KC, XADIFD(s.MC), VE);
  EFD(s.MC) = (VE * VR) * FEX;
}

// ---- Operations -----------------------------------------------------------------------------

// MODE 1: the measurements at the load flow, the limiters' integrators empty and the thermal
// reference at its upper limit, the bridge at the output VR0 that holds the present field
// voltage, and VREF so that the regulator asks for VR0 with the limiter signals of this moment.
void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;
  const float Q = machine_q(mc), P = machine_p(mc);

  const float Vm = s.state(kVoltage) = ETERM(mc);
  const float Ix = s.state(kReactive) = current(Q, ETERM(mc), 0.0f);
  const float Ir = s.state(kActive) = current(P, ETERM(mc), 0.0f);
  s.state(kField) = XADIFD(mc);
  s.state(kThermal) = p.LST;
  s.state(kOelPI) = s.state(kStatorPI) = s.state(kUnderPI) = s.state(kVoltsHzPI) = 0.0f;

  const float IF = s.var(vIF) = p.KB * XADIFD(mc);

  s.var(vOel) = oel_on(s) ? oel_signal(s, p, IF) : 0.0f;
  s.var(vStator) = iglim_on(s) ? iglim_signal(s, p, Ir, Ix) : 0.0f;
  s.var(vUnder) = uel_on(s) ? uel_signal(s, p, uel_error(p, Ir, Ix, Vm)) : 0.0f;
  const float ratio = vhz_ratio(mc);
  s.var(vVoltsHz) =
      vhz_on(s) && __builtin_isfinite(ratio) ? vhz_signal(s, p, p.RVHZ - ratio) : 0.0f;

  // The bridge output VR0 that gives the present EFD from the source (static stage).
  exciter::BackEnd b;
  b.source = source(p);
  b.KC = p.KC;
  b.kVR = s.k(kBridge);
  const exciter::InitResult r = exciter::initialise(b, mc);
  if (r.fault == exciter::InitFault::BridgeSupplyZero) init_error(s, kName, "VB = 0.");
  const float VR0 = r.VR0;
  s.var(vVR) = VR0;

  // The lead-lag at rest for the input VR0/KP, and the reference that gives that input. A bridge
  // or regulator gain of 0 leaves no input that holds VR0: the lead-lag then starts empty and the
  // reference holds the present voltage.
  s.state(kLeadLag) = p.KP != 0.0f ? (p.T2V - p.T1V) * VR0 / p.KP : 0.0f;
  const float KPKAV = p.KP * p.KAV;
  const float u0 = KPKAV != 0.0f ? VR0 / KPKAV : 0.0f;
  VREF(mc) = clamp_high_wins(u0 - VOTHSG(mc) - s.var(vOel) - s.var(vStator) - s.var(vUnder) -
                                 s.var(vVoltsHz) + Vm + p.KCR * Ix,
                             p.VRMIN, p.VRMAX);
}

// OEL: the thermal reference falls towards RIT while the field current exceeds it and recovers
// towards LST below it; the PI holds the field current at the lower of it and RIPC.
void over_excitation_limiter(const Slot &s, const Params &p, float IF) {
  integrate_gain(s.k(kThermal), p.RIT - IF, p.KITERM);
  clamp_state(s.k(kThermal), p.RIT, p.LST);
  integrate_gain(s.k(kOelPI), oel_reference(s, p) - IF, p.KIFLIM);
  clamp_state(s.k(kOelPI), -25000.0f, 0.0f);
  s.var(vOel) = oel_signal(s, p, IF);
}

void stator_current_limiter(const Slot &s, const Params &p, float Ir, float Ix) {
  integrate_gain(s.k(kStatorPI), allowed_reactive(p, Ir) - fabs(Ix), p.KIGLIM);
  clamp_state(s.k(kStatorPI), -10.0f, 0.0f);
  s.var(vStator) = iglim_signal(s, p, Ir, Ix);
}

void under_excitation_limiter(const Slot &s, const Params &p, float Ir, float Ix, float Vm) {
  const float d = uel_error(p, Ir, Ix, Vm);
  integrate_gain(s.k(kUnderPI), d, p.KIUEL);
  clamp_state(s.k(kUnderPI), 0.0f, 50000.0f);
  s.var(vUnder) = uel_signal(s, p, d);
}

// Without a value of the volts-per-hertz ratio the limiter holds its integral part and signal.
void volts_per_hertz_limiter(const Slot &s, const Params &p) {
  const float ratio = vhz_ratio(s.MC);
  if (!__builtin_isfinite(ratio)) {
    freeze(s.k(kVoltsHzPI));
    return;
  }
  const float d = p.RVHZ - ratio;
  integrate_gain(s.k(kVoltsHzPI), d, p.KIVHZ);
  clamp_state(s.k(kVoltsHzPI), -25000.0f, 0.0f);
  s.var(vVoltsHz) = vhz_signal(s, p, d);
}

// A limiter switched off adds nothing, and its states hold.
void switched_off(const Slot &s, int signal, int k1, int k2 = -1) {
  s.var(signal) = 0.0f;
  freeze(s.k(k1));
  if (k2 >= 0) freeze(s.k(k2));
}

// MODE 2: measurements, limiters, regulator, bridge and field voltage, in signal order.
void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Measurements.
  const float Vm = lag(s.k(kVoltage), ETERM(mc), p.TU);
  const float Ix =
      lag(s.k(kReactive), current(machine_q(mc), ETERM(mc), s.state(kReactive)), p.TQM);
  lag(s.k(kField), XADIFD(mc), p.TIF);
  const float IF = s.var(vIF) = p.KB * s.state(kField);
  const float Ir = lag(s.k(kActive), current(machine_p(mc), ETERM(mc), s.state(kActive)), p.TPM);

  // Limiters.
  if (oel_on(s))
    over_excitation_limiter(s, p, IF);
  else
    switched_off(s, vOel, kThermal, kOelPI);
  if (iglim_on(s))
    stator_current_limiter(s, p, Ir, Ix);
  else
    switched_off(s, vStator, kStatorPI);
  if (uel_on(s))
    under_excitation_limiter(s, p, Ir, Ix, Vm);
  else
    switched_off(s, vUnder, kUnderPI);
  if (vhz_on(s))
    volts_per_hertz_limiter(s, p);
  else
    switched_off(s, vVoltsHz, kVoltsHzPI);

  // Regulator: the reference within its limits (never written back), the stabilizer signal, the
  // voltage with its reactive droop and the limiter signals, through the gain and the lead-lag,
  // which passes its input when its lag T2V is 0 or negative.
  const float u =
      ((((clamp_high_wins(VREF(mc), p.VRMIN, p.VRMAX) + VOTHSG(mc)) - Vm) - Ix * p.KCR) +
       s.var(vOel) + s.var(vStator) + s.var(vUnder) + s.var(vVoltsHz)) *
      p.KAV;
  const float y = lead_lag(s.k(kLeadLag), u, p.T1V, p.T2V, LeadLagBypass::NonPositive);

  // Output gate, with the negative field current floor on the filtered field current, and the
  // bridge.
  const float lo = exciter::field_current_floor(p.LAMIN, IF);
  const float w = clamp_high_wins(y, lo, p.LAMAX) * p.KP;
  lag(s.k(kBridge), w, p.TP);

  field_voltage(s, p);
}

// MODE 3: the field voltage from the bridge state; no state is written.
void output(const Slot &s) { field_voltage(s, load(s)); }

// ---- Texts ----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "VRMIN [pu] Mínimo setpoint de tensión .",                            // 1
    "VRMAX [pu] Máximo setpoint de tensión .",                            // 2
    "TQM [s] Constante de tiempo del transductor de potencia reactiva .", // 3
    "KCR [pu] Estatismo de potencia reactiva .",                          // 4
    "KAV [pu] Ganancia del regulador de tensión.",                        // 5
    "T1V [s] Constante de tiempo de adelanto regulador.",                 // 6
    "T2V [s] Constante de tiempo de atraso regulador.",                   // 7
    "LAMAX [pu] Salida máxima del regulador .",                           // 8
    "LAMIN [pu] Salida mínima del regulador.",                            // 9
    "KP [pu] Ganancia del puente de tiristores .",                        // 10
    "TP [s] Constante de tiempo del puente de tiristores .",              // 11
    "LSEMAX [pu] Límite máximo del SE.",                                  // 12
    "LSEMIN [pu] Límite mínimo del SE.",                                  // 13
    "TU [s] Constante de tiempo del transductor de tensión .",            // 14
    "KPFE [pu] Factor de aporte de la fuente de tensión.",                // 15
    "KIFE [pu] Factor de aporte de la fuente de corriente.",              // 16
    "XLFE [pu] Reactancia de compensación.",                              // 17
    "THETAP [DEG] Ángulo de la fuente de tensión.",                       // 18
    "KC [pu] Factor de conmutación .",                                    // 19
    "KB [pu] Factor de normalización de la corriente de excitación.",     // 20
    "TIF [s] Constante de tiempo filtro medición IF.",                    // 21
    "RIT [pu] Referencia de corriente térmica.",                          // 22
    "LST [pu] Límite superior térmico.",                                  // 23
    "KITERM [1/s] Ganancia integrador térmico.",                          // 24
    "RIPC [pu] Referencia de corriente pico en carga.",                   // 25
    "KPIFLIM [pu] Ganancia proporcional control PI OEL.",                 // 26
    "KIFLIM [1/s] Ganancia integral control PI OEL.",                     // 27
    "TPM [s] Constante de tiempo del transductor de potencia activa .",   // 28
    "IGMAX [pu] Máxima corriente de estator  IGLIM.",                     // 29
    "KIQ [pu] Ganancia de componente reactiva de corriente  IGLIM.",      // 30
    "KPIGLIM [pu] Ganancia proporcional control PI IGLIM.",               // 31
    "KIGLIM [1/s] Ganancia integral control PI IGLIM.",                   // 32
    "KIR [pu] Ganancia Ir UEL.",                                          // 33
    "KIX [pu] Ganancia Ix UEL.",                                          // 34
    "KVT [pu] Ganancia tensión terminal UEL.",                            // 35
    "KPUEL [pu] Ganancia proporcional control PI UEL.",                   // 36
    "KIUEL [1/s] Ganancia integral control PI UEL.",                      // 37
    "RVHZ [pu] Referencia VHz.",                                          // 38
    "KPVHZ [pu] Ganancia proporcional control PI VHZ.",                   // 39
    "KIVHZ [1/s] Ganancia integral control PI VHZ.",                      // 40
};

const char *const kIconTexts[] = {
    "Flag activación OEL   / 0-OFF, 1-ON",
    "Flag activación IGLIM / 0-OFF, 1-ON",
    "Flag activación UEL   / 0-OFF, 1-ON",
    "Flag activación VHZ   / 0-OFF, 1-ON",
};

const RecordRow kRecordRows[] = {
    icon_row(4, 13), // ICON 1-4
    con_rows(5),     // CON 1-40, five to a line
};

const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles =
         "  VRMIN      VRMAX      TQM      KCR    KAV         T1V      T2V     LAMAX     LAMIN",
     .values = cons(1, 9)},
    {.titles =
         " KP         TP        LSEMAX    LSEMIN    TU       KPFE      KIFE     XLFE      THETAP",
     .values = cons(10, 9)},
    {.titles =
         " KC         KB        TIF       RIT       LST      KITERM    RIPC     KPIFLIM   KIFLIM ",
     .values = cons(19, 9)},
    {.titles =
         " TPM        IGMAX     KIQ       KPIGLIM   KIGLIM   KIR       KIX      KVT       KPUEL",
     .values = cons(28, 9)},
    {.titles = " KIUEL      RVHZ      KPVHZ     KIVHZ     ", .values = cons(37, 4)},
    {.section = "ACTIVACION DE LIMITADORES 0-OFF, 1-ON",
     .titles = "  OEL    IGLIM    UEL     VHZ ",
     .values = icons(1, 4, Iw(10))},
};

// Time constants and integral gains must not be negative.
const Rule kRules[] = {
    fails(" TQM =", con(3), lt(0.0f)),     fails(" T2V =", con(7), lt(0.0f)),
    fails(" TP =", con(11), lt(0.0f)),     fails(" TU =", con(14), lt(0.0f)),
    fails(" KB =", con(20), lt(0.0f)),     fails(" TIF =", con(21), lt(0.0f)),
    fails(" KITERM =", con(24), lt(0.0f)), fails(" KIFLIM =", con(27), lt(0.0f)),
    fails(" TPM =", con(28), lt(0.0f)),    fails(" KIGLIM =", con(32), lt(0.0f)),
    fails(" KIUEL =", con(37), lt(0.0f)),  fails(" KIVHZ =", con(40), lt(0.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'RAT_REIVAX_RTVX' 4 0    4 40 11 6", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model RAT_REIVAX_RTVX;
constinit const Model RAT_REIVAX_RTVX =
    machine_model(kName, kExciter, {4, 40, 11, 6}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivative, output, &kTexts);
} // namespace zov::models
