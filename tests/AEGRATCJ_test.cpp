// AEGRATCJ through the stand-in engine, its machine held at the operating point and its
// quantities (ETERM, XADIFD, PELEC, QELEC) set between steps: flat start with every limiter on and
// idle, the PI regulator's response to a reference step, the tracking anti-windup at the UEL and
// IFLIM gates, each limiter's action, the decided cases of a zero VHz threshold and a zero
// measured voltage, the data check and the slot confinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers, counted from 1.
// clang-format off
enum : int {
  cTV = 1, cKPPI, cKIPI, cLUPI, cLLPI, cKPFE, cKIFE, cXLFE, cTHETAP, cKC, cKB, cTIF, cIFMAX,
  cKPIFLIM, cKIFLIM, cIFLMAX, cIFLMIN, cTP, cTQ, cTFU, cKFU, cKPUEL, cKIUEL, cUELMAX, cUELMIN,
  cQ0, cP0, cQ1, cP1, cP2, cIRMINU, cIGMAX, cKIGLIM, cLIGMAX, cLIGMIN, cLIGH, cLIGL, cIFPMAX,
  cKIOEL, cLHI, cLLI, cOELMAX, cTF, cKPVHz, cKIVHz, cVHzMAX, cVHzMIN, cVHzLIM,
};
// clang-format on
enum : int { iIGLIM = 1, iOEL, iVHZ, iUEL, iIFLIM };

// A static exciter with the source voltage |VT| (KPFE 1, no current source) and no rectifier
// loading (KC 0): VE = 1 and FEX = 1 at 1 pu terminal voltage, so VR0 = EFD. Every limiter idle at
// P = 0.6, Q = 0.8 (|IT| = 1) and a field current of 1.5.
struct Data {
  int icon[6] = {0, 1, 1, 1, 1, 1}; // ICON 1..5 (index 0 unused)
  float con[49] = {};               // CON 1..48 (index 0 unused)
  Data() {
    const float c[] = {0.0f,
                       // 1-12 regulator and exciter
                       0.0f, 20.0f, 2.0f, 5.0f, -4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                       // 13-17 IFLIM
                       3.0f, 1.0f, 10.0f, 5.0f, -4.0f,
                       // 18-30 power lags and UEL
                       0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 5.0f, 5.0f, -4.0f, -0.5f, 0.25f, -0.25f, 0.5f,
                       1.0f,
                       // 31-37 IGLIM
                       0.1f, 1.05f, 1.0f, 0.1f, -0.1f, 0.1f, 0.0f,
                       // 38-42 OEL
                       2.5f, 1.0f, 0.0f, -0.1f, 3.0f,
                       // 43-48 VHz
                       0.0f, 1.0f, 1.0f, 0.2f, -0.2f, 1.1f};
    static_assert(sizeof c / sizeof c[0] == 49);
    for (int i = 0; i < 49; ++i) con[i] = c[i];
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'AEGRATCJ' 4 0 5 48 13 7", icon, con);
  }
};

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float p = 60.0f, float q = 80.0f, float delt = 0.0078125f)
      : UnitBench(d.record(), {zov::test::unit(p, q, 1.5f)}, delt) {}
  bool finite() const {
    for (int n = 0; n < 13; ++n)
      if (!std::isfinite(S(n)) || !std::isfinite(dS(n))) return false;
    for (int n = 0; n < 7; ++n)
      if (!std::isfinite(V(n))) return false;
    return std::isfinite(EFD(1));
  }
};

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(Aegratcj, FlatStartWithEveryLimiterIdle) {
  // Loaded, and at no load with the VHz limiter working; the lags active and bypassed; a
  // compound source with a current part and a loaded rectifier.
  struct Row {
    float p, q, lags, KC, KIFE;
  } rows[] = {{60, 80, 0.0f, 0.0f, 0.0f},
              {60, 80, 0.05f, 0.1f, 0.2f},
              {0, 30, 0.05f, 0.1f, 0.2f},
              {0, -10, 0.0f, 0.3f, 0.0f}};
  for (const Row &r : rows) {
    Data d;
    d.con[cKC] = r.KC;
    d.con[cKIFE] = r.KIFE;
    d.con[cXLFE] = 0.1f;
    d.con[cTHETAP] = 10.0f;
    for (int n : {cTV, cTIF, cTP, cTQ, cTFU, cTF}) d.con[n] = r.lags;
    Bench b(d, r.p, r.q);
    b.e.confine = true;
    b.e.initialise();
    EXPECT_EQ(VREF(1), ETERM(1));
    std::vector<float> s0(13);
    for (int n = 0; n < 13; ++n) s0[n] = b.S(n);
    float efd1 = 0;
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      for (int n = 0; n < 13; ++n) {
        ASSERT_EQ(b.dS(n), 0.0f) << "P " << r.p << " S" << n;
        ASSERT_EQ(b.S(n), s0[n]) << "P " << r.p << " S" << n;
      }
      if (step == 0) efd1 = EFD(1);
      ASSERT_EQ(EFD(1), efd1);
    }
    EXPECT_NEAR(efd1, 1.5f, 2e-6f) << "P " << r.p;
    EXPECT_EQ(b.V(3), r.p == 0 ? 0.2f : 999.0f); // the VHz gate idles at VHzMAX at no load
    EXPECT_EQ(b.V(4), -4.0f);
    EXPECT_EQ(b.V(5), 5.0f);
    EXPECT_EQ(b.V(1), 0.0f);
    EXPECT_EQ(b.V(2), 0.0f);
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

TEST(Aegratcj, BridgeWithoutSupplyStartsFromTheFieldVoltage) {
  Data d;
  d.con[cKPFE] = 0.0f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.S(1), 1.5f);
  EXPECT_EQ(b.V(6), 1.5f);
  ASSERT_EQ(b.messages.size(), 1u);
  EXPECT_EQ(b.messages[0], " AEGRATCJ en la barra     101 [PLANTA U1   13.800] unidad 1  error de "
                           "inicialización: VE = 0. o FEX=0");
  b.steps(3);
  EXPECT_EQ(EFD(1), 0.0f); // no source, no field voltage
}

// ---- Regulator ----------------------------------------------------------------------------------

TEST(Aegratcj, ReferenceStepGivesProportionalJumpAndIntegralRamp) {
  // VE = 1, FEX = 1: a step of 0.01 makes EFD jump by KPPI*0.01 = 0.2 and the integrator ramp at
  // KPPI*KIPI*0.01 = 0.4 per second.
  Data d;
  Bench b(d, 60, 80, 0.01f);
  b.e.initialise();
  b.steps(10);
  EXPECT_EQ(EFD(1), 1.5f);
  VREF(1) += 0.01f;
  const float e = VREF(1) - 1.0f;
  for (int n = 1; n <= 100; ++n) {
    b.e.step();
    ASSERT_EQ(b.dS(1), (20.0f * 2.0f) * e) << n;
    ASSERT_NEAR(EFD(1), 1.5f + 0.2f + 0.4f * 0.01f * static_cast<float>(n), 2e-5f) << n;
  }
  // The integrator and the output stop at LUPI.
  b.steps(1000);
  EXPECT_EQ(b.S(1), 5.0f);
  EXPECT_EQ(EFD(1), 5.0f);
}

TEST(Aegratcj, TrackingAntiWindupAtTheOutputGates) {
  // At rest u = VR0 = 1.5. A gate exactly at u starts nothing (strict tests); a gate past it
  // drives the integrator at 26.5 per second per unit; below both gates the UEL branch wins.
  struct Row {
    float UELMIN, IFLMAX, dS1, VR;
  } rows[] = {
      {1.5f, 5.0f, 0.0f, 1.5f},
      {-4.0f, 1.5f, 0.0f, 1.5f},
      {1.75f, 5.0f, (1.75f - 1.5f) * 26.5f, 1.75f},
      {-4.0f, 1.25f, (1.25f - 1.5f) * 26.5f, 1.25f},
      {1.75f, 1.25f, (1.75f - 1.5f) * 26.5f, 1.25f}, // the IFLIM gate wins the output
  };
  for (const Row &r : rows) {
    Data d;
    d.con[cUELMIN] = r.UELMIN;
    d.con[cIFLMAX] = r.IFLMAX;
    d.con[cKPIFLIM] = 0.0f; // the IFLIM gate is its integrator, held at IFLMAX
    Bench b(d);
    b.e.initialise();
    b.e.step();
    EXPECT_EQ(b.dS(1), r.dS1) << r.UELMIN << " " << r.IFLMAX;
    EXPECT_EQ(b.V(6), r.VR) << r.UELMIN << " " << r.IFLMAX;
  }
}

TEST(Aegratcj, FieldCurrentAboveIfmaxPullsTheIntegratorToTheGate) {
  Data d;
  d.con[cIFMAX] = 1.0f; // IFN = 1.5: z = -0.5
  Bench b(d);
  b.e.initialise();
  b.e.step();
  EXPECT_EQ(b.dS(12), (1.0f * 10.0f) * -0.5f);
  EXPECT_EQ(b.dS(1), 0.0f); // the gate, 4.5, is still above u
  int pulled = 0;
  for (int n = 0; n < 200; ++n) {
    b.e.step();
    const float S1 = STORE(b.x->K + 1); // the integrator as the derivative step saw it
    if (S1 > b.V(5)) {
      ASSERT_EQ(b.dS(1), (b.V(5) - S1) * 26.5f);
      ++pulled;
    }
  }
  EXPECT_GT(pulled, 0);
  // The integrator sits at IFLMIN, the output follows the gate.
  b.steps(1000);
  EXPECT_EQ(b.S(12), -4.0f);
  EXPECT_EQ(b.V(5), -4.0f);
  EXPECT_NEAR(b.S(1), b.V(5), 1e-4f);
  EXPECT_EQ(b.V(6), b.V(5));
}

// ---- Limiters -----------------------------------------------------------------------------------

TEST(Aegratcj, VoltsPerHertzGateOnlyBelowOneHundredthOfLoad) {
  // VHzLIM 0.5: x = F - V/0.5 = -1, the gate min(max(KPVHz*x + S8, VHzMIN), VHzMAX) with S8 at
  // VHzMAX.
  const float kGate = 0.3f * (1.0f - 1.0f / 0.5f) + 0.2f;
  struct Row {
    float pelec;
    int on;
    float gate;
  } rows[] = {{0.0f, 1, kGate},
              {0.0099999f, 1, kGate},
              {0.01f, 1, 999.0f},
              {0.0f, 0, 999.0f},
              {0.5f, 1, 999.0f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iVHZ] = r.on;
    d.con[cVHzLIM] = 0.5f;
    d.con[cKPVHz] = 0.3f;
    Bench b(d, 0, 30);
    b.e.initialise();
    PELEC(1) = r.pelec;
    b.e.step();
    EXPECT_EQ(b.V(3), r.gate) << r.pelec << " " << r.on;
    EXPECT_EQ(b.dS(8), (1.0f * 0.3f) * (1.0f - 1.0f / 0.5f)); // runs whatever the switch
    if (r.gate != 999.0f) {
      EXPECT_EQ(b.dS(1), (20.0f * 2.0f) * r.gate);
    }
  }
}

TEST(Aegratcj, ZeroVoltsPerHertzThresholdLeavesTheLimiterIdle) {
  // V/VHzLIM has no value at VHzLIM = 0: the integrator holds and the gate idles, also with the
  // limiter on at no load and with no measured voltage.
  for (float eterm : {1.0f, 0.0f}) {
    Data d;
    d.con[cVHzLIM] = 0.0f;
    Bench b(d, 0, 30);
    b.e.initialise();
    ETERM(1) = eterm;
    for (int n = 0; n < 20; ++n) {
      b.e.step();
      ASSERT_EQ(b.dS(8), 0.0f);
      ASSERT_EQ(b.S(8), 0.2f);
      ASSERT_EQ(b.V(3), 999.0f);
      ASSERT_TRUE(b.finite()) << eterm;
    }
  }
}

TEST(Aegratcj, UnderExcitationCharacteristic) {
  // Q0 -0.5 at P0 0.25, Q1 -0.25 at P1 0.5, 0 at P2 1.0. With Q = -1, KFU 0 and KPUEL = KIUEL = 1
  // the UEL integrator rises at y = QL - Q.
  struct Row {
    float p, QL;
  } rows[] = {
      {0.0f, -0.5f},
      {0.25f, -0.5f},
      {0.375f, -0.5f + (0.25f * 0.125f) / 0.25f},
      {0.5f, -0.25f},
      {0.75f, -0.25f + (0.25f * 0.25f) / 0.5f},
      {1.0f, 0.0f},
      {1.25f, 0.0f},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[cKFU] = 0.0f;
    d.con[cKIUEL] = 1.0f;
    Bench b(d);
    b.e.initialise();
    PELEC(1) = r.p;
    QELEC(1) = -1.0f;
    b.e.step();
    const float y = r.QL - 0.0f - -1.0f;
    EXPECT_EQ(b.dS(10), (1.0f * 1.0f) * y) << r.p;
    EXPECT_EQ(b.V(4), y + -4.0f) << r.p;
  }
  // P0 = P1: the segment of no width keeps Q0 at Pf = P0, where the quotient would be 0/0.
  Data d;
  d.con[cP1] = 0.25f;
  d.con[cKFU] = 0.0f;
  Bench b(d);
  b.e.initialise();
  PELEC(1) = 0.25f;
  QELEC(1) = -1.0f;
  b.e.step();
  EXPECT_EQ(b.dS(10), 5.0f * (-0.5f + 1.0f));
  EXPECT_TRUE(b.finite());
}

TEST(Aegratcj, UnderExcitedUnitRaisesTheOutputThroughTheUelGate) {
  Data d;
  d.con[cKFU] = 0.0f;
  Bench b(d);
  b.e.initialise();
  QELEC(1) = -1.0f;
  b.steps(400);
  // The gate rose past u, and the output and the integrator with it.
  EXPECT_GT(b.V(4), 1.5f);
  EXPECT_EQ(b.V(6), b.V(4));
  EXPECT_NEAR(b.S(1), b.V(4), 0.05f);
}

TEST(Aegratcj, StatorCurrentLimiterRisesOnlyPastBothThresholds) {
  // |IT| = 1 from the operating point; IRMINU 0.1; V = 1. The lagging integrator rises with a
  // lagging reactive current above IRMINU, the leading one with a leading one, and only while
  // |IT| > IGMAX; with MSTATE 2 there is no terminal current.
  struct Row {
    float IGMAX, Q;
    int mstate;
    bool lead, lag;
  } rows[] = {
      {0.9f, 0.8f, 0, false, true},   {0.9f, -0.8f, 0, true, false}, {0.9f, 0.05f, 0, false, false},
      {1.05f, 0.8f, 0, false, false}, {0.9f, 0.8f, 2, false, false},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[cIGMAX] = r.IGMAX;
    d.con[cLIGMAX] = 1.0f;
    Bench b(d);
    b.e.initialise();
    zov::Complex vt{}, it{};
    TRMVNI(1, NUMTRM(1), vt, it);
    const double IT =
        r.mstate == 2 ? 0.0 : std::sqrt(double(it.re) * it.re + double(it.im) * it.im);
    MSTATE = r.mstate;
    QELEC(1) = r.Q;
    b.e.step();
    const double a = IT - double(r.IGMAX);
    const float rise = static_cast<float>(std::min(a, double(r.Q) - 0.1f));
    EXPECT_EQ(b.dS(6) > 0.0f, r.lag) << r.IGMAX << " " << r.Q << " " << r.mstate;
    EXPECT_EQ(b.dS(5) > 0.0f, r.lead) << r.IGMAX << " " << r.Q << " " << r.mstate;
    if (r.lag) {
      EXPECT_EQ(b.dS(6), rise);
    }
    b.steps(200);
    const float signal = r.lead ? 0.1f : r.lag ? -0.1f : 0.0f; // the integrators stop at LIGH
    EXPECT_EQ(b.V(1), signal) << r.IGMAX << " " << r.Q << " " << r.mstate;
    MSTATE = 0;
  }
}

TEST(Aegratcj, StatorCurrentLimiterHoldsWithoutMeasuredVoltage) {
  // A bolted fault with the voltage lag bypassed: V = 0 leaves the reactive current without a
  // value (0/0 with no reactive power); the integrators hold.
  for (float q : {0.0f, 0.8f}) {
    Data d;
    d.con[cIGMAX] = 0.5f;
    Bench b(d);
    b.e.initialise();
    b.steps(2);
    ETERM(1) = 0.0f;
    QELEC(1) = q;
    for (int n = 0; n < 20; ++n) {
      b.e.step();
      ASSERT_EQ(b.dS(5), 0.0f);
      ASSERT_EQ(b.dS(6), 0.0f);
      ASSERT_TRUE(b.finite()) << q;
    }
  }
}

TEST(Aegratcj, OverExcitationLimiterLowersTheReference) {
  Data d;
  Bench b(d);
  b.e.initialise();
  XADIFD(1) = 3.0f; // IFN 3 above IFPMAX 2.5
  b.e.step();
  EXPECT_EQ(b.dS(7), 1.0f * (2.5f - 3.0f));
  b.steps(50);
  EXPECT_EQ(b.S(7), -0.1f); // at LLI
  EXPECT_EQ(b.V(2), -0.1f);
  EXPECT_EQ(b.dS(1), (20.0f * 2.0f) * ((1.0f + 0.0f) + -0.1f - 1.0f));
}

TEST(Aegratcj, EveryLimiterOffLeavesTheInactiveGates) {
  // The signals 0, the gates 999 and -999; a negative field current raises the floor -100*IFN
  // above the output.
  Data d;
  for (int i = 1; i <= 5; ++i) d.icon[i] = 0;
  Bench b(d, 0, 30);
  b.e.initialise();
  b.e.step();
  EXPECT_EQ(b.V(1), 0.0f);
  EXPECT_EQ(b.V(2), 0.0f);
  EXPECT_EQ(b.V(3), 999.0f);
  EXPECT_EQ(b.V(4), -999.0f);
  EXPECT_EQ(b.V(5), 999.0f);
  EXPECT_EQ(b.V(6), 1.5f);
  for (int n : {5, 6, 7, 10, 11, 12}) EXPECT_EQ(b.dS(n), 0.0f) << n;
  XADIFD(1) = -0.02f;
  b.e.step();
  EXPECT_EQ(b.V(0), -0.02f);
  EXPECT_EQ(b.V(6), 2.0f);
  EXPECT_EQ(b.dS(1), 0.0f); // the floor starts no anti-windup
}

TEST(Aegratcj, LineLimiterStepMovesTheReferenceByItsFullSize) {
  // VREF is read unclamped: a step far beyond LUPI's reach is taken as it is.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.e.step();
  VREF(1) += 0.5f;
  b.e.step();
  EXPECT_EQ(VREF(1), 1.5f);
  EXPECT_EQ(b.dS(1), (20.0f * 2.0f) * 0.5f);
}

// ---- Texts and confinement ----------------------------------------------------------------------

TEST(Aegratcj, DataCheckRulesInTheirOrder) {
  struct Row {
    std::function<void(Data &)> set;
    std::vector<std::string> lines; // empty: the all-clear
  } rows[] = {
      {[](Data &d) { d.con[cTV] = 0.0f; }, {}},
      {[](Data &d) { d.con[cTV] = -0.01f; }, {" TV =     -0.0100"}},
      {[](Data &d) { d.con[cP1] = d.con[cP0]; }, {" P1-P0 =      0.0000"}},
      {[](Data &d) { d.con[cP2] = 0.25f; }, {" P2-P1 =     -0.2500"}},
      {[](Data &d) { d.con[cVHzLIM] = 0.0f; }, {}},
      {[](Data &d) {
         d.con[cKB] = -1.0f;
         d.con[cTQ] = -2.0f;
         d.con[cTF] = -3.0f;
       },
       {" TQ =     -2.0000", " KB =     -1.0000", " TF =     -3.0000"}},
  };
  for (const Row &r : rows) {
    Data d;
    r.set(d);
    Bench b(d);
    b.call(7);
    if (r.lines.empty()) {
      EXPECT_EQ(b.report, std::vector<std::string>(
                              {"", " AEGRATCJ en la barra     101 [PLANTA U1   13.800] máquina 1  "
                                   "no se detectaron parámetros sospechosos."}));
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    101  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(b.report.size(), head.size() + 4);
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + head.size()), head);
    EXPECT_EQ(b.report[head.size() + 3], " ** AEGRATCJ **  BUS X-- NAME --X BASEKV MC     ICONS    "
                                         "      CONS         STATES         VARS");
  }
}

TEST(Aegratcj, StaysInItsSlotOverALongRun) {
  // Every limiter at work in turn over 30 s; nothing is written outside the slot, EFD and VREF.
  Data d;
  d.con[cTV] = d.con[cTIF] = d.con[cTP] = d.con[cTQ] = d.con[cTF] = 0.05f;
  d.con[cIGMAX] = 0.9f;
  Bench b(d, 0, 30);
  b.e.confine = true;
  b.e.initialise();
  b.steps(256);
  VREF(1) += 0.05f;
  XADIFD(1) = 3.5f;
  b.steps(1024);
  QELEC(1) = -1.0f;
  XADIFD(1) = 1.5f;
  b.steps(1024);
  ETERM(1) = 0.0f;
  b.steps(256);
  ETERM(1) = 1.0f;
  PELEC(1) = 0.6f;
  QELEC(1) = 0.8f;
  b.steps(1280);
  for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  EXPECT_TRUE(b.finite());
}
