// SEPAC_1111: static excitation system fed by a compound source. The regulator measures the
// terminal voltage, caps its reference with a volts-per-hertz limit, bounds the voltage error
// between the minimum-excitation limiter MEL from below and the field-voltage limiter MXL and
// the over-excitation limiter OEL from above, adds the stabilizer signal and shapes the result
// with two lead-lags and the gain KR into the bridge's regulator output VR.
//
// States S0..S6 = STATE(K..K+6), cells V1..V8 = VAR(L+1..L+8):
//   S0 measured voltage      S3 measured P (MEL and OEL curves)   S6 measured Q (fixed 0.02 s)
//   S1 lead-lag 1            S4 measured field voltage (MXL)
//   S2 lead-lag 2            S5 MXL integrator
//   V1 OEL output, V2 reference limit in use, V3 MEL output, V4 MXL output, V6 MXL error (the
//   V/Hz ratio after an output step), V7 MXL latch as a real, V8 MEL curve value.
//   INTICN(M+3) MXL latch, INTICN(M+4) V/Hz latch.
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
  float TU, TC1, TB1, TC2, TB2, KR, VRMAX, VRMIN, VREFMAX, VREFMIN;
  // Static exciter (KB, CON 16, takes part in no computation).
  float KP, KC, KI, XL, THETAP;
  // MEL and OEL.
  float MEL_TP, MEL_K1, MEL_K2, OEL_K1, OEL_K2;
  // MXL.
  float MXL_TEFD, MXL_EFDTH, MXL_KI, MXL_IMAX, MXL_IMIN, MXL_BM, MXL_K;
  // V/Hz.
  float VHZ_VMAX, VHZ_GRAD;
};

Params load(const Slot &s) {
  auto c = [&s](int n) { return s.con(n - 1); }; // CON n, counted from 1
  return Params{
      .TU = c(1),
      .TC1 = c(2),
      .TB1 = c(3),
      .TC2 = c(4),
      .TB2 = c(5),
      .KR = c(6),
      .VRMAX = c(7),
      .VRMIN = c(8),
      .VREFMAX = c(9),
      .VREFMIN = c(10),
      .KP = c(11),
      .KC = c(12),
      .KI = c(13),
      .XL = c(14),
      .THETAP = c(15),
      .MEL_TP = c(17),
      .MEL_K1 = c(32),
      .MEL_K2 = c(33),
      .OEL_K1 = c(48),
      .OEL_K2 = c(49),
      .MXL_TEFD = c(50),
      .MXL_EFDTH = c(51),
      .MXL_KI = c(52),
      .MXL_IMAX = c(53),
      .MXL_IMIN = c(54),
      .MXL_BM = c(55),
      .MXL_K = c(56),
      .VHZ_VMAX = c(57),
      .VHZ_GRAD = c(58),
  };
}

// The MEL and OEL curves, Q vs P: seven abscissae, then seven ordinates.
Curve mel_curve(const Slot &s) { return columns(&s.con(17), &s.con(24)); }
Curve oel_curve(const Slot &s) { return columns(&s.con(33), &s.con(40)); }
constexpr int kCurvePoints = 7;

// Switches, on only when exactly 1 (PSS_ON, ICON 1, has no effect: VOTHSG is always added).
bool oel_on(const Slot &s) { return s.icon(1) == 1; }
bool mel_on(const Slot &s) { return s.icon(2) == 1; }
bool mxl_on(const Slot &s) { return s.icon(3) == 1; }
bool vhz_on(const Slot &s) { return s.icon(4) == 1; }
int &mxl_latch(const Slot &s) { return s.inticn(3); }
int &vhz_latch(const Slot &s) { return s.inticn(4); }

// Inactive gate values.
constexpr float kMelIdle = -100.0f;
constexpr float kOelIdle = 100.0f;
constexpr float kMxlIdle = 100.0f;

// The released MXL's output, times MXL_K: 1 in the initialisation and the derivative step, 100
// in the output step.
constexpr float kMxlReleased = 1.0f;
constexpr float kMxlReleasedOutput = 100.0f;

// The reactive power's measurement lag, s.
constexpr float kTQ = 0.02f;

constexpr const char *kName = "SEPAC_1111";

// ---- Back end -----------------------------------------------------------------------------------

struct Bridge {
  float VE, FEX;
};
Bridge bridge(const Slot &s, const Params &p) {
  const exciter::CompoundSource src{p.KP, p.KI, p.XL, p.THETAP};
  const float VE = exciter::source_voltage(exciter::terminal_phasors(s.MC), src);
  return {VE, exciter::loading_factor(p.KC, XADIFD(s.MC), VE)};
}

// ---- Limiters -----------------------------------------------------------------------------------

// MXL: a latch set when the integrator has run down to 0 and cleared above MXL_BM; latched, the
// output is MXL_K times the field-voltage margin e_M, released MXL_K times `released`.
void field_voltage_limiter(const Slot &s, const Params &p, float released) {
  const float eM = p.MXL_EFDTH - s.state(4);
  const float x5 = s.state(5);
  int &latch = mxl_latch(s);
  flag_set_then_clear(latch, x5 <= 0.0f, x5 > p.MXL_BM);
  if (!mxl_on(s))
    s.var(4) = kMxlIdle;
  else
    s.var(4) = latch == 1 ? p.MXL_K * eM : p.MXL_K * released;
  s.var(6) = eM;
  s.var(7) = static_cast<float>(latch);
}

// MEL on the filtered Q and OEL on the present Q, each against its curve at the filtered P.
void reactive_power_limiters(const Slot &s, const Params &p) {
  const float x3 = s.state(3);
  const float cMEL = fixed_table(mel_curve(s), kCurvePoints, x3);
  s.var(8) = cMEL;
  s.var(3) = mel_on(s) ? p.MEL_K2 * (p.MEL_K1 * cMEL - s.state(6)) : kMelIdle;
  const float cOEL = fixed_table(oel_curve(s), kCurvePoints, x3);
  s.var(1) = oel_on(s) ? p.OEL_K2 * (p.OEL_K1 * cOEL - machine_q(s.MC)) : kOelIdle;
}

// ---- Regulator ----------------------------------------------------------------------------------

// The reference: VREF held within its limits (written back), then capped by the V/Hz limit,
// whose latch releases below `release`.
struct Reference {
  float value; // min(VREF, limit)
  float ratio; // VREF over the V/Hz voltage limit
};
Reference reference(const Slot &s, const Params &p, float release) {
  float &vref = VREF(s.MC);
  vref = clamp_low_wins(vref, p.VREFMIN, p.VREFMAX);
  const VhzLimit v = vhz_reference_limit(vhz_latch(s), vref, p.VHZ_VMAX, p.VHZ_GRAD, SPEED(s.MC),
                                         vhz_on(s), release);
  s.var(2) = v.limit;
  return {fmin2(vref, v.limit), v.ratio};
}

// The gates on the error, the stabilizer signal, the two lead-lags (their derivatives written)
// and the gain into VR, above the negative field current floor.
float regulator(const Slot &s, const Params &p, float ref) {
  float e = ref - s.state(0);
  e = clamp_high_wins(e, s.var(3), fmin2(s.var(4), s.var(1)));
  e = e + VOTHSG(s.MC);
  const float y1 = lead_lag_lag_state(s.k(1), e, p.TC1, p.TB1);
  const float y2 = lead_lag_lag_state(s.k(2), y1, p.TC2, p.TB2);
  return clamp_low_wins(p.KR * y2, exciter::field_current_floor(p.VRMIN, XADIFD(s.MC)), p.VRMAX);
}

void field_voltage(const Slot &s, const Params &p, float VR) {
  const Bridge b = bridge(s, p);
  EFD(s.MC) = b.FEX * b.VE * VR;
}

// ---- Operations ---------------------------------------------------------------------------------

void initialise(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // Regulator output that holds the present field voltage.
  const Bridge b = bridge(s, p);
  const float VB = b.FEX * b.VE;
  float VR0;
  if (VB == 0.0f) {
    init_error(s, kName, "VB = 0.");
    VR0 = EFD(mc);
  } else {
    VR0 = EFD(mc) / VB;
  }

  // Measurements and the MXL.
  s.state(3) = machine_p(mc);
  s.state(4) = EFD(mc);
  s.state(5) = p.MXL_IMAX;
  field_voltage_limiter(s, p, kMxlReleased);
  s.state(6) = machine_q(mc);
  s.state(0) = ETERM(mc);

  // Lead-lags at rest on the error VR0/KR, and the reference that gives it. Without a gain no
  // error holds the field voltage: the reference starts at the measured voltage.
  const float e0 = p.KR != 0.0f ? VR0 / p.KR : 0.0f;
  s.state(1) = e0;
  s.state(2) = e0;
  VREF(mc) = clamp_low_wins(e0 + s.state(0) - VOTHSG(mc), p.VREFMIN, p.VREFMAX);
}

void derivative(const Slot &s) {
  const Params p = load(s);
  const int mc = s.MC;

  // MXL on the measured field voltage.
  lag(s.k(4), EFD(mc), p.MXL_TEFD);
  s.dstate(5) = p.MXL_KI * (p.MXL_EFDTH - s.state(4));
  clamp_state_no_store(s.k(5), p.MXL_IMIN, p.MXL_IMAX);
  field_voltage_limiter(s, p, kMxlReleased);

  // MEL and OEL on the measured powers.
  lag(s.k(3), machine_p(mc), p.MEL_TP, Bypass::Strict);
  lag(s.k(6), machine_q(mc), kTQ, Bypass::Strict);
  reactive_power_limiters(s, p);

  lag(s.k(0), ETERM(mc), p.TU);
  const float VR = regulator(s, p, reference(s, p, kVhzReleaseDerivative).value);
  field_voltage(s, p, VR);
}

void output(const Slot &s) {
  const Params p = load(s);
  field_voltage_limiter(s, p, kMxlReleasedOutput);
  reactive_power_limiters(s, p);
  const Reference ref = reference(s, p, kVhzReleaseOutput);
  s.var(6) = ref.ratio;
  field_voltage(s, p, regulator(s, p, ref.value));
}

// ---- Texts --------------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TU [s] Constante de tiempo de medición de tensión",             // 1
    "TC1 [s] Constante de adelanto Lead Lag 1",                      // 2
    "TB1 [s] Constante de atraso Lead Lag 1",                        // 3
    "TC2 [s] Constante de adelanto Lead Lag 2",                      // 4
    "TB2 [s] Constante de atraso Lead Lag 2",                        // 5
    "KR [pu] Ganancia de adaptación",                                // 6
    "VRMAX [pu] Límite máximo del regulador",                        // 7
    "VRMIN [pu] Límite mínimo del regulador",                        // 8
    "VREFMAX [pu] Maxima referencia de tension",                     // 9
    "VREFMIN [pu] Minima referencia de tension",                     // 10
    "KP [pu] Factor de aporte de la fuente de tensión",              // 11
    "KC [pu] Factor de caída de tensión por conmutación",            // 12
    "KI [pu] Factor de aporte de la fuente de corriente",            // 13
    "XL [pu] Reactancia de compensación",                            // 14
    "THETAP [º] Ángulo de la fuente de tensión",                     // 15
    "KB [pu] Factor de normalización de la corriente de excitación", // 16
    "MEL.TP [s] Constante de tiempo de medición de potencia activa", // 17
    "MEL_P0 [pu] Punto P0 de la curva Q vs P",                       // 18
    "MEL_P1 [pu] Punto P1 de la curva Q vs P",                       // 19
    "MEL_P2 [pu] Punto P2 de la curva Q vs P",                       // 20
    "MEL_P3 [pu] Punto P3 de la curva Q vs P",                       // 21
    "MEL_P4 [pu] Punto P4 de la curva Q vs P",                       // 22
    "MEL_P5 [pu] Punto P5 de la curva Q vs P",                       // 23
    "MEL_P6 [pu] Punto P6 de la curva Q vs P",                       // 24
    "MEL_Q0 [pu] Punto Q0 de la curva Q vs P",                       // 25
    "MEL_Q1 [pu] Punto Q1 de la curva Q vs P",                       // 26
    "MEL_Q2 [pu] Punto Q2 de la curva Q vs P",                       // 27
    "MEL_Q3 [pu] Punto Q3 de la curva Q vs P",                       // 28
    "MEL_Q4 [pu] Punto Q4 de la curva Q vs P",                       // 29
    "MEL_Q5 [pu] Punto Q5 de la curva Q vs P",                       // 30
    "MEL_Q6 [pu] Punto Q6 de la curva Q vs P",                       // 31
    "MEL_K1 [pu] Ganancia K1 de limitador MEL",                      // 32
    "MEL_K2 [pu] Ganancia K2 de limitador MEL",                      // 33
    "OEL_P0 [pu] Punto P0 de la curva Q vs P",                       // 34
    "OEL_P1 [pu] Punto P1 de la curva Q vs P",                       // 35
    "OEL_P2 [pu] Punto P2 de la curva Q vs P",                       // 36
    "OEL_P3 [pu] Punto P3 de la curva Q vs P",                       // 37
    "OEL_P4 [pu] Punto P4 de la curva Q vs P",                       // 38
    "OEL_P5 [pu] Punto P5 de la curva Q vs P",                       // 39
    "OEL_P6 [pu] Punto P6 de la curva Q vs P",                       // 40
    "OEL_Q0 [pu] Punto Q0 de la curva Q vs P",                       // 41
    "OEL_Q1 [pu] Punto Q1 de la curva Q vs P",                       // 42
    "OEL_Q2 [pu] Punto Q2 de la curva Q vs P",                       // 43
    "OEL_Q3 [pu] Punto Q3 de la curva Q vs P",                       // 44
    "OEL_Q4 [pu] Punto Q4 de la curva Q vs P",                       // 45
    "OEL_Q5 [pu] Punto Q5 de la curva Q vs P",                       // 46
    "OEL_Q6 [pu] Punto Q6 de la curva Q vs P",                       // 47
    "OEL_K1 [pu] Ganancia K1 de limitador OEL",                      // 48
    "OEL_K2 [pu] Ganancia K2 de limitador OEL",                      // 49
    "MXL_TEFD [s] Constante de tiempo de medición de EFD",           // 50
    "MXL_EFDTH [pu] Referencia EFD",                                 // 51
    "MXL_KI [pu] Ganancia integral MXL",                             // 52
    "MXL_IMAX [pu] Limite maximo integrador MXL",                    // 53
    "MXL_IMIN [pu] Limite minimo integrador MXL",                    // 54
    "MXL_BM [pu] Banda muerta MXL",                                  // 55
    "MXL_K [pu] Ganancia proporcional MXL",                          // 56
    "VHZ_VMAX [pu] Tension maxima VHZ",                              // 57
    "VHZ_GRAD [pu] VHZ gradiente",                                   // 58
};

const char *const kIconTexts[] = {
    "PSS_ON PSS: 0-OFF, 1-ON.", "OEL_ON OEL: 0-OFF, 1-ON.", "MEL_ON MEL: 0-OFF, 1-ON.",
    "MXL_ON MXL: 0-OFF, 1-ON.", "VHZ_ON VHZ: 0-OFF, 1-ON.",
};

const RecordRow kRecordRows[] = {
    empty_row(), icon_row(5, 13), // ICON 1-5
    con_rows(5),                  // CON 1-55 five to a line, CON 56-58
};

// The CONs in order, ten to a line under their names, then the switches. The lines of ten do not
// break where the limiters' parameters do (MXL_TEFD ends the OEL's line), so everything after the
// voltage regulator's line stands under one title.
const Group kGroups[] = {
    {.section = "- REGULADOR DE TENSIÓN",
     .titles = " TU        TC1       TB1       TC2       TB2       KR        VRMAX     VRMIN     "
               "VREFMAX   VREFMIN",
     .values = cons(1, 10)},
    {.section = "- EXCITATRIZ ESTÁTICA Y LIMITADORES",
     .titles = " KP        KC        KI        XL        THETAP    KB        MEL.TP    MEL_P0    "
               "MEL_P1    MEL_P2",
     .values = cons(11, 10)},
    {.titles = " MEL_P3    MEL_P4    MEL_P5    MEL_P6    MEL_Q0    MEL_Q1    MEL_Q2    MEL_Q3    "
               "MEL_Q4    MEL_Q5",
     .values = cons(21, 10)},
    {.titles = " MEL_Q6    MEL_K1    MEL_K2    OEL_P0    OEL_P1    OEL_P2    OEL_P3    OEL_P4    "
               "OEL_P5    OEL_P6",
     .values = cons(31, 10)},
    {.titles = " OEL_Q0    OEL_Q1    OEL_Q2    OEL_Q3    OEL_Q4    OEL_Q5    OEL_Q6    OEL_K1    "
               "OEL_K2    MXL_TEFD",
     .values = cons(41, 10)},
    {.titles = " MXL_EFDTH MXL_KI    MXL_IMAX  MXL_IMIN  MXL_BM    MXL_K     VHZ_VMAX  VHZ_GRAD",
     .values = cons(51, 8)},
    {.section = "- PSS Y LIMITADORES: 0-OFF, 1-ON",
     .titles = "    PSS_ON    OEL_ON    MEL_ON    MXL_ON    VHZ_ON",
     .values = icons(1, 5, Iw(10)),
     .indent = 0},
};

// A voltage lag shorter than two steps is bypassed.
const Rule kRules[] = {
    fails(" TTV =", con(1), lt(two_delt_bound())),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = "'SEPAC_1111' 4 0    5 58 7 9", .rows = kRecordRows},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace
} // namespace zov

namespace zov::models {
extern const Model SEPAC_1111;
constinit const Model SEPAC_1111 =
    machine_model(kName, kExciter, {5, 58, 7, 9}, Dispatch::DescriptionsFirst, Guard::OffLineReturn,
                  initialise, derivative, output, &kTexts);
} // namespace zov::models
