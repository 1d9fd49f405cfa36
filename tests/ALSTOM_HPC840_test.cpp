// ALSTOM_HPC840 and the exciter back end through the stand-in engine, with the machine's
// quantities held at their operating point (open loop): flat starts of the three power stages,
// the rectifier loading factor, the regulator's response to a reference step, the integrator
// reset, the stabilizer switch with the PSS blocking timer, the timed limiters, the
// reactive-power control, the texts and the slot confinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// A unit loaded at P = 0.375, Q = 0.5 on its 100 MVA base at 1 pu voltage: |IT| = 0.625 exactly.
struct Data {
  int icon[8] = {0, 0, 0, 1, 0, 0, 0, 0}; // ICON 1..7 (index 0 unused)
  float con[100] = {};                    // CON 1..99 (index 0 unused)
  Data() {
    const float c[] = {
        0.0f,
        // 1-14 voltage regulator
        1.2f, 0.8f, 0.0f, 10.0f, 1.0f, 0.0f, 0.0f, 10.0f, -10.0f, 1.0f, 10.0f, -10.0f, 0.0f, 0.0f,
        // 15-20 reactive-power control
        1.0f, -1.0f, 0.1f, 0.0f, 0.01f, 0.01f,
        // 21-35 exciter
        1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.5f, 1.0f, 0.0f, 0.5f, 3.0f, 0.1f, 4.0f, 0.3f,
        // 36-47 FCL
        3.0f, 2.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.8f, 0.05f, 0.1f, 100.0f, 0.0f, 1.0f,
        // 48-49 PSS
        0.2f, 1.0f,
        // 50-60 SCL
        1.1f, 0.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.8f, 0.02f, 0.05f, 1.0f, -1.0f,
        // 61-73 VHz
        0.0f, 10.0f, 20.0f, 0.8f, 0.3f, 0.9f, 1.0f, 0.95f, 1.05f, 1.0f, 1.1f, 1.05f, 1.15f,
        // 74-79 UEL
        0.0f, 0.0f, 0.8f, 0.02f, 0.05f, -1.0f,
        // 80-99 UEL Q vs P
        0.0f, 0.4f, 0.1f, 0.38f, 0.2f, 0.36f, 0.3f, 0.34f, 0.4f, 0.32f, 0.5f, 0.3f, 0.6f, 0.28f,
        0.7f, 0.26f, 0.8f, 0.24f, 0.9f, 0.0f};
    static_assert(sizeof c / sizeof c[0] == 100);
    for (int i = 0; i < 100; ++i) con[i] = c[i];
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ALSTOM_HPC840' 4 0 7 99 14 18", icon, con);
  }
};

// CON numbers used by the tests.
// clang-format off
enum : int {
  cVREFmin = 2, cTU = 3, cVRmax = 11, cKFU = 6, cTFU = 7, cTR = 13, cTIF = 14, cTQ = 18, cDQU = 20,
  cKP = 21, cKI = 22, cXL = 23, cTHETAP = 24,
  cKA = 25, cKB = 26, cKC = 27, cKD = 28, cKE = 29, cKF = 30, cTE = 31, cE1 = 32, cSE1 = 33,
  cE2 = 34, cSE2 = 35, cFCL_IFTOP = 36, cFCL_IFN = 37, cFCL_TUP = 38, cFCL_TDN = 39,
  cFCL_TON = 40, cFCL_ON = 45, cFCL_OFF = 46, cSCL_IGN = 50, cTIG = 51, cSCL_TUP = 52,
  cSCL_TDN = 53, cTF = 61, cVHZ_TUP = 62, cVHZ_TDN = 63, cTP = 74, cUEL_M = 75, cUEL_P2 = 82,
  cUEL_Q9 = 97, cUEL_Q10 = 99,
};
// clang-format on
enum : int { iTIPO = 1, iMVAR = 2, iPSS = 3, iFCL = 4, iSCL = 5, iUEL = 6, iVHZ = 7 };

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float delt = 0.0078125f, float efd = 1.8f)
      : UnitBench(d.record(), {zov::test::unit(37.5f, 50.0f, efd)}, delt) {}
};

// The event message of this unit.
std::string event(const char *what, const char *time) {
  return std::string(" ALSTOM_HPC840 en la barra     101 [PLANTA U1   13.800] unidad 1  ") + what +
         " a los " + time + " s.";
}

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(AlstomHpc840, FlatStartOfEachStage) {
  struct Row {
    int tipo;
    float KC;
  } rows[] = {{0, 0.1f}, {1, 0.3f}, {1, 1.0f}, {1, 2.0f}, {2, 0.3f}, {3, 0.1f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = r.tipo;
    d.con[cKC] = r.KC;
    d.con[cTU] = 0.05f;
    d.con[cTQ] = 0.05f;
    d.con[cTR] = 0.05f;
    d.con[cTIF] = d.con[cTIG] = d.con[cTF] = d.con[cTP] = 0.05f;
    d.con[cTFU] = 0.1f;
    d.con[cKFU] = -0.1f;
    d.con[cFCL_IFTOP] = 12.0f; // above the brushless stages' field currents
    d.con[cFCL_IFN] = 10.0f;
    d.icon[iMVAR] = 1;
    for (int i : {iFCL, iSCL, iUEL, iVHZ}) d.icon[i] = 1;
    Bench b(d);
    b.e.confine = true;
    b.e.initialise();
    const float efd0 = 1.8f;
    std::vector<float> s0(14);
    for (int n = 0; n < 14; ++n) s0[n] = b.S(n);
    float efd1 = 0;
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      for (int n = 0; n < 14; ++n) {
        ASSERT_EQ(b.dS(n), 0.0f) << "TIPO " << r.tipo << " KC " << r.KC << " S" << n;
        ASSERT_EQ(b.S(n), s0[n]) << "TIPO " << r.tipo << " S" << n;
      }
      if (step == 0) efd1 = EFD(1);
      ASSERT_EQ(EFD(1), efd1) << "TIPO " << r.tipo;
    }
    EXPECT_NEAR(efd1, efd0, 2e-6f * efd0) << "TIPO " << r.tipo << " KC " << r.KC;
    EXPECT_FLOAT_EQ(VREF(1), 1.0f);
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

// ---- Rectifier loading factor and its inverse ---------------------------------------------------

TEST(AlstomHpc840, LoadingFactorAtItsBoundaries) {
  // Static stage with VE = 1 and KC = 1: the normalised current IN is XADIFD itself, and the
  // output step writes EFD = FEX*VE*VR.
  struct Row {
    float in, fex;
  } rows[] = {
      {0.433f, 1.0f - 0.577f * 0.433f}, // the linear branch up to 0.433 inclusive
      {0.4330001f, std::sqrt(0.75f - 0.4330001f * 0.4330001f)},
      {0.75f, (1.0f - 0.75f) * 1.732f}, // the high-load branch from 0.75 inclusive
      {0.7499999f, std::sqrt(0.75f - 0.7499999f * 0.7499999f)},
      {1.0f, 0.0f}, // a fully loaded bridge gives nothing
      {0.0f, 1.0f},
      {-0.1f, 1.0f},
  };
  Data d;
  d.con[cKC] = 1.0f;
  d.con[cKB] = 0.0f; // no field-current floor on VR
  Bench b(d, 0.01f, 0.5f);
  b.e.initialise();
  const float VR = b.S(3);
  for (const Row &r : rows) {
    XADIFD(1) = r.in;
    b.call(3);
    EXPECT_EQ(EFD(1), r.fex * 1.0f * VR) << "IN " << r.in;
  }
}

TEST(AlstomHpc840, CompoundSourceFromTheTerminalsOrTheNortonSource) {
  // Static stage with KC 0 (FEX 1): VR0 = EFD/VE. The unit's terminals are VT = 1 and
  // IT = 0.375 - j0.5; with MSTATE 2 the source is (SBASE/MBASE)*ZSORCE*ISORCE, no current.
  using C = std::complex<double>;
  struct Row {
    float THETAP, KI, XL;
    int mstate;
  } rows[] = {{0, 0, 0, 0}, {90, 0, 0, 0}, {30, 0.5f, 0.2f, 0}, {90, 0.5f, 0.2f, 2}};
  for (const Row &r : rows) {
    Data d;
    d.con[cKC] = 0.0f;
    d.con[cKP] = 1.5f;
    d.con[cTHETAP] = r.THETAP;
    d.con[cKI] = r.KI;
    d.con[cXL] = r.XL;
    Bench b(d);
    MSTATE = r.mstate;
    ISORCE(1) = {2.0f, 1.0f};
    b.e.initialise();
    MSTATE = 0;
    const C kc = 1.5 * std::polar(1.0, r.THETAP * 3.14159265358979 / 180.0);
    const C vt = r.mstate == 2 ? C(0.0, 0.3) * C(2.0, 1.0) : C(1.0, 0.0);
    const C it = r.mstate == 2 ? C(0.0, 0.0) : C(0.375, -0.5);
    const double VE = std::abs(kc * vt + C(0.0, 1.0) * (double(r.KI) + kc * double(r.XL)) * it);
    EXPECT_NEAR(1.8 / b.S(3), VE, 1e-6 * VE) << r.THETAP << " " << r.mstate;
  }
}

TEST(AlstomHpc840, BrushlessStartsItsExciterThroughTheInverseFactor) {
  // VE = g(KC)*EFD: g = 1 + 0.577*KC below 0.57721096, KC + 0.577367 above 1.7324688, the
  // square root between them, both boundaries included.
  struct Row {
    float KC, g;
  } rows[] = {
      {0.5f, 1.0f + 0.577f * 0.5f},
      {0.57721096f, std::sqrt((1.0f + 0.57721096f * 0.57721096f) / 0.75f)},
      {1.7324688f, std::sqrt((1.0f + 1.7324688f * 1.7324688f) / 0.75f)},
      {2.0f, 2.0f + 0.577367f},
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = 1;
    d.con[cKC] = r.KC;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(6), r.g * 1.8f) << r.KC;
  }
}

TEST(AlstomHpc840, MainExciterSaturationByItsTwoPoints) {
  // Pilot-fed stage with KC 0 (g = 1, so VE = EFD), KD 0.5, KE 1, KF 0, KA 1, KB 1 and the points
  // S(3) = 0.1, S(4) = 0.3: SE = 0.1*3^(VE - 3), so VFE = 0.5*XADIFD + (1 + SE)*VE, worked by
  // hand. The field-current measurement starts at KB*VFE, VR at (VFE + KF)/KA, and the derivative
  // step feeds back the same VFE.
  struct Row {
    float VE, E1, SE1, E2, SE2, VFE;
  } rows[] = {
      {5.0f, 3.0f, 0.1f, 4.0f, 0.3f, 2.5f + 1.9f * 5.0f},                 // SE = 0.1*3^2 = 0.9
      {2.0f, 3.0f, 0.1f, 4.0f, 0.3f, 1.0f + (1.0f + 0.1f / 3.0f) * 2.0f}, // 0.1*3^-1
      {4.0f, 3.0f, 0.1f, 4.0f, 0.3f, 2.0f + 1.3f * 4.0f},                 // on the second point
      {3.5f, 3.0f, 0.1f, 4.0f, 0.3f, 1.75f + (1.0f + 0.1f * std::sqrt(3.0f)) * 3.5f},
      {5.0f, 3.0f, 0.0f, 4.0f, 0.3f, 2.5f + 5.0f}, // a factor of 0: no saturation
      {5.0f, 3.0f, 0.1f, 4.0f, -0.3f, 2.5f + 5.0f},
      {5.0f, 4.0f, 0.1f, 4.0f, 0.3f, 2.5f + 5.0f}, // equal points: no saturation
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = 1;
    d.con[cKC] = 0.0f;
    d.con[cKD] = 0.5f, d.con[cKE] = 1.0f, d.con[cKF] = 0.0f, d.con[cKA] = 1.0f;
    d.con[cKB] = 1.0f;
    d.con[cE1] = r.E1, d.con[cSE1] = r.SE1, d.con[cE2] = r.E2, d.con[cSE2] = r.SE2;
    d.con[cVRmax] = 20.0f;
    Bench b(d, 0.0078125f, r.VE);
    b.e.initialise();
    ASSERT_EQ(b.S(6), r.VE);
    EXPECT_NEAR(b.S(7), r.VFE, 2e-6f * r.VFE) << r.VE << " " << r.SE1 << " " << r.E1;
    EXPECT_NEAR(b.S(3), r.VFE, 2e-6f * r.VFE);
    b.e.step();
    EXPECT_NEAR(b.V(2), r.VFE, 2e-6f * r.VFE) << "derivative step";
    EXPECT_EQ(b.V(2), b.S(7)) << "the same rule in both steps";
  }
}

TEST(AlstomHpc840, NortonSourceInTheDerivativeAndOutputSteps) {
  // With MSTATE 2 every use of the terminal phasors takes the Norton source
  // VT = (SBASE/MBASE)*ZSORCE*ISORCE = j0.3*(2 + j) and no current: the static bridge's supply is
  // |KP|*|VT|, in the derivative step and in the output step alike, and the measured stator
  // current goes to 0.
  Data d;
  d.con[cKC] = 0.0f; // FEX 1
  d.con[cKP] = 1.5f;
  d.con[cKI] = 0.5f;
  d.con[cXL] = 0.2f;
  Bench b(d);
  b.e.initialise();
  const float VR = b.S(3);
  ASSERT_NEAR(1.8f / VR, std::abs(std::complex<double>(1.9, 0.3)), 1e-6);
  EXPECT_EQ(b.S(11), 0.625f);
  MSTATE = 2;
  ISORCE(1) = {2.0f, 1.0f};
  const double VE = 1.5 * 0.3 * std::sqrt(5.0);
  b.call(2);
  EXPECT_EQ(b.S(3), VR);
  EXPECT_NEAR(EFD(1), VR * VE, 1e-6 * VE) << "derivative step";
  EXPECT_EQ(b.S(11), 0.0f);
  EFD(1) = 0.0f;
  b.call(3);
  EXPECT_NEAR(EFD(1), VR * VE, 1e-6 * VE) << "output step";
  MSTATE = 0;
  b.call(3);
  EXPECT_NEAR(EFD(1), 1.8f, 2e-6f);
}

TEST(AlstomHpc840, MainExciterTimeConstantWithoutAValueHoldsTheExciter) {
  // The main exciter integrates only while TE > 0: a TE without a value (NaN) holds its voltage
  // as TE = 0 does, where a test for TE <= 0 would integrate into NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float TE : {0.0f, nan}) {
    Data d;
    d.icon[iTIPO] = 1;
    Bench b(d);
    b.C(cTE) = TE;
    b.e.initialise();
    const float VE = b.S(6);
    VREF(1) += 0.05f;
    for (int i = 0; i < 50; ++i) b.e.step();
    EXPECT_EQ(b.dS(6), 0.0f) << TE;
    EXPECT_EQ(b.S(6), VE) << TE;
    EXPECT_TRUE(std::isfinite(EFD(1))) << TE;
  }
}

TEST(AlstomHpc840, PilotConstantMustBePositive) {
  for (int tipo : {1, 2}) {
    Data d;
    d.icon[iTIPO] = tipo;
    d.con[cKA] = -0.5f;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(3), 9999.0f);
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_EQ(b.messages[0], "*** ALSTOM_HPC840 en la barra     101 [PLANTA U1   13.800] unidad "
                             "1  error de inicialización: KA =   -0.500  debe ser positivo!.");
  }
  // A static bridge without supply.
  Data d;
  d.con[cKP] = 0.0f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.S(3), 1.8f);
  ASSERT_EQ(b.messages.size(), 1u);
  EXPECT_EQ(b.messages[0], " ALSTOM_HPC840 en la barra     101 [PLANTA U1   13.800] unidad 1  "
                           "error de inicialización: VB = 0.");
}

// ---- Regulator ----------------------------------------------------------------------------------

TEST(AlstomHpc840, ReferenceStepGivesProportionalJumpAndIntegralRamp) {
  // Static stage with KP 1 and VE 1, KC 0 (FEX 1), KPU 10, TIU 1, KAD 1 and the bridge lag
  // bypassed: a step of 0.01 in VREF makes p = 0.1, so EFD jumps by 0.1 and then rises by
  // p/TIU = 0.1 per second.
  Data d;
  d.con[cKC] = 0.0f;
  Bench b(d, 0.01f);
  b.e.initialise();
  const float VR0 = b.S(3);
  EXPECT_EQ(VR0, 1.8f);
  for (int i = 0; i < 10; ++i) b.e.step();
  EXPECT_EQ(EFD(1), 1.8f);
  VREF(1) += 0.01f;
  for (int n = 1; n <= 200; ++n) {
    b.e.step();
    const float want = 1.8f + 0.1f + 0.1f * 0.01f * static_cast<float>(n - 1);
    ASSERT_NEAR(EFD(1), want, 2e-5f) << "step " << n;
  }
}

TEST(AlstomHpc840, IntegratorClearedAboveTwoTenthsOfError) {
  // An error of exactly 0.2 (the single-precision value) keeps the integrator; the next float
  // above clears it in that step.
  Data d;
  d.con[cVREFmin] = 0.0f;
  const float S0 = 0.375f - 0.2f; // exact: VREF - S0 is 0.2f
  for (bool above : {false, true}) {
    Bench b(d, 0.01f);
    b.e.initialise();
    const float S2 = b.S(2);
    ECOMP(1) = S0;
    VREF(1) = above ? std::nextafter(0.375f, 1.0f) : 0.375f;
    b.e.step();
    if (above) {
      EXPECT_EQ(b.S(2), 0.0f);
      EXPECT_EQ(b.dS(2), 0.0f);
    } else {
      EXPECT_EQ(b.dS(2), 10.0f * 0.2f);
      EXPECT_EQ(b.S(2), S2 + 0.01f * 2.0f);
    }
  }
}

TEST(AlstomHpc840, ReactivePowerControlStepsTheReferenceUpAndDown) {
  // A new set-point: the ramp S8 follows it at RQ, and while S8 and the measured Q (held at 0.5)
  // differ by more than QDB the reference steps by DELT*DQU in every derivative step, past
  // VREFmax and VREFmin alike (only the regulator's use of it is clamped).
  struct Row {
    float setpoint, end;
  } rows[] = {{0.8f, 1.2f}, {0.2f, 0.8f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iMVAR] = 1;
    d.con[cDQU] = 0.5f;
    Bench b(d, 0.01f);
    b.e.initialise();
    ASSERT_EQ(VREF(1), 1.0f);
    b.V(0) = r.setpoint;
    float want = 1.0f;
    int steps = 0;
    for (int n = 0; n < 400; ++n) {
      const float dq = b.S(8) - 0.5f; // S8 as the derivative step reads it
      if (dq > 0.01f) want = want + 0.01f * 0.5f, ++steps;
      if (-0.01f > dq) want = want - 0.01f * 0.5f, ++steps;
      b.e.step();
      ASSERT_EQ(VREF(1), want) << r.setpoint << " step " << n;
    }
    EXPECT_GT(steps, 380) << r.setpoint;
    EXPECT_FLOAT_EQ(b.S(8), r.setpoint);
    if (r.setpoint > 0.5f) {
      EXPECT_GT(VREF(1), r.end + 1.0f);
    } else {
      EXPECT_LT(VREF(1), r.end - 1.0f);
    }
    EXPECT_TRUE(std::isfinite(EFD(1)));
  }
  // With the control off the ramp still moves, the reference does not.
  Data d;
  d.con[cDQU] = 0.5f;
  Bench b(d, 0.01f);
  b.e.initialise();
  b.V(0) = -0.5f;
  for (int i = 0; i < 50; ++i) b.e.step();
  EXPECT_EQ(VREF(1), 1.0f);
  EXPECT_FLOAT_EQ(b.dS(8), -0.1f);
}

// ---- Stabilizer switch and the PSS blocking timer -----------------------------------------------

TEST(AlstomHpc840, BlockingRequestBlocksTheStabilizerUntilTpssoffAfterIt) {
  // VOTHSG enters the reference only while the PSS state is positive: blocked, the error is
  // -VOTHSG and the integrator runs down at KPU*VOTHSG/TIU.
  Data d;
  Bench b(d);
  VOTHSG(1) = 0.01f;
  b.e.initialise();
  EXPECT_EQ(b.V(8), 9999.0f);
  EXPECT_EQ(b.I(iPSS), 1);
  b.step_to(1.0f);
  EXPECT_EQ(b.dS(2), 0.0f);
  b.e.step();    // the governor's derivative step at TIME 1.0 follows the exciter's
  b.V(8) = 1.0f; // and writes its request time
  b.e.step();    // the exciter's next derivative step blocks
  EXPECT_EQ(b.I(iPSS), -1);
  EXPECT_NEAR(b.dS(2), -0.1f, 1e-6f);
  b.step_to(2.0f); // restored once TIME >= V8 + TPSSoff
  EXPECT_EQ(b.I(iPSS), -1);
  b.e.step();
  EXPECT_EQ(b.I(iPSS), 1);
  EXPECT_EQ(b.V(8), 9999.0f);
  EXPECT_FLOAT_EQ(b.dS(2), 0.0f);
  const std::vector<std::string> want = {event("PSS bloqueado", "  1.008"),
                                         event("PSS restablecido", "  2.000")};
  EXPECT_EQ(b.messages, want);
}

TEST(AlstomHpc840, StabilizerSwitchedByFilteredPower) {
  // Below PSSon the stabilizer is switched off; at PSSon again it comes back. A request that
  // arrives while it is off is restored only after TPSSoff, with the power at PSSon.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.step_to(0.5f);
  PELEC(1) = 0.1f; // the measured power follows at once (TP bypassed)
  b.step_to(1.0f);
  PELEC(1) = 0.2f; // exactly PSSon
  b.step_to(1.5f);
  EXPECT_EQ(b.I(iPSS), 1);
  PELEC(1) = 0.1f;
  b.step_to(2.0f);
  b.V(8) = 2.0f;
  b.step_to(2.5f);
  PELEC(1) = 0.375f;
  b.step_to(3.5f);
  const std::vector<std::string> want = {
      event("PSS desactivado", "  0.508"), event("PSS activado", "  1.008"),
      event("PSS desactivado", "  1.508"), event("PSS restablecido", "  3.000")};
  EXPECT_EQ(b.messages, want);
  // The initial state: a negative value becomes 1, then -1 below PSSon; 0 stays with power.
  struct Row {
    int pss;
    float p, want;
  } rows[] = {{-1, 0.375f, 1}, {-1, 0.1f, -1}, {0, 0.375f, 0}, {1, 0.1f, -1}, {5, 0.375f, 5}};
  for (const Row &r : rows) {
    Data d2;
    d2.icon[iPSS] = r.pss;
    Bench b2(d2);
    PELEC(1) = r.p;
    b2.e.initialise();
    EXPECT_EQ(b2.I(iPSS), r.want) << r.pss << " " << r.p;
  }
}

// ---- Timed limiters -----------------------------------------------------------------------------

TEST(AlstomHpc840, TimedLimitersActivateAndRelease) {
  // TON 0.8 and T1 0.3 are used with 0.2 s added: 1.0 s of overload activates, 0.5 s of
  // activity is needed before a release. The field-current measurement S7 is updated at the end
  // of the derivative step, so the FCL sees a new field current one step later.
  using Action = std::function<void(Bench &)>;
  struct Row {
    const char *name;
    int on;
    std::vector<std::pair<float, Action>> script;
    std::vector<std::string> want;
    std::function<void(Data &)> data;
  } rows[] = {
      {"FCL",
       iFCL,
       {{1.0f - 0.0078125f, [](Bench &) { XADIFD(1) = 2.2f; }},
        {3.0f - 0.0078125f, [](Bench &) { XADIFD(1) = 1.8f; }}},
       {event("FCL activado", "  2.000"), event("FCL desactivado", "  3.000")},
       nullptr},
      {"FCL heated",
       iFCL,
       {{1.0f - 0.0078125f, [](Bench &) { XADIFD(1) = 2.2f; }}},
       {event("FCL activado", "  1.500")},
       [](Data &d) { d.con[cFCL_TUP] = 0.1f; }},
      {"SCL",
       iSCL,
       {{1.0f, [](Bench &b) { b.C(cSCL_IGN) = 0.5f; }},
        {3.0f, [](Bench &b) { b.C(cSCL_IGN) = 1.1f; }}},
       {event("SCL activado", "  2.000"), event("SCL desactivado", "  3.000")},
       nullptr},
      {"SCL held",
       iSCL,
       {{1.0f, [](Bench &b) { b.C(cSCL_IGN) = 0.5f; }},
        {2.25f, [](Bench &b) { b.C(cSCL_IGN) = 1.1f; }}},
       {event("SCL activado", "  2.000"), event("SCL desactivado", "  2.508")},
       nullptr},
      {"VHz",
       iVHZ,
       {{1.0f, [](Bench &) { ECOMP(1) = 1.2f; }}, {3.0f, [](Bench &) { ECOMP(1) = 1.0f; }}},
       {event("VHz activado", "  2.000"), event("VHz desactivado", "  3.000")},
       nullptr},
      {"UEL",
       iUEL,
       {{1.0f, [](Bench &) { QELEC(1) = -0.5f; }}, {3.0f, [](Bench &) { QELEC(1) = 0.5f; }}},
       {event("UEL activado", "  1.000"), event("UEL desactivado", "  3.000")},
       nullptr},
  };
  for (Row &r : rows) {
    Data d;
    d.icon[r.on] = 1;
    if (r.data) r.data(d);
    Bench b(d);
    b.e.initialise();
    for (auto &[t, act] : r.script) {
      b.step_to(t);
      act(b);
    }
    b.step_to(4.0f);
    EXPECT_EQ(b.messages, r.want) << r.name;
  }
}

TEST(AlstomHpc840, ZeroHeatingOrCoolingConstantActsAtOnce) {
  // A thermal constant of exactly 0 heats or cools at once: the integrator takes the bound its
  // margin points to in the engine's next step. Heating at once trips the limiter in the step
  // after the overload begins (not TON' later); cooling at once after a trip releases it once
  // (it does not trip again on a hot integrator).
  using Action = std::function<void(Bench &)>;
  const float dt = 0.0078125f;
  struct Row {
    const char *name;
    int on, con;
    float TUP, TDN;
    std::vector<std::pair<float, Action>> script;
    std::vector<std::string> want;
    int k; // the thermal integrator
    float hot, cold;
  } rows[] = {
      {"FCL heating",
       iFCL,
       cFCL_TUP,
       0.0f,
       20.0f,
       {{1.0f - dt, [](Bench &) { XADIFD(1) = 2.2f; }},
        {3.0f - dt, [](Bench &) { XADIFD(1) = 1.8f; }}},
       {event("FCL activado", "  1.008"), event("FCL desactivado", "  3.000")},
       9,
       -1.0f,
       0.0f},
      {"FCL cooling",
       iFCL,
       cFCL_TUP,
       0.1f,
       0.0f,
       {{1.0f - dt, [](Bench &) { XADIFD(1) = 2.2f; }},
        {3.0f - dt, [](Bench &) { XADIFD(1) = 1.8f; }}},
       {event("FCL activado", "  1.500"), event("FCL desactivado", "  3.000")},
       9,
       -1.0f,
       0.0f},
      {"SCL heating",
       iSCL,
       cSCL_TUP,
       0.0f,
       20.0f,
       {{1.0f, [](Bench &b) { b.C(cSCL_IGN) = 0.5f; }},
        {3.0f, [](Bench &b) { b.C(cSCL_IGN) = 1.1f; }}},
       {event("SCL activado", "  1.008"), event("SCL desactivado", "  3.000")},
       10,
       -1.0f,
       0.0f},
      {"SCL cooling",
       iSCL,
       cSCL_TUP,
       0.0625f,
       0.0f,
       {{1.0f, [](Bench &b) { b.C(cSCL_IGN) = 0.5f; }},
        {3.0f, [](Bench &b) { b.C(cSCL_IGN) = 1.1f; }}},
       {event("SCL activado", "  1.500"), event("SCL desactivado", "  3.000")},
       10,
       -1.0f,
       0.0f},
      {"VHz heating",
       iVHZ,
       cVHZ_TUP,
       0.0f,
       20.0f,
       {{1.0f, [](Bench &) { ECOMP(1) = 1.2f; }}, {3.0f, [](Bench &) { ECOMP(1) = 1.0f; }}},
       {event("VHz activado", "  1.008"), event("VHz desactivado", "  3.000")},
       13,
       1.0f,
       0.0f},
      {"VHz cooling",
       iVHZ,
       cVHZ_TUP,
       0.05f,
       0.0f,
       {{1.0f, [](Bench &) { ECOMP(1) = 1.2f; }}, {3.0f, [](Bench &) { ECOMP(1) = 1.0f; }}},
       {event("VHz activado", "  1.500"), event("VHz desactivado", "  3.000")},
       13,
       1.0f,
       0.0f},
  };
  for (Row &r : rows) {
    Data d;
    d.icon[r.on] = 1;
    d.con[r.con] = r.TUP;
    d.con[r.con + 1] = r.TDN;
    Bench b(d);
    b.e.initialise();
    b.step_to(r.script[0].first);
    r.script[0].second(b);
    b.step_to(1.0f + 2.0f * dt);
    if (r.TUP == 0.0f) {
      EXPECT_EQ(b.S(r.k), r.hot) << r.name << ": hot in the step after the overload began";
    }
    b.step_to(2.5f);
    EXPECT_EQ(b.S(r.k), r.hot) << r.name << ": the integrator at its bound";
    b.step_to(r.script[1].first);
    r.script[1].second(b);
    b.step_to(3.0f + 2.0f * dt);
    if (r.TDN == 0.0f) {
      EXPECT_EQ(b.S(r.k), r.cold) << r.name << ": cold in the step after the overload ended";
    }
    b.step_to(6.0f);
    EXPECT_EQ(b.messages, r.want) << r.name;
    for (int n = 0; n < 14; ++n) ASSERT_TRUE(std::isfinite(b.S(n))) << r.name << " S" << n;
  }
}

TEST(AlstomHpc840, LimitersDriveTheirGates) {
  // Active, each limiter feeds its gate; idle, its inactive value; switched off, it never acts.
  Data d;
  for (int i : {iFCL, iSCL, iUEL, iVHZ}) d.icon[i] = 1;
  Bench b(d);
  b.e.initialise();
  b.step_to(0.5f);
  EXPECT_EQ(b.V(3), 10.0f);
  EXPECT_EQ(b.V(4), 15.0f);
  EXPECT_EQ(b.V(5), -15.0f);
  EXPECT_EQ(b.V(6), 1.5f);
  EXPECT_EQ(b.V(7), -10.0f);
  b.C(cSCL_IGN) = 0.5f;
  QELEC(1) = -0.5f;
  b.step_to(2.0f);
  b.e.step();
  EXPECT_EQ(b.F(3), 1); // SCL active, under-excited: the max gate
  EXPECT_EQ(b.V(4), 15.0f);
  EXPECT_EQ(b.V(5), -1.0f * (0.5f - 0.625f));
  EXPECT_EQ(b.F(5), 1); // UEL active
  EXPECT_FLOAT_EQ(b.V(7), -1.0f * (-0.5f + 0.325f));
  // The max gate wins over the error: p = max(V7, V5) whatever the reference.
  EXPECT_FLOAT_EQ(b.dS(2), 0.175f);
  // Switched off, an active limiter is released at once with its message.
  b.I(iSCL) = 0;
  b.e.step();
  EXPECT_EQ(b.F(3), 0);
  EXPECT_EQ(b.messages.back(), event("SCL desactivado", "  2.008"));
}

TEST(AlstomHpc840, ZeroThermalConstantsAndZeroVoltageStayFinite) {
  // Heating and cooling constants of 0 with a margin of exactly 0 change nothing (no 0/0 at a
  // field current exactly at its timed limit). A zero filtered voltage leaves the UEL's voltage
  // exponent infinite: a margin without a value (Q = 0) or of minus infinity (Q < 0) holds the
  // active UEL and its gate input as they were; a margin of plus infinity (Q > 0) is far from
  // the curve and releases it with its message.
  struct Row {
    float q;
    bool released;
  } rows[] = {{-0.5f, false}, {0.0f, false}, {0.5f, true}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iUEL] = 1;
    d.con[cUEL_M] = 2.0f;
    for (int n : {38, 39, 52, 53, 62, 63}) d.con[n] = 0.0f;
    d.con[cFCL_IFN] = 1.8f; // eT = 0
    Bench b(d);
    b.e.initialise();
    QELEC(1) = -0.5f;
    b.step_to(0.5f);
    for (int n : {9, 10, 13}) EXPECT_EQ(b.dS(n), 0.0f) << n;
    ASSERT_EQ(b.F(5), 1);
    ASSERT_EQ(b.messages, std::vector<std::string>({event("UEL activado", "  0.000")}));
    const float V7 = b.V(7);
    ECOMP(1) = 0.0f;
    QELEC(1) = r.q;
    for (int i = 0; i < 20; ++i) {
      b.e.step();
      ASSERT_TRUE(std::isfinite(EFD(1)));
      for (int n = 0; n < 14; ++n)
        ASSERT_TRUE(std::isfinite(b.dS(n)) && std::isfinite(b.S(n))) << n;
      ASSERT_TRUE(std::isfinite(b.V(7)));
    }
    if (r.released) {
      EXPECT_EQ(b.F(5), 0) << r.q;
      EXPECT_EQ(b.V(7), -10.0f);
      EXPECT_EQ(b.messages.back(), event("UEL desactivado", "  0.500")) << r.q;
      EXPECT_EQ(b.messages.size(), 2u);
    } else {
      EXPECT_EQ(b.F(5), 1) << r.q;
      EXPECT_EQ(b.V(7), V7) << r.q;
      EXPECT_EQ(b.messages.size(), 1u) << r.q;
    }
  }
}

TEST(AlstomHpc840, InstantaneousFieldCurrentFlagDrivesTheMinGate) {
  // With the FCL switched off its instantaneous flag still works on the margin
  // e = IFTOP - S7 = 3 - KB*XADIFD: set at e >= ON (0.5), cleared below OFF (-0.1), held between;
  // while set, V3 = K*e caps the gated error (the integrator's derivative, TIU 1). No message.
  Data d;
  d.con[cFCL_ON] = 0.5f;
  d.con[cFCL_OFF] = -0.1f;
  Bench b(d);
  b.e.initialise();
  b.e.step();
  EXPECT_EQ(b.F(2), 1);
  EXPECT_EQ(b.V(3), 3.0f - 1.8f);
  EXPECT_EQ(b.dS(2), 0.0f); // no error: the gate does not bite
  VREF(1) += 0.15f;         // p = 10*0.15 above V3
  b.e.step();
  EXPECT_EQ(b.dS(2), 3.0f - 1.8f);
  struct Row {
    float ifd;
    int flag;
    float V3;
  } rows[] = {
      {3.05f, 1, 3.0f - 3.05f}, // between OFF and ON: still set, the margin itself
      {3.2f, 0, 10.0f},         // below OFF: cleared, the idle value
      {3.05f, 0, 10.0f},        // between again: stays clear
      {2.5f, 1, 3.0f - 2.5f},   // at ON: set
  };
  for (const Row &r : rows) {
    XADIFD(1) = r.ifd;
    b.e.step(); // S7 follows at the end of this step; the limiter sees it in the next
    b.e.step();
    EXPECT_EQ(b.F(2), r.flag) << r.ifd;
    EXPECT_EQ(b.V(3), r.V3) << r.ifd;
    const float p = std::min(10.0f * ((1.0f + 0.15f) - 1.0f), r.V3);
    EXPECT_EQ(b.dS(2), p) << r.ifd;
  }
  EXPECT_EQ(b.F(0), 0);
  EXPECT_TRUE(b.messages.empty());
}

// ---- Slot confinement ---------------------------------------------------------------------------

TEST(AlstomHpc840, StaysInItsSlotOverALongRun) {
  // Every stage, every limiter and the reactive-power control at work, with a blocking request,
  // over 30 s: nothing is written outside the slot, EFD, VREF and the description cells.
  for (int tipo : {0, 1, 2}) {
    Data d;
    d.icon[iTIPO] = tipo;
    d.icon[iMVAR] = 1;
    for (int i : {iFCL, iSCL, iUEL, iVHZ}) d.icon[i] = 1;
    d.con[cTU] = d.con[cTR] = d.con[cTQ] = 0.05f;
    Bench b(d);
    b.e.confine = true;
    b.e.initialise();
    b.V(0) = 0.9f;
    b.step_to(2.0f);
    b.V(8) = TIME;
    XADIFD(1) = 2.5f;
    b.C(cSCL_IGN) = 0.5f;
    b.step_to(10.0f);
    ECOMP(1) = 1.2f;
    QELEC(1) = -0.5f;
    b.step_to(20.0f);
    XADIFD(1) = 1.8f;
    ECOMP(1) = 1.0f;
    b.step_to(30.0f);
    for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
    EXPECT_TRUE(b.e.violations.empty()) << tipo << ": " << b.e.violations.front();
    EXPECT_TRUE(std::isfinite(EFD(1)));
    // The request blocks the stabilizer in the next step and TPSSoff (1 s) restores it; the
    // stator current above IGN trips the SCL 1 s after it began, and nothing releases it.
    std::vector<std::string> pss_scl;
    for (const std::string &m : b.messages)
      if (m.find(" PSS ") != std::string::npos || m.find(" SCL ") != std::string::npos)
        pss_scl.push_back(m);
    EXPECT_EQ(pss_scl, std::vector<std::string>({event("PSS bloqueado", "  2.000"),
                                                 event("PSS restablecido", "  3.000"),
                                                 event("SCL activado", "  3.000")}))
        << tipo;
  }
}

// ---- Texts --------------------------------------------------------------------------------------

namespace {

std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

} // namespace

TEST(AlstomHpc840, DescriptionsFillTheirCellsByBytes) {
  const Library lib(ZOV_LIBRARY);
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("ALSTOM_HPC840"), cons, icons);
  ASSERT_EQ(cons.size(), 99u);
  ASSERT_EQ(icons.size(), 7u);
  for (const std::string &t : cons) EXPECT_EQ(t.size(), 144u);
  for (const std::string &t : icons) EXPECT_EQ(t.size(), 144u);
  // CON 1, "VREFmax [pu] Máxima referencia de tensión.": each accent one byte, so its 42
  // characters fill 42 bytes.
  EXPECT_EQ(cons[0][14], '\xE1');
  EXPECT_EQ(cons[0][39], '\xF3');
  EXPECT_EQ(cons[0].find_last_not_of(' '), 41u);
}

TEST(AlstomHpc840, DataRecordShowsTheRunTimePssState) {
  Data d;
  d.icon[iFCL] = 1;
  d.icon[iVHZ] = 1;
  Bench b(d);
  PELEC(1) = 0.1f; // below PSSon: the initialisation switches the stabilizer off
  b.e.initialise();
  b.call(6);
  // The PSS state the run left (-1, off) stands in place of the 1 entered.
  ASSERT_GT(b.report.size(), 1u);
  EXPECT_EQ(b.report[1], "         0         0        -1         1         0");
  const std::vector<Record> r = parse_records(joined(b.report), "record");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].icon, std::vector<int>({0, 0, -1, 1, 0, 0, 1}));
}

TEST(AlstomHpc840, DataCheckFlagsSuspiciousParameters) {
  struct Row {
    int con;
    float value;
    const char *line; // null: the rule passes
  } rows[] = {
      {cFCL_TON, -0.3f, " FCL.TON =     -0.1000"}, // tested as loaded, 0.2 s added
      {cFCL_TON, -0.1f, nullptr},
      {cUEL_P2, 0.0f, " UEL.P2 =      0.0000"},   // equal abscissae
      {cUEL_Q10, 0.1f, " UEL.Q10 =      0.1000"}, // must be zero or negative
      {cUEL_Q9, 0.1f, nullptr},
      {cUEL_Q9, -0.1f, " UEL.Q9 =     -0.1000"},
      {cVREFmin, 2.0f, nullptr},
      {cVREFmin, 2.5f, " VREFMIN =      2.5000"},
      {cKFU, 0.1f, " KFU =      0.1000"},
      {cTU, -0.05f, " TU =     -0.0500"},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[r.con] = r.value;
    Bench b(d);
    b.call(7);
    if (!r.line) {
      EXPECT_EQ(b.report,
                std::vector<std::string>(
                    {"", " ALSTOM_HPC840 en la barra     101 [PLANTA U1   13.800] máquina 1  no "
                         "se detectaron parámetros sospechosos."}))
          << r.con;
      continue;
    }
    ASSERT_GE(b.report.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 4),
              std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", r.line}))
        << r.con;
    // The parameter report follows.
    const std::vector<std::string> check = b.report;
    b.report.clear();
    b.call(5);
    EXPECT_EQ(std::vector<std::string>(check.begin() + 4, check.end()), b.report) << r.con;
  }
  // Two failures: one header, the lines in CON order; DOCUHD = 1 silences the check.
  Data d;
  d.con[cUEL_Q10] = 0.1f;
  d.con[cTU] = -0.05f;
  Bench b(d);
  b.call(9);
  EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 5),
            std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", " TU =     -0.0500",
                                      " UEL.Q10 =      0.1000"}));
  b.report.clear();
  b.e.docuhd = 1;
  b.call(7);
  b.call(5);
  EXPECT_TRUE(b.report.empty());
}
