// FUJI_GOV1: electronic governor of a hydro unit whose conduits and mechanical power are simulated
// by the unit's hydraulic plant model. Its output is the distributor position, the gate, which it
// hands to the plant in VAR(L+1) in its output step only, without a characteristic.
//
// Signal chain: speed error I (deadband around the absolute speed reference GREF) -> electronic
// servo S1, integrating the washout of I, the transient droop on the opening order and on the
// feed-forward, the feed-forward washout, I and the permanent-droop power error, within the
// opening limiter [APMIN, APMAX] -> valve controller (proportional Tx1, integral S5, washout
// derivative of S6) on the opening order minus the gate -> distributor lag S7 -> opening and
// closing speeds over Tv -> gate S8 within [Gmin, Gmax] -> plant gate V1.
//
// The lags of this governor freeze at or below 2*DELT: their derivative is 0 and the state holds,
// so each washout output T*dS is 0. The distributor lag instead follows its input at once there.
//
// States: S0 lag (TN) of I, S1 opening order, S2 lag (Td) of S1, S3 lag (Tdcyl) of the
// feed-forward, S4 lag (Txp) of the feed-forward, S5 valve controller integral, S6 lag (Tdn) of
// the valve error, S7 distributor speed order, S8 gate.
// VARs: V0 power reference [MW], V1 the gate, the hand-over cell. GREF(MC) is the speed reference.
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

// States, from K.
constexpr int S0 = 0, S1 = 1, S2 = 2, S3 = 3, S4 = 4, S5 = 5, S6 = 6, S7 = 7, S8 = 8;
// VAR cells, from L.
constexpr int vPowerRef = 0; // V0 power reference, MW
constexpr int vGate = 1;     // GATE: the gate hand-over cell

// The parameters, CON(J) to CON(J+20), under their own names; TRATE, APMAX and APMIN as used.
struct Parameters {
  const float BM, TN, bp, bt, Tx, APMAX, APMIN, Td, Tdcyl, Txp, Tx1, Tx2, Tdn, Tdg;
  const float Vop, Vcl, Tv, Gmax, Gmin, Ap, TRATE;

  explicit Parameters(const Slot &s)
      : BM(s.con(0)), TN(s.con(1)), bp(s.con(2)), bt(s.con(3)), Tx(s.con(4)),
        // The opening limiter closes to 0 while the machine is off line (NUMTRM = 0 included).
        APMAX(NUMTRM(s.MC) > 0 ? s.con(5) : 0.0f), APMIN(NUMTRM(s.MC) > 0 ? s.con(6) : 0.0f),
        Td(s.con(7)), Tdcyl(s.con(8)), Txp(s.con(9)), Tx1(s.con(10)), Tx2(s.con(11)),
        Tdn(s.con(12)), Tdg(s.con(13)), Vop(s.con(14)), Vcl(s.con(15)), Tv(s.con(16)),
        Gmax(s.con(17)), Gmin(s.con(18)), Ap(s.con(19)),
        // The turbine rating, or the machine base when it is exactly 0.
        TRATE(s.con(20) == 0.0f ? MBASE(s.MC) : s.con(20)) {}
};

// MODE 1: every block at steady state for the plant's preset gate and the present power; the
// speed reference GREF at 1. On line or off line alike; the gate cell keeps the preset.
void initialise(const Slot &s) {
  const Parameters p(s);
  const float G0 = s.var(vGate);
  GREF(s.MC) = 1.0f;
  const float P0 = SBASE * PELEC(s.MC);
  s.var(vPowerRef) = P0;

  lag_init(s.k(S0), 0.0f);
  s.state(S1) = G0;
  lag_init(s.k(S2), G0);
  lag_init(s.k(S3), p.Ap * P0 / p.TRATE);
  lag_init(s.k(S4), p.Ap * P0 / p.TRATE);
  s.state(S5) = 0.0f;
  lag_init(s.k(S6), 0.0f);
  s.state(S7) = 0.0f;
  s.state(S8) = G0;
}

// MODE 2: the derivatives, in signal order. The gate cell is left to the output step.
void derivatives(const Slot &s) {
  const Parameters p(s);
  const float V0 = s.var(vPowerRef);

  // Speed error around the reference, power error and feed-forward, per unit of TRATE.
  const float I = deadband_reference(GREF(s.MC), SPEED(s.MC), p.BM);
  const float dP = V0 / p.TRATE - SBASE * PELEC(s.MC) / p.TRATE;
  const float FF = p.Ap * V0 / p.TRATE;

  // The washout lags, frozen at or below 2*DELT.
  lag(s.k(S0), I, p.TN, Bypass::Inclusive, Forcing::Freeze);
  lag(s.k(S2), s.state(S1), p.Td, Bypass::Inclusive, Forcing::Freeze);
  lag(s.k(S3), FF, p.Tdcyl, Bypass::Inclusive, Forcing::Freeze);
  lag(s.k(S4), FF, p.Txp, Bypass::Inclusive, Forcing::Freeze);
  const float washout_I = derivative_of_lag(s.k(S0), p.TN);
  const float droop_S1 = derivative_of_lag(s.k(S2), p.Td);
  const float droop_FF = derivative_of_lag(s.k(S3), p.Tdcyl);
  const float washout_FF = derivative_of_lag(s.k(S4), p.Txp);

  // Electronic servo: the opening order within the opening limiter.
  s.dstate(S1) =
      (washout_I - (droop_S1 - droop_FF) * p.bt / 100.0f + washout_FF + I + dP * p.bp / 100.0f) /
      above_2delt_or_delt(p.Tx);
  const float order = clamp_state(s.k(S1), p.APMIN, p.APMAX);

  // Valve controller on the opening order minus the gate.
  const float ev = order - s.state(S8);
  integrate(s.k(S5), ev, above_2delt_or_delt(p.Tx2));
  lag(s.k(S6), ev, p.Tdn, Bypass::Inclusive, Forcing::Freeze);
  const float derivative = derivative_of_lag(s.k(S6), p.Tdn);
  const float uv = p.Tx1 * ev + s.state(S5) + derivative;

  // Distributor: a lag of uv, its difference formed term by term; at or below 2*DELT it follows
  // uv at once.
  if (bypassed(p.Tdg))
    force(s.k(S7), uv);
  else
    s.dstate(S7) = (s.state(S5) - s.state(S7) + p.Tx1 * ev + derivative) / p.Tdg;

  // Gate: the distributor speed within the closing and opening speeds, over Tv; a Tv of exactly
  // 0 would turn a speed of 0 into 0/0, so the gate then holds.
  integrate(s.k(S8), clamp_low_wins(s.state(S7), p.Vcl, p.Vop), p.Tv);
  clamp_state(s.k(S8), p.Gmin, p.Gmax);
}

// MODE 3: the gate to the plant; nothing else is written.
void outputs(const Slot &s) { s.var(vGate) = s.state(S8); }

// ---- Texts -----------------------------------------------------------------------------------

const char *const kConTexts[] = {
    "BM [pu] Banda muerta de medición de velocidad",
    "TN [s] Constante de tiempo del filtro washout",
    "bp [%] Estatismo permanente",
    "bt [%] Estatismo transitorio",
    "Tx [s] Constante de tiempo del servo electrónico",
    "APMAX [pu] Limitador de apertura máxima",
    "APMIN [pu] Limitador de apertura mínima",
    "Td [s] Constante de tiempo del estatismo transitorio",
    "Tdcyl [s] Constante de tiempo del filtro washout",
    "Txp [s] Constante de tiempo del filtro washout",
    "Tx1 [pu] Ganancia proporcional del controlador de válvula",
    "Tx2 [s] Constante de tiempo integral del controlador de válvula",
    "Tdn [s] Constante de tiempo derivativa del controlador de válvula",
    "Tdg [s] Constante de tiempo del distribuidor",
    "Vop [pu/s] Velocidad de apertura del distribuidor",
    "Vcl [pu/s] Velocidad de cierre del distribuidor",
    "Tv [s] Constante de tiempo de la válvula",
    "Gmax [pu] Apertura máxima",
    "Gmin [pu] Apertura mínima",
    "Ap [pu] Ganancia proporcional del lazo feedforward",
    "TRATE [MW] Potencia nominal de la turbina",
};

// Data record: CON 1 to 20 five to a line, then CON 21.
const RecordRow kRecordRows[] = {con_rows(5)};

// Parameter table: three blocks of seven CONs, as stored.
const Group kGroups[] = {
    {.section = "- GOVERNOR",
     .titles = "    BM        TN        bp       bt        Tx       APMAX     APMIN",
     .values = cons(1, 7)},
    {.titles = "    Td      Tdcyl      Txp       Tx1       Tx2       Tdn       Tdg",
     .values = cons(8, 7)},
    {.titles = "   Vop       Vcl       Tv       Gmax      Gmin        Ap     TRATE",
     .values = cons(15, 7)},
};

// Data check: the valve time constant Tv divides the gate speed in every derivative step; below
// 2*DELT (0 above all) it is suspicious.
const Rule kRules[] = {
    fails(" TTV =", con(17), lt(two_delt_bound())),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts},
    .record = {.fixed = " 'FUJI_GOV1' 5 0    0 21 9 2", .rows = kRecordRows},
    .report = {.header = {.title = " ** FUJI_GOV1 **  BUS X -- NAME --X    BASEKV MC     CONS"
                                   "         STATES         VARS",
                          .bus_blanks = 5,
                          .bus_width = 18,
                          .name_blanks = 3,
                          .ranges = Ranges::NoIcons},
               .groups = kGroups},
    .check = {.rules = kRules},
};

} // namespace

extern const Model FUJI_GOV1;
constinit const Model FUJI_GOV1 =
    machine_model("FUJI_GOV1", kGovernor, {0, 21, 9, 2}, Dispatch::DescriptionsFirst,
                  Guard::MidTermOnly, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
