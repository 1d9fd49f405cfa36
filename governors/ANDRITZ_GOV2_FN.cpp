// ANDRITZ_GOV2_FN: hydro-turbine governor with a notch-filtered speed and a linearised opening
// reference that hands its distributor gate to the hydraulic plant model of its unit through
// VAR(L+3).
//
// Signal chain: speed lag S0 of 1 + SPEED -> two notch filters in cascade when switched on (S10,
// S11 -> V6; S12, S13 -> V7), else V7 = S0 -> deadband-to-1 n -> speed PID with the droop on its
// own output solved in closed form (integral S1, derivative through the fixed 0.09 s lag S2) ->
// power error (power lag S3 [MW], reference ramp S4, deadband BMP, plus the PID output) -> power
// PI (integral S5, no limits) -> the P-G command of the control mode through its ramp S6 ->
// opening reference Ey = command + PID output through its ramp S7 -> linearisation curve ->
// opening limiter -> gate S9 -> two-stage servo (servo valve S8, previous errors V4, V5) -> G vs GC
// curve -> plant gate V3.
//
// Control mode ICON(M): 1 power, 3 opening, any other value no P-G command (speed). Notch switch
// ICON(M+1): exactly 1 switches the filters on. Both are read in every call and never rewritten.
// While the machine is off line (NUMTRM < 0) the opening limiter's upper bound is 0.
//
// VARs: V0 speed reference, V1 power reference [MW], V2 opening set-point of the opening mode,
// V3 plant gate GC, V4 previous gate-regulator error, V5 previous servo-valve error, V6 notch 1
// output, V7 filtered speed.
#include "frame/texts.h"
#include "governors/andritz_gov2.h"

namespace zov::models {
extern const Model ANDRITZ_GOV2_FN;
}

namespace {

using namespace zov;
using namespace zov::models::andritz_gov2;

// The notch filters' states and cells, after the common chain's.
constexpr int S10 = 10, S11 = 11, S12 = 12, S13 = 13;
constexpr int V6 = 6, V7 = 7;
constexpr int kNotch = 1;     // ICON(M+1)
constexpr int kNotchCons = 4; // W01^2, WB1, W02^2, WB2 after TMF

// The parameters and the values in use, read at the start of each operation.
struct Params : Common {
  const float W01, WB1, W02, WB2;
  const int notch;

  explicit Params(const Slot &s)
      : Common(s, kNotchCons), W01(s.con(8)), WB1(s.con(9)), W02(s.con(10)), WB2(s.con(11)),
        notch(s.icon(kNotch)) {}
};

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  const Params p(s);

  // Servo gate from the plant's preset gate, and the opening reference that gives it.
  const float G0 = start_gate(s, p);
  const float Ey0 = p.linearised_inverse(G0);
  start_chain(s, Ey0);
  // Both notch filters in steady state at unit speed, whether they are switched on or not.
  notch_init(s.k(S10), s.k(S11), 1.0f, p.W01);
  notch_init(s.k(S12), s.k(S13), 1.0f, p.W02);
  s.var(V6) = 1.0f;
  s.var(V7) = 1.0f;

  if (PELEC(s.MC) < 0.001f || p.modo == 2) {
    // No load (or the speed mode): the speed PID alone holds the opening at Ey0, its integral
    // carrying Ey0 and the speed reference above unit speed by the droop.
    s.state(S5) = 0.0f;
    s.state(S6) = 0.0f;
    s.state(S4) = power_mw(s) / p.TR - Ey0;
    s.var(V1) = power_mw(s) - p.TR * Ey0;
    s.state(S1) = Ey0;
    s.var(V0) = 1.0f + (Ey0 * p.BP) / 100.0f;
  } else {
    start_loaded(s, p, Ey0);
  }
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Params p(s);

  // Measured speed, through the notch filters when they are switched on. While they are off
  // their states hold (derivative 0), so that they are where they were when switched on again.
  const float w = lag(s.k(S0), 1.0f + SPEED(s.MC), p.TMF);
  if (p.notch == 1) {
    s.var(V6) = notch(s.k(S10), s.k(S11), w, p.W01, p.WB1);
    s.var(V7) = notch(s.k(S12), s.k(S13), s.var(V6), p.W02, p.WB2);
  } else {
    s.var(V7) = w;
    for (int k : {S10, S11, S12, S13}) freeze(s.k(k));
  }
  const float n = deadband_to_1_abs(s.var(V7), p.BMF);

  // Speed PID with the permanent droop on its own output: u = e - (BP/100)*y and
  // y = KPN*u + S1 + KPN*TDN*(u - S2)/0.09, solved for u and y in closed form.
  const float e = s.var(V0) - n;
  if (bypassed(p.TIN)) force_zero(s.k(S1));
  const float S1v = s.state(S1);
  const float S2v = s.state(S2);
  const float D = (100.0f + p.BP * p.KPN) + ((p.BP * p.KPN) * p.TDN) / kDerivativeFilter;
  const float lead = ((p.KPN * p.TDN) * S2v) / kDerivativeFilter;
  const float u = (100.0f * e + p.BP * (lead - S1v)) / D;
  if (!bypassed(p.TIN)) s.dstate(S1) = (p.KPN * u) / p.TIN;
  first_order_lag(s.k(S2), u, kDerivativeFilter);
  const float y =
      ((S1v - lead) + (p.KPN * (1.0f + p.TDN / kDerivativeFilter)) * e) /
      ((1.0f + (p.BP * p.KPN) / 100.0f) + (((p.BP * p.KPN) * p.TDN) / 100.0f) / kDerivativeFilter);

  // The power error biased by the PID output.
  const float pe = power_error(s, p, y);

  // Power PI, without limits; held at 0 without an integral time.
  if (bypassed(p.TNP))
    force_zero(s.k(S5));
  else
    s.dstate(S5) = (p.KPP * pe) / p.TNP;

  // The mode's P-G command through its ramp, then the opening reference Ey = command + y.
  float c = 0.0f;
  if (p.modo == 1)
    c = p.KPP * pe + s.state(S5);
  else if (p.modo == 3)
    c = s.var(V2);
  track(s.k(S6), c, p.RGCMD);
  track(s.k(S7), s.state(S6) + y, p.RGREF);

  // Linearised opening command, then the gate.
  gate_stage(s, p, p.linearised(s.state(S7)));
}

// ---- MODE 3 -------------------------------------------------------------------------------

void output(const Slot &s) { output_gate(s, Params(s)); }

// ---- Texts --------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TRATE [MW] Potencia nominal de la turbina.", "RPREF [pu/s] Limitador de rampa señal PREF.",
    "TP [s] Constante de tiempo de medición de potencia.",
    "BMP [pu] Banda muerta lazo de control de potencia.",
    "KPP [pu] Ganancia proporcional del regulador de potencia.",
    "TNP [s] Constante de tiempo integral del regulador de potencia.",
    "BP [%] Estatismo permanente.", "TMF [s] Constante de tiempo de medición de velocidad.",
    "W01^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 1.",
    "WB1 [rad/s] Ancho de banda del filtro notch 1.",
    "W02^2 [(rad/s)^2] Frecuencia de bloqueo del filtro notch 2.",
    "WB2 [rad/s] Ancho de banda del filtro notch 2.", "BMF [pu] Banda muerta medición velocidad.",
    "KPN [pu] Ganancia proporcional del regulador de velocidad.",
    "TIN [s] Constante de tiempo integral del regulador de velocidad.",
    "TDN [s] Constante de tiempo derivativa del regulador de velocidad.",
    "RGCMD [pu/s] Limitador de rampa de comando de apertura lazos control P-G.",
    "RGREF [pu/s] Limitador de rampa de referencia de apertura Ey.",
    // CON 19 .. 38: the linearisation points (kPoints)
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "APMAX [pu] Limitador de apertura máxima.", "APMIN [pu] Limitador de apertura mínima.",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.", "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
    // CON 49 .. 60: the G vs GC points (kPoints)
};
// "LX0 [pu] Punto X0 curva linealización referencia de apertura." .. "GC5 [pu] Punto GC5."
const Series kPoints[] = {
    {19, 2, kLinPoints, "LX", " [pu] Punto X", " curva linealización referencia de apertura.", 0,
     Number::Plain},
    {20, 2, kLinPoints, "LY", " [pu] Punto Y", " curva linealización referencia de apertura.", 0,
     Number::Plain},
    {49, 2, kGatePoints, "G", " [pu] Punto G", ".", 0, Number::Plain},
    {50, 2, kGatePoints, "GC", " [pu] Punto GC", ".", 0, Number::Plain},
};
const char *const kIconTexts[] = {
    "Modo de control: 1-Potencia, 2-Velocidad , 3-Apertura.",
    "Filtro Notch: 0: OFF - 1: ON",
};

const RecordRow kRecordRows[] = {icon_row(2, 13), con_rows(5)};

const Group kGroups[] = {
    {.titles =
         " TRATE     RPREF     TP        BMP       KPP       TNP       BP        TMF       W01",
     .values = cons(1, 9)},
    {.titles = "  WB1       W02       WB2       BMF       KPN       TIN       TDN       RGCMD     "
               "RGREF",
     .values = cons(10, 9)},
    {.titles =
         "  LX0       LY0       LX1       LY1       LX2       LY2       LX3       LY3       LX4",
     .values = cons(19, 9)},
    {.titles =
         "  LY4       LX5       LY5       LX6       LY6       LX7       LY7       LX8       LY8",
     .values = cons(28, 9)},
    {.titles =
         "  LX9       LY9       APMAX     APMIN     KPG       TDG       KPSV      TDSV      VOP",
     .values = cons(37, 9)},
    {.titles =
         "  VCL       GMAX      GMIN      G0        GC0       G1        GC1       G2        GC2",
     .values = cons(46, 9)},
    {.titles = "  G3        GC3       G4        GC4       G5        GC5", .values = cons(55, 6)},
    {.titles = "  MODO      FILTRO NOTCH ON", .values = icons(1, 2, Iw(10))},
};

// The rating is tested as used, the opening limit as stored; the closing rate is entered negative
// and APMIN must not be positive.
const Rule kRules[] = {
    fails(" TRATE =", rating(1), lt(0.0f)),
    fails(" RPREF    =", con(2), lt(0.0f)),
    fails(" RGREF    =", con(18), lt(0.0f)),
    fails(" RGCMD    =", con(17), lt(0.0f)),
    fails(" TP    =", con(3), lt(0.0f)),
    fails(" TMF    =", con(8), lt(0.0f)),
    fails(" W01    =", con(9), lt(0.0f)),
    fails(" WB1    =", con(10), lt(0.0f)),
    fails(" W02    =", con(11), lt(0.0f)),
    fails(" WB2    =", con(12), lt(0.0f)),
    fails(" KPP   =", con(5), lt(0.0f)),
    fails(" TNP   =", con(6), lt(0.0f)),
    fails(" BP    =", con(7), lt(0.0f)),
    fails(" KPN   =", con(14), lt(0.0f)),
    fails(" TIN   =", con(15), lt(0.0f)),
    fails(" TDN   =", con(16), lt(0.0f)),
    fails(" APMAX =", con(39), lt(0.0f)),
    fails(" APMIN =", con(40), gt(0.0f)),
    fails(" KPG   =", con(41), lt(0.0f)),
    fails(" TDG   =", con(42), lt(0.0f)),
    fails(" KPSV  =", con(43), lt(0.0f)),
    fails(" TDSV  =", con(44), lt(0.0f)),
    fails(" VOP   =", con(45), lt(0.0f)),
    fails(" VCL   =", con(46), gt(0.0f)),
    also(passes(" GMAX  =", con(47), gt(con(48))), " GMIN  =", con(48)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts, .con_series = kPoints},
    .record = {.fixed = "'ANDRITZ_GOV2_FN' 5 0    2 60 14 8", .rows = kRecordRows},
    .report = {.header = {.title = " ** ANDRITZ_GOV2_FN **  BUS X-- NAME --X BASEKV MC     ICONS "
                                   "         CONS         STATES         VARS"},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

namespace zov::models {
constinit const Model ANDRITZ_GOV2_FN =
    machine_model("ANDRITZ_GOV2_FN", kGovernor, {2, 60, 14, 8}, Dispatch::DescriptionsFirst,
                  Guard::MidTermOnly, initialise, derivative, output, &kTexts);
} // namespace zov::models
