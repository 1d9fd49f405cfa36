// CJNGOV through the stand-in engine, on the three-unit plant of its case (unit 1 free, unit 2
// tied, unit 3 at no load): the flat starts, the first derivatives of a speed or reference step,
// the opening limiter, the transient droop switched off, the G vs GC curve both ways, the trip
// under the off-line return guard, a zero amplifier time or gain, and the governor's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/cjngov.case";

// CON numbers (1-based).
enum Con {
  TF = 1,
  BM,
  KTN,
  TN,
  RG,
  TX,
  KX,
  BT,
  TD,
  E,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G1,
  GC1,
  G2,
  GC2,
  G3,
  GC3,
  G4,
  GC4,
  G5,
  GC5
};

using Changes = std::vector<std::pair<int, float>>;

// The case with the data changes of each unit's governor (records 0, 1, 2). With `dynamic` the
// machines swing behind their reactances; otherwise they are held at their operating points.
// `preset` replaces a unit's preset gate just before its governor's MODE 1.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kCase);
  Engine e;
  std::vector<std::string> out;
  Instance *g[3] = {};

  explicit Bench(const std::vector<Changes> &changes = {}, bool dynamic = false,
                 const std::vector<Event> &events = {}) {
    for (size_t u = 0; u < changes.size(); ++u)
      for (const auto &[n, v] : changes[u]) c.records[u].con[static_cast<size_t>(n - 1)] = v;
    c.events = events;
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.load(c, lib);
    DELT = 0.01f;
    if (dynamic) attach_network(e);
    for (int u = 0; u < 3; ++u) g[u] = &e.instance("CJNGOV", 101 + u);
  }
  // Unit u's (1..3) cells.
  float &S(int u, int n) { return STATE(g[u - 1]->K + n); }
  float &dS(int u, int n) { return DSTATE(g[u - 1]->K + n); }
  float &V(int u, int n) { return VAR(g[u - 1]->L + n); }
  float con(int u, int n) { return CON(g[u - 1]->J + n - 1); }
  void preset(int u, float gate) {
    e.on_call = [this, u, gate](const Instance &i, int mode) {
      if (&i == g[u - 1] && mode == 1) VAR(i.L + 3) = gate;
    };
  }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / DELT + 0.5f);
    for (int i = 0; i < n; ++i) e.step();
  }
  std::vector<float> cells(int u) {
    std::vector<float> v;
    for (int n = 0; n < 7; ++n) v.push_back(S(u, n));
    for (int n = 0; n < 6; ++n) v.push_back(V(u, n));
    return v;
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

TEST(CJNGOV, InitialisesEachStart) {
  Bench b;
  b.e.call_all(4);
  float G0[4];
  for (int u = 1; u <= 3; ++u) G0[u] = b.V(u, 3);
  GREF(1) = 0.5f;
  b.e.call_all(1);
  EXPECT_EQ(GREF(1), 0.0f);
  // The curve of the case passes (0.6, 0.6): the servo gate of each preset, read back.
  for (int u = 1; u <= 3; ++u) {
    EXPECT_EQ(b.V(u, 3), G0[u]) << "the preset is kept, unit " << u;
    EXPECT_EQ(b.S(u, 0), 1.0f);
    EXPECT_EQ(b.S(u, 4), b.con(u, BT) * b.S(u, 6));
    EXPECT_EQ(b.S(u, 5), 0.0f);
    EXPECT_EQ(b.V(u, 4), 0.0f);
    EXPECT_EQ(b.V(u, 5), 0.0f);
    EXPECT_EQ(b.S(u, 3), b.V(u, 1)) << "the limiter at its set-point, unit " << u;
  }
  const float G = b.S(1, 6);
  // Free at load.
  EXPECT_EQ(b.S(1, 2), G);
  EXPECT_EQ(b.V(1, 0), 1.0f);
  EXPECT_EQ(b.V(1, 1), 1.05f);
  EXPECT_EQ(b.V(1, 2), G);
  EXPECT_EQ(b.S(1, 1), 0.0f);
  // Tied at load: the demand 0.1 above the limiter at the gate, the gate reference 1.1.
  EXPECT_EQ(b.S(2, 2), b.S(2, 6) + 0.1f);
  EXPECT_EQ(b.V(2, 1), b.S(2, 6));
  EXPECT_EQ(b.V(2, 2), 1.1f);
  // No load, though its mode says tied: the opening limit 0.25, the reference raised by the droop.
  const float G3 = b.S(3, 6);
  EXPECT_LT(G3, 0.25f);
  EXPECT_EQ(b.V(3, 1), 0.25f);
  EXPECT_EQ(b.V(3, 2), 0.0f);
  EXPECT_EQ(b.V(3, 0), 0.04f * G3 / 1.0f + b.con(3, BM) + 1.0f);
  EXPECT_NEAR(b.S(3, 1), 0.04f * G3, 1e-6f);
  EXPECT_GE(NINTEG, b.g[2]->K + 6);
}

TEST(CJNGOV, FlatStartsFor20s) {
  struct Row {
    const char *what;
    Changes changes;
  } rows[] = {{"as the case", {}},
              {"speed lag and transient droop bypassed at 2*DELT", {{TF, 0.02f}, {TD, 0.02f}}}};
  for (const Row &r : rows) {
    Bench b({r.changes, r.changes, r.changes}, true);
    b.e.initialise();
    float preset[4];
    for (int u = 1; u <= 3; ++u) preset[u] = b.V(u, 3);
    b.e.step();
    // The tied unit's demand is brought down to its limiter, the gate cell takes the curve of the
    // servo gate read back from the preset.
    EXPECT_EQ(b.S(2, 2), b.S(2, 3)) << r.what;
    std::vector<float> first[4];
    for (int u = 1; u <= 3; ++u) {
      EXPECT_NEAR(b.V(u, 3), preset[u], 1e-6f) << r.what << " unit " << u;
      first[u] = b.cells(u);
    }
    b.run(20.0f);
    EXPECT_EQ(b.cells(1), first[1]) << r.what;
    EXPECT_EQ(b.cells(2), first[2]) << r.what;
    // At no load the speed reference carries E*G0 through KTN*e, to the rounding of the division.
    for (size_t n = 0; n < first[3].size(); ++n)
      EXPECT_NEAR(b.cells(3)[n], first[3][n], 1e-5f) << r.what << " cell " << n;
    if (!r.changes.empty()) {
      for (int u = 1; u <= 3; ++u) EXPECT_EQ(b.S(u, 4), 0.0f) << "no transient droop";
    }
  }
}

TEST(CJNGOV, NoLoadStartAboveTheLimitPinsTheDemandAt025) {
  Bench b;
  b.preset(3, 0.6f);
  b.e.initialise();
  EXPECT_GT(b.S(3, 2), 0.25f);
  b.e.step();
  EXPECT_EQ(b.S(3, 2), 0.25f);
  EXPECT_LE(b.dS(3, 2), 0.0f);
  EXPECT_EQ(STORE(b.g[2]->K + 2), 0.25f);
}

TEST(CJNGOV, FirstDerivativesOfASpeedOrReferenceStep) {
  // Free loaded start, speed lag bypassed, BM a power of 2 so that the band's edge is exact.
  // The first step: dS1 = 100*KTN*e, dS2 = KX*KTN*e*(100*TN + 1)/TX.
  const float B = 0.0009765625f;
  struct Row {
    float speed, gref, e;
  } rows[] = {
      {-0.015625f, 0.0f, 0.015625f - B}, // a speed drop
      {0.015625f, 0.0f, -0.015625f + B}, // a speed rise
      {0.0f, 0.015625f, 0.015625f - B},  // GREF shifts the reference alike
      {0.0f, B, 0.0f},                   // at the edge of the band, strictly inside: 0
      {0.0f, B + 0.00000095367431640625f, 0.00000095367431640625f}, // just outside: from 0
      {0.0f, -B, 0.0f},
  };
  for (const Row &r : rows) {
    Bench b({{{TF, 0.02f}, {BM, B}}});
    b.e.initialise();
    SPEED(1) = r.speed;
    GREF(1) = r.gref;
    b.e.call(*b.g[0], 2);
    const float KTN_ = 1.0f, TN_ = 0.05f, KX_ = 1.0f, TX_ = 0.1f;
    EXPECT_FLOAT_EQ(b.dS(1, 1), 100.0f * KTN_ * r.e) << r.speed << " " << r.gref;
    if (r.e == 0.0f) {
      EXPECT_EQ(b.dS(1, 1), 0.0f);
      EXPECT_EQ(b.dS(1, 2), 0.0f);
    } else {
      EXPECT_FLOAT_EQ(b.dS(1, 2), KX_ * KTN_ * r.e * (100.0f * TN_ + 1.0f) / TX_) << r.speed;
    }
  }
}

TEST(CJNGOV, TiedStartAbove11RampsOrHoldsItsLimiter) {
  // A servo gate of 1.2 (GMAX 1.25, the curve through (1.2, 1.2)): with RG = 0 the limiter stays
  // at its set-point 1.2 unclamped; with RG = 0.1 it ramps down to 1.1, its target's upper end.
  for (float rg : {0.0f, 0.1f}) {
    Bench b({{}, {{RG, rg}, {GMAX, 1.25f}, {G5, 1.2f}, {GC5, 1.2f}}});
    b.preset(2, 1.2f);
    b.e.initialise();
    const float G0 = b.S(2, 6);
    EXPECT_NEAR(G0, 1.2f, 1e-6f);
    EXPECT_EQ(b.S(2, 3), G0);
    b.e.step();
    if (rg == 0.0f) {
      b.run(5.0f);
      EXPECT_EQ(b.S(2, 3), G0);
    } else {
      EXPECT_FLOAT_EQ(b.S(2, 3), G0 - 0.1f * DELT);
      b.run(2.0f);
      EXPECT_NEAR(b.S(2, 3), 1.1f, 1e-6f);
      EXPECT_LE(b.S(2, 2), b.S(2, 3)) << "the demand within its limiter";
    }
  }
}

TEST(CJNGOV, TransientDroopSwitchedOffAt2Delt) {
  Bench b({{{TD, 0.02f}}});
  b.e.initialise();
  EXPECT_GT(b.S(1, 4), 0.0f);
  SPEED(1) = -0.01f; // the gate opens
  for (int n = 0; n < 200; ++n) {
    b.e.step();
    ASSERT_EQ(b.S(1, 4), 0.0f);
    ASSERT_EQ(b.dS(1, 4), 0.0f);
  }
  EXPECT_GT(b.S(1, 6), b.V(1, 2) + 0.01f);
}

TEST(CJNGOV, CurveFromTheOriginWithItsFallbacks) {
  // Points (0.2, 0.15), (0.4, 0.35), (0.6, 0.6), (0.8, 0.8), (1.0, 1.0).
  struct Point {
    float in, out;
  };
  const Point forward[] = {
      {-0.125f, 0.15f},            // a negative servo gate: GC1
      {0.0f, 0.0f},                // the origin
      {0.1f, 0.1f / 0.2f * 0.15f}, // [0, G1): quotient first
      {0.2f, 0.15f},               // G1
      {0.6f, 0.6f},                // an inner point
      {0.5f, (0.6f - 0.35f) * (0.5f - 0.4f) / (0.6f - 0.4f) + 0.35f},
      {1.0f, 1.0f}, // G5
      {1.5f, 1.0f}, // beyond: GC5
  };
  for (const Point &p : forward) {
    Bench b;
    b.e.initialise();
    b.S(1, 6) = p.in;
    b.e.call(*b.g[0], 3);
    EXPECT_EQ(b.V(1, 3), p.out) << p.in;
  }
  const Point backward[] = {
      {-0.125f, 0.2f},                 // G1
      {0.0f, 0.0f},                    // the origin
      {0.075f, 0.075f / 0.15f * 0.2f}, // [0, GC1)
      {0.35f, 0.4f},                   // GC2
      {1.25f, 1.0f},                   // beyond GC5: G5
  };
  for (const Point &p : backward) {
    Bench b;
    b.preset(1, p.in);
    b.e.initialise();
    EXPECT_EQ(b.S(1, 6), p.out) << p.in;
    EXPECT_EQ(b.V(1, 3), p.in) << "the preset is kept";
  }
}

TEST(CJNGOV, TripWritesNothingMoreTheGateKeepsItsValue) {
  for (int bus : {-101, 0}) {
    Bench b;
    b.e.initialise();
    SPEED(1) = -0.01f;
    b.run(1.0f);
    NUMTRM(1) = bus < 0 ? -NUMTRM(1) : 0;
    const std::vector<float> cells = b.cells(1);
    std::vector<float> d;
    for (int n = 0; n < 7; ++n) d.push_back(b.dS(1, n));
    const int before = NINTEG;
    NINTEG = 0;
    b.e.call(*b.g[0], 4);
    EXPECT_EQ(NINTEG, 0);
    NINTEG = before;
    for (int n = 0; n < 100; ++n) b.e.step();
    for (int n = 0; n < 7; ++n) EXPECT_EQ(b.dS(1, n), d[static_cast<size_t>(n)]) << n;
    for (int n = 0; n < 6; ++n) EXPECT_EQ(b.V(1, n), cells[static_cast<size_t>(7 + n)]) << n;
  }
}

TEST(CJNGOV, ZeroAmplifierTimeOrGainStaysFinite) {
  // TX = 0: the demand holds instead of 0/0; KTN = 0 at no load: the reference at the band.
  Bench b({{{TX, 0.0f}}, {}, {{KTN, 0.0f}}}, true);
  b.e.initialise();
  EXPECT_EQ(b.V(3, 0), b.con(3, BM) + b.S(3, 0));
  EXPECT_EQ(b.S(3, 1), 0.0f);
  const float demand = b.S(1, 2);
  b.run(5.0f);
  for (int u : {1, 3})
    for (float c : b.cells(u)) EXPECT_TRUE(std::isfinite(c)) << u;
  EXPECT_EQ(b.S(1, 2), demand);
  EXPECT_EQ(b.dS(1, 2), 0.0f);
}

TEST(CJNGOV, DataCheck) {
  // The case's unit 3 has G2 = G1 (its line, then the report), unit 1 passes.
  {
    Bench b;
    b.e.call(*b.g[2], 5);
    const std::vector<std::string> report = b.out;
    b.out.clear();
    b.e.call(*b.g[2], 7);
    std::vector<std::string> want = {"", "", " BUS    103  MACHINE 3 :", " G2  =      0.2000"};
    want.insert(want.end(), report.begin(), report.end());
    EXPECT_EQ(b.out, want);
    b.out.clear();
    b.e.call(*b.g[0], 7);
    EXPECT_EQ(b.out.size(), 2u);
  }
  // TX: negative and 0 are reported, a positive value passes.
  for (float tx : {-0.5f, 0.0f, 0.1f}) {
    Bench b({{{TX, tx}}});
    b.e.call(*b.g[0], 9);
    if (tx > 0.0f) {
      EXPECT_EQ(b.out.size(), 2u);
    } else {
      ASSERT_GT(b.out.size(), 4u);
      EXPECT_EQ(b.out[3].substr(0, 5), " TX =") << tx;
    }
  }
  // DOCUHD 1 silences a failing check and the report, not the all-clear line.
  Bench b;
  b.e.docuhd = 1;
  for (int mode : {5, 7}) b.e.call(*b.g[2], mode);
  EXPECT_TRUE(b.out.empty());
  b.e.call(*b.g[0], 7);
  EXPECT_EQ(b.out.size(), 2u);
}

TEST(CJNGOV, DataRecordReadsBack) {
  Bench b({{{VCL, -0.0625f}}});
  ICON(b.g[0]->M) = 7;
  b.e.call(*b.g[0], 6);
  ASSERT_EQ(b.out.size(), 9u);
  std::string text;
  for (const std::string &l : b.out) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  const Record &r = back[0];
  EXPECT_EQ(r.model, "CJNGOV");
  EXPECT_EQ(r.bus, 101);
  EXPECT_EQ(r.id, "1");
  EXPECT_EQ(r.type, 5);
  EXPECT_EQ(std::vector<int>({r.ni, r.nc, r.ns, r.nv}), std::vector<int>({1, 28, 7, 6}));
  EXPECT_EQ(r.icon, std::vector<int>({7}));
  EXPECT_EQ(r.con, b.c.records[0].con);
}

TEST(CJNGOV, MidTermRunLeavesTheCellsAlone) {
  Bench b;
  b.e.call_all(4);
  NINTEG = 0;
  const float preset = b.V(1, 3);
  MIDTRM = 1;
  GREF(1) = 0.5f;
  for (int mode : {4, 1, 2, 3, 0}) b.e.call(*b.g[0], mode);
  MIDTRM = 0;
  EXPECT_EQ(NINTEG, 0);
  EXPECT_EQ(GREF(1), 0.5f);
  EXPECT_EQ(b.V(1, 3), preset);
  EXPECT_TRUE(b.out.empty());
}

TEST(CJNGOV, StaysInsideItsSlot) {
  Bench b({}, true, {event(Event::StepGref, 1.0f, 101, 0.002f), event(Event::Trip, 3.0f, 102)});
  b.e.confine = true;
  b.e.initialise();
  b.run(6.0f);
  for (int mode : {5, 6, 7, 8, 0})
    for (Instance *i : b.g) b.e.call(*i, mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}
