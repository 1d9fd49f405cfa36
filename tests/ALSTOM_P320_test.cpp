// ALSTOM_P320 through the stand-in engine, the unit held at its operating point: flat starts of
// the three power stages, the regulator's step response, the timed stabilizer enable, the five
// limiters with their messages, a unit without measured voltage, the data check and the slot
// confinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers.
// clang-format off
enum : int {
  cVREFMAX = 1, cVREFMIN = 2, cGST1 = 3, cGST2 = 4, cTU = 5, cTP = 6, cTQ = 7, cTF = 8,
  cPRV6 = 9, cTRV6 = 10, cGRV1 = 11, cTRV1 = 12, cTRV3 = 13, cTRV2 = 14, cVRMAX = 15,
  cVRMIN = 16, cTR = 17, cTIF = 18, cKP = 19, cKA = 23, cKB = 24, cKC = 25, cTE = 29,
  cIFP = 34, cTIE1 = 35, cTIE7 = 36, cTIE3 = 37, cIFN1 = 39, cTMPIE1 = 40, cTIE2 = 42, cHYS = 43, cPSSon = 44,
  cTPSSoff = 45, cFRMAX = 46, cGCA2 = 47, cGCA3 = 48, cTSE1 = 50, cQA = 52, cPB = 53, cQB = 54, cQD = 58,
  cTIS5 = 59, cTIS8 = 60, cIsth = 61, cIsp = 62, cTIS3 = 64,
};
// clang-format on
enum : int { iTIPO = 1, iPSS = 2, iFCL = 3, iOEXCL = 4, iVHZ = 5, iUEXCL = 6, iSTCL = 7 };

// States, VAR cells and flags.
enum : int { sVm = 0, sLeadLag = 2, sVR = 3, sFeedback = 4, sVE = 6, sIF = 7, sPm = 8 };
enum : int { sStator = 14, sStclRef = 15, sStclInt = 16 };
enum : int { vRef = 0, vInput = 1, vFcl = 3, vOexcl = 4, vUexcl = 5, vStcl = 6, vPssTimer = 7 };
enum : int { vOexclTimer = 8 };
enum : int { fPss = 0, fOexcl = 1, fFcl = 3, fVhz = 4, fUexcl = 5, fStcl = 6 };

// A unit at P = 0.375, Q = 0.5 on its 100 MVA base at 1 pu voltage (|IT| = 0.625), field current
// 1.8. The static source is the terminal voltage (KP 1) through an unloaded bridge (KC 0): VE =
// FEX = 1 and VR0 = 1.8. No droop, every lag bypassed, every limiter off and idle if on.
struct Data {
  int icon[8] = {0, 0, 1, 0, 0, 0, 0, 0}; // ICON 1..7 (index 0 unused)
  float con[65] = {0.0f,
                   // 1-18 voltage regulator
                   1.2f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 2.0f,
                   1.0f, 5.0f, -5.0f, 0.0f, 0.0f,
                   // 19-33 exciter
                   1.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 3.0f, 0.1f,
                   4.0f, 0.3f,
                   // 34-38 FCL
                   3.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                   // 39-43 OEXCL
                   2.0f, 1.0f, 0.5f, 0.0f, -0.05f,
                   // 44-45 stabilizer enable
                   0.2f, 1.0f,
                   // 46-48 VHz
                   1.05f, 1.1f, 0.9f,
                   // 49-58 UEXCL
                   0.5f, 0.0f, 0.0f, -0.3f, 0.3f, -0.28f, 0.6f, -0.25f, 1.0f, -0.15f,
                   // 59-64 STCL
                   1.0f, 0.0f, 1.05f, 1.2f, 1.0f, 1.0f};
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'ALSTOM_P320' 4 0 7 64 17 9", icon, con);
  }
  void all_limiters() {
    for (int i : {iFCL, iOEXCL, iVHZ, iUEXCL, iSTCL}) icon[i] = 1;
  }
};

constexpr float kDelt = 0.0078125f; // a power of two: TIME steps exactly

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float p = 37.5f)
      : UnitBench(d.record(), {zov::test::unit(p, 50.0f, 1.8f)}, kDelt) {}
};

// The event message of this unit.
std::string event(const char *what, const char *time) {
  return std::string(" ALSTOM_P320 en la barra     101 [PLANTA U1   13.800] unidad 1  ") + what +
         " a los " + time + " s.";
}

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(AlstomP320, FlatStartOfEachStage) {
  // Every lag in use, the limiters on and idle. Without droops the start is exact; with them the
  // reference Vm - (Pm/Vm)*GST1 + (Qm/Vm)*GST2 gives back Vm to rounding only.
  struct Row {
    int tipo;
    float KC, GST;
  } rows[] = {
      {0, 0.1f, 0.0f}, {1, 0.3f, 0.0f}, {2, 0.1f, 0.0f}, {0, 0.1f, 0.05f}, {1, 0.3f, 0.05f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iTIPO] = r.tipo;
    d.all_limiters();
    d.con[cKC] = r.KC;
    d.con[cGST1] = d.con[cGST2] = r.GST;
    for (int n : {cTU, cTP, cTQ, cTF, cTIF, cTR, cTIE1, cTIE2, cTSE1, cTIS8}) d.con[n] = 0.05f;
    d.con[cPRV6] = 0.5f;
    d.con[cTRV6] = 1.0f;
    d.con[cTIE7] = 0.125f;
    d.con[cTIE3] = 0.25f;
    d.con[cTRV2] = 5.0f;
    d.con[cIFP] = 6.0f; // above the brushless stages' field currents
    d.con[cIFN1] = 5.0f;
    Bench b(d);
    b.e.confine = true;
    b.e.initialise();
    std::vector<float> s0(17);
    for (int n = 0; n < 17; ++n) s0[n] = b.S(n);
    const float tol = r.GST == 0.0f ? 0.0f : 1e-5f;
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      for (int n = 0; n < 17; ++n) {
        ASSERT_NEAR(b.dS(n), 0.0f, tol) << r.tipo << " " << r.GST << " S" << n;
        if (tol == 0.0f) {
          ASSERT_EQ(b.S(n), s0[n]) << r.tipo << " S" << n;
        }
      }
      ASSERT_NEAR(EFD(1), 1.8f, tol == 0.0f ? 2e-6f : 1e-4f) << r.tipo;
    }
    EXPECT_TRUE(b.messages.empty()) << b.messages[0];
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
    for (int f : {fOexcl, fFcl, fVhz, fUexcl, fStcl}) EXPECT_EQ(b.F(f), 0) << f;
  }
}

TEST(AlstomP320, InitialisationFaults) {
  // A static bridge without supply starts from VR0 = EFD; a brushless stage with KA <= 0 from
  // 9999, which the first step clamps to VRMAX.
  Data d;
  d.con[cKP] = 0.0f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.S(sVR), 1.8f);
  const std::vector<std::string> vb = {" ALSTOM_P320 en la barra     101 [PLANTA U1   13.800] "
                                       "unidad 1  error de inicialización: VB = 0."};
  EXPECT_EQ(b.messages, vb);
  for (int tipo : {1, 2}) {
    Data k;
    k.icon[iTIPO] = tipo;
    k.con[cKA] = 0.0f;
    Bench bk(k);
    bk.e.initialise();
    EXPECT_EQ(bk.S(sVR), 9999.0f);
    const std::vector<std::string> ka = {"*** ALSTOM_P320 en la barra     101 [PLANTA U1   "
                                         "13.800] unidad 1  error de inicialización: KA =    "
                                         "0.000  debe ser positivo!."};
    EXPECT_EQ(bk.messages, ka) << tipo;
    bk.e.step();
    EXPECT_EQ(bk.S(sVR), 5.0f) << tipo;
  }
}

// ---- Regulator ----------------------------------------------------------------------------------

TEST(AlstomP320, ReferenceStepThroughGainAndPositiveFeedback) {
  // TRV3 <= 0: the regulator is the gain GRV1 plus the positive feedback of VR through TRV2. A
  // step of 0.01 makes the bridge input jump by GRV1*0.01 = 0.1 (TR bypassed, VR follows), and
  // the feedback then integrates it: the input rises by 0.1/TRV2 per second.
  for (float TRV3 : {0.0f, -1.0f}) {
    Data d;
    d.con[cTRV3] = TRV3;
    Bench b(d);
    b.e.initialise();
    b.steps(4);
    EXPECT_EQ(b.V(vInput), 1.8f);
    VREF(1) += 0.01f;
    b.e.step();
    const float jump = b.V(vInput) - 1.8f;
    EXPECT_NEAR(jump, 10.0f * 0.01f, 1e-6f) << TRV3;
    EXPECT_EQ(b.dS(sLeadLag), 0.0f);
    EXPECT_EQ(EFD(1), b.V(vInput));
    b.steps(128); // one second
    EXPECT_NEAR(b.V(vInput), 1.8f + jump + jump * 1.0f, 1e-4f) << TRV3;
  }
  // A reference beyond VREFMAX is cut by the Vset clamp.
  Data d;
  d.con[cTRV3] = 0.0f;
  Bench b(d);
  b.e.initialise();
  VREF(1) = 1.5f;
  b.e.step();
  EXPECT_EQ(b.V(vRef), 1.5f);
  EXPECT_NEAR(b.V(vInput), 1.8f + 10.0f * 0.2f, 1e-5f);
}

TEST(AlstomP320, OutputStepFloorFormedGainFirst) {
  // The static output step holds VR at max(VRMIN, -100*KB*XADIFD), formed (-100*KB)*XADIFD: with
  // KB 1.3 and XADIFD 0.013 it is -1.69000006, where -100*(KB*XADIFD) is -1.68999994. VE = FEX =
  // 1, so EFD is VR itself.
  Data d;
  d.con[cKB] = 1.3f;
  Bench b(d);
  b.e.initialise();
  XADIFD(1) = 0.013f;
  b.S(sVR) = -4.0f;
  b.call(3);
  EXPECT_EQ(EFD(1), (-100.0f * 1.3f) * 0.013f);
  EXPECT_EQ(EFD(1), -1.69000006f);
}

// ---- Stabilizer enable --------------------------------------------------------------------------

TEST(AlstomP320, StabilizerEnabledByPowerAfterTpssoff) {
  // Started below PSSon the stabilizer is disabled. Pm rising through PSSon starts the timer in
  // the first derivative step that sees it; VOTHSG is admitted at the first step with TIME >= that
  // start + TPSSoff. A one-step dip restarts the timer; a drop cuts the stabilizer at once.
  Data d;
  d.con[cTRV3] = 0.0f; // y = GRV1*e: the admitted VOTHSG shows in V1 - S4 at once
  Bench b(d, 10.0f);
  VOTHSG(1) = 0.01f;
  b.e.initialise();
  EXPECT_EQ(b.F(fPss), 0);
  EXPECT_EQ(b.V(vPssTimer), 9999.0f);
  b.step_to(0.5f);
  PELEC(1) = 0.375f;
  b.e.step(); // this step's Pm is still the old one (the lag follows after the enable)
  EXPECT_EQ(b.V(vPssTimer), 9999.0f);
  b.e.step();
  const float t0 = b.V(vPssTimer);
  EXPECT_EQ(t0, 0.5f + kDelt);
  b.step_to(1.0f);
  PELEC(1) = 0.1f; // a one-step dip
  b.e.step();
  PELEC(1) = 0.375f;
  b.e.step();
  EXPECT_EQ(b.V(vPssTimer), 9999.0f); // reset by the dip
  b.e.step();
  const float t1 = b.V(vPssTimer);
  EXPECT_EQ(t1, 1.0f + 2.0f * kDelt);
  b.step_to(t1 + 1.0f);
  EXPECT_EQ(b.F(fPss), 0);
  EXPECT_NEAR(b.V(vInput) - b.St(sFeedback), 0.0f, 1e-6f);
  b.e.step(); // TIME = t1 + TPSSoff exactly
  EXPECT_EQ(b.F(fPss), 1);
  EXPECT_EQ(b.V(vPssTimer), 9999.0f);
  EXPECT_NEAR(b.V(vInput) - b.St(sFeedback), 10.0f * 0.01f, 1e-5f);
  b.step_to(3.0f);
  PELEC(1) = 0.1f;
  b.steps(2);
  EXPECT_EQ(b.F(fPss), 0);
  const std::vector<std::string> want = {event("PSS activado", "  2.016"),
                                         event("PSS desactivado", "  3.008")};
  EXPECT_EQ(b.messages, want);
}

TEST(AlstomP320, StabilizerFactorOtherThanOne) {
  // PSS_ON 2 doubles VOTHSG, 0 removes it, whatever the enable flag holds; the flag is not moved.
  struct Row {
    int pss;
    float factor;
  } rows[] = {{2, 2.0f}, {0, 0.0f}, {-1, -1.0f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iPSS] = r.pss;
    d.con[cTRV3] = 0.0f;
    Bench b(d, 10.0f);
    b.e.initialise();
    VOTHSG(1) = 0.01f;
    b.steps(200);
    EXPECT_EQ(b.F(fPss), 0) << r.pss;
    EXPECT_NEAR(b.V(vInput) - b.St(sFeedback), r.factor * 10.0f * 0.01f, 1e-5f) << r.pss;
    EXPECT_TRUE(b.messages.empty());
  }
}

// ---- Limiters -----------------------------------------------------------------------------------

TEST(AlstomP320, FieldCurrentLimiterAtIfp) {
  // With its lead-lag bypassed the FCL cap is (IFP - IFm) + VR filtered: it wins the bridge-input
  // gate as soon as the measured field current exceeds IFP, not at IFP exactly. The measurement
  // follows XADIFD at the end of a derivative step, so the gate sees it one step later.
  Data d;
  d.icon[iFCL] = 1;
  d.con[cTIE1] = 10.0f; // the cap's filter of VR slow: while active it holds VR near 1.8 - 0.5
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.V(vFcl), 1.2f + 1.8f);
  b.step_to(0.5f);
  XADIFD(1) = 3.0f;
  b.steps(4);
  EXPECT_EQ(b.F(fFcl), 0);
  XADIFD(1) = 3.5f;
  b.step_to(1.0f);
  XADIFD(1) = 1.8f;
  b.step_to(1.5f);
  const std::vector<std::string> want = {event("FCL activado", "  0.539"),
                                         event("FCL desactivado", "  1.008")};
  EXPECT_EQ(b.messages, want);
  // Switched off, the cap is the inactive 9999.
  b.I(iFCL) = 0;
  b.e.step();
  EXPECT_EQ(b.V(vFcl), 9999.0f);
  EXPECT_EQ(b.F(fFcl), 0);
}

TEST(AlstomP320, TimedOverExcitationAfterTmpie1AndReleaseBelowTheHysteresis) {
  // IFm above IFN1 sets the over-threshold flag (a step after XADIFD, as the measurement follows
  // it); TMPIE1 = 1 s later (inclusive) the limiter is active and the signal steps from
  // Iref = IFP to Iref = IFN1. A current between IFN1 + HYS and IFN1 holds it; below, released.
  Data d;
  d.icon[iOEXCL] = 1;
  Bench b(d);
  b.e.initialise();
  b.step_to(0.5f);
  XADIFD(1) = 2.5f;
  b.step_to(0.5f + 2.0f * kDelt);
  EXPECT_EQ(b.V(vOexclTimer), 0.5f + kDelt);
  b.step_to(1.5f + kDelt);
  EXPECT_EQ(b.F(fOexcl), 0);
  EXPECT_EQ(b.V(vOexcl), 1.0f + 0.5f * (3.0f - 2.5f));
  b.e.step(); // TIME = start + TMPIE1 exactly
  EXPECT_EQ(b.F(fOexcl), 1);
  EXPECT_EQ(b.V(vOexcl), 1.0f + 0.5f * (2.0f - 2.5f));
  EXPECT_EQ(b.V(vOexclTimer), 9999.0f);
  EXPECT_EQ(b.V(vRef), b.V(vOexcl)); // the min gate
  b.step_to(3.0f);
  XADIFD(1) = 1.96f; // within the hysteresis: held
  b.step_to(3.5f);
  EXPECT_EQ(b.F(fOexcl), 1);
  XADIFD(1) = 1.9f;
  b.step_to(4.0f);
  const std::vector<std::string> want = {event("OEXCL activado", "  1.508"),
                                         event("OEXCL desactivado", "  3.508")};
  EXPECT_EQ(b.messages, want);
}

TEST(AlstomP320, OverExcitationStartedActiveKeepsItsPresetTimer) {
  // A unit above IFN1 starts with the limiter active and its timer preset to TIME - 2*TMPIE1.
  // The preset outlives a release: a new excess in the very next step re-activates at once.
  Data d;
  d.icon[iOEXCL] = 1;
  {
    Bench b(d);
    XADIFD(1) = 2.5f;
    b.e.initialise();
    EXPECT_EQ(b.F(fOexcl), 1);
    EXPECT_EQ(b.V(vOexcl), 1.0f + 0.5f * (2.0f - 2.5f));
    EXPECT_EQ(b.V(vOexclTimer), (0.0f - 1.0f) - 1.0f);
    b.step_to(0.5f);
    XADIFD(1) = 1.9f;
    b.e.step(); // the measured field current falls below IFN1 + HYS
    XADIFD(1) = 2.5f;
    b.e.step(); // released, while the current is back above IFN1
    EXPECT_EQ(b.F(fOexcl), 0);
    EXPECT_EQ(b.V(vOexclTimer), (0.0f - 1.0f) - 1.0f);
    b.e.step(); // the over-threshold flag again in the very next step
    EXPECT_EQ(b.F(fOexcl), 1);
    EXPECT_EQ(b.V(vOexclTimer), 9999.0f);
    const std::vector<std::string> want = {event("OEXCL desactivado", "  0.508"),
                                           event("OEXCL activado", "  0.516")};
    EXPECT_EQ(b.messages, want);
  }
  // Switched off while active: released with its message, the signal inactive, the timer kept.
  Bench c(d);
  XADIFD(1) = 2.5f;
  c.e.initialise();
  c.I(iOEXCL) = 0;
  c.e.step();
  EXPECT_EQ(c.F(fOexcl), 0);
  EXPECT_EQ(c.V(vOexcl), 9999.0f);
  EXPECT_EQ(c.V(vOexclTimer), (0.0f - 1.0f) - 1.0f);
  EXPECT_EQ(c.messages.back(), event("OEXCL desactivado", "  0.000"));
}

TEST(AlstomP320, UnderExcitationOnItsCurve) {
  // The signal ((Qlim*Vm)*Vm - Qm)*GSE3 + Vset filtered, Qlim from the curve at Pm: QA at and
  // below PA, the segment A-B at PB, QD above PD.
  struct Row {
    float P; // MW on the 100 MVA base
    float Qlim;
  } rows[] = {{0.0f, -0.3f},
              {-10.0f, -0.3f},
              {30.0f, -0.28f},
              {45.0f, -0.28f + 0.03f / 0.3f * 0.15f},
              {120.0f, -0.15f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iUEXCL] = 1;
    Bench b(d, r.P);
    b.e.initialise();
    b.e.step();
    EXPECT_NEAR(b.V(vUexcl), (r.Qlim - 0.5f) * 0.5f + 1.0f, 1e-6f) << r.P;
  }
  // Under-excited beyond the curve the signal wins the reference gate; back, it is released.
  Data d;
  d.icon[iUEXCL] = 1;
  Bench b(d);
  b.e.initialise();
  b.step_to(0.5f);
  QELEC(1) = -0.8f;
  b.e.step();
  EXPECT_EQ(b.F(fUexcl), 1);
  EXPECT_EQ(b.V(vRef), b.V(vUexcl));
  EXPECT_GT(b.V(vRef), 1.0f);
  b.step_to(1.0f);
  QELEC(1) = 0.5f;
  b.step_to(1.5f);
  const std::vector<std::string> want = {event("UEXCL activado", "  0.500"),
                                         event("UEXCL desactivado", "  1.000")};
  EXPECT_EQ(b.messages, want);
}

TEST(AlstomP320, StatorCurrentReferenceFallsAndShiftsTheReferenceAgainstQ) {
  // Is = 0.625 above Isth = 0.5: the reference falls from Isp = 0.6 at (Is - Isth)/T5 = 0.125/s
  // and is held at Isth; the integrator runs down to -0.1 at (ref - Is)/T3. The signal is the
  // integrator, negated when Qm < 0: it lowers the reference over-excited, raises it under.
  for (float q : {0.5f, -0.5f}) {
    Data d;
    d.icon[iSTCL] = 1;
    Bench b(d);
    QELEC(1) = q;
    b.e.initialise();
    b.C(cIsth) = 0.5f;
    b.C(cIsp) = 0.6f;
    b.e.step();
    EXPECT_EQ(b.S(sStator), 0.625f);
    EXPECT_EQ(b.dS(sStclRef), (0.5f - 0.625f) / 1.0f);
    EXPECT_EQ(b.dS(sStclInt), ((0.6f - 0.625f) / 1.0f) * 1.0f);
    EXPECT_EQ(b.V(vStcl), 0.0f); // the integrator starts at 0 in this step
    b.e.step();
    EXPECT_NE(b.V(vStcl), 0.0f);
    b.step_to(0.4f);
    EXPECT_NEAR(b.S(sStclRef), 0.6f - 0.125f * TIME, 1e-5f);
    b.step_to(5.0f);
    EXPECT_EQ(b.S(sStclRef), 0.5f);
    EXPECT_EQ(b.S(sStclInt), -0.1f);
    const float sign = q < 0.0f ? -1.0f : 1.0f;
    EXPECT_EQ(b.V(vStcl), sign * -0.1f);
    EXPECT_EQ(b.V(vRef), 1.0f + sign * -0.1f);
    // Switched off: the signal is 0 and the flag is cleared with its message.
    b.I(iSTCL) = 0;
    b.e.step();
    EXPECT_EQ(b.V(vStcl), 0.0f);
    const std::vector<std::string> want = {event("STCL activado", "  0.008"),
                                           event("STCL desactivado", "  5.000")};
    EXPECT_EQ(b.messages, want) << q;
  }
}

TEST(AlstomP320, VoltsPerHertzBand) {
  // R0 = 1 at the speed 1: not limited at exactly GCA2*f or GCA3*f, limited just past either;
  // the speed counts up to FRMAX.
  struct Row {
    float GCA2, GCA3, speed, R0;
    int flag;
  } rows[] = {
      {1.0f, 0.9f, 0.0f, 1.0f, 0},
      {std::nextafter(1.0f, 0.0f), 0.9f, 0.0f, std::nextafter(1.0f, 0.0f), 1},
      {1.1f, 1.0f, 0.0f, 1.0f, 0},
      {1.1f, std::nextafter(1.0f, 2.0f), 0.0f, std::nextafter(1.0f, 2.0f), 1},
      {0.9f, 0.8f, 0.1f, 0.9f * 1.05f, 1}, // f = FRMAX
      {1.2f, 1.1f, 0.0f, 1.1f, 1},         // below the band
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[iVHZ] = 1;
    d.con[cGCA2] = r.GCA2;
    d.con[cGCA3] = r.GCA3;
    d.con[cVREFMAX] = 2.0f;
    Bench b(d);
    b.e.initialise();
    SPEED(1) = r.speed;
    b.steps(2);
    EXPECT_EQ(b.V(vRef), r.R0) << r.GCA2 << " " << r.GCA3;
    EXPECT_EQ(b.F(fVhz), r.flag) << r.GCA2 << " " << r.GCA3;
    EXPECT_EQ(b.messages.size(), size_t(r.flag));
  }
}

// ---- Faults -------------------------------------------------------------------------------------

TEST(AlstomP320, NoMeasuredVoltageGivesNoDroop) {
  // A bolted terminal fault with the voltage lag bypassed: Vm = 0 and the droop currents Pm/Vm,
  // Qm/Vm have no value; they add nothing, so the reference and every state stay finite. A start
  // without voltage likewise.
  Data d;
  d.all_limiters();
  d.con[cGST1] = d.con[cGST2] = 0.05f;
  Bench b(d);
  b.e.initialise();
  b.steps(4);
  ECOMP(1) = 0.0f;
  PELEC(1) = QELEC(1) = 0.0f;
  b.steps(100);
  for (int n = 0; n < 17; ++n) EXPECT_TRUE(std::isfinite(b.S(n))) << n;
  for (int n = 0; n < 9; ++n) EXPECT_TRUE(std::isfinite(b.V(n))) << n;
  EXPECT_TRUE(std::isfinite(EFD(1)));
  Data d2;
  d2.con[cGST1] = d2.con[cGST2] = 0.05f;
  Bench b2(d2);
  ECOMP(1) = 0.0f;
  b2.e.initialise();
  EXPECT_EQ(VREF(1), 0.0f);
}

// ---- Slot confinement ---------------------------------------------------------------------------

TEST(AlstomP320, StaysInItsSlotOverALongRun) {
  for (int tipo : {0, 1, 2}) {
    Data d;
    d.icon[iTIPO] = tipo;
    d.all_limiters();
    for (int n : {cTU, cTP, cTQ, cTF, cTIF, cTR, cTIE1, cTIS8}) d.con[n] = 0.05f;
    Bench b(d);
    b.e.confine = true;
    VOTHSG(1) = 0.01f;
    b.e.initialise();
    b.step_to(2.0f);
    XADIFD(1) = 3.5f;
    b.C(cIsth) = 0.5f;
    b.C(cIsp) = 0.6f;
    b.step_to(6.0f);
    XADIFD(1) = 1.8f;
    QELEC(1) = -0.8f;
    SPEED(1) = 0.2f;
    b.step_to(10.0f);
    for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
    EXPECT_TRUE(b.e.violations.empty()) << tipo << ": " << b.e.violations.front();
    EXPECT_TRUE(std::isfinite(EFD(1)));
    // |IT| = 0.625 above the new Isp = 0.6 at 2 s: the first derivative step clamps the reference
    // to 0.6 and starts the integrator down from 0 (its signal still 0); the next one, at
    // 2 s + DELT, finds it below 0.
    EXPECT_EQ(std::count(b.messages.begin(), b.messages.end(), event("STCL activado", "  2.008")),
              1)
        << tipo;
  }
}

// ---- Texts --------------------------------------------------------------------------------------

TEST(AlstomP320, DataCheck) {
  // The passing set: VREFMAX 1.1, VREFMIN 0.9, VRMIN -5, HYS -0.05, Isth 1.05, Isp 1.2, the
  // UEXCL curve's negative ordinates (no rule) and every other value non-negative.
  const std::vector<std::string> clear = {
      "", " ALSTOM_P320 en la barra     101 [PLANTA U1   13.800] máquina 1  no se detectaron "
          "parámetros sospechosos."};
  struct Row {
    int con;
    float value;
    const char *line; // null: passes
  } rows[] = {
      {0, 0.0f, nullptr},
      {cVRMIN, 0.0f, nullptr},
      {cVRMIN, 0.1f, " VRMIN =      0.1000"},
      {cIsp, 1.05f, nullptr}, // Isp = Isth
      {cIsp, 1.0f, " STCL.Isp =      1.0000"},
      {cIsth, 0.99f, " STCL.Isth =      0.9900"},
      {cVREFMAX, 0.99f, " VREFMAX =      0.9900"},
      {cVREFMIN, 1.01f, " VREFMIN =      1.0100"},
      {cHYS, 0.01f, " OEXCL.HYS =      0.0100"},
      {cTIS8, -0.01f, " STCL.TIS8 =     -0.0100"},
      {cQA, -5.0f, nullptr},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[cVREFMAX] = 1.1f;
    d.con[cVREFMIN] = 0.9f;
    if (r.con) d.con[r.con] = r.value;
    Bench b(d);
    b.call(7);
    if (!r.line) {
      EXPECT_EQ(b.report, clear) << r.con;
      continue;
    }
    ASSERT_GE(b.report.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 4),
              std::vector<std::string>({"", "", " BUS    101  MACHINE 1 :", r.line}))
        << r.con;
    EXPECT_EQ(b.report[6], " ** ALSTOM_P320 **  BUS X-- NAME --X BASEKV MC    I C O N S     C O N "
                           "S     S T A T E S     V A R S");
  }
  // A value that is not a number fails its rule.
  Data d;
  Bench b(d);
  b.C(cTE) = std::nanf("");
  b.call(7);
  ASSERT_GE(b.report.size(), 4u);
  EXPECT_EQ(b.report[3].substr(0, 6), " TE = ");
}
