// GOV_REIVAX_RTVX: governor of a hydro unit whose turbine is positioned by an injector and a
// deflector, the conduits and the mechanical power being simulated by the unit's hydraulic plant
// model.
//
// The speed error, after a deadband and a lead-lag filter, drives the servo emulator: an
// integrator of gain KW whose input also carries the permanent-droop power error and the
// transient-droop feedback, and whose output GSET is the injector set-point. Two position loops of
// one shape follow it: the injector loop (PI regulator, integrating servomotor, measurement
// lead-lag) moves the injector position G towards GSET, and the deflector loop moves the deflector
// position D towards the deflector characteristic D = f(GSET). The plant reads the gate GC, the
// injector position through the curve GC = f(G), in VAR(L+3) and the deflector output
// min(KINV*D, 1) in VAR(L+4).
#include "blocks/blocks.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::models {
namespace {

// States, from K.
constexpr int kPower = 0;          // S0 filtered electrical power, pu of Tb
constexpr int kSpeedRef = 1;       // S1 speed reference after its rate limits, absolute speed
constexpr int kPowerRef = 2;       // S2 power reference after its filter and rate limits, pu of Tb
constexpr int kSpeedFilter = 3;    // S3 speed-error lead-lag
constexpr int kDroop = 4;          // S4 transient-droop washout
constexpr int kServo = 5;          // S5 GSET, the servo emulator output, within [LI, RL]
constexpr int kInjectorPI = 6;     // S6 injector regulator integrator, within [LGI, LGS]
constexpr int kInjector = 7;       // S7 G, the injector position, within [0, 1]
constexpr int kInjectorMeas = 8;   // S8 injector measurement lead-lag
constexpr int kDeflectorPI = 9;    // S9 deflector regulator integrator, within [LDI, LDS]
constexpr int kDeflector = 10;     // S10 D, the deflector position, within [0, 1]
constexpr int kDeflectorMeas = 11; // S11 deflector measurement lead-lag

// VAR cells, from L.
constexpr int vSpeedSet = 0;     // V0 speed reference, absolute speed
constexpr int vPowerSet = 1;     // V1 power reference, MW
constexpr int vGSET = 2;         // V2 GSET as last computed
constexpr int vGate = 3;         // GATE, the plant gate: the gate hand-over cell
constexpr int vDeflector = 4;    // DEFL, the deflector output: the deflector hand-over cell
constexpr int vDeflectorSet = 5; // V5 deflector set-point

constexpr int kPoints = 10; // points of each characteristic

// The parameters, CON(J) to CON(J+73), under their own names.
struct Parameters {
  const float TRATE, RWMIN, RWMAX, BM, TN, TF, TG, RPMIN, RPMAX;
  const float EP, BT, TD, KW, REFLIM, LI;
  const float KPD, KID, LDI, LDS, KDE, DMIN, DMAX, KINV, TDV, TDT;
  const float KPG, KIG, LGI, LGS, KGE, GMIN, GMAX, TAV, TAT;
  const Curve deflector; // D = f(GSET): XD1..XD10, YD1..YD10
  const Curve gate;      // GC = f(G): XG1..XG10, YG1..YG10

  explicit Parameters(const Slot &s)
      : TRATE(s.con(0)), RWMIN(s.con(1)), RWMAX(s.con(2)), BM(s.con(3)), TN(s.con(4)), TF(s.con(5)),
        TG(s.con(6)), RPMIN(s.con(7)), RPMAX(s.con(8)), EP(s.con(9)), BT(s.con(10)), TD(s.con(11)),
        KW(s.con(12)), REFLIM(s.con(13)), LI(s.con(14)), KPD(s.con(15)), KID(s.con(16)),
        LDI(s.con(17)), LDS(s.con(18)), KDE(s.con(19)), DMIN(s.con(20)), DMAX(s.con(21)),
        KINV(s.con(22)), TDV(s.con(23)), TDT(s.con(24)), KPG(s.con(25)), KIG(s.con(26)),
        LGI(s.con(27)), LGS(s.con(28)), KGE(s.con(29)), GMIN(s.con(30)), GMAX(s.con(31)),
        TAV(s.con(32)), TAT(s.con(33)), deflector(columns(&s.con(34), &s.con(44))),
        gate(columns(&s.con(54), &s.con(64))) {}

  // Tb, the turbine base: TRATE, or the machine base when TRATE is exactly 0.
  float Tb(const Slot &s) const { return TRATE == 0.0f ? MBASE(s.MC) : TRATE; }
  // RL, the servo emulator's upper limit: REFLIM, or 0 while the machine is off line (trip
  // closing; NUMTRM = 0 counts as on line).
  float RL(const Slot &s) const { return NUMTRM(s.MC) < 0 ? 0.0f : REFLIM; }

  // The two characteristics, origin tables from 0 with the first ordinate as fallback.
  float deflector_setpoint(float gset) const {
    return origin_table(deflector, kPoints, gset, 0.0f, deflector.Y(1));
  }
  float plant_gate(float g) const { return origin_table(gate, kPoints, g, 0.0f, gate.Y(1)); }
  // The injector position that gives a plant gate, read back through the gate curve.
  float injector_for_gate(float gc) const {
    return origin_table(inverse(gate), kPoints, gc, 0.0f, gate.X(1));
  }
  // The deflector output handed to the plant.
  float deflector_output(float d) const { return fmin2(KINV * d, 1.0f); }
};

// MODE 1: every block at steady state for the plant's preset gate and the present speed and
// power, on line or off line alike. The gate cell keeps the preset; the deflector cell takes this
// model's own deflector output in place of the plant's preset 1.0.
void initialise(const Slot &s) {
  const Parameters p(s);
  const float Tb = p.Tb(s);

  // Injector: the position that gives the preset gate; its loop at rest.
  const float G0 = p.injector_for_gate(s.var(vGate));
  s.state(kInjector) = G0;
  lead_lag_init_products(s.k(kInjectorMeas), G0, p.TAV, p.TAT);
  s.state(kInjectorPI) = 0.0f;
  s.var(vGSET) = G0;

  // Deflector: at its characteristic of GSET; its loop at rest.
  s.var(vDeflectorSet) = p.deflector_setpoint(s.var(vGSET));
  const float D0 = s.var(vDeflectorSet);
  s.state(kDeflector) = D0;
  lead_lag_init_products(s.k(kDeflectorMeas), D0, p.TDV, p.TDT);
  s.state(kDeflectorPI) = 0.0f;
  s.var(vDeflector) = p.deflector_output(D0);

  // Servo emulator at the injector set-point.
  s.state(kServo) = s.var(vGSET);

  // Speed reference at the present speed, no speed error.
  s.var(vSpeedSet) = 1.0f + SPEED(s.MC);
  s.state(kSpeedRef) = s.var(vSpeedSet);
  s.state(kSpeedFilter) = 0.0f;

  // Power reference at the present power.
  const float P0 = SBASE * PELEC(s.MC) / Tb;
  s.state(kPower) = P0;
  s.state(kPowerRef) = P0;
  s.var(vPowerSet) = Tb * P0;

  // Transient droop at rest: its washout output is 0.
  s.state(kDroop) = s.state(kServo) - P0;
}

// MODE 2: the derivatives, in signal order.
void derivatives(const Slot &s) {
  const Parameters p(s);
  const float Tb = p.Tb(s);
  const float RL = p.RL(s);

  // Electrical power filter.
  const float Pe = SBASE * PELEC(s.MC) / Tb;
  const float P = lag(s.k(kPower), Pe, p.TF);

  // Power reference: filtered through TG at the rates RPMIN..RPMAX, or followed at once.
  const float Pr = s.var(vPowerSet) / Tb;
  if (bypassed(p.TG))
    force(s.k(kPowerRef), Pr);
  else
    track_signed(s.k(kPowerRef), Pr, p.TG, p.RPMIN, p.RPMAX);
  const float Pref = s.state(kPowerRef);

  // Speed reference, at the rates RWMIN..RWMAX.
  track_signed(s.k(kSpeedRef), s.var(vSpeedSet), DELT, p.RWMIN, p.RWMAX);

  // Speed error through the deadband and the lead-lag (1 + s TN)/(1 + s TN/10), which runs only
  // while its lag is above 0 and otherwise passes the error. The measurement lead-lags below run
  // only while TAT, TDT are above 0.
  const float e = deadband(s.state(kSpeedRef) - 1.0f - SPEED(s.MC), p.BM);
  const float y = lead_lag(s.k(kSpeedFilter), e, p.TN, p.TN / 10.0f, LeadLagBypass::UnlessPositive);

  // Transient droop: washout of the limited GSET minus the power reference, its state set to 0
  // while bypassed; the feedback is BT times the washout output TD*dx/dt.
  const float u = clamp_high_wins(s.state(kServo), p.LI, RL) - Pref;
  washout(s.k(kDroop), u, p.TD, Forcing::ToZero);
  const float droop = derivative_of_lag(s.k(kDroop), p.BT * p.TD);

  // Servo emulator.
  s.dstate(kServo) = p.KW * (p.EP * (Pref - P) - droop + y);
  s.var(vGSET) = clamp_state(s.k(kServo), p.LI, RL);

  // Deflector set-point.
  s.var(vDeflectorSet) = p.deflector_setpoint(s.var(vGSET));

  // Measured positions, from the states as they stand now.
  const float yG = lead_lag_out(s.k(kInjectorMeas), s.state(kInjector), p.TAV, p.TAT,
                                LeadLagBypass::UnlessPositive);
  const float yD = lead_lag_out(s.k(kDeflectorMeas), s.state(kDeflector), p.TDV, p.TDT,
                                LeadLagBypass::UnlessPositive);

  // Injector loop: PI regulator, limited output, integrating servomotor, measurement.
  const float eG = s.var(vGSET) - yG;
  s.dstate(kInjectorPI) = p.KIG * eG;
  const float iG = clamp_state(s.k(kInjectorPI), p.LGI, p.LGS);
  const float cG = clamp_high_wins(p.KPG * eG + iG, p.GMIN, p.GMAX);
  s.dstate(kInjector) = p.KGE * cG;
  const float G = clamp_state(s.k(kInjector), 0.0f, 1.0f);
  lead_lag(s.k(kInjectorMeas), G, p.TAV, p.TAT, LeadLagBypass::UnlessPositive);
  s.var(vGate) = p.plant_gate(G);

  // Deflector loop, of the same shape.
  const float eD = s.var(vDeflectorSet) - yD;
  s.dstate(kDeflectorPI) = p.KID * eD;
  const float iD = clamp_state(s.k(kDeflectorPI), p.LDI, p.LDS);
  const float cD = clamp_high_wins(p.KPD * eD + iD, p.DMIN, p.DMAX);
  s.dstate(kDeflector) = p.KDE * cD;
  const float D = clamp_state(s.k(kDeflector), 0.0f, 1.0f);
  lead_lag(s.k(kDeflectorMeas), D, p.TDV, p.TDT, LeadLagBypass::UnlessPositive);
  s.var(vDeflector) = p.deflector_output(D);
}

// MODE 3: the two hand-over cells from the positions; no state is written.
void outputs(const Slot &s) {
  const Parameters p(s);
  s.var(vGate) = p.plant_gate(s.state(kInjector));
  s.var(vDeflector) = p.deflector_output(s.state(kDeflector));
}

// ---- Texts -----------------------------------------------------------------------------------

// Parameter descriptions: the 34 scalar CONs, then the four curves' points built in loops.
const char *const kConTexts[] = {
    "TRATE [MW] Potencia base control.",
    "RWMIN [pu/s] Máxima tasa de decremento de referencia vel.",
    "RWMAX [pu/s] Máxima tasa de incremento de referencia vel.",
    "BM [pu] Banda muerta de velocidad .",
    "TN [s] Constante de tiempo del filtro de velocidad .",
    "TF [s] Constante de tiempo del filtro de potencia .",
    "TG [s] Constante de tiempo del filtro de referencia de potencia .",
    "RPMIN [pu/s] Máxima tasa de decremento de potencia .",
    "RPMAX [pu/s] Máxima tasa de incremento de potencia .",
    "EP [pu] Estatismo permanente .",
    "BT [pu] Estatismo transitorio .",
    "TD [s] Constante de tiempo del filtro de estatismo transitorio .",
    "KW [pu] Ganancia del emulador de servo .",
    "REFLIM [pu] Límite superior del emulador del servo .",
    "LI [pu] Límite inferior del emulador del servo .",
    "KPD [pu] Ganancia proporcional del regulador del  deflector.",
    "KID [pu] Ganancia integral del regulador del deflector.",
    "LDI [pu] Límite inferior del integrador del regulador  deflector.",
    "LDS [pu] Límite superior del integrador del regulador deflector.",
    "KDE [pu] Ganancia del deflector.",
    "DMIN [pu] Posición mínima consigna deflector.",
    "DMAX [pu] Posición máxima consigna deflector.",
    "KINV [pu] Ganancia salida deflector.",
    "TDV [s] Cte tiempo adelanto de la medición del deflector.",
    "TDT [s] Cte tiempo atraso de la medición del deflector.",
    "KPG [pu] Ganancia proporcional del regulador del inyector .",
    "KIG [pu] Ganancia integral del regulador del inyector .",
    "LGI [pu] Límite inferior del integrador del regulador  inyector.",
    "LGS [pu] Límite superior del integrador del regulador inyector.",
    "KGE [pu] Ganancia del servomotor del inyector .",
    "GMIN [pu] Mínima consigna apertura de inyector .",
    "GMAX [pu] Máxima consigna apertura de inyector .",
    "TAV [s] Cte tiempo adelanto de la medición de inyector .",
    "TAT [s] Cte tiempo atraso de la medición de inyector .",
};
// "XD1 [pu] Valor X1 curva D = f(GSET)." ... "YG10 [pu] Valor Y10 curva GC = f(G)."
const Series kPointTexts[] = {
    {35, 1, kPoints, "XD", " [pu] Valor X", " curva D = f(GSET).", 1, Number::Plain},
    {45, 1, kPoints, "YD", " [pu] Valor Y", " curva D = f(GSET).", 1, Number::Plain},
    {55, 1, kPoints, "XG", " [pu] Valor X", " curva GC = f(G).", 1, Number::Plain},
    {65, 1, kPoints, "YG", " [pu] Valor Y", " curva GC = f(G).", 1, Number::Plain},
};

// Data record: CON 1 to 74 five to a line.
const RecordRow kRecordRows[] = {con_rows(5)};

// Parameter table: nine blocks of up to nine CONs.
const Group kGroups[] = {
    {.section = "- SISTEMA DE CONTROL DE TURBINA",
     .titles = " TRATE     RWMIN     RWMAX     BM      TN       TF     TG     RPMIN     RPMAX",
     .values = cons(1, 9)},
    {.titles = " EP        BT        TD        KW      REFLIM   LI     KPD    KID       LDI",
     .values = cons(10, 9)},
    {.titles = " LDS       KDE       DMIN      DMAX    KINV     TDV    TDT    KPG       KIG ",
     .values = cons(19, 9)},
    {.titles = " LGI       LGS       KGE       GMIN    GMAX     TAV    TAT    XD1       XD2",
     .values = cons(28, 9)},
    {.titles = " XD3       XD4       XD5       XD6     XD7      XD8    XD9    XD10      YD1",
     .values = cons(37, 9)},
    {.titles = " YD2       YD3       YD4       YD5     YD6      YD7    YD8    YD9       YD10",
     .values = cons(46, 9)},
    {.titles = " XG1       XG2       XG3       XG4     XG5      XG6    XG7    XG8       XG9",
     .values = cons(55, 9)},
    {.titles = " XG10      YG1       YG2       YG3     YG4      YG5    YG6    YG7       YG8",
     .values = cons(64, 9)},
    {.titles = " YG9       YG10", .values = cons(73, 2)},
};

// Data check: time constants not negative, limits and curve points strictly ascending.
const Rule kRules[] = {
    fails(" TF =", con(6), lt(0.0f)),
    fails(" TG =", con(7), lt(0.0f)),
    fails(" TN =", con(5), lt(0.0f)),
    fails(" TD =", con(12), lt(0.0f)),
    fails(" TAT =", con(34), lt(0.0f)),
    fails(" TDT =", con(25), lt(0.0f)),
    also(fails(" REFLIM  =", con(14), le(con(15))), " LI  =", con(15)),
    also(fails(" LDS  =", con(19), le(con(18))), " LDI  =", con(18)),
    also(fails(" LGS  =", con(29), le(con(28))), " LGI  =", con(28)),
    also(fails(" GMAX  =", con(32), le(con(31))), " GMIN  =", con(31)),
    also(fails(" DMAX  =", con(22), le(con(21))), " DMIN  =", con(21)),
    fails(" XD2  =", con(36), le(con(35))),
    fails(" XD3  =", con(37), le(con(36))),
    fails(" XD4  =", con(38), le(con(37))),
    fails(" XD5  =", con(39), le(con(38))),
    fails(" XD6  =", con(40), le(con(39))),
    fails(" XD7  =", con(41), le(con(40))),
    fails(" XD8  =", con(42), le(con(41))),
    fails(" XD9  =", con(43), le(con(42))),
    fails(" XD10  =", con(44), le(con(43))),
    fails(" YD2  =", con(46), le(con(45))),
    fails(" YD3  =", con(47), le(con(46))),
    fails(" YD4  =", con(48), le(con(47))),
    fails(" YD5  =", con(49), le(con(48))),
    fails(" YD6  =", con(50), le(con(49))),
    fails(" YD7  =", con(51), le(con(50))),
    fails(" YD8  =", con(52), le(con(51))),
    fails(" YD9  =", con(53), le(con(52))),
    fails(" YD10  =", con(54), le(con(53))),
    fails(" XG2  =", con(56), le(con(55))),
    fails(" XG3  =", con(57), le(con(56))),
    fails(" XG4  =", con(58), le(con(57))),
    fails(" XG5  =", con(59), le(con(58))),
    fails(" XG6  =", con(60), le(con(59))),
    fails(" XG7  =", con(61), le(con(60))),
    fails(" XG8  =", con(62), le(con(61))),
    fails(" XG9  =", con(63), le(con(62))),
    fails(" XG10  =", con(64), le(con(63))),
    fails(" YG2  =", con(66), le(con(65))),
    fails(" YG3  =", con(67), le(con(66))),
    fails(" YG4  =", con(68), le(con(67))),
    fails(" YG5  =", con(69), le(con(68))),
    fails(" YG6  =", con(70), le(con(69))),
    fails(" YG7  =", con(71), le(con(70))),
    fails(" YG8  =", con(72), le(con(71))),
    fails(" YG9  =", con(73), le(con(72))),
    fails(" YG10  =", con(74), le(con(73))),
};

const Texts kTexts{
    .descriptions = {.cons = kConTexts, .con_series = kPointTexts},
    .record = {.fixed = " 'GOV_REIVAX_RTVX' 5 0    0 74 12 6", .rows = kRecordRows},
    .report = {.groups = kGroups},
    // The check always ends with the parameter report, with no all-clear line.
    .check = {.rules = kRules, .end = CheckEnd::ReportAlways},
};

} // namespace

extern const Model GOV_REIVAX_RTVX;
constinit const Model GOV_REIVAX_RTVX =
    machine_model("GOV_REIVAX_RTVX", kGovernor, {0, 74, 12, 6}, Dispatch::DescriptionsFirst,
                  Guard::MidTermOnly, initialise, derivatives, outputs, &kTexts);

} // namespace zov::models
