// ANDRITZ_GOV1 and ANDRITZ_GOV1_FN through the stand-in engine, one unit on its plant at a time:
// flat starts of every mode, the load debounce and parking, a trip, the power path and the speed
// PID, the notch filters, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "andritz_gov1_cons.h"
#include "standin/standin.h"
#include "unit_bench.h"

using namespace zov::sim;

namespace {

using namespace zov::test::andritz_gov1;

// ANDRITZ_GOV1_FN has its four notch parameters after TRATE.
constexpr int kFN = 4; // offset of the FN's CONs from RP on

// A unit's governor data: the ICONs Modo and NP and the CONs of ANDRITZ_GOV1; for ANDRITZ_GOV1_FN
// also its notch switch and the notch parameters W01, WB1, W02, WB2 (10 and 20 rad/s).
struct Data {
  int modo = 1, np = 5;
  float con[33] = {
      0.0f,   100.0f,  0.05f, 0.5f,    0.5f, 2.0f,    4.0f,  0.5f,    0.0002f, // TRATE..BM
      2.0f,   4.0f,    0.5f,  0.05f,                                           // KPn..RAP
      1.0f,   0.0f,    4.0f,  0.02f,   8.0f, 0.01f,                            // APMAX..TDSV
      0.125f, -0.125f, 1.0f,  0.0f,                                            // VOP..GMIN
      0.0f,   0.0f,    0.25f, 0.1875f, 0.5f, 0.4375f, 0.75f, 0.6875f, 1.0f,    1.0f};
  bool fn = false;
  int notch = 1;
  float notches[4] = {100.0f, 5.0f, 400.0f, 10.0f};
  float mw = 75.0f; // the unit's load

  std::string record(const std::string &id = "1") const {
    if (!fn) {
      const int icon[3] = {0, modo, np};
      return zov::test::unit_record("101 'USRMDL' " + id + " 'ANDRITZ_GOV1' 5 0 2 32 8 8", icon,
                                    con);
    }
    const int icon[4] = {0, modo, np, notch};
    float c[37] = {0.0f, con[TRATE], notches[0], notches[1], notches[2], notches[3]};
    for (int n = RP; n <= 32; ++n) c[n + kFN] = con[n];
    return zov::test::unit_record("101 'USRMDL' " + id + " 'ANDRITZ_GOV1_FN' 5 0 3 36 12 10", icon,
                                  c);
  }
};

// The units of the plants: ANDRITZ_GOV1 loaded in the power mode, loaded in the opening mode, and
// at no load with a positive opening limiter floor (below its gate, so harmless at rest);
// ANDRITZ_GOV1_FN loaded in the power mode with its filters on, and at no load with the filters
// off and a negative notch bandwidth (unused while off).
Data power_unit() { return Data(); }
Data opening_unit() {
  Data d;
  d.modo = 3;
  d.mw = 50.0f;
  return d;
}
Data no_load_unit() {
  Data d;
  d.con[APMIN] = 0.05f;
  d.mw = 0.0f;
  return d;
}
Data filtered_unit() {
  Data d;
  d.fn = true;
  return d;
}
Data unfiltered_unit() {
  Data d;
  d.fn = true;
  d.notch = 0;
  d.notches[1] = -5.0f;
  d.mw = 0.0f;
  return d;
}

// The plant taking the unit's gate (X 3, Y -1).
std::string plant_of(const Data &d) {
  return zov::test::one_unit_plant(d.fn ? "CH_RODUZ_U12" : "CH_RIDEVOZAD");
}

// One unit held at its operating point with its governor, on its plant or (`plant` false, the
// tests presetting the gate) alone; or, with `twin`, a second unit "2" at the same load with the
// governor `twin` and no plant.
struct Bench : zov::test::UnitBench {
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const Data &d, float delt = 0.01f, bool plant = true)
      : UnitBench(d.record() + (plant ? plant_of(d) : ""), {zov::test::unit(d.mw, 10.0f, 1.6f)},
                  delt) {
    hook();
  }
  Bench(const Data &d, const Data &twin)
      : UnitBench(d.record() + twin.record("2"), {zov::test::unit(d.mw, 10.0f, 1.6f), second(d)},
                  0.01f) {
    hook();
  }
  void hook() {
    e.confine = true;
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
  }
  static Machine second(const Data &d) {
    Machine m = zov::test::unit(d.mw, 10.0f, 1.6f);
    m.id = "2";
    return m;
  }
  void initialise() { e.initialise(); }
  void step() {
    e.step();
    ++n;
  }
  int mc() const { return x->mc; }
  int state() const { return F(0); }
  void derivative_at(float t) {
    TIME = t;
    call(2);
  }
  // The governor of unit u (1 or 2) of a twin bench.
  Instance &gov(int u) { return e.instances()[static_cast<size_t>(u - 1)]; }
  float Su(int u, int i) { return STATE(gov(u).K + i); }
  float &Vu(int u, int i) { return VAR(gov(u).L + i); }
  int mcu(int u) { return gov(u).mc; }
  int stateu(int u) { return INTICN(gov(u).M); }
};

} // namespace

TEST(ANDRITZ_GOV1, FlatStartsInEveryModeOnThePlant) {
  // Each unit alone on its plant: loaded in the power mode, loaded in the opening mode, at no
  // load; then loaded in the speed mode, which starts at no load. That start rests bit for bit
  // only where its speed reference V0 = 0.04*G0 + 1 and the speed error's (0.04*-S3 + V0) - 1
  // round back to 0: at 60 MW they do; at 75 MW (G0 0.6808) they leave 2^-24, and the servo
  // valve takes a dying -2.3e-6 while the gate holds.
  Data speed_mode = power_unit();
  speed_mode.modo = 2;
  speed_mode.mw = 60.0f;
  struct Row {
    const char *what;
    Data d;
    int state, end_state;
  } rows[] = {{"power mode", power_unit(), 1, 1},
              {"opening mode", opening_unit(), 1, 1},
              {"no load", no_load_unit(), 0, 0},
              {"loaded in the speed mode", speed_mode, 0, 1}};
  for (const Row &r : rows) {
    Bench b(r.d);
    b.initialise();
    const bool speed = r.d.modo == 2;
    EXPECT_EQ(GREF(b.mc()), 0.0f) << r.what;
    EXPECT_EQ(b.state(), r.state) << r.what;
    if (r.state == 0) {
      EXPECT_EQ(b.V(0), (4.0f / 100.0f) * b.S(6) + 1.0f) << r.what;
      EXPECT_EQ(b.S(3), b.S(6)) << r.what; // the speed PID in equilibrium at G0
    } else {
      EXPECT_EQ(b.V(0), 1.0f) << r.what;
      EXPECT_EQ(b.S(3), 0.0f) << r.what; // the speed PID of a loaded start at the first point G1
    }
    EXPECT_EQ(b.S(1), b.S(6)) << r.what;
    EXPECT_EQ(b.S(7), b.S(6)) << r.what;
    EXPECT_EQ(b.V(2), b.S(6)) << r.what;
    EXPECT_EQ(b.V(4), 9999.0f) << r.what;
    b.step();
    std::vector<float> start;
    for (int k = 0; k < 8; ++k) start.push_back(b.S(k));
    const float gate = b.V(3);
    int loaded_at = -1;
    for (int i = 1; i < 2000; ++i) {
      b.step();
      if (loaded_at < 0 && b.state() == 1) loaded_at = i;
      ASSERT_EQ(b.V(3), gate) << r.what << " step " << i;
      for (int k : {5, 6}) ASSERT_EQ(b.S(k), start[k]) << r.what << " S" << k;
      // In the speed mode the power PI runs once loaded; it does not drive the gate.
      if (speed) continue;
      for (int k : {0, 1, 2, 3, 4, 7}) ASSERT_EQ(b.S(k), start[k]) << r.what << " S" << k;
    }
    if (speed) {
      EXPECT_GE(loaded_at, 9);
      EXPECT_LE(loaded_at, 11); // the 0.1 s debounce
    }
    EXPECT_EQ(b.state(), r.end_state) << r.what;
    EXPECT_TRUE(b.messages.empty()) << r.what;
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV1_FN, FlatStartWithAndWithoutItsFiltersOnThePlant) {
  {
    Bench b(filtered_unit());
    b.initialise();
    EXPECT_EQ(b.S(8), 0.0f);
    EXPECT_EQ(b.S(9), 1.0f / 100.0f);
    EXPECT_EQ(b.S(11), 1.0f / 400.0f);
    EXPECT_EQ(b.V(8), 1.0f);
    EXPECT_EQ(b.V(9), 1.0f);
  }
  for (const Data &d : {filtered_unit(), unfiltered_unit()}) {
    Bench b(d);
    b.initialise();
    b.step();
    std::vector<float> start;
    for (int k = 0; k < 12; ++k) start.push_back(b.S(k));
    for (int i = 1; i < 2000; ++i) {
      b.step();
      for (int k = 0; k < 12; ++k)
        ASSERT_EQ(b.S(k), start[k]) << "filters " << d.notch << " S" << k << " step " << i;
      ASSERT_EQ(b.V(9), 1.0f);
    }
    if (d.notch) {
      for (int k = 8; k < 12; ++k) EXPECT_EQ(b.dS(k), 0.0f);
    }
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV1, LoadDebounceAtExactlyOneTenth) {
  Bench b(power_unit());
  b.initialise();
  ASSERT_EQ(b.state(), 1);
  PELEC(b.mc()) = 0.001f; // not above 0.001
  b.derivative_at(2.0f);
  EXPECT_EQ(b.V(4), 2.0f);
  b.derivative_at(std::nextafter(2.1f, 0.0f));
  EXPECT_EQ(b.state(), 1);
  b.derivative_at(2.1f); // TIME >= 2.0 + 0.1
  EXPECT_EQ(b.state(), 0);
  EXPECT_EQ(b.V(4), 2.0f);
  // At no load the power integral is held at 0 and the opening ramp holds.
  EXPECT_EQ(b.S(1), 0.0f);
  EXPECT_EQ(b.dS(7), 0.0f);
  b.derivative_at(2.11f);
  EXPECT_EQ(b.V(4), 9999.0f);
  PELEC(b.mc()) = 0.0011f;
  b.derivative_at(3.0f);
  b.derivative_at(3.1f);
  EXPECT_EQ(b.state(), 1);
}

TEST(ANDRITZ_GOV1, ParkingAtStart) {
  struct Row {
    float pelec;
    int numtrm, state;
  } rows[] = {{-0.0011f, 1, 2}, {-0.001f, 1, 0}, {0.0011f, 1, 1}, {0.75f, 0, 2}, {0.75f, -1, 2}};
  for (const Row &r : rows) {
    Bench b(power_unit());
    b.e.call_all(4);
    b.V(3) = 0.4375f;
    PELEC(b.mc()) = r.pelec;
    NUMTRM(b.mc()) = r.numtrm;
    GREF(b.mc()) = 0.25f;
    b.call(1);
    EXPECT_EQ(b.state(), r.state) << r.pelec << " " << r.numtrm;
    EXPECT_EQ(GREF(b.mc()), 0.0f);
    if (r.state != 2) continue;
    // Parked: no gate written, no state counted, until the next initialisation.
    for (int i = 0; i < 5; ++i) {
      b.call(2);
      b.call(3);
    }
    EXPECT_EQ(b.V(3), 0.4375f);
    NINTEG = 0;
    b.call(4);
    EXPECT_EQ(NINTEG, 0);
  }
}

TEST(ANDRITZ_GOV1, TripAfterStartClosesAtTheClosingRate) {
  Bench b(power_unit());
  b.initialise();
  const float G0 = b.S(6);
  ASSERT_GT(G0, 0.3f);
  b.script = [&](int) { NUMTRM(b.mc()) = -1; };
  float last = G0;
  int closed = -1;
  for (int i = 0; i < 800; ++i) {
    b.step();
    const float g = b.S(6);
    ASSERT_GE(g - last, -0.125f * 0.01f * 1.0001f) << i;
    if (closed < 0 && g == 0.0f) closed = i;
    last = g;
  }
  EXPECT_EQ(b.S(6), 0.0f); // GMIN
  EXPECT_EQ(b.V(3), 0.0f);
  EXPECT_NEAR(static_cast<float>(closed) * 0.01f, G0 / 0.125f, 0.3f);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV1, GateMovesAtItsOpeningAndClosingRates) {
  // Opening at 1/4 pu/s, closing at 1/16 pu/s: the servo valve S5 drives the gate S6.
  for (Data d : {power_unit(), filtered_unit()}) {
    d.con[VOP] = 0.25f;
    d.con[VCL] = -0.0625f;
    Bench b(d);
    b.initialise();
    SCOPED_TRACE(d.fn ? "ANDRITZ_GOV1_FN" : "ANDRITZ_GOV1");
    zov::test::expect_gate_rates(b, 5, 6, -0.0625f, 0.25f);
  }
}

TEST(ANDRITZ_GOV1, PowerModeReferenceStepThroughThePIAndTheOpeningRamp) {
  // The power-mode unit (75 MW, TRATE 100) with no power ramp and a fast opening ramp:
  // u = KPP*ep + S1. A reference of 85 MW gives ep = 85/100 - 75/100 = 0.85 - 0.75; a droop
  // signal S2 and a reference offset GREF add to it. dS1 = KPP*ep/TNP = ep/4.
  Data d = power_unit();
  d.con[RP] = 0.0f;
  d.con[RAP] = 1000.0f;
  struct Row {
    float droop, gref, ep;
  } rows[] = {{0.0f, 0.0f, 0.85f - 0.75f},
              {0.25f, 0.0f, (0.85f - 0.75f) + 0.25f},
              {0.0f, 0.125f, (0.85f - 0.75f) + 0.125f}};
  for (const Row &r : rows) {
    Bench b(d);
    b.initialise();
    const float S1 = b.S(1);
    b.V(1) = 85.0f;
    b.S(2) = r.droop;
    GREF(b.mc()) = r.gref;
    b.derivative_at(0.0f);
    EXPECT_EQ(b.S(4), 0.85f);
    EXPECT_EQ(b.dS(1), r.ep / 4.0f) << r.droop << " " << r.gref;
    EXPECT_EQ(b.S(1), S1);
    EXPECT_NEAR(b.dS(7) * 0.01f, 0.5f * r.ep, 1e-6f) << r.droop << " " << r.gref; // u by KPP*ep
  }
  // At RAP the opening ramp follows at its rate, the gate after it; RAP = 0 holds it.
  for (float rap : {0.05f, 0.0f}) {
    Data q = power_unit();
    q.con[RP] = 0.0f;
    q.con[RAP] = rap;
    Bench r(q);
    r.initialise();
    const float G0 = r.S(6), S7 = r.S(7);
    r.V(1) = 85.0f;
    for (int i = 0; i < 150; ++i) {
      r.step();
      ASSERT_EQ(r.dS(7), rap) << i;
    }
    EXPECT_NEAR(r.S(7), S7 + 150 * 0.01f * rap, 1e-5f);
    if (rap > 0.0f) {
      EXPECT_GT(r.S(6), G0 + 0.04f);
    } else {
      EXPECT_EQ(r.S(6), G0);
    }
  }
  // The window pins u at 1 and at 0 by back-calculation of S1: references of 250 and -100 MW give
  // ep = 2.5 - 0.75 = 1.75 and -1 - 0.75 = -1.75, KPP*ep = +-0.875, so S1 = 1 - 0.875 and 0.875.
  for (float mw : {250.0f, -100.0f}) {
    Data q = power_unit();
    q.con[RP] = 0.0f;
    Bench p(q);
    p.initialise();
    p.V(1) = mw;
    p.derivative_at(0.0f);
    EXPECT_EQ(p.S(1), mw > 0.0f ? 0.125f : 0.875f) << mw;
    EXPECT_EQ(p.dS(1), 0.0f) << mw;
    EXPECT_EQ(p.dS(7), mw > 0.0f ? 0.05f : -0.05f);
  }
}

TEST(ANDRITZ_GOV1, SpeedPidSolvesItsDroopInClosedForm) {
  // The unit at no load (the speed PID drives the gate), b = 0.04: e = (V0 + GREF - n) - b*y.
  for (float s : {-0.002f, 0.0005f}) {
    Bench b(no_load_unit());
    b.initialise();
    GREF(b.mc()) = 0.001f;
    SPEED(b.mc()) = s;
    b.derivative_at(0.0f);
    const float n = (s > 0.0f ? (1.0f - 0.0002f) : (1.0f + 0.0002f)) + s;
    const float e = b.V(5);
    const float y = b.V(6) + b.S(6); // the demand a = y within its limits
    ASSERT_GT(y, 0.05f);
    ASSERT_LT(y, 1.0f);
    EXPECT_NEAR(e, ((b.V(0) + 0.001f) - n) - 0.04f * y, 1e-6f) << s;
    EXPECT_EQ(b.dS(3), (2.0f * e) / 4.0f);
    // The PID output: S3 + KPn*e + KPn*TDn*(e - 0)/DELT.
    EXPECT_NEAR(y, b.S(3) + 2.0f * e + 2.0f * 0.5f * e / 0.01f, 1e-5f);
  }
}

TEST(ANDRITZ_GOV1, OpeningModeAndOtherModes) {
  // Any mode but 1 and 2 acts as the opening mode: the demand is V2 + GREF.
  for (int modo : {3, 0, 7}) {
    Data d = opening_unit();
    d.modo = modo;
    Bench b(d);
    b.initialise();
    ASSERT_EQ(b.state(), 1);
    GREF(b.mc()) = 0.05f;
    b.derivative_at(0.0f);
    EXPECT_NEAR(b.V(6), 0.05f, 1e-6f) << modo; // a - G = V2 + GREF - G0
  }
}

TEST(ANDRITZ_GOV1_FN, FiltersOffMatchAndrizGov1) {
  // Unit 1 with ANDRITZ_GOV1, unit 2 with ANDRITZ_GOV1_FN of the same data and its filters off,
  // both at the same gate and speed.
  Data fn = filtered_unit();
  fn.notch = 0;
  Bench b(power_unit(), fn);
  b.e.call_all(4);
  b.Vu(1, 3) = 0.4375f;
  b.Vu(2, 3) = 0.4375f;
  b.e.call_all(1);
  b.script = [&](int n) {
    const float s = 0.004f * std::sin(0.05f * static_cast<float>(n));
    SPEED(b.mcu(1)) = s;
    SPEED(b.mcu(2)) = s;
    PELEC(b.mcu(1)) = PELEC(b.mcu(2)) = n > 500 ? 0.0f : 0.75f;
  };
  double worst = 0.0;
  for (int i = 0; i < 1500; ++i) {
    b.step();
    for (int k = 0; k < 8; ++k)
      worst = std::fmax(worst, std::fabs(double(b.Su(1, k)) - b.Su(2, k)));
    ASSERT_EQ(b.stateu(1), b.stateu(2));
    ASSERT_EQ(b.Vu(2, 9), 1.0f + SPEED(b.mcu(2)));
  }
  EXPECT_LT(worst, 1e-4); // the deadband's rounding (V9 - BM against (1 - BM) + SPEED), amplified
  EXPECT_GT(std::fabs(b.Su(1, 6) - 0.5f), 0.01f); // the gates moved
}

TEST(ANDRITZ_GOV1_FN, FiltersWithoutFrequencyAndBandPassTheSpeed) {
  Data d = filtered_unit();
  for (float &w : d.notches) w = 0.0f;
  Bench b(d);
  b.initialise();
  EXPECT_EQ(b.S(9), 0.0f);
  b.script = [&](int n) { SPEED(b.mc()) = 0.003f * static_cast<float>(n % 7); };
  for (int i = 0; i < 100; ++i) {
    b.step();
    ASSERT_EQ(b.V(9), 1.0f + SPEED(b.mc())) << i;
    ASSERT_EQ(b.S(8), 0.0f);
    ASSERT_EQ(b.S(10), 0.0f);
  }
}

TEST(ANDRITZ_GOV1_FN, FiltersSwitchedOffHoldTheirStates) {
  Bench b(filtered_unit());
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc()) = 0.002f * std::sin(0.3f * static_cast<float>(n)); };
  for (int i = 0; i < 50; ++i) b.step();
  ASSERT_NE(b.dS(8), 0.0f);
  b.I(3) = 0; // read in every derivative step
  const float v8 = b.V(8);
  std::vector<float> held;
  b.step();
  for (int k = 8; k < 12; ++k) held.push_back(b.S(k));
  for (int i = 0; i < 50; ++i) {
    b.step();
    for (int k = 8; k < 12; ++k) {
      ASSERT_EQ(b.S(k), held[static_cast<size_t>(k - 8)]) << k;
      ASSERT_EQ(b.dS(k), 0.0f) << k;
    }
    ASSERT_EQ(b.V(9), 1.0f + SPEED(b.mc()));
  }
  EXPECT_EQ(b.V(8), v8); // notch 1's output is not written while off
}

TEST(ANDRITZ_GOV1_FN, NotchRemovesItsFrequencyFromTheSpeed) {
  // W01 = 100: an oscillation of the speed at 10 rad/s is taken out of V8; notch 2 (W02 = 400)
  // alone would pass it.
  Bench b(filtered_unit(), 0.001f);
  b.initialise();
  EXPECT_EQ(b.S(9), 0.01f);
  b.derivative_at(0.0f);
  EXPECT_EQ(b.dS(8), 0.0f);
  const float A = 0.002f;
  b.script = [&](int n) { SPEED(b.mc()) = A * std::sin(10.0f * static_cast<float>(n) * 0.001f); };
  double v8 = 0.0, speed = 0.0;
  for (int i = 0; i < 20000; ++i) {
    b.step();
    if (i > 15000) {
      v8 = std::fmax(v8, std::fabs(b.V(8) - 1.0));
      speed = std::fmax(speed, std::fabs(double(SPEED(b.mc()))));
    }
  }
  EXPECT_GT(speed, 0.9 * A);
  EXPECT_LT(v8, 0.05 * A);
}

TEST(ANDRITZ_GOV1_FN, EachNotchTakesItsOwnBandwidth) {
  // Each notch (s^2 + W)/(s^2 + WB*s + W) as x'' + WB*x' + W*x = u, output y = u - WB*x': from
  // rest at a steady speed of 1 (x' = 0, W*x = 1), a rate state x' of 1/16 in notch 1 (WB1 5)
  // gives y1 = 1 - 5/16 and x'' = y1 - 1; in notch 2 (WB2 10), fed y1 = 1, y2 = 1 - 10/16.
  struct Row {
    float S8, S10, V8, V9, dS8, dS10;
  } rows[] = {{0.0625f, 0.0f, 0.6875f, 0.6875f, -0.3125f, -0.3125f},
              {0.0f, 0.0625f, 1.0f, 0.375f, 0.0f, -0.625f}};
  for (const Row &r : rows) {
    Bench b(filtered_unit());
    b.initialise();
    b.S(8) = r.S8;
    b.S(10) = r.S10;
    b.derivative_at(0.0f);
    EXPECT_EQ(b.V(8), r.V8) << r.S8 << " " << r.S10;
    EXPECT_EQ(b.V(9), r.V9) << r.S8 << " " << r.S10;
    EXPECT_EQ(b.dS(8), r.dS8) << r.S8 << " " << r.S10;
    EXPECT_EQ(b.dS(10), r.dS10) << r.S8 << " " << r.S10;
    EXPECT_EQ(b.dS(11), r.S10);
  }
}

TEST(ANDRITZ_GOV1, DataCheckRules) {
  struct Row {
    const char *name;
    bool fn;
    std::vector<std::pair<int, float>> set; // CON numbers of the model
    int numtrm;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", false, {}, 1, {}},
      {"GMAX = GMIN", false, {{GMAX, 0.0f}}, 1, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"APMAX < 0 on line", false, {{APMAX, -1.0f}}, 1, {" APMAX =     -1.0000"}},
      {"APMAX < 0 off line", false, {{APMAX, -1.0f}}, -1, {}},
      {"positive bounds",
       false,
       {{APMIN, 0.5f}, {VCL, 0.5f}},
       1,
       {" APMIN =      0.5000", " VCL   =      0.5000"}},
      {"negatives",
       false,
       {{RP, -1.0f}, {bP, -1.0f}, {KPSV, -1.0f}},
       1,
       {" RP    =     -1.0000", " bp    =     -1.0000", " KPSV  =     -1.0000"}},
      {"VOP just below 0", false, {{VOP, -0.0625f}}, 1, {" VOP   =     -0.0625"}},
      {"VOP = 0 passes", false, {{VOP, 0.0f}}, 1, {}},
      {"FN VOP just below 0", true, {{VOP + kFN, -0.0625f}}, 1, {" VOP   =     -0.0625"}},
      {"FN GMAX = GMIN",
       true,
       {{GMAX + kFN, 0.0f}},
       1,
       {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"FN notch",
       true,
       {{2, -1.0f}, {4, -2.0f}, {RP + kFN, -1.0f}},
       1,
       {" W01    =     -1.0000", " W02    =     -2.0000", " RP    =     -1.0000"}},
  };
  for (const Row &r : rows) {
    Bench b(r.fn ? filtered_unit() : power_unit());
    for (const auto &[n, v] : r.set) b.C(n) = v;
    NUMTRM(b.mc()) = r.numtrm;
    zov::test::expect_data_check(b, "ANDRITZ_GOV1", r.lines, r.name);
  }
}
