// UNITROL_ABB_6080 through the stand-in engine, its machine held at the operating point and its
// quantities set between steps: flat start with and without the reactive-power regulator, the
// reference step through the two PID stages, the stabilizer weight, the V/Hz latch's two release
// ratios, the IFMAX timed limit and its release, the stator current limiters by the sign of Q,
// the UEL curve, the decided cases of zero gains and reactances, the data check and the
// confinement.
#include <gtest/gtest.h>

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
  cTU = 1, cTP, cTQ, cKP, cKQ, cTa, cTb, cVp, cVo, cVoo, cVRMAX, cVRMIN, cVREFMAX, cVREFMIN, cGR,
  cKC, cKI, cXL, cTHETAP, cIF_KB, cIF_TIFD, cIF_TON, cIF_BM, cIF_ITH, cIF_IMAX, cUEL_TP, cUEL_TU,
  cUEL_Q0, cUEL_Q02, cUEL_Q04, cUEL_Q06, cUEL_Q08, cUEL_Q1, cUEL_TQ, cUEL_Xd, cVHZ_VMAX,
  cVHZ_GRAD, cIG_IGTH, cIG_KQ, cIG_TON, cIG_TOFF, cIG_TIG, cQ_BM, cQ_KP,
};
// clang-format on
enum : int { iPSS = 1, iIFMAX, iSCLO, iSCLU, iUEL, iVHZ, iQREG };

// VE = 1 and FEX = 1 at 1 pu (GR 1, KC 0), so VR0 = EFD = 1.5. TaEff = Ta*Vo/Vp = 1 and
// TbEff = Tb*Vp/Voo = 0.025, both above 2*DELT; the PID input at rest is GR*VR0/Vo = 0.075.
// Every limiter idle at P = 0.6, Q = 0.2, |IT| = 0.632, a field current of 1.5.
struct Data {
  int icon[8] = {0, 1, 1, 1, 1, 1, 0, 0};
  float con[45] = {};
  Data() {
    const float c[] = {0.0f,
                       // 1-14 regulator
                       0.0f, 0.0f, 0.0f, 0.05f, 0.1f, 0.5f, 0.1f, 10.0f, 20.0f, 40.0f, 10.0f, -8.0f,
                       1.5f, 0.8f,
                       // 15-19 exciter
                       1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                       // 20-25 IFMAX
                       1.0f, 0.0f, 0.5f, 0.1f, 2.0f, 3.0f,
                       // 26-35 UEL
                       0.0f, 0.0f, 0.2f, 0.19f, 0.17f, 0.14f, 0.1f, 0.05f, 0.0f, 1.0f,
                       // 36-37 V/Hz
                       1.25f, 1.0f,
                       // 38-44 IGLIM, Qreg
                       1.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.01f, 0.1f};
    static_assert(sizeof c / sizeof c[0] == 45);
    for (int i = 0; i < 45; ++i) con[i] = c[i];
  }
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'UNITROL_ABB_6080' 4 0 7 44 13 8", icon, con);
  }
};

struct Bench : zov::test::UnitBench {
  explicit Bench(const Data &d, float delt = 0.0078125f)
      : UnitBench(d.record(), {zov::test::unit(60.0f, 20.0f, 1.5f)}, delt) {}
  bool finite() const {
    for (int n = 0; n < 13; ++n)
      if (!std::isfinite(S(n)) || !std::isfinite(dS(n))) return false;
    for (int n = 1; n < 8; ++n)
      if (!std::isfinite(V(n))) return false;
    return std::isfinite(EFD(1)) && std::isfinite(VREF(1));
  }
};

const float kE0 = 1.0f * (1.5f / 20.0f); // the PID input at rest

} // namespace

TEST(UnitrolAbb6080, FlatStartWithAndWithoutQreg) {
  struct Row {
    int vhz, qreg;
    float KP, KQ, lags;
  } rows[] = {{0, 0, 0.05f, 0.1f, 0.0f},
              {0, 1, 0.05f, 0.1f, 0.05f},
              {1, 1, 0.0f, 0.0f, 0.05f},
              {1, 0, 0.0f, 0.0f, 0.0f}};
  for (const Row &r : rows) {
    Data d;
    d.icon[iVHZ] = r.vhz;
    d.icon[iQREG] = r.qreg;
    d.con[cKP] = r.KP;
    d.con[cKQ] = r.KQ;
    for (int n : {cTU, cTP, cTQ, cIF_TIFD, cUEL_TP, cUEL_TU, cUEL_TQ, cIG_TIG}) d.con[n] = r.lags;
    Bench b(d);
    b.e.confine = true;
    b.e.initialise();
    const float droop = (1.0f - r.KP * 0.6f) - r.KQ * 0.2f;
    if (r.qreg == 1) {
      EXPECT_FLOAT_EQ(VREF(1), 1.0f); // 1 but for the rounding of the Qreg state's difference
      EXPECT_EQ(b.S(12), (droop + kE0) - 1.0f);
    } else {
      EXPECT_EQ(VREF(1), droop - 0.0f + kE0);
      EXPECT_EQ(b.S(12), 0.0f);
    }
    for (int step = 0; step < 400; ++step) {
      b.e.step();
      // To rounding: the second stage divides by TbEff = 0.025.
      for (int n = 0; n < 13; ++n) ASSERT_NEAR(b.dS(n), 0.0f, 1e-5f) << "S" << n;
      ASSERT_NEAR(EFD(1), 1.5f, 2e-6f);
    }
    EXPECT_EQ(b.V(1), 3.0f - 1.5f);       // IFMAX: IMAX - IF
    EXPECT_EQ(b.V(4), 9999.0f - b.S(11)); // SCLO unarmed
    EXPECT_EQ(b.V(5), -100.0f);
    EXPECT_LT(b.V(3), kE0);
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

TEST(UnitrolAbb6080, ReferenceStepThroughThePidStages) {
  // VR jumps by Voo*0.01/GR in the output step (not in the derivative step) and settles
  // Vo*0.01/GR above VR0.
  Data d;
  Bench b(d, 0.01f);
  b.e.initialise();
  b.steps(5);
  const float efd = EFD(1);
  VREF(1) += 0.01f;
  b.call(2);
  EXPECT_EQ(EFD(1), efd);
  b.call(3);
  EXPECT_NEAR(EFD(1) - 1.5f, 40.0f * 0.01f / 1.0f, 1e-5f);
  b.steps(3000);
  EXPECT_NEAR(EFD(1), 1.5f + 20.0f * 0.01f / 1.0f, 1e-4f);
}

TEST(UnitrolAbb6080, StabilizerSignalWeightedByThePssValue) {
  for (int pss : {1, 2, -1, 0}) {
    Data d;
    d.icon[iPSS] = pss;
    Bench b(d, 0.01f);
    b.e.initialise();
    b.steps(2);
    VOTHSG(1) = 0.01f;
    b.call(3);
    EXPECT_NEAR(EFD(1) - 1.5f, 40.0f * static_cast<float>(pss) * 0.01f, 1e-5f) << pss;
  }
}

TEST(UnitrolAbb6080, VoltsPerHertzLatchReleasesAtItsStepsRatio) {
  Data d;
  d.icon[iVHZ] = 1;
  d.con[cKP] = d.con[cKQ] = 0.0f;
  Bench b(d);
  b.e.initialise();
  const float Vlim = (1.25f - 1.0f) + 1.0f * (1.0f + 0.0f);
  VREF(1) = Vlim;
  b.call(3);
  EXPECT_EQ(b.F(5), 1);
  EXPECT_EQ(b.V(2), Vlim);
  EXPECT_EQ(b.V(6), 1.0f);
  VREF(1) = 0.97f * Vlim;
  b.call(3);
  EXPECT_EQ(b.F(5), 1);
  b.call(2);
  EXPECT_EQ(b.F(5), 0);
  EXPECT_EQ(b.V(2), VREF(1));
}

TEST(UnitrolAbb6080, VoltsPerHertzOnCutsAPositiveDroopSum) {
  // With the latch clear N = ref, so KP*P + KQ*Q = 0.05*0.6 + 0.1*0.2 = 0.05 > 0 is cut: the
  // error is ref - V = e0 - 0.05, not the e0 = 0.075 the initialisation assumed, and a loaded unit
  // with droop does not start at rest. The first stage at rest for e0 (Ta 0.5, TaEff 1) moves at
  // (1 - Ta/TaEff)/TaEff times the change of its input: 0.5 * -0.05. VHz off passes the sum.
  for (int vhz : {0, 1}) {
    Data d;
    d.icon[iVHZ] = vhz;
    Bench b(d);
    b.e.initialise();
    b.call(2);
    EXPECT_NEAR(b.dS(3), vhz == 1 ? -0.025f : 0.0f, 1e-6f) << vhz;
  }
}

TEST(UnitrolAbb6080, TimedFieldCurrentLimitAndItsRelease) {
  // ITH 2, IMAX 3, BM 0.1, TON 0.5: above ITH the counter runs at 1/s; at TON the limit drops
  // to ITH; at ITH - BM the flag clears, the count starts again from 0 and the limit is IMAX, in
  // the output step too.
  Data d;
  Bench b(d);
  b.e.initialise();
  XADIFD(1) = 2.2f;
  b.e.step();
  EXPECT_EQ(b.F(0), 1);
  EXPECT_EQ(b.dS(6), 1.0f);
  EXPECT_EQ(b.V(1), 3.0f - 2.2f);
  int timed_at = -1;
  for (int n = 1; n < 200 && timed_at < 0; ++n) {
    b.e.step();
    if (b.F(1) == 1) timed_at = n;
  }
  EXPECT_GE(b.S(6), 0.5f);
  EXPECT_NEAR(static_cast<float>(timed_at) * 0.0078125f, 0.5f, 0.02f);
  EXPECT_EQ(b.V(1), 2.0f - 2.2f);
  b.steps(200); // the counter held at TON + 0.5
  EXPECT_NEAR(b.S(6), 1.0f, 0.01f);
  XADIFD(1) = 1.9f;
  b.e.step();
  EXPECT_EQ(b.F(0), 0);
  EXPECT_EQ(b.S(6), 0.0f);
  EXPECT_EQ(b.St(6), 0.0f);
  EXPECT_EQ(b.F(1), 0);
  EXPECT_EQ(b.V(1), 3.0f - 1.9f);
  // A new excess counts from 0 again.
  XADIFD(1) = 2.2f;
  b.steps(32);
  EXPECT_EQ(b.F(1), 0);
  EXPECT_NEAR(b.S(6), 32.0f * 0.0078125f, 0.01f);
}

TEST(UnitrolAbb6080, StatorCurrentLimitersBySignOfQ) {
  // |IT| = 0.632 above IGTH 0.5: the integrator arms SCLO above IGLIM.TON 0.1, the measured
  // current arms SCLU at once; SCLO acts only with Q > 0, SCLU only with Q < 0, neither at 0.
  struct Row {
    float q;
    bool sclo, sclu;
  } rows[] = {{0.2f, true, false}, {-0.2f, false, true}, {0.0f, false, false}};
  for (const Row &r : rows) {
    Data d;
    d.con[cIG_IGTH] = 0.5f;
    Bench b(d);
    b.e.initialise();
    const float IT = b.S(11);
    QELEC(1) = r.q;
    b.steps(128);
    EXPECT_EQ(b.F(2), 1) << r.q;
    EXPECT_EQ(b.F(3), 1) << r.q;
    EXPECT_EQ(b.V(4), r.sclo ? 0.5f - IT : 100.0f) << r.q;
    EXPECT_EQ(b.V(5), r.sclu ? (0.5f - IT) * -0.5f : -100.0f) << r.q;
  }
  // The integrator exactly at IGLIM.TON does not arm SCLO.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.S(10) = 0.1f;
  b.call(3);
  EXPECT_EQ(b.F(2), 0);
  b.S(10) = std::nextafter(0.1f, 1.0f);
  b.call(3);
  EXPECT_EQ(b.F(2), 1);
  b.S(10) = 0.0f;
  b.call(3);
  EXPECT_EQ(b.F(2), 0);
}

TEST(UnitrolAbb6080, UnderExcitationCurve) {
  // V = 1 (no voltage term) and Q = 0: the UEL signal is 0.45*Qp.
  struct Row {
    float p, Qp;
  } rows[] = {
      {0.2f, 0.19f},
      {1.0f, 0.05f},
      {1.3f, 0.05f},
      {-0.1f, 0.2f},
      {0.5f, (0.14f - 0.17f) / (0.6f - 0.4f) * (0.5f - 0.4f) + 0.17f},
  };
  for (const Row &r : rows) {
    Data d;
    Bench b(d);
    b.e.initialise();
    PELEC(1) = r.p;
    QELEC(1) = 0.0f;
    b.e.step();
    EXPECT_FLOAT_EQ(b.V(3), 0.45f * ((r.Qp + 0.0f) - 0.0f)) << r.p;
  }
}

TEST(UnitrolAbb6080, ReactivePowerRegulatorIntegratesPastItsDeadband) {
  Data d;
  d.icon[iQREG] = 1;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.V(7), 0.2f);
  struct Row {
    float q, d;
  } rows[] = {
      {0.205f, 0.0f}, {0.25f, 0.1f * ((0.2f - 0.25f) + 0.01f)}, {0.1f, 0.1f * (0.1f - 0.01f)}};
  for (const Row &r : rows) {
    QELEC(1) = r.q;
    b.e.step();
    b.e.step(); // the UEL's Q lag (bypassed) sees the new Q in its step
    EXPECT_FLOAT_EQ(b.dS(12), r.d) << r.q;
  }
}

TEST(UnitrolAbb6080, DecidedCasesStayFinite) {
  struct Row {
    const char *what;
    std::function<void(Data &)> set;
  } rows[] = {
      {"GR = 0", [](Data &d) { d.con[cGR] = 0.0f; }},
      {"GR = 0 with a current source",
       [](Data &d) {
         d.con[cGR] = 0.0f;
         d.con[cKI] = 1.0f;
       }},
      {"Vo = 0", [](Data &d) { d.con[cVo] = 0.0f; }},
      {"Vp = 0, Ta = 0",
       [](Data &d) {
         d.con[cVp] = 0.0f;
         d.con[cTa] = 0.0f;
       }},
      {"Voo = 0, Tb = 0",
       [](Data &d) {
         d.con[cVoo] = 0.0f;
         d.con[cTb] = 0.0f;
       }},
      {"UEL.Xd = 0", [](Data &d) { d.con[cUEL_Xd] = 0.0f; }},
      {"no V/Hz voltage limit",
       [](Data &d) {
         d.icon[iVHZ] = 1;
         d.con[cVHZ_VMAX] = d.con[cVHZ_GRAD] = 0.0f;
       }},
  };
  for (const Row &r : rows) {
    Data d;
    r.set(d);
    Bench b(d);
    b.e.initialise();
    for (int n = 0; n < 50; ++n) {
      b.e.step();
      ASSERT_TRUE(b.finite()) << r.what << " step " << n;
    }
    VREF(1) += 0.01f;
    b.steps(50);
    EXPECT_TRUE(b.finite()) << r.what;
  }
  // The decided values: no ratio without a voltage limit, no voltage term without Xd.
  Data d;
  d.icon[iVHZ] = 1;
  d.con[cVHZ_VMAX] = d.con[cVHZ_GRAD] = 0.0f;
  d.con[cUEL_Xd] = 0.0f;
  Bench b(d);
  b.e.initialise();
  QELEC(1) = 0.0f;
  b.steps(2);
  EXPECT_EQ(b.V(6), 0.0f);
  EXPECT_EQ(b.F(5), 0);
  EXPECT_FLOAT_EQ(b.V(3), 0.45f * ((0.14f - 0.0f) + 0.0f)); // P = 0.6: Q06, no voltage term
}

TEST(UnitrolAbb6080, BridgeWithoutSupply) {
  Data d;
  d.con[cGR] = 0.0f;
  Bench b(d);
  b.e.initialise();
  ASSERT_EQ(b.messages.size(), 1u);
  EXPECT_EQ(b.messages[0], " UNITROL_ABB_6080 en la barra     101 [PLANTA U1   13.800] unidad 1  "
                           "error de inicialización: VB = 0.");
}

TEST(UnitrolAbb6080, DataCheck) {
  struct Row {
    int con;
    float value;
    const char *line; // null: the all-clear
  } rows[] = {
      {cUEL_Q06, -0.3f, " UEL.Q06 =     -0.3000"}, {cVREFMIN, 1.0f, nullptr},
      {cVREFMIN, 1.01f, " VREFMIN =      1.0100"}, {cVREFMAX, 0.99f, " VREFMAX =      0.9900"},
      {cVRMIN, 0.1f, " VRMIN =      0.1000"},      {cIG_TIG, -0.01f, " IGLIM.TIG =     -0.0100"},
      {cTU, std::nanf(""), " TU =         NaN"},   {cQ_KP, 0.0f, nullptr},
  };
  for (const Row &r : rows) {
    Data d;
    Bench b(d);
    CON(b.x->J + r.con - 1) = r.value;
    b.call(7);
    if (!r.line) {
      EXPECT_EQ(b.report,
                std::vector<std::string>({"", " UNITROL_ABB_6080 en la barra     101 [PLANTA U1   "
                                              "13.800] máquina 1  no se detectaron parámetros "
                                              "sospechosos."}))
          << r.con;
      continue;
    }
    ASSERT_GT(b.report.size(), 8u) << r.con;
    EXPECT_EQ(b.report[2], " BUS    101  MACHINE 1 :") << r.con;
    EXPECT_EQ(b.report[3].substr(0, std::string(r.line).find('=') + 1),
              std::string(r.line).substr(0, std::string(r.line).find('=') + 1))
        << r.con;
    if (r.value == r.value) {
      EXPECT_EQ(b.report[3], r.line) << r.con;
    }
    EXPECT_EQ(b.report[7], " ** UNITROL_ABB_6080 **  BUS X-- NAME --X BASEKV MC     ICONS          "
                           "CONS         STATES         VARS");
  }
}

TEST(UnitrolAbb6080, StaysInItsSlotOverALongRun) {
  Data d;
  d.icon[iQREG] = 1;
  d.icon[iVHZ] = 1;
  for (int n : {cTU, cTP, cTQ, cIF_TIFD, cUEL_TP, cUEL_TU, cUEL_TQ, cIG_TIG}) d.con[n] = 0.05f;
  d.con[cIG_IGTH] = 0.5f;
  Bench b(d);
  b.e.confine = true;
  b.e.initialise();
  b.steps(256);
  VREF(1) += 0.05f;
  XADIFD(1) = 2.5f;
  b.steps(1024);
  XADIFD(1) = 1.5f;
  QELEC(1) = -0.5f;
  b.steps(512);
  SPEED(1) = -0.2f;
  b.steps(512);
  ETERM(1) = 0.0f;
  b.steps(256);
  for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  EXPECT_TRUE(b.finite());
}
