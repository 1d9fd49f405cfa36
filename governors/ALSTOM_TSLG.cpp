// ALSTOM_TSLG: hydro-turbine governor with a speed PI, droop on the power or on the PI output, that
// hands its distributor gate to the hydraulic plant model of its unit through VAR(L+3).
//
// Signal chain: load flag from the filtered power (vacío / carga gain sets, no delay) -> speed
// measurement lead-lag with its derivative filter (Td, N) -> speed error (reference V0 + GREF)
// -> deadband BM and permanent droop while loaded: on the power (Control 1, power reference ramp
// S3) or on the PI output (opening reference ramp S4), solved in closed form -> PI (integral S2
// with bounds that follow the proportional part) -> opening limiter -> gate S6 with its rate
// limits -> mechanical deadband BM2 on the gate error -> two-stage servo (gate regulator and
// servo valve S5, previous errors in V4, V5) -> G vs GC curve -> plant gate V3.
//
// States: S0 electrical power lag [MW], S1 speed lead-lag, S2 PI integral, S3 power reference
// ramp [pu of the rating], S4 opening reference ramp, S5 servo valve, S6 servo gate G.
// VARs: V0 speed reference (absolute speed), V1 power setpoint [MW], V2 opening setpoint,
// V3 plant gate GC, V4 previous gate error, V5 previous servo-valve error.
// INTICN(M): the load flag, 1 carga, 0 vacío.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
extern const Model ALSTOM_TSLG;
}

namespace {

using namespace zov;

// Slot layout.
constexpr int S0 = 0, S1 = 1, S2 = 2, S3 = 3, S4 = 4, S5 = 5, S6 = 6;
constexpr int V0 = 0, V1 = 1, V2 = 2, V3 = 3, V4 = 4, V5 = 5;
constexpr int kLoadFlag = 0;                   // INTICN(M)
constexpr int kControl = 0, kNP = 1;           // ICON(M+n)
constexpr int kGateCurve = 26, kGatePairs = 9; // first CON (from J) of the G vs GC pairs

// The parameters, read at the start of each operation.
struct Params {
  const float TR, TP, Pmin, Pmax, Rp, Rg, Bp, N, BM;
  const float Kp_v, Ti_v, Td_v, Kp_c, Ti_c, Td_c, BM2;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve GvsGC; // G_i, GC_i
  const int control, NP;

  explicit Params(const Slot &s)
      : TR(s.con(0) == 0.0f ? MBASE(s.MC) : s.con(0)), TP(s.con(1)), Pmin(s.con(2)), Pmax(s.con(3)),
        Rp(s.con(4)), Rg(s.con(5)), Bp(s.con(6)), N(s.con(7)), BM(s.con(8)), Kp_v(s.con(9)),
        Ti_v(s.con(10)), Td_v(s.con(11)), Kp_c(s.con(12)), Ti_c(s.con(13)), Td_c(s.con(14)),
        BM2(s.con(15)), APMAX(s.con(16)), APMIN(s.con(17)), KPG(s.con(18)), TDG(s.con(19)),
        KPSV(s.con(20)), TDSV(s.con(21)), VOP(s.con(22)), VCL(s.con(23)), GMAX(s.con(24)),
        GMIN(s.con(25)), GvsGC(pairs(&s.con(kGateCurve))), control(s.icon(kControl)),
        NP(s.icon(kNP)) {}

  float gc(float g) const { return clamped_table(GvsGC, NP, kGatePairs, g); }
  float g_of_gc(float gc) const { return clamped_table(inverse(GvsGC), NP, kGatePairs, gc); }
};

// The regulator gains of the load flag: carga when 1, vacío otherwise.
struct Gains {
  float Kp, Ti, Td;
};
Gains gains(const Params &p, int flag) {
  return flag == 1 ? Gains{p.Kp_c, p.Ti_c, p.Td_c} : Gains{p.Kp_v, p.Ti_v, p.Td_v};
}

// Electrical power in MW.
float power_mw(const Slot &s) { return SBASE * PELEC(s.MC); }

// ---- MODE 1 -------------------------------------------------------------------------------

void initialise(const Slot &s) {
  GREF(s.MC) = 0.0f;
  const Params p(s);

  // Servo gate from the plant's preset gate.
  const float G0 = p.g_of_gc(s.var(V3));

  // Load flag at 0.01 pu of the system base.
  const int flag = PELEC(s.MC) > 0.01f ? 1 : 0;
  s.inticn(kLoadFlag) = flag;
  const Gains g = gains(p, flag);

  s.state(S0) = power_mw(s);
  lead_lag_order_init(s.k(S1), 1.0f + SPEED(s.MC), g.Td, p.N);

  // Without an integral the speed reference makes the proportional path give G0. A proportional
  // gain of 0 gives no path to solve for: the reference is then taken without that term.
  if (g.Ti != 0.0f) {
    s.state(S2) = G0;
    s.var(V0) = 1.0f;
  } else {
    s.state(S2) = 0.0f;
    const float proportional = g.Kp == 0.0f ? 0.0f : G0 / g.Kp;
    s.var(V0) = 1.0f + proportional + p.BM * static_cast<float>(flag);
  }

  s.state(S3) = power_mw(s) / p.TR;
  s.state(S4) = G0;
  s.state(S5) = 0.0f;
  s.state(S6) = G0;
  s.var(V1) = p.TR * s.state(S3);
  s.var(V2) = G0;
  s.var(V4) = 0.0f;
  s.var(V5) = 0.0f;
}

// ---- MODE 2 -------------------------------------------------------------------------------

void derivative(const Slot &s) {
  const Params p(s);

  // Load flag from the previous step's filtered power, at 0.01 MW; no delay, no hysteresis.
  const int flag = s.state(S0) > 0.01f ? 1 : 0;
  s.inticn(kLoadFlag) = flag;

  // Power measurement.
  const float Pe = lag(s.k(S0), power_mw(s), p.TP);

  const Gains g = gains(p, flag);

  // Speed measurement and speed error.
  const float n = lead_lag_order(s.k(S1), 1.0f + SPEED(s.MC), g.Td, p.N);
  const float e = (GREF(s.MC) - n) + s.var(V0);

  // Power reference ramp (no rate limit at Rp = 0) and opening reference ramp (held at Rg = 0).
  const float r = clamp_low_wins(s.var(V1), p.Pmin, p.Pmax) / p.TR;
  track_no_unlimited(s.k(S3), r, p.Rp / 100.0f);
  if (p.Rp == 0.0f) force_keep_derivative(s.k(S3), r);
  track_no_unlimited(s.k(S4), s.var(V2), p.Rg / 100.0f);

  // Regulator input: at no load the speed error alone; under load the deadbanded error with the
  // droop on the power, or on the PI output solved in closed form.
  float u = e;
  if (flag == 1) {
    const float ed = deadband(e, p.BM);
    if (p.control == 1)
      u = ed + (p.Bp / 100.0f) * (s.state(S3) - Pe / p.TR);
    else
      u = ((p.Bp / 100.0f) * (s.state(S4) - s.state(S2)) + ed) / ((p.Bp * g.Kp) / 100.0f + 1.0f);
  }

  // PI: the integral's bounds follow the proportional part, so Kp*u + S2 stays in [-1, 1].
  const float proportional = g.Kp * u;
  integrate(s.k(S2), proportional, g.Ti);
  const float S2v = clamp_state(s.k(S2), -1.0f - proportional, 1.0f - proportional);

  // Opening limiter, gate rate limits and bounds.
  const float y = clamp_low_wins(proportional + S2v, p.APMIN, p.APMAX);
  s.dstate(S6) = clamp_low_wins(s.state(S5), p.VCL, p.VOP);
  const float gate = clamp_state(s.k(S6), p.GMIN, p.GMAX);

  // Gate error through the mechanical deadband, then the gate regulator and the servo valve.
  const float d = deadband(y - gate, p.BM2);
  two_stage_servo(s.k(S5), s.var(V4), s.var(V5), d, p.KPG, p.TDG, p.KPSV, p.TDSV);

  // The plant gate, handed to the hydraulic plant model.
  s.var(V3) = p.gc(gate);
}

// ---- MODE 3 -------------------------------------------------------------------------------

void output(const Slot &s) {
  const Params p(s);
  s.var(V3) = p.gc(s.state(S6));
}

// ---- Texts --------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "TRATE [MW] Potencia nominal de la turbina",
    "TP [s] Constante de tiempo de medición de potencia",
    "Pmin [MW] Mínima potencia activa",
    "Pmax [MW] Máxima potencia activa",
    "Rp [%/s] Limitador de rampa de potencia",
    "Rg [%/s] Limitador de rampa de apertura",
    "Bp [%] Estatismo permanente",
    "N [pu] Órden del filtro derivativo de velocidad",
    "BM [pu] Banda muerta de medición de velocidad",
    "Kp_v [pu] Ganancia proporcional del regulador en vacio",
    "Ti_v [s] Tiempo integral del regulador en vacio",
    "Td_v [s] Tiempo derivativo del regulador en vacio",
    "Kp_c [pu] Ganancia proporcional del regulador en carga",
    "Ti_c [s] Tiempo integral del regulador en carga",
    "Td_c [s] Tiempo derivativo del regulador en carga",
    "BM2 [pu] Banda muerta mecánica",
    "APMAX [pu] Limitador de apertura máxima.",
    "APMIN [pu] Limitadore de apertura mínima.",
    "KPG [pu] Ganancia proporcional del regulador de apertura.",
    "TDG [s] Constante de tiempo derivativa del regulador de apertura.",
    "KPSV [pu] Ganancia proporcional del regulador de servoválvula.",
    "TDSV [s] Constante de tiempo derivativa del regulador de servoválvula.",
    "VOP [pu/s] Velocidad de apertura del distribuidor.",
    "VCL [pu/s] Velocidad de cierre del distribuidor.",
    "GMAX [pu] Apertura máxima.",
    "GMIN [pu] Apertura mínima.",
};
const char *const kIconTexts[] = {
    "Control: 0-Apertura, 1-Potencia",
    "NP Cantidad de puntos G vs GC.",
};
// The nine G vs GC pairs after the 26 scalar CONs.
const Series kPoints[] = {g_points(26, kGatePairs), gc_points(26, kGatePairs)};

const RecordRow kRecordRows[] = {icon_row(2, 9), con_rows(5)};

const Group kGroups[] = {
    {.titles =
         "  TRATE     TP        Pmin      Pmax      Rp        Rg        Bp        N         BM",
     .values = cons(1, 9)},
    {.titles = "  Kp_v      Ti_v      Td_v      Kp_c      Ti_c      Td_c      BM2       APmax",
     .values = cons(10, 8)},
    {.titles = "  APmin     KPG       TG        KPSV      TDSV      VOP       VCL       GMAX      "
               "GMIN",
     .values = cons(18, 9)},
    {.section = "-  PUNTOS G vs GC  -",
     .rule = "-------------------",
     .values = cons(27, 2 * kGatePairs, Fw(10, 3), 2)},
    {.titles = "  MODO      NP", .values = icons(1, 2, Iw(10))},
};

// The rating is tested as used; the closing rate is entered as a negative number.
const Rule kRules[] = {
    fails(" TRATE =", rating(1), lt(0.0f)),  fails(" TP =", con(2), lt(0.0f)),
    fails(" Pmin =", con(3), ge(con(4))),    fails(" Pmax =", con(4), lt(con(3))),
    fails(" Rp =", con(5), lt(0.0f)),        fails(" Rg =", con(6), lt(0.0f)),
    fails(" Bp =", con(7), lt(0.0f)),        fails(" N =", con(8), lt(0.0f)),
    fails(" BM =", con(9), lt(0.0f)),        fails(" Kp_v =", con(10), le(0.0f)),
    fails(" Ti_v =", con(11), lt(0.0f)),     fails(" Td_v =", con(12), lt(0.0f)),
    fails(" Kp_c =", con(13), le(0.0f)),     fails(" Ti_c =", con(14), lt(0.0f)),
    fails(" Td_c =", con(15), lt(0.0f)),     fails(" BM2 =", con(16), lt(0.0f)),
    fails(" APMAX =", con(17), le(con(18))), fails(" APMIN =", con(18), ge(con(17))),
    fails(" KPG =", con(19), le(0.0f)),      fails(" TDG =", con(20), lt(0.0f)),
    fails(" KPSV =", con(21), le(0.0f)),     fails(" TDSV =", con(22), lt(0.0f)),
    fails(" VOP =", con(23), le(0.0f)),      fails(" VCL =", con(24), ge(0.0f)),
    fails(" GMAX =", con(25), le(con(26))),  fails(" GMIN =", con(26), ge(con(25))),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts, .con_series = kPoints},
    .record = {.fixed = " 'ALSTOM_TSLG' 5 0      2 44 7 6", .rows = kRecordRows},
    .report = {.header = {.title = " ** ALSTOM_TSLG **  BUS X-- NAME --X BASEKV MC     ICONS     "
                                   "     CONS         STATES         VARS",
                          .bus_width = 23},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

namespace zov::models {
constinit const Model ALSTOM_TSLG =
    machine_model("ALSTOM_TSLG", kGovernor, {2, 44, 7, 6}, Dispatch::GuardFirst,
                  Guard::ReferenceZeroing, initialise, derivative, output, &kTexts);
} // namespace zov::models
