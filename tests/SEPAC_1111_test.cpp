// SEPAC_1111 through the stand-in engine, its machine held at the operating point and its
// quantities set between steps: flat start with the limiters on and idle, the reference step
// through the two lead-lags, the MXL integrator and latch, the released MXL in the two steps, the
// V/Hz latch's two release ratios, the reactive power lag's strict bypass, the decided cases
// (no gain, no V/Hz voltage limit), the data check and the confinement.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers, counted from 1.
// clang-format off
enum : int {
  cTU = 1, cTC1, cTB1, cTC2, cTB2, cKR, cVRMAX, cVRMIN, cVREFMAX, cVREFMIN, cKP, cKC, cKI, cXL,
  cTHETAP, cKB, cMEL_TP, cMEL_K1 = 32, cMEL_K2, cOEL_K1 = 48, cOEL_K2, cMXL_TEFD, cMXL_EFDTH,
  cMXL_KI, cMXL_IMAX, cMXL_IMIN, cMXL_BM, cMXL_K, cVHZ_VMAX, cVHZ_GRAD,
};
// clang-format on
enum : int { iPSS = 1, iOEL, iMEL, iMXL, iVHZ };

// VE = 1 and FEX = 1 at 1 pu (KP 1, KC 0), so VR0 = EFD = 1.5 and the lead-lags rest at
// VR0/KR = 0.15. MEL, OEL and MXL idle at P = 0.6, Q = 0.2; the V/Hz limit 1.25 at rated speed.
struct Data {
  int icon[6] = {0, 1, 1, 1, 1, 1};
  float con[59] = {};
  Data() {
    const float c[] = {0.0f,
                       // 1-10 regulator
                       0.0f, 1.0f, 5.0f, 0.1f, 0.05f, 10.0f, 10.0f, -8.0f, 1.5f, 0.8f,
                       // 11-17 exciter, MEL.TP
                       1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                       // 18-31 MEL curve
                       0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, -0.4f, -0.38f, -0.35f, -0.3f,
                       -0.25f, -0.2f, -0.15f,
                       // 32-33
                       1.0f, 1.0f,
                       // 34-47 OEL curve
                       0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 0.8f, 0.8f, 0.75f, 0.7f, 0.65f,
                       0.6f, 0.5f,
                       // 48-49
                       1.0f, 1.0f,
                       // 50-58 MXL, V/Hz
                       0.0f, 3.0f, 1.0f, 1.0f, -0.5f, 0.5f, 1.0f, 1.25f, 1.0f};
    static_assert(sizeof c / sizeof c[0] == 59);
    for (int i = 0; i < 59; ++i) con[i] = c[i];
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'SEPAC_1111' 4 0 5 58 7 9", icon, con);
  }
};

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float delt = 0.0078125f)
      : UnitBench(d.record(), {zov::test::unit(60.0f, 20.0f, 1.5f)}, delt) {}
};

} // namespace

TEST(Sepac1111, FlatStartWithTheLimitersIdle) {
  struct Row {
    int vhz;
    float vothsg, lags;
  } rows[] = {{1, 0.0f, 0.0f}, {0, 0.0f, 0.05f}, {1, 0.02f, 0.05f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iVHZ] = r.vhz;
    d.con[cTU] = d.con[cMEL_TP] = d.con[cMXL_TEFD] = r.lags;
    Bench b(d);
    b.e.confine = true;
    VOTHSG(1) = r.vothsg;
    b.e.initialise();
    EXPECT_EQ(VREF(1), 1.5f / 10.0f + 1.0f - r.vothsg);
    EXPECT_EQ(b.S(1), 0.15f);
    EXPECT_EQ(b.S(2), 0.15f);
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      for (int n = 0; n < 7; ++n) ASSERT_NEAR(b.dS(n), 0.0f, 1e-6f) << "S" << n;
      ASSERT_NEAR(EFD(1), 1.5f, 2e-6f);
    }
    EXPECT_FLOAT_EQ(b.V(3), 1.0f * (1.0f * (-0.3f) - 0.2f)); // MEL below the error
    EXPECT_FLOAT_EQ(b.V(1), 1.0f * (1.0f * 0.7f - 0.2f));    // OEL above it
    EXPECT_EQ(b.V(4), 1.0f * 100.0f);                        // MXL released (output step)
    EXPECT_EQ(b.F(3), 0);
    EXPECT_EQ(b.F(4), 0);
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
  // The initial reference within its limits.
  Data d;
  d.con[cVREFMAX] = 1.1f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(VREF(1), 1.1f);
}

TEST(Sepac1111, ReferenceStepThroughTheLeadLags) {
  // The jump is KR*(TC1/TB1)*(TC2/TB2)*0.01 = 10*0.2*2*0.01; VR settles KR*0.01 higher.
  Data d;
  Bench b(d, 0.01f);
  b.e.initialise();
  b.steps(5);
  VREF(1) += 0.01f;
  b.call(2);
  EXPECT_NEAR(EFD(1) - 1.5f, 10.0f * (1.0f / 5.0f) * (0.1f / 0.05f) * 0.01f, 1e-5f);
  b.steps(4000);
  EXPECT_NEAR(EFD(1), 1.5f + 10.0f * 0.01f, 1e-4f);
}

TEST(Sepac1111, NonPositiveLagOfALeadLagDividesByTheStep) {
  Data d;
  d.con[cTB1] = 0.0f;
  d.con[cTB2] = -1.0f;
  Bench b(d, 0.01f);
  b.e.initialise();
  VREF(1) += 0.01f;
  b.call(2);
  const float e = VREF(1) - 1.0f;
  const float s1 = (e - 0.15f) / 0.01f;
  EXPECT_EQ(b.dS(1), s1);
  EXPECT_EQ(b.dS(2), (0.15f + 1.0f * s1 - 0.15f) / 0.01f);
}

TEST(Sepac1111, FieldVoltageLimiterLatchesAtZeroAndReleasesAboveItsBand) {
  // EFD 1.5 above MXL_EFDTH 1.0: the integrator falls from 1 at MXL_KI*(1 - 1.5); at 0 the latch
  // sets and MXL_K*e_M takes the gate, which lowers the field voltage until the integrator has
  // climbed back above MXL_BM.
  Data d;
  d.con[cMXL_EFDTH] = 1.0f;
  d.con[cMXL_KI] = 2.0f;
  Bench b(d);
  b.e.initialise();
  b.e.step();
  EXPECT_EQ(b.dS(5), 2.0f * (1.0f - 1.5f));
  int set_at = -1, clear_at = -1;
  for (int n = 1; n < 2000 && clear_at < 0; ++n) {
    b.e.step();
    if (set_at < 0 && b.F(3) == 1) {
      set_at = n;
      EXPECT_LE(b.S(5), 0.0f);
      EXPECT_EQ(b.V(7), 1.0f);
      EXPECT_EQ(b.V(4), 1.0f * (1.0f - b.S(4)));
    }
    if (set_at > 0 && b.F(3) == 0) clear_at = n;
  }
  ASSERT_GT(set_at, 0);
  ASSERT_GT(clear_at, set_at);
  EXPECT_GT(b.S(5), 0.5f);
  EXPECT_EQ(b.V(7), 0.0f);
}

TEST(Sepac1111, ReleasedFieldVoltageLimiterCapsOnlyTheDerivativeStep) {
  // A voltage error of 2 with MXL_K = 1: the derivative step's gate is MXL_K*1 and limits e to 1;
  // the output step's is MXL_K*100 and does not. Both write the lead-lag derivatives.
  Data d;
  d.icon[iOEL] = 0;
  d.icon[iVHZ] = 0;
  d.con[cVREFMAX] = 3.0f;
  Bench b(d);
  b.e.initialise();
  VREF(1) = 3.0f;
  ETERM(1) = 1.0f;
  b.call(2);
  EXPECT_EQ(b.V(4), 1.0f);
  EXPECT_EQ(b.dS(1), (1.0f - 0.15f) / 5.0f);
  b.call(3);
  EXPECT_EQ(b.V(4), 100.0f);
  EXPECT_EQ(b.dS(1), (2.0f - 0.15f) / 5.0f);
}

TEST(Sepac1111, VoltsPerHertzLatchReleasesAtItsStepsRatio) {
  // Vlim 1.25 at rated speed: a reference at 0.97 of it is inside the output step's band and
  // below the derivative step's.
  Data d;
  Bench b(d);
  b.e.initialise();
  const float Vlim = (1.25f - 1.0f) + 1.0f * (1.0f + 0.0f);
  VREF(1) = Vlim;
  b.call(3); // r = 1: set
  EXPECT_EQ(b.F(4), 1);
  EXPECT_EQ(b.V(2), Vlim);
  VREF(1) = 0.97f * Vlim;
  b.call(3);
  EXPECT_EQ(b.F(4), 1);
  EXPECT_EQ(b.V(6), VREF(1) / Vlim);
  b.call(2);
  EXPECT_EQ(b.F(4), 0);
  EXPECT_EQ(b.V(2), VREF(1));
  // Switched off the limit is 100 and the reference VREF itself; the latch still runs.
  ICON(b.x->M + 4) = 0;
  VREF(1) = 1.3f;
  b.call(2);
  EXPECT_EQ(b.F(4), 1);
  EXPECT_EQ(b.V(2), 100.0f);
}

TEST(Sepac1111, ReferenceHeldWithinItsLimitsAndWrittenBack) {
  Data d;
  Bench b(d);
  b.e.initialise();
  VREF(1) = 2.0f; // a line limiter's step beyond VREFMAX
  b.call(2);
  EXPECT_EQ(VREF(1), 1.5f);
  VREF(1) = 0.5f;
  b.call(3);
  EXPECT_EQ(VREF(1), 0.8f);
}

TEST(Sepac1111, ReactivePowerLagStrictAtTwoSteps) {
  for (float delt : {0.01f, 0.011f}) {
    Data d;
    Bench b(d, delt);
    b.e.initialise();
    QELEC(1) = 0.3f;
    b.call(2);
    if (delt == 0.01f) {
      EXPECT_EQ(b.dS(6), (0.3f - 0.2f) / 0.02f);
      EXPECT_EQ(b.S(6), 0.2f);
    } else {
      EXPECT_EQ(b.dS(6), 0.0f);
      EXPECT_EQ(b.S(6), 0.3f);
    }
  }
}

TEST(Sepac1111, DecidedCases) {
  {
    // No gain: the lead-lags start at 0 and the reference at the measured voltage.
    Data d;
    d.con[cKR] = 0.0f;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(1), 0.0f);
    EXPECT_EQ(b.S(2), 0.0f);
    EXPECT_EQ(VREF(1), 1.0f);
  }
  {
    // No V/Hz voltage limit (its data left at 0): no ratio, the reference unlimited, also with
    // the limit switched on.
    Data d;
    d.con[cVHZ_VMAX] = d.con[cVHZ_GRAD] = 0.0f;
    Bench b(d);
    b.e.initialise();
    b.steps(10);
    EXPECT_EQ(b.V(6), 0.0f);
    EXPECT_EQ(b.F(4), 0);
    EXPECT_EQ(b.V(2), VREF(1));
    EXPECT_NEAR(EFD(1), 1.5f, 2e-6f);
  }
  {
    // A bridge without supply.
    Data d;
    d.con[cKP] = 0.0f;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(1), 1.5f / 10.0f);
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_EQ(b.messages[0], " SEPAC_1111 en la barra     101 [PLANTA U1   13.800] unidad 1  "
                             "error de inicialización: VB = 0.");
  }
}

TEST(Sepac1111, DataCheckOfTheVoltageLag) {
  for (float TU : {2.0f * 0.0078125f, 0.015f}) {
    Data d;
    d.con[cTU] = TU;
    Bench b(d);
    b.call(7);
    if (TU == 2.0f * 0.0078125f) {
      EXPECT_EQ(b.report, std::vector<std::string>(
                              {"", " SEPAC_1111 en la barra     101 [PLANTA U1   13.800] máquina "
                                   "1  no se detectaron parámetros sospechosos."}));
    } else {
      ASSERT_GT(b.report.size(), 8u);
      EXPECT_EQ(
          std::vector<std::string>(b.report.begin(), b.report.begin() + 4),
          std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", " TTV =      0.0150"}));
      EXPECT_EQ(b.report[7], " ** SEPAC_1111 **  BUS X-- NAME --X BASEKV MC     ICONS          "
                             "CONS         STATES         VARS");
    }
  }
}

TEST(Sepac1111, StaysInItsSlotOverALongRun) {
  Data d;
  d.con[cTU] = d.con[cMEL_TP] = d.con[cMXL_TEFD] = 0.05f;
  d.con[cMXL_EFDTH] = 1.6f;
  Bench b(d);
  b.e.confine = true;
  b.e.initialise();
  b.steps(256);
  VREF(1) += 0.05f;
  b.steps(1024);
  QELEC(1) = -0.6f;
  b.steps(512);
  QELEC(1) = 0.9f;
  b.steps(512);
  SPEED(1) = -0.1f;
  b.steps(512);
  ETERM(1) = 0.0f;
  b.steps(256);
  for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  EXPECT_TRUE(std::isfinite(EFD(1)));
}
