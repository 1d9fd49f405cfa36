// TOSHIBA_D_AVR through the stand-in engine, the unit held at its operating point: flat starts of
// the three stages, the floored lag, the regulator's step response, the UEL bound, the latched
// timer limiters OEL and VPFL with their messages, the output-step floor, a unit without voltage
// or gain, the data record read back, the data check and the slot confinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers.
// clang-format off
enum : int {
  cVREFMAX = 1, cVREFMIN = 2, cTU = 3, cTP = 4, cTQ = 5, cTF = 6, cK1 = 7, cK2 = 8, cK = 9,
  cT1 = 10, cT2 = 11, cVRMAX = 12, cVRMIN = 13, cTR = 14, cTIF = 15, cKP = 16, cKA = 20,
  cKC = 22, cUEL_KF = 34, cUEL_TF = 35, cOEL_Imax = 36, cOEL_set = 37, cOEL_hys = 38, cOEL_T = 39,
  cOEL_Toff = 40, cVPFL_Vmax = 45, cVPFL_set = 46, cVPFL_T = 48, cVPFL_Toff = 49,
};
// clang-format on
enum : int { iTIPO = 1, iUEL = 2, iOEL = 3, iVPFL = 4 };

// States, VAR cells and flags.
enum : int { x0 = 0, x1 = 1, x2 = 2, x3 = 3, x5 = 5, x6 = 6, x7 = 7, x8 = 8, x10 = 10 };
enum : int { vY = 0, vIFB = 1, vUel = 2, vOel = 3, vVpfl = 4, vOelOff = 5, vVpflOff = 6 };
enum : int { fOelLatch = 0, fOelActive = 1, fVpflLatch = 2, fVpflActive = 3 };

// A unit at P = 0.375, Q = 0.5 on its 100 MVA base at 1 pu voltage, field current 1.8. The static
// source is the terminal voltage (KP 1) through an unloaded bridge (KC 0): VE = FEX = 1 and
// VR0 = 1.8. No droop, every measurement lag bypassed, the limiters off and idle if on.
struct Data {
  int icon[5] = {0, 0, 0, 0, 0}; // ICON 1..4 (index 0 unused)
  float con[54] = {
      0.0f,
      // 1-15 regulator
      1.2f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 4.0f, 5.0f, -5.0f, 0.0f, 0.0f,
      // 16-30 exciter
      1.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 3.0f, 0.1f, 4.0f, 0.3f,
      // 31-35 UEL
      1.0f, 0.2f, 1.0f, 0.0f, 0.0f,
      // 36-44 OEL
      2.0f, 0.125f, -0.0625f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f,
      // 45-53 VPFL
      1.0f, 0.125f, -0.0625f, 0.25f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f};
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'TOSHIBA_D_AVR' 4 0 4 53 13 7", icon, con);
  }
};

constexpr float kDelt = 0.0078125f; // a power of two: TIME steps exactly

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float p = 37.5f, float mbase = 100.0f)
      : UnitBench(d.record(), {zov::test::unit(p, 50.0f * mbase / 100.0f, 1.8f, mbase)}, kDelt) {}
};

std::string event(const char *what, const char *time) {
  return std::string(" TOSHIBA_D_AVR en la barra     101 [PLANTA U1   13.800] unidad 1  ") + what +
         " a los " + time + " s.";
}

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(ToshibaDAvr, FlatStartOfEachStageWithItsLimitersIdle) {
  // The measurement lags in use, the UEL with its stabilizing lag (UEL.KF 0.5), OEL and VPFL on and
  // idle. VR0/K + V gives back VR0/K to rounding only, so the derivatives are 0 to rounding; the
  // stabilizing lag, fed with UEL.KF*VR, stays at rest with the regulator.
  for (int tipo : {0, 1, 2}) {
    Data d;
    d.icon[iTIPO] = tipo;
    for (int i : {iUEL, iOEL, iVPFL}) d.icon[i] = 1;
    for (int n : {cTU, cTP, cTQ, cTF, cTR, cTIF}) d.con[n] = 0.05f;
    d.con[cK1] = d.con[cK2] = 0.01f;
    d.con[cUEL_KF] = 0.5f;
    d.con[cUEL_TF] = 1.0f;
    d.con[cOEL_Imax] = 3.0f; // above the brushless stages' field currents
    d.con[cKC] = 0.1f;
    d.con[cVREFMAX] = 1.5f;
    Bench b(d, 0.5f); // practically unloaded: the VPFL is enabled
    b.e.confine = true;
    b.e.initialise();
    EXPECT_EQ(b.S(x5), 0.5f * b.S(x2)) << tipo;
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      for (int n = 0; n < 13; ++n) ASSERT_NEAR(b.dS(n), 0.0f, 1e-5f) << tipo << " x" << n;
      ASSERT_NEAR(EFD(1), 1.8f, 1e-5f) << tipo;
    }
    EXPECT_EQ(b.V(vOel), 0.0f);
    EXPECT_EQ(b.V(vVpfl), 0.0f);
    for (int f : {fOelLatch, fOelActive, fVpflLatch, fVpflActive}) EXPECT_EQ(b.F(f), 0) << f;
    EXPECT_TRUE(b.messages.empty()) << b.messages[0];
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

TEST(ToshibaDAvr, InitialisationFaults) {
  Data d;
  d.con[cKP] = 0.0f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.S(x2), 1.8f);
  const std::vector<std::string> vb = {" TOSHIBA_D_AVR en la barra     101 [PLANTA U1   13.800] "
                                       "unidad 1  error de inicialización: VB = 0."};
  EXPECT_EQ(b.messages, vb);
  Data k;
  k.icon[iTIPO] = 1;
  k.con[cKA] = -1.0f;
  Bench bk(k);
  bk.e.initialise();
  EXPECT_EQ(bk.S(x2), 9999.0f);
  const std::vector<std::string> ka = {"*** TOSHIBA_D_AVR en la barra     101 [PLANTA U1   "
                                       "13.800] unidad 1  error de inicialización: KA =   "
                                       "-1.000  debe ser positivo!."};
  EXPECT_EQ(bk.messages, ka);
}

// ---- Regulator ----------------------------------------------------------------------------------

TEST(ToshibaDAvr, ReferenceStepThroughTheLeadLagWithItsFlooredLag) {
  // A step of 0.01: y jumps by K*0.01*T1/T2f, T2f = max(T2, 2*DELT); the bridge (TR bypassed)
  // follows. T2 of 0 or below runs with 2*DELT.
  struct Row {
    float T1, T2, T2f;
  } rows[] = {{1.0f, 4.0f, 4.0f}, {kDelt, 0.0f, 2.0f * kDelt}, {kDelt, -1.0f, 2.0f * kDelt}};
  for (const Row &r : rows) {
    Data d;
    d.con[cT1] = r.T1;
    d.con[cT2] = r.T2;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(x1), (r.T2f - r.T1) * 1.8f) << r.T2;
    b.steps(4);
    EXPECT_NEAR(b.V(vY), 1.8f, 1e-5f);
    VREF(1) += 0.01f;
    b.e.step();
    EXPECT_NEAR(b.V(vY) - 1.8f, 10.0f * 0.01f * r.T1 / r.T2f, 1e-5f) << r.T2;
    EXPECT_EQ(EFD(1), b.V(vY));
    b.step_to(30.0f); // the lead-lag settles on K*du
    EXPECT_NEAR(EFD(1), 1.8f + 10.0f * 0.01f, 1e-3f) << r.T2;
  }
  // A reference above VREFMAX acts as VREFMAX and stays in the engine.
  Data d;
  Bench b(d);
  b.e.initialise();
  VREF(1) = 2.0f;
  b.e.step();
  EXPECT_EQ(VREF(1), 2.0f);
  EXPECT_NEAR(b.V(vY) - 1.8f, 10.0f * (1.2f - 1.18f) / 4.0f, 1e-5f);
}

TEST(ToshibaDAvr, UelBoundsTheErrorFromBelowEvenWhenOff) {
  // A voltage of 3 makes ref - Vc = -1.82; the UEL signal bounds it: -1.024 when the UEL is off
  // (switch 0 or 2), its own signal when on.
  struct Row {
    int sw;
    float bound;
  } rows[] = {{0, -1.024f}, {2, -1.024f}, {1, 0.2f * 0.375f / 3.0f - 3.0f - 0.5f / 3.0f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iUEL] = r.sw;
    Bench b(d);
    b.e.initialise();
    ECOMP(1) = 3.0f;
    b.e.step();
    EXPECT_NEAR(b.V(vUel), r.bound, 1e-6f) << r.sw;
    const float u = std::fmax(1.18f - 3.0f, r.bound);
    EXPECT_NEAR(b.V(vY), (10.0f * 1.0f * u + 3.0f * 1.8f) / 4.0f, 1e-5f) << r.sw;
  }
}

TEST(ToshibaDAvr, UelStabilizingFeedbackOfTheRegulatorOutput) {
  // The stabilizing lag follows UEL.KF*VR with UEL.TF and feeds back -UEL.TF times its derivative,
  // x5 - UEL.KF*VR: 0 at rest, against a change of VR, decaying with UEL.TF. With UEL.TF at or
  // below DELT there is no feedback.
  for (float TF : {1.0f, kDelt}) {
    Data d;
    d.icon[iUEL] = 1;
    d.con[cUEL_KF] = 0.5f;
    d.con[cUEL_TF] = TF;
    Bench b(d);
    b.e.initialise();
    const float line = 1.0f * (0.2f * 0.375f - 1.0f * 1.0f - 0.5f); // UEL.K*(b*Ip - a*V - Iq)
    b.steps(2);
    EXPECT_NEAR(b.V(vUel), line, 1e-6f) << TF;
    VREF(1) += 0.01f; // VR steps up by 0.025
    b.steps(2);
    const float VR = b.S(x2);
    const float lag = b.S(x5);
    b.e.step();
    if (TF > kDelt) {
      EXPECT_NEAR(b.V(vUel) - line, lag - 0.5f * VR, 1e-6f);
      EXPECT_LT(b.V(vUel), line);
    } else {
      EXPECT_EQ(b.V(vUel), line);
      EXPECT_EQ(b.dS(x5), 0.0f);
    }
  }
}

TEST(ToshibaDAvr, OutputStepFloorAboveVrmaxWins) {
  // A negative field current raises the floor -100*KB*XADIFD to 6, above VRMAX 5: with the
  // regulator driven above VRMAX the derivative step's clamp gives VRMAX first, the output step's
  // clamp the floor.
  Data d;
  Bench b(d);
  b.e.initialise();
  XADIFD(1) = -0.06f;
  ECOMP(1) = 0.5f;
  b.C(cK) = 100.0f;
  b.call(2);
  EXPECT_EQ(b.S(x2), 5.0f);
  EXPECT_EQ(EFD(1), 5.0f);
  b.call(3);
  EXPECT_FLOAT_EQ(EFD(1), 6.0f);
  // The output step's floor is formed (-100*KB)*XADIFD: -1.69000006 with KB 1.3 and XADIFD
  // 0.013, where -100*(KB*XADIFD) is -1.68999994 (VE = FEX = 1, EFD is VR itself).
  b.C(21) = 1.3f;
  XADIFD(1) = 0.013f;
  b.S(x2) = -4.0f;
  b.call(3);
  EXPECT_EQ(EFD(1), -1.69000006f);
}

// ---- Latched timer limiters ---------------------------------------------------------------------

TEST(ToshibaDAvr, OelLatchesAfterTOverTheExcessAndDropsToffAfterItsOutput) {
  // IF = 2.375: e = 0.375, the excess over set d = 0.25; the timer integrator fills at d/T in
  // T/d = 4 s and latches: "OEL activado". At e - set = hys exactly the latch is released but the
  // output (K*e) keeps it active; below Imax the output falls to 0 and Toff = 0.5 s later the
  // limiter drops: "OEL desactivado".
  Data d;
  d.icon[iOEL] = 1;
  Bench b(d);
  b.e.initialise();
  b.step_to(0.5f);
  XADIFD(1) = 2.375f;
  b.step_to(4.5f + kDelt);
  EXPECT_EQ(b.F(fOelLatch), 0);
  EXPECT_EQ(b.S(x8), 1.0f); // full; latched in the next call
  b.e.step();
  EXPECT_EQ(b.F(fOelLatch), 1);
  EXPECT_EQ(b.F(fOelActive), 1);
  EXPECT_EQ(b.S(x8), 0.0f); // held empty while latched
  b.step_to(6.0f);
  EXPECT_NEAR(b.V(vOel), 0.375f, 1e-5f);
  EXPECT_LT(b.V(vY), 1.8f - 1.0f);     // the output pulls the regulator down
  XADIFD(1) = 2.0f + 0.125f - 0.0625f; // e - set = hys exactly
  b.steps(2);
  EXPECT_EQ(b.F(fOelLatch), 0);
  EXPECT_EQ(b.F(fOelActive), 1);
  b.step_to(7.0f);
  XADIFD(1) = 1.8f;
  b.step_to(8.0f);
  EXPECT_EQ(b.V(vOel), 0.0f);
  EXPECT_EQ(b.F(fOelActive), 0);
  // The output reaches 0 in the second call after the current falls (7.016 s); Toff later it drops.
  const std::vector<std::string> want = {event("OEL activado", "  4.508"),
                                         event("OEL desactivado", "  7.516")};
  EXPECT_EQ(b.messages, want);
}

TEST(ToshibaDAvr, OelSwitchedOffNeverActs) {
  // Switch 0: its integrator and latch run, the limiter never acts; also when the unit starts
  // above the threshold (it starts empty, as a limiter that is off).
  for (float ifd0 : {1.8f, 2.375f}) {
    Data d;
    Bench b(d);
    XADIFD(1) = ifd0;
    b.e.initialise();
    EXPECT_EQ(b.F(fOelActive), 0);
    EXPECT_EQ(b.S(x8), 0.0f);
    XADIFD(1) = 2.375f;
    b.step_to(6.0f);
    EXPECT_EQ(b.F(fOelLatch), 1);
    EXPECT_EQ(b.F(fOelActive), 0);
    EXPECT_EQ(b.V(vOel), 0.0f);
    EXPECT_TRUE(b.messages.empty());
  }
  // Switched on with the unit above the threshold it starts latched and active, its output in
  // the reference, so the start is at rest.
  Data d;
  d.icon[iOEL] = 1;
  d.con[cVREFMAX] = 2.0f;
  Bench b(d);
  XADIFD(1) = 2.375f;
  b.e.initialise();
  EXPECT_EQ(b.F(fOelActive), 1);
  EXPECT_EQ(b.S(x8), 1.0f);
  const float y0 = b.S(x2);
  b.steps(50);
  EXPECT_NEAR(b.S(x2), y0, 1e-4f);
  EXPECT_NEAR(b.V(vOel), 0.375f, 1e-5f);
}

TEST(ToshibaDAvr, VpflAtNoLoadOnlyAndDroppedWhenLoadIsPickedUp) {
  // V/F = 1.25 over Vmax 1: e = 0.25, d = 0.125, T = 0.25: latched 2 s after the excess, but only
  // at no load. Picking up load, the active VPFL's off timer starts and it drops Toff later.
  for (float p : {0.5f, 37.5f}) {
    Data d;
    d.icon[iVPFL] = 1;
    Bench b(d, p);
    b.e.initialise();
    b.step_to(0.5f);
    ECOMP(1) = 1.25f;
    b.step_to(3.0f);
    if (p > 1.0f) {
      EXPECT_EQ(b.F(fVpflLatch), 1) << p; // the timer runs, the limiter does not act
      EXPECT_EQ(b.F(fVpflActive), 0) << p;
      EXPECT_TRUE(b.messages.empty());
      continue;
    }
    EXPECT_EQ(b.F(fVpflActive), 1) << p;
    PELEC(1) = 0.375f;
    b.step_to(4.0f);
    const std::vector<std::string> want = {event("VPFL activado", "  2.500"),
                                           event("VPFL desactivado", "  3.508")};
    EXPECT_EQ(b.messages, want);
  }
}

TEST(ToshibaDAvr, VpflEnableAtTheStartOnTheSystemBase) {
  // The start tests PELEC as the engine holds it (system base), the derivative step the measured
  // machine-base power: 0.8 MW on a 50 MVA unit is 0.008 pu of the system base but 0.016 of the
  // machine base. A unit started in overflux starts with its VPFL active on either unit; on the
  // 50 MVA unit the first step finds the VPFL disabled and starts its off timer.
  for (float mbase : {50.0f, 100.0f}) {
    Data d;
    d.icon[iVPFL] = 1;
    Bench b(d, 0.8f, mbase);
    ECOMP(1) = 1.25f;
    b.e.initialise();
    EXPECT_EQ(b.F(fVpflActive), 1) << mbase;
    const float t0 = TIME;
    b.e.step();
    EXPECT_EQ(b.F(fVpflActive), 1) << mbase;
    EXPECT_EQ(b.V(vVpflOff), mbase < 60.0f ? t0 : 9999.0f) << mbase;
  }
}

TEST(ToshibaDAvr, NegativeToffDropsOnceWithOneMessage) {
  // Toff below 0 drops an active limiter in the first call in which it no longer wants to act,
  // with one message; an inactive one writes none.
  Data d;
  d.icon[iOEL] = 1;
  d.con[cOEL_Toff] = -20000.0f;
  Bench b(d);
  b.e.initialise();
  b.steps(10);
  EXPECT_TRUE(b.messages.empty());
  XADIFD(1) = 2.375f;
  b.step_to(6.0f);
  XADIFD(1) = 1.8f;
  b.step_to(8.0f);
  ASSERT_EQ(b.messages.size(), 2u);
  EXPECT_EQ(b.messages[0], event("OEL activado", "  4.086"));
  EXPECT_NE(b.messages[1].find(" OEL desactivado a los "), std::string::npos);
}

// ---- Faults -------------------------------------------------------------------------------------

TEST(ToshibaDAvr, NoVoltageOrNoGainStaysFinite) {
  // A bolted terminal fault with the voltage lag bypassed: x0 = 0 and Ip, Iq have no value; they
  // are taken as 0, so the droop, the UEL and the regulator stay finite. A gain K of 0 at the start
  // takes VR0/K as 0.
  Data d;
  for (int i : {iUEL, iOEL}) d.icon[i] = 1;
  d.con[cK1] = d.con[cK2] = 0.05f;
  Bench b(d);
  b.e.initialise();
  b.steps(4);
  ECOMP(1) = 0.0f;
  PELEC(1) = QELEC(1) = 0.0f;
  b.steps(100);
  for (int n = 0; n < 13; ++n) EXPECT_TRUE(std::isfinite(b.S(n))) << n;
  for (int n = 0; n < 7; ++n) EXPECT_TRUE(std::isfinite(b.V(n))) << n;
  EXPECT_TRUE(std::isfinite(EFD(1)));
  Data k;
  k.con[cK] = 0.0f;
  Bench bk(k);
  bk.e.initialise();
  EXPECT_EQ(VREF(1), 1.0f);
}

// ---- Slot confinement ---------------------------------------------------------------------------

TEST(ToshibaDAvr, StaysInItsSlotOverALongRun) {
  for (int tipo : {0, 1, 2}) {
    Data d;
    d.icon[iTIPO] = tipo;
    for (int i : {iUEL, iOEL, iVPFL}) d.icon[i] = 1;
    for (int n : {cTU, cTP, cTQ, cTF, cTR, cTIF}) d.con[n] = 0.05f;
    d.con[cUEL_KF] = 0.5f;
    d.con[cUEL_TF] = 1.0f;
    Bench b(d, 0.5f);
    b.e.confine = true;
    VOTHSG(1) = 0.01f;
    b.e.initialise();
    b.step_to(1.0f);
    XADIFD(1) = 3.5f;
    ECOMP(1) = 1.25f;
    b.step_to(8.0f);
    XADIFD(1) = 1.8f;
    ECOMP(1) = 0.9f;
    QELEC(1) = -0.8f;
    b.step_to(12.0f);
    for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
    EXPECT_TRUE(b.e.violations.empty()) << tipo << ": " << b.e.violations.front();
    EXPECT_TRUE(std::isfinite(EFD(1)));
    // At no load the VPFL times V/F = 1.25 over its maximum 1: once the voltage lag (0.05 s) has
    // passed 1 + set = 1.125 (after 0.05 ln 2 s) its timer fills at (x0 - 1.125)/T, in
    // (T + 0.25 * 0.05 / 2) / 0.125 = 2.05 s, so it latches in the first step after 3.0847 s.
    EXPECT_EQ(std::count(b.messages.begin(), b.messages.end(), event("VPFL activado", "  3.086")),
              1)
        << tipo;
    // Released when the voltage falls to 0.9 at 8 s. Step n after 8 s, Euler with DELT = 1/128:
    // the lag of 0.05 s gives the excess e(n) = -0.1 + 0.35 * 0.84375^n, and the output's lag of
    // 2 DELT y(n + 1) = (y(n) + e(n)) / 2 from y(0) = 0.25, so y(n) = -0.1 + 0.50909 * 0.84375^n
    // - 0.15909 * 0.5^n: 0.0100 at n = 9, -0.0071 at n = 10. The off timer starts at
    // 8 + 10 DELT = 8.078125 and the limiter drops Toff = 0.5 s (64 steps) later.
    EXPECT_EQ(
        std::count(b.messages.begin(), b.messages.end(), event("VPFL desactivado", "  8.578")), 1)
        << tipo;
  }
}

// ---- Texts --------------------------------------------------------------------------------------

TEST(ToshibaDAvr, DataRecordReadsBack) {
  Data d;
  d.icon[iTIPO] = 2;
  d.icon[iOEL] = 1;
  d.con[cT2] = 0.0f; // printed as entered, not as floored
  Bench b(d);
  b.call(6);
  ASSERT_EQ(b.report.size(), 14u);
  EXPECT_EQ(b.report[0], "    101 'USRMDL' 1  'TOSHIBA_D_AVR' 4 0    4 53 13 7");
  EXPECT_EQ(b.report[1], "         2         0         1         0");
  EXPECT_EQ(b.report[13], "/");
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> r = parse_records(text, "record");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].model, "TOSHIBA_D_AVR");
  EXPECT_EQ(r[0].icon, std::vector<int>({2, 0, 1, 0}));
  EXPECT_EQ(r[0].con, std::vector<float>(d.con + 1, d.con + 54));
  EXPECT_EQ(std::vector<int>({r[0].ni, r[0].nc, r[0].ns, r[0].nv}),
            std::vector<int>({4, 53, 13, 7}));
}

TEST(ToshibaDAvr, DataCheck) {
  const std::vector<std::string> clear = {
      "", " TOSHIBA_D_AVR en la barra     101 [PLANTA U1   13.800] máquina 1  no se detectaron "
          "parámetros sospechosos."};
  struct Row {
    int con;
    float value;
    const char *line; // null: passes
  } rows[] = {
      {0, 0.0f, nullptr},
      {cT2, -0.1f, " T2 =     -0.1000"}, // the entered value, though the lag runs with 2*DELT
      {cOEL_hys, 0.0f, nullptr},
      {cOEL_hys, 0.01f, " OEL.hys =      0.0100"},
      {cVREFMAX, 1.0f, nullptr},
      {cOEL_Imax, 0.4f, " OEL.imax =      0.4000"},
      {53, 0.5f, " VPFL.Lmax =      0.5000"},
  };
  for (const Row &r : rows) {
    Data d;
    if (r.con) d.con[r.con] = r.value;
    Bench b(d);
    b.call(7);
    if (!r.line) {
      EXPECT_EQ(b.report, clear) << r.con;
      continue;
    }
    ASSERT_GE(b.report.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 4),
              std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", r.line}))
        << r.con;
    EXPECT_EQ(b.report[6], " ** TOSHIBA_D_AVR **  BUS X-- NAME --X BASEKV MC    I C O N S     C "
                           "O N S     S T A T E S     V A R S");
  }
  // Rules 3 and 45 failing: one header, two lines, then the report; NaN fails; DOCUHD 1 silences.
  Data d;
  d.con[cTU] = -0.02f;
  d.con[cVPFL_Vmax] = 0.99f;
  Bench b(d);
  b.call(7);
  EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 7),
            std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", " TU =     -0.0200",
                                      " VPFL.Vmax =      0.9900", "", ""}));
  b.report.clear();
  b.C(cTU) = std::nanf("");
  b.C(cVPFL_Vmax) = 1.0f;
  b.call(7);
  ASSERT_GE(b.report.size(), 4u);
  EXPECT_EQ(b.report[3].substr(0, 6), " TU = ");
  b.report.clear();
  b.e.docuhd = 1;
  b.call(7);
  b.call(5);
  EXPECT_TRUE(b.report.empty());
}
