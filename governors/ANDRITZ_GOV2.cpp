// ANDRITZ_GOV2: hydro-turbine governor with a linearised opening reference that hands its
// distributor gate to the hydraulic plant model of its unit through VAR(L+3).
//
// Signal chain: speed lag S0 -> deadband-to-1 n -> speed PID with its droop on its own output
// solved in closed form (integral S1, derivative through the fixed 0.09 s filter S2) -> power
// error (power lag S3, reference ramp S4, deadband BMP, plus the PID output) -> power PI
// (integral S5) -> the P-G command of the control mode MODO through its ramp S6 -> opening
// reference Ey = command + PID output through its ramp S7 -> linearisation curve while the unit
// delivers power -> opening limiter -> gate S9 -> two-stage servo (servo valve S8, previous errors
// V4, V5) -> G vs GC curve -> plant gate V3.
//
// MODO (ICON(M)): 1 power, 3 opening, any other value speed; a no-load start writes 2. While the
// machine is off line (NUMTRM < 0) the opening limiter's upper bound is 0.
//
// VARs: V0 speed reference, V1 power reference [MW], V2 opening set-point, V3 plant gate GC,
// V4 previous gate-regulator error, V5 previous servo-valve error.
#include "governors/andritz_gov2.h"
#include "frame/texts.h"

namespace zov::models {
extern const Model ANDRITZ_GOV2;
}

namespace {

using namespace zov;
using namespace zov::models::andritz_gov2;

// Whether the unit delivers power.
bool delivering(const Slot &s) { return PELEC(s.MC) >= 0.001f; }

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  const Common p(s);

  // Servo gate from the plant's preset gate, and the opening reference that gives it.
  const float G = start_gate(s, p);
  const float R = delivering(s) ? p.linearised_inverse(G) : G;
  start_chain(s, R);

  if (delivering(s)) {
    start_loaded(s, p, R);
  } else {
    // No load: the speed mode for the rest of the run, the speed PID output holding R.
    s.icon(kModo) = 2;
    s.state(S5) = 0.0f;
    s.state(S6) = 0.0f;
    s.state(S4) = power_mw(s) / p.TR - R;
    s.state(S1) = R;
    s.var(V1) = power_mw(s) - p.TR * R;
    s.var(V0) = (R * p.BP) / 100.0f + 1.0f;
  }
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Common p(s);

  // Measured speed through its deadband.
  const float w = lag(s.k(S0), 1.0f + SPEED(s.MC), p.TMF);
  const float n = deadband_to_1_abs(w, p.BMF);

  // Speed PID: the error e that meets e = (V0 - n) - BP*y/100 with
  // y = S1 + KPN*e + KPN*TDN*(e - S2)/0.09, the derivative through the 0.09 s filter of e.
  const float c = 1.0f / ((p.BP * p.KPN + 100.0f) + (p.BP * p.KPN * p.TDN) / kDerivativeFilter);
  auto error = [&] {
    return c * ((((p.KPN * p.TDN) * s.state(S2)) / kDerivativeFilter - s.state(S1)) * p.BP +
                (s.var(V0) - n) * 100.0f);
  };
  float e = error();
  if (!bypassed(p.TIN)) {
    s.dstate(S1) = (p.KPN / p.TIN) * e;
  } else {
    force_zero(s.k(S1));
    e = error();
  }
  first_order_lag(s.k(S2), e, kDerivativeFilter);
  const float y =
      ((s.state(S1) - ((p.KPN * p.TDN) * s.state(S2)) / kDerivativeFilter) +
       ((p.TDN / kDerivativeFilter + 1.0f) * p.KPN) * (s.var(V0) - n)) /
      (((p.BP * p.KPN) / 100.0f + 1.0f) + ((p.BP * p.KPN * p.TDN) / 100.0f) / kDerivativeFilter);

  // The power error with the PID output.
  const float ep = power_error(s, p, y);

  // Power PI, without bounds; held at 0 without an integral time.
  if (!bypassed(p.TNP))
    s.dstate(S5) = (p.KPP / p.TNP) * ep;
  else
    force_zero(s.k(S5));

  // The mode's P-G command through its ramp, then the opening reference Ey = command + y.
  float cmd = 0.0f;
  if (p.modo == 1)
    cmd = ep * p.KPP + s.state(S5);
  else if (p.modo == 3)
    cmd = s.var(V2);
  track(s.k(S6), cmd, p.RGCMD);
  const float S6v = s.state(S6);
  track_error(s.k(S7), (S6v - s.state(S7)) + y, p.RGREF, y + S6v);

  // Linearised opening while the unit delivers power, then the gate.
  gate_stage(s, p, delivering(s) ? p.linearised(s.state(S7)) : s.state(S7));
}

// ---- MODE 3 -------------------------------------------------------------------------------

void output(const Slot &s) { output_gate(s, Common(s)); }

// ---- Texts --------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TRATE [MW] Potencia nominal de la turbina.",
    "RPREF [pu/s] Limitador de rampa señal PREF.",
    "TP [s] Constante de tiempo de medición de potencia.",
    "BMP [pu] Banda muerta lazo de control de potencia.",
    "KPP [pu] Ganancia proporcional del regulador de potencia.",
    "TNP [s] Constante de tiempo integral del regulador de potencia.",
    "BP [%] Estatismo permanente.",
    "TMF [s] Constante de tiempo de medición de velocidad.",
    "BMF [pu] Banda muerta medición velocidad.",
    "KPN [pu] Ganancia proporcional del regulador de velocidad.",
    "TIN [s] Constante de tiempo integral del regulador de velocidad.",
    "TDN [s] Constante de tiempo derivativa del regulador de velocidad.",
    "RGCMD [pu/s] Limitador de rampa de comando de apertura lazos control P-G.",
    "RGREF [pu/s] Limitador de rampa de referencia de apertura Ey.",
    "LX0 [pu] Punto X0 curva linealización referencia de apertura.",
    "LY0 [pu] Punto Y0 curva linealización referencia de apertura.",
    "LX1 [pu] Punto X1 curva linealización referencia de apertura.",
    "LY1 [pu] Punto Y1 curva linealización referencia de apertura.",
    "LX2 [pu] Punto X2 curva linealización referencia de apertura.",
    "LY2 [pu] Punto Y2 curva linealización referencia de apertura.",
    "LX3 [pu] Punto X3 curva linealización referencia de apertura.",
    "LY3 [pu] Punto Y3 curva linealización referencia de apertura.",
    "LX4 [pu] Punto X4 curva linealización referencia de apertura.",
    "LY4 [pu] Punto Y4 curva linealización referencia de apertura.",
    "LX5 [pu] Punto X5 curva linealización referencia de apertura.",
    "LY5 [pu] Punto Y5 curva linealización referencia de apertura.",
    "LX6 [pu] Punto X6 curva linealización referencia de apertura.",
    "LY6 [pu] Punto Y6 curva linealización referencia de apertura.",
    "LX7 [pu] Punto X7 curva linealización referencia de apertura.",
    "LY7 [pu] Punto Y7 curva linealización referencia de apertura.",
    "LX8 [pu] Punto X8 curva linealización referencia de apertura.",
    "LY8 [pu] Punto Y8 curva linealización referencia de apertura.",
    "LX9 [pu] Punto X9 curva linealización referencia de apertura.",
    "LY9 [pu] Punto Y9 curva linealización referencia de apertura.",
    "APMAX [pu] Limitador de apertura máxima.",
    "APMIN [pu] Limitador de apertura mínima.",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.",
    "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
    "G0 [pu] Punto G0.",
    "GC0 [pu] Punto GC0.",
    "G1 [pu] Punto G1.",
    "GC1 [pu] Punto GC1.",
    "G2 [pu] Punto G2.",
    "GC2 [pu] Punto GC2.",
    "G3 [pu] Punto G3.",
    "GC3 [pu] Punto GC3.",
    "G4 [pu] Punto G4.",
    "GC4 [pu] Punto GC4.",
    "G5 [pu] Punto G5.",
    "GC5 [pu] Punto GC5.",
};
const char *const kIconTexts[] = {
    "Modo de control: 1-Potencia, 2-Velocidad (Vacío), 3-Apertura.",
};

const RecordRow kRecordRows[] = {icon_row(1, 13), con_rows(5)};

const Group kGroups[] = {
    {.titles = "     TRATE     RPREF     TP        BMP       KPP       TNP       BP        TMF    "
               "    BMF",
     .values = cons(1, 9),
     .indent = 0},
    {.titles = "  KPN       TIN       TDN       RGCMD     RGREF     LX0       LY0       LX1      "
               "  LY1",
     .values = cons(10, 9)},
    {.titles = "  LX2       LY2       LX3       LY3       LX4       LY4       LX5       LY5      "
               "  LX6",
     .values = cons(19, 9)},
    {.titles = "     LY6       LX7       LY7       LX8       LY8       LX9       LY9       APMAX",
     .values = cons(28, 8),
     .indent = 0},
    {.titles = "  APMIN     KPG       TDG       KPSV      TDSV      VOP       VCL       GMAX     "
               "  GMIN",
     .values = cons(36, 9)},
    {.titles = "  G0        GC0       G1        GC1       G2        GC2       G3        GC3      "
               "  G4",
     .values = cons(45, 9)},
    {.titles = "  GC4       G5        GC5", .values = cons(54, 3)},
    {.titles = "  MODO", .values = icons(1, 1, Iw(10))},
};

// Every rule passes only when its comparison holds (a NaN fails); the rating is tested as used,
// the opening limit as stored.
const Rule kRules[] = {
    passes(" TRATE =", rating(1), ge(0.0f)),
    passes(" RPREF    =", con(2), ge(0.0f)),
    passes(" RGREF    =", con(14), ge(0.0f)),
    passes(" RGCMD    =", con(13), ge(0.0f)),
    passes(" TP    =", con(3), ge(0.0f)),
    passes(" TMF    =", con(8), ge(0.0f)),
    passes(" KPP   =", con(5), ge(0.0f)),
    passes(" TNP   =", con(6), ge(0.0f)),
    passes(" BP    =", con(7), ge(0.0f)),
    passes(" KPN   =", con(10), ge(0.0f)),
    passes(" TIN   =", con(11), ge(0.0f)),
    passes(" TDN   =", con(12), ge(0.0f)),
    passes(" APMAX =", con(35), ge(0.0f)),
    passes(" APMIN =", con(36), le(0.0f)),
    passes(" KPG   =", con(37), ge(0.0f)),
    passes(" TDG   =", con(38), ge(0.0f)),
    passes(" KPSV  =", con(39), ge(0.0f)),
    passes(" TDSV  =", con(40), ge(0.0f)),
    passes(" VOP   =", con(41), ge(0.0f)),
    passes(" VCL   =", con(42), le(0.0f)),
    also(passes(" GMAX  =", con(43), gt(con(44))), " GMIN  =", con(44)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = "'ANDRITZ_GOV2' 5 0    1 56 10 6", .rows = kRecordRows},
    .report = {.header = {.title = " ** ANDRITZ_GOV2 **  BUS X-- NAME --X BASEKV MC     ICONS    "
                                   "      CONS         STATES         VARS"},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

namespace zov::models {
constinit const Model ANDRITZ_GOV2 =
    machine_model("ANDRITZ_GOV2", kGovernor, {1, 56, 10, 6}, Dispatch::DescriptionsFirst,
                  Guard::MidTermOnly, initialise, derivative, output, &kTexts);
} // namespace zov::models
