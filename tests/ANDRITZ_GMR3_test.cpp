// ANDRITZ_GMR3 through the stand-in engine, with the machine's quantities held at their operating
// point (open loop): flat starts of the three stages with and without the field-current feedback,
// the state count for MODE values below 1, the voltage regulator's step response, the reference
// clamp, the stabilizer enable, the IFLIMV/IGLIM integrator with its release counter, the limiters
// found active at initialisation, the field-current floors, a bolted fault under the load-angle
// limiter and the data check's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// clang-format off
enum : int {
  cVREFmax = 1, cVREFmin = 2, cTr = 3, cVPU = 4, cTNU = 5, cKDU = 6, cTDU = 7, cVRmax = 8,
  cVRmin = 9, cTa = 10, cVPI = 11, cTNI = 12, cVMmax = 13, cVMmin = 14, cTif = 15, cKP = 16,
  cKA = 20, cKB = 21, cKC = 22, cTE = 26, cE1 = 27, cE2 = 29, cIFminU = 31, cIFmaxU = 32,
  cPon = 39, cTon = 40, cToff = 41, cIFmaxV = 42, cIFTI = 43, cIGmax = 45, cIGTI = 46,
  cIGQp = 48, cIGQn = 49, cKIlim = 50, cLmax = 51, cLmin = 52, cVHzUMAX = 53, cVHzUmin = 56,
  cDlim = 63, cdDlim = 66, cKD = 67, cANGTD = 68, cL2 = 70, cXn = 72,
};
// clang-format on
enum : int { iTIPO = 1, iLAZO = 2, iIFLIMU = 3, iIFLIMV = 4, iIGLIM = 5, iUEL = 6, iVHZ = 7 };

// A unit at P = 0.375, Q = 0.5 on its 100 MVA base at 1 pu voltage (|IT| = 0.625), field current
// 1.0; every limiter switched on and idle there, the load angle (12.1 degrees) under the
// load-angle limiter's threshold while its derivative channel's threshold term, 0.121 - 0.05,
// gives it a lasting output.
struct Data {
  int icon[8] = {0, 0, 1, 1, 1, 1, 1, 1};
  float con[73] = {};
  Data() {
    const float c[] = {0.0f,
                       // 1-15 regulators
                       1.2f, 0.8f, 0.02f, 20.0f, 2.0f, 0.5f, 0.05f, 5.0f, -5.0f, 0.05f, 2.0f, 0.5f,
                       8.0f, -6.0f, 0.03f,
                       // 16-30 exciter
                       5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.5f, 1.0f, 0.0f, 0.5f, 3.0f, 0.1f,
                       4.0f, 0.3f,
                       // 31-38 IFLIMU
                       0.2f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, -2.0f,
                       // 39-41 PSS
                       0.3f, 1.0f, 2.0f,
                       // 42-52 IFLIMV, IGLIM and their integrator
                       5.0f, 0.1f, 0.05f, 1.1f, 0.1f, 0.05f, 0.1f, 0.1f, 0.05f, 0.1f, -0.1f,
                       // 53-62 V/Hz
                       1.1f, 1.0f, 0.0f, 0.9f, 1.0f, 1.0f, 1.0f, 0.0f, 0.1f, -0.1f,
                       // 63-72 ANGLIM
                       70.0f, 1.0f, 1.0f, 0.05f, 0.5f, 0.1f, 0.1f, 0.1f, 0.6f, 0.1f};
    static_assert(sizeof c / sizeof c[0] == 73);
    for (int i = 0; i < 73; ++i) con[i] = c[i];
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ANDRITZ_GMR3' 4 0 7 72 16 13", icon, con);
  }
};

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float delt = 0.0078125f, float ifd = 1.0f)
      : UnitBench(d.record(), {zov::test::unit(37.5f, 50.0f, ifd)}, delt) {}
};

const std::string kPrefix = " ANDRITZ_GMR3 en la barra     101 [PLANTA U1   13.800] unidad 1 ";

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(AndritzGmr3, FlatStartOfEachStageWithTheLimitersOnAndIdle) {
  // The reference is set so that the reference sum gives the measured voltage; where the single
  // precision sum misses it by its last bits, the open loop's integrators carry the rest: a
  // drift of some 1e-5 over the run, some 1e-4 through a proportional voltage regulator's gain.
  struct Row {
    int tipo, lazo, uel;
    float TNU, TNI, tol, VRmin = -5.0f;
  } rows[] = {
      {0, 0, 1, 2.0f, 0.5f, 1e-5f},
      {0, 1, 1, 2.0f, 0.5f, 1e-5f},
      {1, 0, 1, 2.0f, 0.5f, 1e-5f},
      {1, 1, 1, 2.0f, 0.5f, 1e-5f},
      {2, 0, 1, 2.0f, 0.5f, 1e-5f},
      {2, 1, 1, 2.0f, 0.5f, 1e-5f},
      {3, 1, 1, 2.0f, 0.5f, 1e-5f},
      {0, 1, 1, 0.0f, 0.5f, 1e-3f},        // proportional voltage regulator
      {0, 1, 1, 0.0f, 0.5f, 1e-3f, -0.5f}, // its stopped integrator held at VRmin + IF = 0.5
      {0, 1, 1, 2.0f, 0.0f, 1e-5f},        // proportional current regulator
      {1, 1, 2, 2.0f, 0.5f, 1e-5f},        // the engine's UEL signal, held at 0.05
      {0, 0, 0, 2.0f, 0.5f, 1e-5f},        // no UEL
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = r.tipo;
    d.icon[iLAZO] = r.lazo;
    d.icon[iUEL] = r.uel;
    d.con[cTNU] = r.TNU;
    d.con[cTNI] = r.TNI;
    d.con[cVRmin] = r.VRmin;
    Bench b(d);
    b.e.confine = true;
    VUEL(1) = r.uel == 2 ? 0.05f : 0.0f;
    b.e.initialise();
    const float vref = VREF(1);
    b.e.step(); // the first step may set a bypassed or back-calculated state
    std::vector<float> s0(16);
    for (int n = 0; n < 16; ++n) s0[n] = b.S(n);
    const float efd = EFD(1);
    for (int step = 0; step < 300; ++step) {
      b.e.step();
      for (int n = 0; n < 16; ++n)
        ASSERT_NEAR(b.S(n), s0[n], r.tol * std::fmax(1.0f, std::fabs(s0[n])))
            << "TIPO " << r.tipo << " LAZO_IF " << r.lazo << " UEL " << r.uel << " TNU " << r.TNU
            << " VRmin " << r.VRmin << " S" << n;
      ASSERT_NEAR(EFD(1), efd, 10.0f * r.tol * efd) << "TIPO " << r.tipo << " TNU " << r.TNU;
    }
    EXPECT_NEAR(efd, 1.0f, 1e-5f) << "TIPO " << r.tipo << " LAZO_IF " << r.lazo;
    EXPECT_EQ(VREF(1), vref);
    EXPECT_TRUE(b.messages.empty()) << b.messages[0];
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

TEST(AndritzGmr3, ValuesBelowOneCountTheStates) {
  for (int mode : {0, -3}) {
    Data d;
    Bench b(d);
    NINTEG = 0;
    b.call(mode);
    EXPECT_EQ(NINTEG, b.x->K + 15) << mode;
    EXPECT_TRUE(b.report.empty()) << mode;
  }
  Data d;
  Bench b(d);
  b.call(7); // the data check
  EXPECT_FALSE(b.report.empty());
}

// ---- Voltage regulator and reference ------------------------------------------------------------

TEST(AndritzGmr3, ReferenceStepThroughThePid) {
  // A step of 0.01 makes yV jump by VPU*0.01*(1 + KDU/TDU) and the integrator ramp at
  // VPU*0.01/TNU; with TDU = 0 the derivative part is 0 and the fault is told in every step.
  for (float TDU : {0.05f, 0.0f}) {
    Data d;
    d.icon[iLAZO] = 1;
    d.con[cTDU] = TDU;
    Bench b(d);
    b.e.initialise();
    const float yV0 = b.V(1);
    const float S2 = b.S(2);
    VREF(1) += 0.01f;
    b.call(2);
    const float P = 20.0f * 0.01f;
    const float jump = TDU > 0.0f ? P * (1.0f + 0.5f / TDU) : P;
    EXPECT_NEAR(b.V(1) - yV0, jump, 1e-4f) << TDU;
    EXPECT_NEAR(b.dS(2), P / 2.0f, 1e-5f) << TDU;
    EXPECT_EQ(b.S(2), S2);
    if (TDU == 0.0f) {
      ASSERT_EQ(b.messages.size(), 2u);
      EXPECT_EQ(b.messages[0], kPrefix + " ERROR FATAL: TDU debe ser positivo.");
      EXPECT_EQ(b.messages[1], b.messages[0]);
      EXPECT_EQ(b.dS(1), 0.0f);
    } else {
      EXPECT_TRUE(b.messages.empty());
    }
  }
}

TEST(AndritzGmr3, ReferenceClampedAndWrittenBackInEachDerivativeStep) {
  Data d;
  d.con[cVREFmax] = 0.9f; // below the reference the unit needs
  Bench b(d);
  b.e.initialise();
  EXPECT_GT(VREF(1), 0.9f) << "set unclamped";
  b.call(2);
  EXPECT_EQ(VREF(1), 0.9f);
  VREF(1) = 1.5f; // a line limiter's step beyond the limits is undone
  b.call(2);
  EXPECT_EQ(VREF(1), 0.9f);
  VREF(1) = 0.5f;
  b.call(2);
  EXPECT_EQ(VREF(1), 0.8f);
  VREF(1) = 0.85f;
  b.call(2);
  EXPECT_EQ(VREF(1), 0.85f);
}

// ---- Stabilizer enable --------------------------------------------------------------------------

TEST(AndritzGmr3, StabilizerAdmittedAfterItsDelayAndBlockedAtOrBelowItsPower) {
  Data d;
  d.con[cPon] = 0.5f; // above the unit's 0.375: blocked from the start
  d.con[cTon] = 0.5f;
  d.con[cToff] = 0.25f;
  Bench b(d);
  b.e.initialise();
  ASSERT_EQ(b.F(0), 0);
  ASSERT_EQ(b.V(12), 9999.0f);
  // Blocked: every derivative step writes VOTHSG := 0 before the reference uses it.
  VOTHSG(1) = 0.3f;
  b.e.step();
  EXPECT_EQ(VOTHSG(1), 0.0f);
  // The power rises above PSS.Pon; the output step at TIME = 1 s starts the timer.
  while (TIME < 0.99f) b.e.step();
  PELEC(1) = 0.6f;
  b.e.step();
  ASSERT_EQ(TIME, 1.0f);
  EXPECT_EQ(b.V(12), 1.0f);
  while (TIME < 1.49f) {
    VOTHSG(1) = 0.3f;
    b.e.step();
    ASSERT_EQ(b.F(0), 0) << TIME;
    ASSERT_EQ(VOTHSG(1), 0.0f);
  }
  b.e.step(); // the first output step with TIME >= 1 + 0.5 admits it
  EXPECT_EQ(TIME, 1.5f);
  ASSERT_EQ(b.F(0), 1);
  ASSERT_FALSE(b.messages.empty());
  EXPECT_EQ(b.messages.back(), kPrefix + " PSS activado a los   1.500 s.");
  VOTHSG(1) = 0.3f;
  b.e.step();
  EXPECT_EQ(VOTHSG(1), 0.3f);
  // P exactly PSS.Pon counts as below: blocked after PSS.Toff.
  PELEC(1) = 0.5f;
  const float t0 = TIME + DELT;
  while (b.F(0) == 1) b.e.step();
  EXPECT_GE(TIME, t0 + 0.25f);
  EXPECT_LT(TIME, t0 + 0.25f + DELT);
  EXPECT_NE(b.messages.back().find(" PSS desactivado a los "), std::string::npos);
}

// ---- IFLIMV / IGLIM integrator ------------------------------------------------------------------

TEST(AndritzGmr3, ReleasedIntegratorResetInThe21stStepOfTenMilliseconds) {
  Data d;
  d.icon[iIFLIMV] = d.icon[iIGLIM] = 0;
  d.con[cKIlim] = 0.0001f;
  Bench b(d, 0.01f);
  b.e.initialise();
  EXPECT_EQ(b.F(1), 0);
  b.S(11) = 0.05f; // running back from above: -KI, 100 ticks a step
  for (int step = 1; step <= 20; ++step) {
    b.e.step();
    ASSERT_EQ(b.F(1), 100 * step) << step;
    ASSERT_GT(b.S(11), 0.0f) << step;
  }
  b.e.step();
  EXPECT_EQ(b.F(1), 0);
  EXPECT_EQ(b.S(11), 0.0f);
  EXPECT_EQ(b.dS(11), 0.0f);
  b.e.step(); // at 0 with both limiters off: no rate, no count
  EXPECT_EQ(b.F(1), 0);
  EXPECT_EQ(b.dS(11), 0.0f);
}

TEST(AndritzGmr3, CurrentLimitersDriveTheIntegratorAtTheirRate) {
  // IFLIMV with the field current 1.0 above its 0.9 (flag set at initialisation, integrator at
  // Lmax) drives it down; IGLIM with the stator current 0.625 above 0.5 and IQ 0.5 below IGQn 0.6
  // (integrator at Lmin) drives it up, unless the field current is above its limit too. At a
  // bound the clamp removes a rate that drives it further out.
  struct Row {
    bool iflimv, iglim;
    float start, rate;
  } rows[] = {
      {true, false, 0.1f, -0.05f}, {false, true, -0.1f, 0.05f}, {true, true, -0.1f, -0.05f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iIFLIMV] = r.iflimv;
    d.icon[iIGLIM] = r.iglim;
    d.con[cIFmaxV] = 0.9f;
    d.con[cIGmax] = 0.5f;
    d.con[cIGQp] = 1.0f;
    d.con[cIGQn] = 0.6f;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(11), r.start) << r.iflimv << r.iglim;
    b.S(11) = 0.0f; // within its range, where the rate is not cut by the clamp
    b.call(2);
    EXPECT_EQ(b.dS(11), r.rate) << r.iflimv << r.iglim;
    EXPECT_EQ(b.V(7), 0.625f);
    EXPECT_EQ(b.V(8), 0.5f);
  }
}

// ---- Limiters found active at initialisation ----------------------------------------------------

TEST(AndritzGmr3, LimitersActiveAtInitialisationAnnouncedOnTwoLines) {
  struct Row {
    int con;
    float value;
    int sw; // the limiter's switch
    const char *first, *second;
  } rows[] = {
      {cIFmaxV, 0.9f, iIFLIMV, " se inicializo activado en maxima corriente de campo:",
       " IFmax = 0.900 pu, IF = 1.000 pu."},
      {cIGmax, 0.5f, iIGLIM, " se inicializo activado en maxima corriente de estator:",
       " IGmax = 0.500 pu, IG = 0.625 pu."},
      {cVHzUMAX, 0.95f, iVHZ, " se inicializo activado en maximo flujo magnetico (V/Hz):",
       " VHzUMAX = 0.950 pu, Ug = 1.000 pu."},
      {cVHzUmin, 1.05f, iVHZ, " se inicializo activado en minimo flujo magnetico (V/Hz):",
       " VHzUMIN = 1.050 pu, Ug = 1.000 pu."},
      {cDlim, 10.0f, iUEL, " se inicializo activado en maximo angulo de carga:",
       " ANGmax =  10.0 pu, ANGg =  12.1 pu."},
      {cIFminU, 1.2f, iIFLIMU,
       " se inicializo activado en minima corriente:", " IFmin = 1.200 pu, IF = 1.000 pu."},
      {cIFmaxU, 0.8f, iIFLIMU,
       " se inicializo activado en maxima corriente:", " IFmax = 0.800 pu, IF = 1.000 pu."},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[r.con] = r.value;
    d.con[cIGQp] = 0.4f; // IQ 0.5 above it
    {
      Bench b(d);
      b.e.initialise();
      ASSERT_EQ(b.messages.size(), 2u) << r.first;
      EXPECT_EQ(b.messages[0], kPrefix + r.first);
      EXPECT_EQ(b.messages[1], r.second);
    }
    // Switched off, the limiter starts at rest, unannounced, and the unit stays where it is.
    d.icon[r.sw] = 0;
    Bench b(d);
    b.e.initialise();
    const float vref = VREF(1);
    for (int i = 0; i < 100; ++i) b.e.step();
    EXPECT_TRUE(b.messages.empty()) << r.first << ": " << b.messages[0];
    EXPECT_EQ(VREF(1), vref) << r.first;
    EXPECT_NEAR(EFD(1), 1.0f, 2e-6f) << r.first;
  }
}

TEST(AndritzGmr3, IflimuActiveStartsAtNineTenthsOfItsBound) {
  Data d;
  d.con[cIFminU] = 1.2f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.V(3), 1.2f - 1.0f);
  EXPECT_EQ(b.S(7), (2.0f - 1.0f * (1.2f - 1.0f)) * 0.9f);
  EXPECT_EQ(b.S(8), 0.0f);
}

// ---- Field-current floors -----------------------------------------------------------------------

TEST(AndritzGmr3, StaticFloorsOnTheFieldCurrentWithAndWithoutKB) {
  // The derivative step floors VR at -100*KB*XADIFD, the output step at -100*XADIFD.
  Data d;
  d.con[cKB] = 2.0f;
  d.con[cKC] = 0.0f; // FEX 1, VE = KP*|VT| = 5
  d.con[cVMmin] = -1000.0f;
  d.icon[iIFLIMU] = 0;
  Bench b(d, 0.0078125f, 0.001f);
  b.e.initialise();
  b.S(4) = -900.0f;
  b.call(2);
  EXPECT_EQ(b.V(2), -900.0f);
  EXPECT_FLOAT_EQ(EFD(1), 1.0f * (-100.0f * 2.0f * 0.001f) * 5.0f);
  b.call(3);
  EXPECT_FLOAT_EQ(EFD(1), 1.0f * 5.0f * (-100.0f * 0.001f));
}

// ---- Load angle ---------------------------------------------------------------------------------

TEST(AndritzGmr3, BoltedFaultKeepsTheLastLoadAngle) {
  // No voltage and no power: both terms of the angle are 0/0. The limiter keeps the angle of the
  // last step, and its states and the field voltage stay finite.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.e.step();
  const float delta = b.V(11);
  ASSERT_NEAR(delta, 12.08f, 0.01f);
  ETERM(1) = 0.0f;
  PELEC(1) = 0.0f;
  QELEC(1) = 0.0f;
  for (int i = 0; i < 10; ++i) {
    b.e.step();
    ASSERT_EQ(b.V(11), delta);
    ASSERT_TRUE(std::isfinite(b.S(14)) && std::isfinite(b.S(15)) && std::isfinite(EFD(1)));
  }
  // No power with a voltage: the angle is 0; a = 0 exactly gives the 90-degree form.
  ETERM(1) = 1.0f;
  b.e.step();
  EXPECT_EQ(b.V(11), 0.0f);
  QELEC(1) = 0.5f;
  b.C(71) = -2.0f; // a = (1/-2)*1 + 0.5 = 0
  b.e.step();
  EXPECT_EQ(b.V(11), 90.0f);
}

TEST(AndritzGmr3, AngleDerivativeFilterNotPositiveIsToldWhileTheLimiterIsOn) {
  Data d;
  d.con[cANGTD] = 0.0f;
  Bench b(d);
  b.e.initialise();
  b.call(2);
  ASSERT_EQ(b.messages.size(), 2u);
  EXPECT_EQ(b.messages[0], kPrefix + " ERROR FATAL: ANG.TD debe ser positivo.");
  EXPECT_EQ(b.messages[1], b.messages[0]);
  EXPECT_EQ(b.dS(15), 0.0f);
  d.icon[iUEL] = 0;
  Bench c(d);
  c.e.initialise();
  c.call(2);
  EXPECT_TRUE(c.messages.empty());
}

// ---- Data check ---------------------------------------------------------------------------------

TEST(AndritzGmr3, DataCheckEdges) {
  struct Row {
    int con;
    float value;
    const char *line; // the check line, or null when the rule passes
  } rows[] = {
      {cTr, 0.5f, " TR  =       0.5000"},
      {cTa, 1.0f, " TA  =       1.0000"},
      {cKP, 100.0f, " KP  =     100.0000"},
      {18, 0.5f, " XL  =       0.5000"},
      {19, 90.0f, " THETAP  =      90.0000"},
      {19, -90.0f, " THETAP  =     -90.0000"},
      {cVREFmax, 2.0f, " VREFmax  =       2.0000"},
      {cVREFmax, 1.0f, " VREFmax  =       1.0000"},
      {cVREFmin, 0.0f, " VREFmin  =       0.0000"},
      {cVREFmin, 1.0f, " VREFmin  =       1.0000"},
      {cXn, 0.0f, " ANGXN  =       0.0000"},
      {cTDU, 1.0f, nullptr},
      {cVPU, 75.0f, nullptr},
      {cVMmax, 0.8f, nullptr},
      {cVMmin, -118.8f, nullptr},
      {cKA, 0.0f, nullptr},
      {cANGTD, 0.0f, nullptr},
      {cTE, 0.0078125f, " TE  =       0.0078"},
      {cTE, 0.015625f, nullptr},
      {cTDU, NAN, " TDU  =          NaN"},
  };
  for (const Row &r : rows) {
    Data d;
    Bench b(d);
    b.C(cIFmaxV) = 1.5f;
    b.C(r.con) = r.value;
    b.call(7);
    if (!r.line) {
      ASSERT_EQ(b.report.size(), 2u) << r.con << " " << r.value;
      EXPECT_EQ(b.report[1], kPrefix + " no se detectaron par\xe1metros sospechosos.");
      continue;
    }
    ASSERT_GE(b.report.size(), 5u) << r.con << " " << r.value;
    EXPECT_EQ(b.report[2], " BUS    101  MACHINE 1 :");
    EXPECT_EQ(b.report[3], r.line);
    EXPECT_EQ(b.report[4], "") << "one line per rule";
  }
}

// ---- Initialisation faults ----------------------------------------------------------------------

TEST(AndritzGmr3, InitialisationFaultsTold) {
  const std::string star = "*** " + kPrefix.substr(1);
  struct Row {
    int tipo, con;
    float value;
    std::vector<std::string> lines;
  } rows[] = {
      {0, cKP, 0.0f, {kPrefix + " error de inicializaci\xf3n: VB = 0."}},
      {1,
       cKA,
       0.0f,
       {star + " error de inicializaci\xf3n: KA =    0.000  debe ser positivo!.",
        kPrefix + " se inicializ\xf3 fuera de l\xedmites"}},
      {2,
       cKA,
       -1.0f,
       {star + " error de inicializaci\xf3n: KA =   -1.000  debe ser positivo!.",
        kPrefix + " se inicializ\xf3 fuera de l\xedmites"}},
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = r.tipo;
    d.con[r.con] = r.value;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.messages, r.lines) << r.tipo;
    if (r.tipo == 0) {
      EXPECT_EQ(b.V(2), 1.0f) << "VR0 takes EFD";
    } else {
      EXPECT_EQ(b.S(4), 8.0f) << "VR0 9999 held at VMmax";
    }
  }
}

TEST(AndritzGmr3, ReactiveCurrentKeptWithoutTerminalVoltage) {
  // With MSTATE 2 and no Norton source the terminal voltage is 0: IQ keeps its value, IG is 0.
  Data d;
  Bench b(d);
  b.e.initialise();
  ASSERT_EQ(b.V(8), 0.5f);
  MSTATE = 2;
  ZSORCE(1) = {0.0f, 0.0f};
  b.call(2);
  MSTATE = 0;
  EXPECT_EQ(b.V(8), 0.5f);
  EXPECT_EQ(b.V(7), 0.0f);
}

TEST(AndritzGmr3, TransducerLagsAtTwoSteps) {
  // Tr and Ta at 2*DELT are bypassed (state and STORE take the input, DSTATE untouched); Tif at
  // 2*DELT integrates (its bypass is strict).
  Data d;
  d.con[cTr] = d.con[cTa] = d.con[cTif] = 2.0f * 0.0078125f;
  Bench b(d);
  b.e.initialise();
  ECOMP(1) = 1.02f;
  XADIFD(1) = 1.1f;
  b.dS(0) = b.dS(3) = 7.0f;
  b.call(2);
  EXPECT_EQ(b.S(0), 1.02f);
  EXPECT_EQ(STORE(b.x->K), 1.02f);
  EXPECT_EQ(b.dS(0), 7.0f);
  EXPECT_EQ(b.S(3), b.V(1));
  EXPECT_EQ(b.dS(3), 7.0f);
  EXPECT_EQ(b.S(6), 1.0f);
  EXPECT_EQ(b.dS(6), (1.1f - 1.0f) / 0.015625f);
}
