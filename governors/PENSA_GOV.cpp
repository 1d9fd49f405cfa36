// PENSA_GOV: governor of a unit with its valve actuator and a single-lag turbine (model type 5).
// It is the one governor that writes the unit's mechanical power itself; no hydraulic plant
// model stands behind it.
//
// Its initialisation fixes for the whole run which controller acts. Loaded (PELEC > 0.001): a
// power PID on the power error, which carries a permanent-droop term of the speed deviation with
// a positive sign, plus a speed channel P*ew that can only lower the command, by at most 1.
// Unloaded: a speed PID. The command drives the rate-limited valve actuator Kv; the valve
// position passes the turbine lag Tb, and the loss factor Fp turns it into mechanical power on
// the machine base. The integrators and the valve are clamped strictly (a state at its bound is
// left alone); the derivative actions are gains times the derivatives of first-order lags; no
// time constant is bypassed.
//
// Time constants, the droop and 1 - Fp are divisors the data check reports when they are 0; at
// run time such a divisor gives a finite result rather than NaN: a zero integral time holds its
// integrator, a zero lag follows its input (no derivative action), a zero droop adds no droop
// term and a loss factor of 1 gives no mechanical power.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

// States, from K.
constexpr int kSpeedPI = 0;     // S0 no-load PID integrator, within [Apmin, Apmax]
constexpr int kSpeedFilter = 1; // S1 no-load derivative filter, lag Td1 of the speed error
constexpr int kPowerPI = 2;     // S2 power PID integrator, within [Apmin, Apmax]
constexpr int kPowerFilter = 3; // S3 power derivative filter, lag Td2 of the power error
constexpr int kValve = 4;       // S4 valve position, within [Gmin, Gmax]
constexpr int kTurbine = 5;     // S5 turbine output before the loss correction, lag Tb of S4

// VAR cells, from L.
constexpr int vPowerSet = 0; // V0 power reference, MW (0 at no load)
constexpr int vSpeedSet = 1; // V1 speed reference, absolute speed

// INTICN(M): the controller fixed at initialisation.
constexpr int kNoLoadMode = 0;
constexpr int kLoadMode = 1;

// The parameters, CON(J) to CON(J+20), under their own names.
struct Parameters {
  const float Kp1, Ti1, Kd1, Td1, Apmax, Apmin, DB;
  const float P, DROOP, Kp2, Ti2, Kd2, Td2, Kv;
  const float Vop, Vcl, Gmax, Gmin, Tb, TRATE, Fp;

  explicit Parameters(const Slot &s)
      : Kp1(s.con(0)), Ti1(s.con(1)), Kd1(s.con(2)), Td1(s.con(3)), Apmax(s.con(4)),
        Apmin(s.con(5)), DB(s.con(6)), P(s.con(7)), DROOP(s.con(8)), Kp2(s.con(9)), Ti2(s.con(10)),
        Kd2(s.con(11)), Td2(s.con(12)), Kv(s.con(13)), Vop(s.con(14)), Vcl(s.con(15)),
        Gmax(s.con(16)), Gmin(s.con(17)), Tb(s.con(18)),
        TRATE(s.con(19) == 0.0f ? MBASE(s.MC) : s.con(19)), Fp(s.con(20)) {}
};

void initialise(const Slot &s) {
  const Parameters p(s);
  const int mc = s.MC;
  GREF(mc) = 0.0f;
  s.var(vSpeedSet) = 1.0f + SPEED(mc);
  if (PELEC(mc) > 0.001f) {
    s.inticn(0) = kLoadMode;
    const float g0 = PMECH(mc) * MBASE(mc) / p.TRATE * (1.0f - p.Fp) + p.Fp * (1.0f + SPEED(mc));
    s.state(kTurbine) = g0;
    s.state(kValve) = g0;
    s.var(vPowerSet) = PELEC(mc) * SBASE;
    s.state(kPowerPI) = g0;
    s.state(kSpeedPI) = 0.0f;
    s.state(kSpeedFilter) = 0.0f;
    s.state(kPowerFilter) = 0.0f;
  } else {
    s.inticn(0) = kNoLoadMode;
    s.var(vPowerSet) = 0.0f;
    s.state(kSpeedFilter) = 0.0f;
    const float g0 = p.Fp * (1.0f + SPEED(mc));
    s.state(kTurbine) = g0;
    s.state(kValve) = g0;
    s.state(kSpeedPI) = g0;
  }
}

// Load mode: the power PID with its droop term and the speed channel; returns the command.
float load_controller(const Slot &s, const Parameters &p) {
  const int mc = s.MC;
  // Speed channel: it can only lower the command, by at most 1. DB is carried in the data but
  // acts on no signal: the speed error enters unchanged.
  const float ew = s.var(vSpeedSet) - 1.0f - SPEED(mc);
  const float sc = fmax2(fmin2(p.P * ew, 0.0f), -1.0f);
  // Power error; the droop term enters with a positive sign (a speed rise raises the error).
  const float droop = p.DROOP == 0.0f ? 0.0f : 100.0f * SPEED(mc) / p.DROOP;
  const float eP = GREF(mc) - PELEC(mc) + s.var(vPowerSet) / SBASE + droop;
  integrate(s.k(kPowerPI), eP, p.Ti2);
  const float S2 = clamp_state_strict(s.k(kPowerPI), p.Apmin, p.Apmax);
  first_order_lag_zero_follows(s.k(kPowerFilter), eP, p.Td2);
  return derivative_of_lag(s.k(kPowerFilter), p.Kd2) + S2 + sc + p.Kp2 * eP;
}

// No-load mode: the speed PID; returns the command.
float no_load_controller(const Slot &s, const Parameters &p) {
  const int mc = s.MC;
  const float e0 = GREF(mc) - SPEED(mc) + (s.var(vSpeedSet) - 1.0f);
  integrate(s.k(kSpeedPI), e0, p.Ti1);
  const float S0 = clamp_state_strict(s.k(kSpeedPI), p.Apmin, p.Apmax);
  first_order_lag_zero_follows(s.k(kSpeedFilter), e0, p.Td1);
  return derivative_of_lag(s.k(kSpeedFilter), p.Kd1) + S0 + p.Kp1 * e0;
}

void derivatives(const Slot &s) {
  const Parameters p(s);
  const float c = s.inticn(0) == kLoadMode ? load_controller(s, p) : no_load_controller(s, p);

  // Valve actuator: rate-limited (the low bound wins), the position clamped strictly.
  s.dstate(kValve) = clamp_low_wins(p.Kv * (c - s.state(kValve)), p.Vcl, p.Vop);
  const float valve = clamp_state_strict(s.k(kValve), p.Gmin, p.Gmax);

  // Turbine lag.
  first_order_lag_zero_follows(s.k(kTurbine), valve, p.Tb);
}

// Mechanical power on the machine base through the loss factor; none with a loss factor of 1.
void outputs(const Slot &s) {
  const Parameters p(s);
  const int mc = s.MC;
  if (p.Fp == 1.0f) {
    PMECH(mc) = 0.0f;
    return;
  }
  PMECH(mc) = (s.state(kTurbine) - (1.0f + SPEED(mc)) * p.Fp) * p.TRATE / MBASE(mc) / (1.0f - p.Fp);
}

// ---- Texts ----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "Kp1 [pu] Ganancia proporcional en vacío",
    "Ti1 [s] Constante de tiempo integral en vacío",
    "Kd1 [s] Ganancia derivativa en vacío",
    "Td1 [s] Filtro derivativo en vacío",
    "Apmax [pu] Comando máximo de posición de válvula",
    "Apmin [pu] Comando mínimo de posición de válvula",
    "DB [pu] Banda muerta del error de velocidad",
    "P [pu] Ganancia proporcional control de velocidad en carga",
    "DROOP [%] Estatismo",
    "Kp2 [pu] Ganancia proporcional control de potencia",
    "Ti2 [s] Constante de tiempo integral control de potencia",
    "Kd2 [s] Ganancia derivativa control de potencia",
    "Td2 [s] Constante de tiempo derivativa control de potencia",
    "Kv [pu] Ganancia de actuador",
    "Vop [pu/s] Limitador de velocidad de apertura de válvula",
    "Vcl [pu/s] Limitador de velocidad de cierre de válvula",
    "Gmax [pu] Posición máxima de válvula",
    "Gmin [pu] Posición mínima de válvula",
    "Tb [s] Constante de tiempo de la turbina",
    "TRATE [MW] Potencia nominal de la turbina",
    "Fp [pu] Factor de pérdidas de la turbina",
};
const char *const kIconTexts[] = {" Uso Interno"};

// The ICON is always written as 0; then the CONs seven to a line, the last ending the record.
const RecordRow kRecordRows[] = {text_row("       0"), con_rows(7, "    ", "   /")};

const Group kGroups[] = {
    {.section = "- GOVERNOR PENSA",
     .titles = "  Kp1       Ti1        Kd1        Td1     Apmax     Apmin     DB",
     .values = cons(1, 7)},
    {.titles = "  P        DROOP       Kp2       Ti2        Kd2      Td2       Kv",
     .values = cons(8, 7)},
    {.titles = "  Vop       Vcl       Gmax     Gmin          Tb     TRATE     Fp",
     .values = cons(15, 7)},
};

// The rule on the first gain under its historical label, then the divisors that must not be 0.
const Rule kRules[] = {
    fails(" TTV =", con(1), lt(two_delt_bound())),
    fails(" Ti1 =", con(2), eq(0.0f)),
    fails(" Td1 =", con(4), eq(0.0f)),
    fails(" DROOP =", con(9), eq(0.0f)),
    fails(" Ti2 =", con(11), eq(0.0f)),
    fails(" Td2 =", con(13), eq(0.0f)),
    fails(" Tb =", con(19), eq(0.0f)),
    fails(" Fp =", con(21), eq(1.0f)),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .icons = kIconTexts},
    .record = {.fixed = " 'PENSA_GOV' 5 0    1 21 6 2", .rows = kRecordRows, .end = nullptr},
    .report = {.groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model PENSA_GOV;
constinit const Model PENSA_GOV =
    machine_model("PENSA_GOV", kGovernor, {1, 21, 6, 2}, Dispatch::DescriptionsFirst,
                  Guard::OffLineReturn, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
