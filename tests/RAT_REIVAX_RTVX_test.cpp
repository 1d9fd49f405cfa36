// RAT_REIVAX_RTVX through the stand-in engine: flat starts, the regulator's response to reference
// and stabilizer steps and its clamped reference, the four limiters, the output gate with the
// negative field current floor, the bridge and its clamp, a unit without terminal voltage or
// gain, the data check and the slot confinement. The unit is held at
// its operating point (open loop) unless a test gives it its one-axis machine.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <sstream>

#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

// CON numbers.
// clang-format off
enum : int {
  cVRMIN = 1, cVRMAX = 2, cTQM = 3, cKCR = 4, cKAV = 5, cT1V = 6, cT2V = 7, cLAMAX = 8,
  cLAMIN = 9, cKP = 10, cTP = 11, cLSEMAX = 12, cLSEMIN = 13, cTU = 14, cKPFE = 15, cKIFE = 16,
  cXLFE = 17, cTHETAP = 18, cKC = 19, cKB = 20, cTIF = 21, cRIT = 22, cLST = 23, cKITERM = 24,
  cRIPC = 25, cKPIFLIM = 26, cKIFLIM = 27, cTPM = 28, cIGMAX = 29, cKIQ = 30, cKPIGLIM = 31,
  cKIGLIM = 32, cKIR = 33, cKIX = 34, cKVT = 35, cKPUEL = 36, cKIUEL = 37, cRVHZ = 38,
  cKPVHZ = 39, cKIVHZ = 40,
};
// clang-format on
enum : int { iOEL = 1, iIGLIM = 2, iUEL = 3, iVHZ = 4 };

// A unit at P = 0.375, Q = 0.5 on its 100 MVA base at 1 pu voltage: Ir = 0.375, Ix = 0.5. The
// source is the terminal voltage itself (KPFE 1) through an unloaded bridge (KC 0), so that
// VE = FEX = 1, VR0 = EFD = 1.8 and the regulator's steady input is VR0/KP = 0.9. Every lag is
// bypassed and every limiter idle.
struct Data {
  int icon[5] = {0, 0, 0, 0, 0}; // ICON 1..4 (index 0 unused)
  float con[41] = {0.0f,
                   // 1-9 voltage regulator
                   0.8f, 1.2f, 0.0f, 0.1f, 50.0f, 1.0f, 4.0f, 5.0f, -5.0f,
                   // 10-21 bridge and source
                   2.0f, 0.0f, 5.0f, -5.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                   // 22-27 OEL
                   2.0f, 3.0f, 1.0f, 2.5f, 1.0f, 2.0f,
                   // 28-32 IGLIM
                   0.0f, 1.0f, 1.0f, 1.0f, 5.0f,
                   // 33-37 UEL
                   0.2f, 1.0f, 0.3f, 1.0f, 5.0f,
                   // 38-40 VHZ
                   1.1f, 1.0f, 5.0f};
  std::string record() const {
    return zov::test::unit_record("101 'USRMDL' 1 'RAT_REIVAX_RTVX' 4 0 4 40 11 6", icon, con);
  }
};

constexpr float kDelt = 0.0078125f; // a power of two: TIME steps exactly

// The unit at its point, a one-axis machine with `dynamic`.
Machine unit(bool dynamic) {
  Machine m = zov::test::unit(37.5f, 50.0f, 1.8f);
  m.dynamic = dynamic;
  return m;
}

struct Bench : zov::test::UnitBench {
  // With `dynamic` the unit is a one-axis machine behind its reactance, at rest at its point.
  explicit Bench(const Data &d, bool dynamic = false)
      : UnitBench(d.record(), {unit(dynamic)}, kDelt, dynamic) {}
};

// States and VAR cells.
enum : int { sVm = 0, sIx, sLeadLag, sBridge, sField, sThermal, sOel, sIr, sIglim, sUel, sVhz };
enum : int { vVR = 0, vIF, vOel, vIglim, vUel, vVhz };

} // namespace

// ---- Flat start ---------------------------------------------------------------------------------

TEST(RatReivaxRtvx, FlatStartWithLimitersOffAndIdle) {
  // Measurement lags and the bridge lag in use; the limiters all off, or all on and idle (their
  // integrators held at the bound they start at). The reference VR0/(KP*KAV) + Vm + KCR*Ix, once
  // multiplied back by KAV, gives VR0/KP to rounding only: the start is at rest to rounding.
  for (int on : {0, 1, 2}) {
    Data d;
    for (int i : {iOEL, iIGLIM, iUEL, iVHZ}) d.icon[i] = on;
    for (int n : {cTU, cTQM, cTPM, cTIF}) d.con[n] = 0.05f;
    d.con[cTP] = 0.1f;
    Bench b(d);
    b.e.confine = true;
    b.e.initialise();
    EXPECT_FLOAT_EQ(VREF(1), 1.8f / (2.0f * 50.0f) + 1.0f + 0.1f * 0.5f);
    EXPECT_EQ(b.S(sLeadLag), (4.0f - 1.0f) * 1.8f / 2.0f);
    EXPECT_EQ(b.S(sBridge), 1.8f);
    EXPECT_EQ(b.V(vVR), 1.8f);
    EXPECT_EQ(b.S(sThermal), 3.0f);
    for (int step = 0; step < 640; ++step) {
      b.e.step();
      for (int n = 0; n <= sVhz; ++n) ASSERT_NEAR(b.dS(n), 0.0f, 2e-5f) << on << " S" << n;
      for (int n : {sThermal, sOel, sIglim, sUel, sVhz}) ASSERT_EQ(b.dS(n), 0.0f) << on << n;
      ASSERT_NEAR(EFD(1), 1.8f, 2e-5f) << on;
    }
    for (int n : {vOel, vIglim, vUel, vVhz}) EXPECT_EQ(b.V(n), 0.0f) << on << " V" << n;
    EXPECT_TRUE(b.messages.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations[0];
  }
}

// ---- Regulator ----------------------------------------------------------------------------------

TEST(RatReivaxRtvx, ReferenceStepThroughGainAndLeadLag) {
  // A step of 0.01 makes u jump by 0.01*KAV = 0.5 and the lead-lag output by T1V/T2V of it; the
  // bridge (TP bypassed) follows at once: EFD = VR = KP*y. The lead-lag then recovers towards u.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.steps(4);
  const float u0 = b.S(sLeadLag) / 3.0f;
  EXPECT_NEAR(EFD(1), 1.8f, 1e-5f);
  VREF(1) += 0.01f;
  b.e.step();
  const float du = 0.01f * 50.0f, dy = (1.0f / 4.0f) * du;
  EXPECT_NEAR(b.dS(sLeadLag), du - dy, 2e-5f);
  EXPECT_NEAR(b.S(sBridge), 2.0f * (u0 + dy), 4e-5f);
  EXPECT_NEAR(EFD(1), 1.8f + 2.0f * dy, 4e-5f);
  b.step_to(20.0f); // five lag constants T2V later, y is within 1 % of u
  EXPECT_NEAR(EFD(1), 1.8f + 2.0f * du, 0.01f * 2.0f * du);
}

TEST(RatReivaxRtvx, ReferenceBeyondItsLimitsAndTheStabilizerSignal) {
  // The derivative step uses VREF within [VRMIN, VRMAX] and never writes it back: a step beyond
  // VRMAX has only the part up to VRMAX. VOTHSG enters with weight 1, as a VREF step.
  struct Row {
    const char *name;
    float dvref, vothsg;
    float effective; // the step of the reference that the regulator sees
  } rows[] = {
      {"inside", 0.1f, 0.0f, 0.1f},
      {"beyond VRMAX", 0.2f, 0.0f, 1.2f - 1.068f},
      {"far beyond", 50.0f, 0.0f, 1.2f - 1.068f},
      {"below VRMIN", -0.5f, 0.0f, 0.8f - 1.068f},
      {"stabilizer", 0.0f, 0.1f, 0.1f},
  };
  for (const Row &r : rows) {
    Data d;
    d.con[cT1V] = d.con[cT2V] = 1.0f; // y = u
    d.con[cLAMAX] = d.con[cLSEMAX] = 100.0f;
    d.con[cLAMIN] = d.con[cLSEMIN] = -100.0f;
    Bench b(d);
    b.e.initialise();
    ASSERT_FLOAT_EQ(VREF(1), 1.068f);
    const float vref = VREF(1) + r.dvref;
    VREF(1) = vref;
    VOTHSG(1) = r.vothsg;
    b.e.step();
    EXPECT_EQ(VREF(1), vref) << r.name; // never written back
    EXPECT_NEAR(b.S(sBridge), 2.0f * (0.9f + 50.0f * r.effective), 1e-4f) << r.name;
  }
  // An initial reference beyond the limits is written clamped, and the start is not at rest.
  Data d;
  d.con[cVRMAX] = 1.05f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(VREF(1), 1.05f);
  b.e.step();
  EXPECT_NEAR(b.dS(sLeadLag), (1.05f - 1.068f) * 50.0f * (1.0f - 1.0f / 4.0f), 1e-4f);
}

TEST(RatReivaxRtvx, LeadLagWithoutLagPassesItsInput) {
  // T2V <= 0: y = u, the state forced to u without its derivative written.
  for (float T2V : {0.0f, -1.0f}) {
    Data d;
    Bench b(d);
    b.e.initialise();
    b.C(cT2V) = T2V;
    b.dS(sLeadLag) = 7.0f; // a derivative left from before stays
    VREF(1) += 0.01f;
    b.e.step();
    const float u = b.St(sLeadLag);
    EXPECT_NEAR(u, 0.9f + 0.5f, 2e-5f) << T2V;
    EXPECT_EQ(b.dS(sLeadLag), 7.0f) << T2V;
    EXPECT_EQ(b.S(sBridge), 2.0f * u) << T2V;
  }
  // A T2V without a value is not 0 or negative: the lead-lag runs and writes its derivative.
  Data d;
  Bench b(d);
  b.e.initialise();
  b.C(cT2V) = std::nanf("");
  b.dS(sLeadLag) = 7.0f;
  b.call(2);
  EXPECT_NE(b.dS(sLeadLag), 7.0f);
}

// ---- Output gate and bridge ---------------------------------------------------------------------

TEST(RatReivaxRtvx, GateFloorFromTheFilteredFieldCurrent) {
  // A voltage far above the reference drives y far down; the gate's floor is -100*IF with IF the
  // filtered field current in V1, not the present XADIFD. With TIF long the floor stays near
  // -180 while XADIFD has dropped to 0.5 (-50 unfiltered).
  Data d;
  d.con[cT1V] = d.con[cT2V] = 1.0f;
  d.con[cLAMIN] = -1000.0f;
  d.con[cLSEMIN] = -1000.0f;
  d.con[cTIF] = 100.0f;
  d.con[cKP] = 1.0f;
  Bench b(d);
  b.e.initialise();
  ETERM(1) = 6.0f;
  XADIFD(1) = 0.5f;
  b.e.step();
  EXPECT_EQ(b.V(vIF), 1.8f); // the lag's state of this step
  EXPECT_EQ(b.S(sBridge), -100.0f * 1.8f);
  b.steps(10);
  EXPECT_EQ(b.S(sBridge), -100.0f * b.V(vIF));
  EXPECT_LT(b.V(vIF), 1.8f);
  // LAMIN above the floor is the bound.
  b.C(cLAMIN) = -20.0f;
  b.e.step();
  EXPECT_EQ(b.S(sBridge), -20.0f);
}

TEST(RatReivaxRtvx, BridgeStateBeyondLseMaxHoldsVrAtTheLimit) {
  // A voltage dip drives y to LAMAX = 5: w = 10, above LSEMAX 3. The bridge state (lag TP) rises
  // past LSEMAX unlimited, VR stays at LSEMAX, and the state is not pulled back.
  Data d;
  d.con[cLSEMAX] = 3.0f;
  d.con[cTP] = 0.5f;
  Bench b(d);
  b.e.initialise();
  ETERM(1) = 0.5f;
  b.step_to(4.0f);
  EXPECT_GT(b.S(sBridge), 9.0f);
  EXPECT_EQ(b.V(vVR), 3.0f);
  EXPECT_EQ(EFD(1), 3.0f); // VE = FEX = 1
  ETERM(1) = 1.0f;
  b.e.step();
  EXPECT_GT(b.S(sBridge), 3.0f); // falling back at TP from above
  EXPECT_EQ(b.V(vVR), 3.0f);
  b.call(3);
  EXPECT_EQ(EFD(1), 3.0f);
  // TP = 0: the bridge follows w = LAMAX*KP in every step, its derivative 0.
  b.C(cTP) = 0.0f;
  b.C(cLSEMAX) = 20.0f;
  b.e.step();
  EXPECT_EQ(b.dS(sBridge), 0.0f);
  EXPECT_EQ(b.S(sBridge), 10.0f);
  EXPECT_EQ(b.V(vVR), 10.0f);
}

TEST(RatReivaxRtvx, FieldVoltageFromTheCompoundSource) {
  // EFD = (VE*VR)*FEX with VE = |KPFE*VT + j*(KIFE + KPFE*XLFE)*IT|, IT = 0.375 - j0.5, and
  // FEX from IN = KC*XADIFD/VE: the initialisation picks VR0 = EFD/(VE*FEX), so EFD holds.
  Data d;
  d.con[cKPFE] = 1.5f;
  d.con[cKIFE] = 0.5f;
  d.con[cXLFE] = 0.2f;
  d.con[cTHETAP] = 30.0f;
  d.con[cKC] = 0.2f;
  Bench b(d);
  b.e.initialise();
  const std::complex<double> kc = 1.5 * std::polar(1.0, 30.0 * 3.14159265358979 / 180.0);
  const std::complex<double> it(0.375, -0.5);
  const double VE = std::abs(kc + std::complex<double>(0.0, 1.0) * (0.5 + kc * 0.2) * it);
  const double IN = 0.2 * 1.8 / VE;
  const double FEX = 1.0 - 0.577 * IN;
  EXPECT_NEAR(b.S(sBridge), 1.8 / (VE * FEX), 1e-6);
  b.call(3);
  EXPECT_NEAR(EFD(1), 1.8f, 2e-6f);
}

// ---- Limiters -----------------------------------------------------------------------------------

TEST(RatReivaxRtvx, OelThermalReferenceFallsToRitAndHolds) {
  // IF 2.5 above RIT 2: the thermal reference falls from LST 3 at KITERM*(IF - RIT) = 0.5/s and
  // is held at RIT after 2 s. The OEL reference is min(thermal, RIPC): RIPC 2.5 until the thermal
  // reference falls below it (after 1 s); its PI integrates (r - IF)*KIFLIM into S6.
  Data d;
  d.icon[iOEL] = 1;
  Bench b(d);
  b.e.initialise();
  XADIFD(1) = 2.5f;
  b.e.step();
  EXPECT_EQ(b.dS(sThermal), -0.5f);
  EXPECT_EQ(b.dS(sOel), 0.0f * 2.0f); // r = RIPC = IF
  b.step_to(1.0f);
  EXPECT_NEAR(b.S(sThermal), 2.5f, 1e-5f);
  b.step_to(1.5f);
  EXPECT_NEAR(b.S(sThermal), 2.25f, 1e-5f);
  EXPECT_EQ(b.dS(sOel), (b.St(sThermal) - 2.5f) * 2.0f);
  EXPECT_LT(b.V(vOel), 0.0f);
  b.step_to(3.0f);
  EXPECT_EQ(b.S(sThermal), 2.0f);
  EXPECT_EQ(b.dS(sThermal), 0.0f);
  EXPECT_EQ(b.V(vOel), 1.0f * (2.0f - 2.5f) + b.St(sOel));
  // Below RIT it recovers towards LST.
  XADIFD(1) = 1.5f;
  b.e.step();
  EXPECT_EQ(b.dS(sThermal), 0.5f);
}

TEST(RatReivaxRtvx, OelHoldsTheFieldCurrentAtItsReference) {
  // On its one-axis machine: RIPC lowered below the field current at 1 s; the PI brings the
  // field current down to RIPC and holds it there.
  Data d;
  d.icon[iOEL] = 1;
  for (int n : {cTU, cTQM, cTPM}) d.con[n] = 0.02f;
  d.con[cTIF] = 0.05f;
  d.con[cKPIFLIM] = 0.02f;
  d.con[cKIFLIM] = 0.05f;
  d.con[cKAV] = 20.0f;
  Bench b(d, true);
  b.e.initialise();
  const float ifd0 = XADIFD(1);
  b.step_to(1.0f);
  EXPECT_NEAR(XADIFD(1), ifd0, 1e-4f);
  b.C(cRIPC) = ifd0 - 0.2f;
  b.step_to(40.0f);
  EXPECT_NEAR(XADIFD(1), ifd0 - 0.2f, 2e-3f);
  EXPECT_LT(b.V(vOel), 0.0f);
  EXPECT_LT(EFD(1), ifd0);
}

TEST(RatReivaxRtvx, StatorCurrentLimiterWithoutAllowedCurrent) {
  // IGMAX below |Ir|: no reactive current is allowed, the PI acts on -|Ix| = -0.5: its integral
  // falls at KIGLIM*0.5 to -10, and the signal KIQ*Ix*PI lowers the error (Ix > 0).
  Data d;
  d.icon[iIGLIM] = 1;
  d.con[cIGMAX] = 0.3f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.V(vIglim), 1.0f * 0.5f * (1.0f * -0.5f));
  b.e.step();
  EXPECT_EQ(b.dS(sIglim), -0.5f * 5.0f);
  b.step_to(0.5f);
  EXPECT_EQ(b.V(vIglim), 1.0f * 0.5f * (1.0f * -0.5f + b.St(sIglim)));
  b.step_to(5.0f);
  EXPECT_EQ(b.S(sIglim), -10.0f);
  EXPECT_EQ(b.dS(sIglim), 0.0f);
  EXPECT_EQ(b.V(vIglim), 0.5f * -10.0f);
  // Under-excited (Ix < 0) the same PI raises the error.
  QELEC(1) = -0.5f;
  b.e.step();
  EXPECT_EQ(b.V(vIglim), -0.5f * -10.0f);
}

TEST(RatReivaxRtvx, UnderExcitationRaisesAndVoltsPerHertzLowersTheError) {
  struct Row {
    const char *name;
    int on;
    std::function<void()> event;
    int signal, integral;
    float d; // the limiter's error after the event
  } rows[] = {
      // d = (KIR*|Ir| - KVT*Vm) - KIX*Ix = (0.075 - 0.3) + 0.6
      {"UEL", iUEL, [] { QELEC(1) = -0.6f; }, vUel, sUel, (0.2f * 0.375f - 0.3f) + 0.6f},
      // d = RVHZ - ETERM/(1 + SPEED) = 1.1 - 1/0.8
      {"VHZ", iVHZ, [] { SPEED(1) = -0.2f; }, vVhz, sVhz, 1.1f - 1.0f / 0.8f},
  };
  for (const Row &r : rows) {
    Data d;
    d.icon[r.on] = 1;
    Bench b(d);
    b.e.initialise();
    b.steps(2);
    const float y0 = b.S(sBridge);
    r.event();
    b.e.step();
    EXPECT_NEAR(b.dS(r.integral), r.d * 5.0f, 1e-5f) << r.name;
    EXPECT_NEAR(b.V(r.signal), r.d, 1e-5f) << r.name;
    if (r.d > 0)
      EXPECT_GT(b.S(sBridge), y0) << r.name;
    else
      EXPECT_LT(b.S(sBridge), y0) << r.name;
    b.step_to(1.0f);
    EXPECT_NEAR(b.V(r.signal), r.d + b.St(r.integral), 1e-5f) << r.name;
  }
}

TEST(RatReivaxRtvx, OnlyASwitchOfExactlyOneTurnsALimiterOn) {
  // Switch 2 acts as 0; a limiter switched off at run time keeps its states (derivatives 0) and
  // adds nothing.
  for (int sw : {1, 2}) {
    Data d;
    d.icon[iIGLIM] = sw;
    d.con[cIGMAX] = 0.3f;
    Bench b(d);
    b.e.initialise();
    b.step_to(0.5f);
    if (sw == 1) {
      EXPECT_LT(b.S(sIglim), 0.0f);
      b.I(iIGLIM) = 0;
      const float S8 = b.S(sIglim);
      b.steps(10);
      EXPECT_EQ(b.S(sIglim), S8);
    } else {
      EXPECT_EQ(b.S(sIglim), 0.0f);
    }
    EXPECT_EQ(b.dS(sIglim), 0.0f) << sw;
    EXPECT_EQ(b.V(vIglim), 0.0f) << sw;
  }
}

// ---- Faults and degenerate data -----------------------------------------------------------------

TEST(RatReivaxRtvx, NoTerminalVoltageLeavesTheCurrentsHeld) {
  // A bolted terminal fault: ETERM, P and Q all 0. The currents Q/ETERM and P/ETERM have no
  // value; their measurements hold, every limiter stays finite and the run goes on. At a
  // standstill speed the volts-per-hertz ratio has no value either: that limiter holds.
  Data d;
  for (int i : {iOEL, iIGLIM, iUEL, iVHZ}) d.icon[i] = 1;
  for (int n : {cTQM, cTPM}) d.con[n] = 0.1f;
  Bench b(d);
  b.e.initialise();
  b.steps(4);
  ETERM(1) = 0.0f;
  PELEC(1) = QELEC(1) = 0.0f;
  for (int i = 0; i < 200; ++i) {
    b.e.step();
    ASSERT_EQ(b.S(sIx), 0.5f);
    ASSERT_EQ(b.S(sIr), 0.375f);
    ASSERT_EQ(b.dS(sIx), 0.0f);
    for (int n = 0; n <= sVhz; ++n) ASSERT_TRUE(std::isfinite(b.S(n)) && std::isfinite(b.dS(n)));
    for (int n = 0; n <= vVhz; ++n) ASSERT_TRUE(std::isfinite(b.V(n))) << n;
    ASSERT_TRUE(std::isfinite(EFD(1)));
  }
  ETERM(1) = 1.0f;
  SPEED(1) = -1.0f;
  b.e.step();
  const float S10 = b.S(sVhz), V5 = b.V(vVhz);
  b.steps(20);
  EXPECT_EQ(b.dS(sVhz), 0.0f);
  EXPECT_EQ(b.S(sVhz), S10);
  EXPECT_EQ(b.V(vVhz), V5);
  EXPECT_TRUE(std::isfinite(EFD(1)));
  // Started without terminal voltage, the currents start at 0.
  Data d2;
  Bench b2(d2);
  ETERM(1) = 0.0f;
  b2.e.initialise();
  EXPECT_EQ(b2.S(sIx), 0.0f);
  EXPECT_EQ(b2.S(sIr), 0.0f);
  EXPECT_TRUE(std::isfinite(VREF(1)));
}

TEST(RatReivaxRtvx, ZeroGainsOrSupplyAtInitialisation) {
  // KP or KAV of 0 leaves no regulator input that holds VR0: the lead-lag starts empty and the
  // reference holds the present voltage (Vm + KCR*Ix); nothing infinite is stored. A bridge
  // without supply (VE 0) reports "VB = 0." and starts from VR0 = EFD.
  struct Row {
    int con;
    float value;
    float S2, vref;
  } rows[] = {{cKP, 0.0f, 0.0f, 1.05f}, {cKAV, 0.0f, 3.0f * 0.9f, 1.05f}};
  for (const Row &r : rows) {
    Data d;
    d.con[r.con] = r.value;
    Bench b(d);
    b.e.initialise();
    EXPECT_EQ(b.S(sLeadLag), r.S2) << r.con;
    EXPECT_FLOAT_EQ(VREF(1), r.vref) << r.con;
    b.steps(100);
    for (int n = 0; n <= sVhz; ++n) ASSERT_TRUE(std::isfinite(b.S(n))) << r.con << " S" << n;
    EXPECT_TRUE(std::isfinite(EFD(1)));
    EXPECT_TRUE(b.messages.empty());
  }
  Data d;
  d.con[cKPFE] = 0.0f;
  Bench b(d);
  b.e.initialise();
  EXPECT_EQ(b.S(sBridge), 1.8f);
  EXPECT_EQ(b.V(vVR), 1.8f);
  ASSERT_EQ(b.messages.size(), 1u);
  EXPECT_EQ(b.messages[0], " RAT_REIVAX_RTVX en la barra     101 [PLANTA U1   13.800] unidad 1  "
                           "error de inicialización: VB = 0.");
  b.e.step();
  EXPECT_EQ(EFD(1), 0.0f);
}

// ---- Slot confinement ---------------------------------------------------------------------------

TEST(RatReivaxRtvx, StaysInItsSlotOverALongRun) {
  // Every limiter at work in turn on the one-axis machine, with the frame operations between.
  Data d;
  for (int i : {iOEL, iIGLIM, iUEL, iVHZ}) d.icon[i] = 1;
  for (int n : {cTU, cTQM, cTPM, cTIF, cTP}) d.con[n] = 0.05f;
  d.con[cKAV] = 20.0f;
  Bench b(d, true);
  b.e.confine = true;
  b.e.initialise();
  b.step_to(1.0f);
  b.C(cRIPC) = 1.0f;
  b.C(cIGMAX) = 0.3f;
  b.step_to(5.0f);
  b.C(cKIR) = 5.0f;
  b.C(cRVHZ) = 0.5f;
  b.step_to(10.0f);
  for (int mode : {5, 6, 7, 8, 0}) b.call(mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  EXPECT_TRUE(std::isfinite(EFD(1)));
}

// ---- Texts --------------------------------------------------------------------------------------

TEST(RatReivaxRtvx, DataCheckFlagsNegativeTimesAndGains) {
  // Each of the twelve rules with a value below 0, then 0 itself passes.
  struct Row {
    int con;
    const char *label;
  } rows[] = {{cTQM, " TQM ="},       {cT2V, " T2V ="},       {cTP, " TP ="},
              {cTU, " TU ="},         {cKB, " KB ="},         {cTIF, " TIF ="},
              {cKITERM, " KITERM ="}, {cKIFLIM, " KIFLIM ="}, {cTPM, " TPM ="},
              {cKIGLIM, " KIGLIM ="}, {cKIUEL, " KIUEL ="},   {cKIVHZ, " KIVHZ ="}};
  const std::vector<std::string> clear = {
      "", " RAT_REIVAX_RTVX en la barra     101 [PLANTA U1   13.800] máquina 1  no se detectaron "
          "parámetros sospechosos."};
  for (const Row &r : rows) {
    Data d;
    d.con[r.con] = -0.25f;
    Bench b(d);
    b.call(7);
    ASSERT_GE(b.report.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + 4),
              std::vector<std::string>(
                  {"", "", " BUS    101  MACHINE 1 :", std::string(r.label) + "     -0.2500"}))
        << r.label;
    EXPECT_EQ(b.report[6], std::string(100, '-')); // the full report follows
    Data z;
    z.con[r.con] = 0.0f;
    Bench bz(z);
    bz.call(7);
    EXPECT_EQ(bz.report, clear) << r.label;
  }
  Data d;
  Bench b(d);
  b.call(7);
  EXPECT_EQ(b.report, clear);
}
