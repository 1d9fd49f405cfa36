// ANDRITZ_GOV3 through the stand-in engine, on the five-unit plant of its case (unit 1 loaded in
// the power mode, unit 2 loaded in the opening mode, unit 3 at no load, units 4 and 5 at exactly
// +0.001 and -0.001 pu): the starts and parking, the flat starts, the load debounce, the power
// PI's window around the gate, the ramps, a trip, and the governor's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/andritz_gov3.case";

// CON numbers (1-based).
enum Con {
  TRATE = 1,
  RP,
  TP,
  KPP,
  TNP,
  bP,
  Tn,
  BM,
  KPn,
  TNn,
  TDn,
  RAP,
  APMAX,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G1,
  GC1
};
constexpr int kParked = 2, kNoLoad = 0, kLoaded = 1;

using Changes = std::vector<std::pair<int, float>>;

// Per unit (1..5): CON changes, and the two ICONs (0 keeps the case's).
struct Unit {
  Changes con;
  int modo = 0, np = 0;
};

// The case with each unit's changes. With `dynamic` the case's own machines (units 1 to 3 swing
// behind their reactances); otherwise every machine is held at its operating point.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kCase);
  Engine e;
  std::vector<std::string> out;
  Instance *g[5] = {};

  explicit Bench(const std::vector<Unit> &units = {}, bool dynamic = false,
                 const std::vector<Event> &events = {}) {
    for (size_t u = 0; u < units.size(); ++u) {
      for (const auto &[n, v] : units[u].con) c.records[u].con[static_cast<size_t>(n - 1)] = v;
      if (units[u].modo) c.records[u].icon[0] = units[u].modo;
      if (units[u].np) c.records[u].icon[1] = units[u].np;
    }
    if (!dynamic)
      for (Machine &m : c.machines) m.dynamic = false;
    c.events = events;
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    DELT = 0.01f;
    attach_network(e);
    for (int u = 0; u < 5; ++u) g[u] = &e.instance("ANDRITZ_GOV3", 101 + u);
  }
  Instance &gov(int u) { return *g[u - 1]; }
  float &S(int u, int n) { return STATE(g[u - 1]->K + n); }
  float &dS(int u, int n) { return DSTATE(g[u - 1]->K + n); }
  float &V(int u, int n) { return VAR(g[u - 1]->L + n); }
  int state(int u) { return INTICN(g[u - 1]->M); }
  float con(int u, int n) { return CON(g[u - 1]->J + n - 1); }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
  std::vector<float> cells(int u) {
    std::vector<float> v;
    for (int n = 0; n < 8; ++n) v.push_back(S(u, n));
    for (int n = 0; n < 8; ++n) v.push_back(V(u, n));
    return v;
  }
  // The power error of unit u as the derivative step forms it, from the states it leaves.
  float power_error(int u) {
    const float TR = con(u, TRATE) == 0.0f ? MBASE(g[u - 1]->mc) : con(u, TRATE);
    return S(u, 4) - S(u, 0) / TR + S(u, 2) + GREF(g[u - 1]->mc);
  }
};

Event event(Event::Kind kind, float time, int bus, float value = 0.0f) {
  Event ev;
  ev.kind = kind;
  ev.time = time;
  ev.bus = bus;
  ev.id = std::to_string(bus - 100);
  ev.value = value;
  return ev;
}

} // namespace

TEST(ANDRITZ_GOV3, StartsByPowerModeAndCurve) {
  struct Row {
    const char *what;
    int unit;
    Unit data;
    int state;
    float S3; // < 0: G0
  } rows[] = {
      {"loaded, power mode, NP 5", 1, {{{G1, 0.125f}}}, kLoaded, 0.125f},
      {"loaded, NP 3", 1, {{{G1, 0.125f}}, 0, 3}, kLoaded, 0.125f},
      {"loaded, NP 2", 1, {{{G1, 0.125f}}, 0, 2}, kLoaded, 0.15f},
      {"loaded, opening mode", 2, {}, kLoaded, 0.0f},
      {"loaded, speed mode: at no load", 1, {{}, 2}, kNoLoad, -1.0f},
      {"no load", 3, {}, kNoLoad, -1.0f},
      {"exactly 0.001: no load", 4, {}, kNoLoad, -1.0f},
      {"exactly -0.001: not parked", 5, {}, kNoLoad, -1.0f},
  };
  for (const Row &r : rows) {
    std::vector<Unit> units(5);
    units[static_cast<size_t>(r.unit - 1)] = r.data;
    Bench b(units);
    b.e.call_all(4);
    const float preset = b.V(r.unit, 3);
    GREF(b.gov(r.unit).mc) = 0.5f;
    b.e.call_all(1);
    const int u = r.unit;
    const float G0 = b.S(u, 6);
    EXPECT_EQ(b.state(u), r.state) << r.what;
    EXPECT_EQ(GREF(b.gov(u).mc), 0.0f) << r.what;
    EXPECT_EQ(b.V(u, 3), preset) << r.what;
    EXPECT_EQ(b.S(u, 3), r.S3 < 0.0f ? G0 : r.S3) << r.what;
    const float bp = b.con(u, bP);
    EXPECT_EQ(b.V(u, 0), r.state == kLoaded ? 1.0f : 1.0f + bp * G0 / 100.0f) << r.what;
    const float P = SBASE * PELEC(b.gov(u).mc);
    EXPECT_EQ(b.S(u, 0), P);
    EXPECT_EQ(b.V(u, 1), P);
    EXPECT_EQ(b.S(u, 4), P / 120.0f);
    EXPECT_EQ(b.V(u, 2), G0);
    EXPECT_EQ(b.S(u, 1), G0);
    EXPECT_EQ(b.S(u, 7), G0);
    EXPECT_EQ(b.V(u, 4), 9999.0f);
  }
}

TEST(ANDRITZ_GOV3, OffLineAtInitialisationParksForTheRun) {
  Bench b;
  b.e.call_all(4);
  const float preset = b.V(1, 3);
  NUMTRM(b.gov(1).mc) = -NUMTRM(b.gov(1).mc);
  b.e.call_all(1);
  EXPECT_EQ(b.state(1), kParked);
  EXPECT_EQ(b.S(1, 6), 0.0f) << "nothing else written";
  NUMTRM(b.gov(1).mc) = -NUMTRM(b.gov(1).mc); // back on line: still parked
  NINTEG = 0;
  b.e.call(b.gov(1), 4);
  EXPECT_EQ(NINTEG, 0);
  SPEED(b.gov(1).mc) = -0.01f;
  b.run(2.0f);
  EXPECT_EQ(b.V(1, 3), preset);
  EXPECT_EQ(b.state(1), kParked);
  // A parked unit still reports.
  b.e.call(b.gov(1), 5);
  EXPECT_GT(b.out.size(), 20u);
  const std::vector<std::string> report = b.out;
  b.out.clear();
  b.e.call(b.gov(2), 5);
  EXPECT_EQ(b.out.size(), report.size());
}

TEST(ANDRITZ_GOV3, FlatStartsFor20s) {
  // As the case (units 1 to 3 swinging), and with unit 1 in the speed mode.
  for (int modo : {1, 2}) {
    std::vector<Unit> units(5);
    units[0].modo = modo;
    Bench b(units, true);
    b.e.initialise();
    float gate[6];
    for (int u = 1; u <= 5; ++u) gate[u] = b.S(u, 6);
    b.e.step();
    std::vector<float> first[6];
    for (int u = 1; u <= 5; ++u) first[u] = b.cells(u);
    b.run(20.0f);
    for (int u = 1; u <= 5; ++u) {
      EXPECT_NEAR(b.S(u, 6), gate[u], 1e-6f) << "mode " << modo << " unit " << u;
      for (size_t n = 0; n < 16; ++n) {
        // In the speed mode the power PI and its ramp run beside the gate, and the debounce
        // timer ran once.
        if (modo == 2 && u == 1 && (n == 1 || n == 7 || n == 8 + 4)) continue;
        EXPECT_NEAR(b.cells(u)[n], first[u][n], 1e-5f)
            << "mode " << modo << " unit " << u << " " << n;
      }
    }
    EXPECT_EQ(b.state(1), kLoaded);
  }
}

TEST(ANDRITZ_GOV3, SpeedModeStartTurnsLoadedAtExactlyTheDebounceTime) {
  std::vector<Unit> units(5);
  units[0].modo = 2;
  Bench b(units);
  b.e.initialise();
  EXPECT_EQ(b.state(1), kNoLoad);
  TIME = 0.25f;
  b.e.call(b.gov(1), 2);
  EXPECT_EQ(b.V(1, 4), 0.25f) << "the timer starts";
  EXPECT_EQ(b.state(1), kNoLoad);
  TIME = std::nextafter(0.25f + 0.1f, 0.0f);
  b.e.call(b.gov(1), 2);
  EXPECT_EQ(b.state(1), kNoLoad);
  TIME = 0.25f + 0.1f;
  b.e.call(b.gov(1), 2);
  EXPECT_EQ(b.state(1), kLoaded);
  EXPECT_EQ(b.V(1, 4), 0.25f) << "kept until the next call";
  b.e.call(b.gov(1), 2);
  EXPECT_EQ(b.V(1, 4), 9999.0f);
}

TEST(ANDRITZ_GOV3, PowerPiOutputStaysWithinTheWindowAroundTheGate) {
  // A large power error: with the measurement, the reference ramp and the droop bypassed the
  // power error follows from the states each step leaves. The PI's output u = KPP*eP + S1 is
  // held at min(1, G + 0.1), G the gate at the step's entry, by setting its integral; in a step
  // after the gate has risen it lies below that top by less than one step of the gate and the
  // integral rises again. The opening ramp and the gate climb together.
  std::vector<Unit> units(5);
  units[0].con = {{RP, 0.0f}, {TP, 0.02f}, {Tn, 0.02f}, {RAP, 1.0f}};
  Bench b(units);
  b.e.initialise();
  b.V(1, 1) = b.V(1, 1) + 60.0f;
  float G = 0.0f, S1 = 0.0f;
  b.e.on_call = [&](const Instance &i, int mode) {
    if (&i == b.g[0] && mode == 2) {
      G = b.S(1, 6);
      S1 = b.S(1, 1);
    }
  };
  const float KPP_ = b.con(1, KPP), TNP_ = b.con(1, TNP);
  float last_order = b.S(1, 7);
  int at_top = 0;
  for (int n = 0; n < 600; ++n) {
    b.e.step();
    const float pp = KPP_ * b.power_error(1);
    const float hi = std::fmin(1.0f, G + 0.1f);
    const float u = pp + S1;
    ASSERT_GE(u, hi - 0.1f * DELT - 1e-6f) << "step " << n; // VOP*DELT below at most
    if (u >= hi) {
      ASSERT_EQ(b.S(1, 1), hi - pp) << "step " << n;
      ++at_top;
    } else {
      ASSERT_EQ(b.S(1, 1), S1 + DELT * (pp / TNP_)) << "step " << n;
    }
    ASSERT_GE(b.S(1, 7), last_order);
    last_order = b.S(1, 7);
  }
  EXPECT_GT(at_top, 300);
  EXPECT_GT(b.S(1, 6), 0.95f);
  EXPECT_FLOAT_EQ(b.S(1, 1) + KPP_ * b.power_error(1), 1.0f) << "the window's top at 1";

  // The window's bounds at a gate of 0 and of 0.95, for large errors of both signs.
  struct Row {
    float gate, reference, bound;
  } rows[] = {{0.0f, 600.0f, 0.1f},
              {0.0f, -600.0f, 0.0f},
              {0.95f, 600.0f, 1.0f},
              {0.95f, -600.0f, 0.95f - 0.1f}};
  for (const Row &r : rows) {
    Bench c(units);
    c.e.initialise();
    c.S(1, 6) = r.gate;
    c.V(1, 1) = c.V(1, 1) + r.reference;
    c.e.call(c.gov(1), 2);
    EXPECT_EQ(c.S(1, 1), r.bound - KPP_ * c.power_error(1)) << r.gate << " " << r.reference;
    EXPECT_EQ(STORE(c.gov(1).K + 1), c.S(1, 1));
  }
}

TEST(ANDRITZ_GOV3, RampsAtRateZero) {
  // RAP = 0 holds the opening ramp whatever the power error; RP = 0 puts the power reference at
  // V1/TRATE in every derivative step.
  std::vector<Unit> units(5);
  units[0].con = {{RAP, 0.0f}, {RP, 0.0f}};
  Bench b(units);
  b.e.initialise();
  const float order = b.S(1, 7), gate = b.S(1, 6);
  b.V(1, 1) = b.V(1, 1) + 30.0f;
  for (int n = 0; n < 100; ++n) {
    b.e.step();
    ASSERT_EQ(b.S(1, 4), b.V(1, 1) / 120.0f);
    ASSERT_EQ(b.S(1, 7), order);
  }
  EXPECT_EQ(b.S(1, 6), gate);
}

TEST(ANDRITZ_GOV3, TripClosesTheGateToTheOpeningLimitsLowerBound) {
  // Unit 1 (APMIN 0) closes to GMIN = 0, unit 2 (APMIN 0.05) to 0.05, at VCL; both fall to no
  // load 0.1 s after their power has gone.
  Bench b({}, true, {event(Event::Trip, 1.0f, 101), event(Event::Trip, 1.0f, 102)});
  b.e.initialise();
  b.run(1.0f);
  const float G1_ = b.S(1, 6);
  b.e.step(); // the trip
  int closing = 0, switched = -1;
  for (int n = 0; n < 1000; ++n) {
    b.e.step();
    if (b.S(1, 6) > 0.05f) {
      ++closing;
      if (n > 2) {
        EXPECT_EQ(b.dS(1, 6), -0.1f) << "VCL at step " << n;
      }
    }
    if (switched < 0 && b.state(1) == kNoLoad) switched = n;
  }
  EXPECT_NEAR(static_cast<float>(closing) * DELT, (G1_ - 0.05f) / 0.1f, 0.05f);
  EXPECT_EQ(b.S(1, 6), 0.0f);
  EXPECT_EQ(b.V(1, 3), 0.0f);
  EXPECT_NEAR(b.S(2, 6), 0.05f, 1e-4f);
  EXPECT_GE(switched, 8);
  EXPECT_LE(switched, 11);
  EXPECT_EQ(b.state(2), kNoLoad);
}

TEST(ANDRITZ_GOV3, CurveUsesAtMostTheFiveStoredPairs) {
  // NP above 5 reads the five pairs; NP below 2 is the identity both ways.
  for (int np : {5, 9, 1}) {
    std::vector<Unit> units(5);
    units[0].np = np;
    Bench b(units);
    b.e.initialise();
    for (float G : {0.0f, 0.45f, 0.9f, 1.5f}) {
      b.S(1, 6) = G;
      b.e.call(b.gov(1), 3);
      const float want = np < 2      ? G
                         : G >= 1.0f ? 1.0f
                         : G <= 0.0f ? 0.0f
                         : G <= 0.6f && G > 0.3f
                             ? (0.55f - 0.25f) / (0.6f - 0.3f) * (G - 0.3f) + 0.25f
                             : (1.0f - 0.8f) / (1.0f - 0.8f) * (G - 0.8f) + 0.8f;
      EXPECT_EQ(b.V(1, 3), want) << np << " " << G;
    }
  }
}

TEST(ANDRITZ_GOV3, DataCheck) {
  // The case: unit 2's positive APMIN, then its report; unit 1 passes.
  {
    Bench b;
    b.e.call(b.gov(2), 5);
    const std::vector<std::string> report = b.out;
    b.out.clear();
    b.e.call(b.gov(2), 7);
    std::vector<std::string> want = {"", "", " BUS    102  MACHINE 2 :", " APMIN =      0.0500"};
    want.insert(want.end(), report.begin(), report.end());
    EXPECT_EQ(b.out, want);
    b.out.clear();
    b.e.call(b.gov(1), 7);
    EXPECT_EQ(b.out.size(), 2u);
  }
  // GMAX = GMIN: two lines; APMAX tested as used, 0 while off line, and a negative rating.
  {
    std::vector<Unit> units(5);
    units[0].con = {{GMAX, 0.5f}, {GMIN, 0.5f}, {APMAX, -1.0f}};
    Bench b(units);
    b.e.call(b.gov(1), 9);
    ASSERT_GT(b.out.size(), 6u);
    EXPECT_EQ(b.out[3], " APMAX =     -1.0000");
    EXPECT_EQ(b.out[4], " GMAX  =      0.5000");
    EXPECT_EQ(b.out[5], " GMIN  =      0.5000");
    b.out.clear();
    NUMTRM(b.gov(1).mc) = -NUMTRM(b.gov(1).mc);
    b.e.call(b.gov(1), 9);
    EXPECT_EQ(b.out[3], " GMAX  =      0.5000") << "APMAX is 0 while off line";
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  Bench b;
  b.e.docuhd = 1;
  for (int mode : {5, 7}) b.e.call(b.gov(2), mode);
  EXPECT_TRUE(b.out.empty());
  b.e.call(b.gov(1), 7);
  EXPECT_EQ(b.out.size(), 2u);
}

TEST(ANDRITZ_GOV3, DataRecordReadsBack) {
  std::vector<Unit> units(5);
  units[0] = {{{VCL, -0.0625f}, {TRATE, 0.0f}}, 3, 4};
  Bench b(units);
  b.e.call(b.gov(1), 6);
  ASSERT_EQ(b.out.size(), 10u);
  std::string text;
  for (const std::string &l : b.out) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  const Record &r = back[0];
  EXPECT_EQ(r.model, "ANDRITZ_GOV3");
  EXPECT_EQ(r.bus, 101);
  EXPECT_EQ(r.id, "1");
  EXPECT_EQ(std::vector<int>({r.ni, r.nc, r.ns, r.nv}), std::vector<int>({2, 32, 8, 8}));
  EXPECT_EQ(r.icon, std::vector<int>({3, 4}));
  EXPECT_EQ(r.con, b.c.records[0].con);
}

TEST(ANDRITZ_GOV3, MidTermRunLeavesTheCellsAlone) {
  Bench b;
  b.e.call_all(4);
  NINTEG = 0;
  const float preset = b.V(1, 3);
  MIDTRM = 1;
  GREF(b.gov(1).mc) = 0.5f;
  for (int mode : {4, 1, 2, 3, 0}) b.e.call(b.gov(1), mode);
  MIDTRM = 0;
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(GREF(b.gov(1).mc), 0.5f);
  EXPECT_EQ(b.V(1, 3), preset);
  EXPECT_EQ(b.state(1), 0);
  EXPECT_TRUE(b.out.empty());
}

TEST(ANDRITZ_GOV3, StaysInsideItsSlot) {
  std::vector<Unit> units(5);
  units[2].modo = 2;
  Bench b(units, true, {event(Event::StepGref, 1.0f, 101, 0.01f), event(Event::Trip, 3.0f, 102)});
  b.e.confine = true;
  b.e.initialise();
  b.run(6.0f);
  for (int mode : {5, 6, 7, 8, 0})
    for (Instance *i : b.g) b.e.call(*i, mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}
