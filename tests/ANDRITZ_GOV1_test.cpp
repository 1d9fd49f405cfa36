// ANDRITZ_GOV1 and ANDRITZ_GOV1_FN through the stand-in engine: flat starts of every mode on the
// units of their cases and plants, the load debounce and parking, a trip, the power path and the
// speed PID, the notch filters, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/andritz_gov1.case";
const std::string kCaseFN = std::string(ZOV_SOURCE_DIR) + "/tests/cases/andritz_gov1_fn.case";

// CON numbers (from 1) of ANDRITZ_GOV1; ANDRITZ_GOV1_FN has its four notch parameters after TRATE.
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
  G1
};
constexpr int kFN = 4; // offset of the FN's CONs from RP on

struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c;
  Engine e;
  std::vector<std::string> report, progress;
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const Case &from, const std::function<void(Case &)> &edit = {}, float delt = 0.01f)
      : c(from) {
    if (edit) edit(c);
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.confine = true;
    DELT = delt;
    e.load(c, lib);
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
  }
  void initialise() { e.initialise(); }
  void step() {
    e.step();
    ++n;
  }
  // The governor on bus `bus` (its model taken from the record).
  Instance &gov(int bus) {
    for (Instance &i : e.instances())
      if (!i.record->plant && i.record->bus == bus) return i;
    throw std::out_of_range("no governor");
  }
  float S(int bus, int i) { return STATE(gov(bus).K + i); }
  float dS(int bus, int i) { return DSTATE(gov(bus).K + i); }
  float &V(int bus, int i) { return VAR(gov(bus).L + i); }
  int state(int bus) { return INTICN(gov(bus).M); }
  float &con(int bus, int number) { return CON(gov(bus).J + number - 1); }
  int mc(int bus) { return gov(bus).mc; }
  void derivative_at(int bus, float t) {
    TIME = t;
    e.call(gov(bus), 2);
  }
};

float &con_of(Case &c, int bus, int number) {
  for (Record &r : c.records)
    if (!r.plant && r.bus == bus) return r.con[number - 1];
  throw std::out_of_range("no record");
}
int &icon_of(Case &c, int bus, int i) {
  for (Record &r : c.records)
    if (!r.plant && r.bus == bus) return r.icon[i];
  throw std::out_of_range("no record");
}

// A case of two machines held at their operating point, each with one governor and no plant:
// bus 1 an ANDRITZ_GOV1 and bus 2 an ANDRITZ_GOV1_FN with the same data (the FN's notch
// parameters and switch given).
Case pair_case(float mw, int modo, int notch, float W01, float WB1, float W02, float WB2) {
  const Case base = load_case(kCase);
  const std::vector<float> con = base.records[0].con;
  Case c;
  c.sbase = 100.0f;
  c.buses = {{1, "UNO", 13.8f, 2}, {2, "DOS", 13.8f, 2}};
  for (int b : {1, 2}) {
    Machine m;
    m.bus = b;
    m.id = "1";
    m.mbase = 100.0f;
    m.p = mw;
    c.machines.push_back(m);
  }
  std::ostringstream r;
  r.precision(9);
  r << "1 'USRMDL' 1  'ANDRITZ_GOV1' 5 0 2 32 8 8  " << modo << " 5 ";
  for (float v : con) r << " " << v;
  r << " /\n2 'USRMDL' 1  'ANDRITZ_GOV1_FN' 5 0 3 36 12 10  " << modo << " 5 " << notch << " "
    << con[0] << " " << W01 << " " << WB1 << " " << W02 << " " << WB2;
  for (size_t i = 1; i < con.size(); ++i) r << " " << con[i];
  r << " /\n";
  c.records = parse_records(r.str(), "pair");
  return c;
}

} // namespace

TEST(ANDRITZ_GOV1, FlatStartsInEveryModeOnThePlant) {
  // Buses 401 power mode, 402 opening mode, 404 no load; then 401 loaded in the speed mode.
  for (int speed_mode : {0, 1}) {
    Bench b(load_case(kCase), [&](Case &c) {
      if (speed_mode) icon_of(c, 401, 0) = 2;
    });
    b.initialise();
    const int buses[] = {401, 402, 404};
    EXPECT_EQ(GREF(b.mc(401)), 0.0f);
    EXPECT_EQ(b.state(401), speed_mode ? 0 : 1); // loaded in the speed mode: no load at first
    EXPECT_EQ(b.state(402), 1);
    EXPECT_EQ(b.state(404), 0);
    if (speed_mode) {
      EXPECT_EQ(b.V(401, 0), (4.0f / 100.0f) * b.S(401, 6) + 1.0f);
      EXPECT_EQ(b.S(401, 3), b.S(401, 6)); // the speed PID in equilibrium at G0
    } else {
      EXPECT_EQ(b.V(401, 0), 1.0f);
      EXPECT_EQ(b.S(401, 3), 0.0f); // the speed PID of a loaded start at the first point G1
    }
    for (int bus : buses) {
      EXPECT_EQ(b.S(bus, 1), b.S(bus, 6));
      EXPECT_EQ(b.S(bus, 7), b.S(bus, 6));
      EXPECT_EQ(b.V(bus, 2), b.S(bus, 6));
      EXPECT_EQ(b.V(bus, 4), 9999.0f);
    }
    b.step();
    std::vector<std::vector<float>> start(3);
    std::vector<float> gates;
    for (int u = 0; u < 3; ++u) {
      for (int k = 0; k < 8; ++k) start[u].push_back(b.S(buses[u], k));
      gates.push_back(b.V(buses[u], 3));
    }
    int loaded_at = -1;
    for (int i = 1; i < 2000; ++i) {
      b.step();
      if (loaded_at < 0 && b.state(401) == 1) loaded_at = i;
      for (int u = 0; u < 3; ++u) {
        const int bus = buses[u];
        ASSERT_EQ(b.V(bus, 3), gates[u]) << bus << " step " << i;
        for (int k : {5, 6}) ASSERT_EQ(b.S(bus, k), start[u][k]) << bus << " S" << k;
        // In the speed mode the power PI runs once loaded; it does not drive the gate.
        if (speed_mode && bus == 401) continue;
        for (int k : {0, 1, 2, 3, 4, 7}) ASSERT_EQ(b.S(bus, k), start[u][k]) << bus << " S" << k;
      }
    }
    if (speed_mode) {
      EXPECT_GE(loaded_at, 9);
      EXPECT_LE(loaded_at, 11); // the 0.1 s debounce
    }
    EXPECT_EQ(b.state(404), 0);
    EXPECT_TRUE(b.progress.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV1_FN, FlatStartWithAndWithoutItsFiltersOnThePlant) {
  Bench b(load_case(kCaseFN));
  b.initialise();
  EXPECT_EQ(b.S(411, 8), 0.0f);
  EXPECT_EQ(b.S(411, 9), 1.0f / 100.0f);
  EXPECT_EQ(b.S(411, 11), 1.0f / 400.0f);
  EXPECT_EQ(b.V(411, 8), 1.0f);
  EXPECT_EQ(b.V(411, 9), 1.0f);
  b.step();
  std::vector<std::vector<float>> start(2);
  for (int u = 0; u < 2; ++u)
    for (int k = 0; k < 12; ++k) start[u].push_back(b.S(411 + u, k));
  for (int i = 1; i < 2000; ++i) {
    b.step();
    for (int u = 0; u < 2; ++u) {
      for (int k = 0; k < 12; ++k)
        ASSERT_EQ(b.S(411 + u, k), start[u][k]) << 411 + u << " S" << k << " step " << i;
      ASSERT_EQ(b.V(411 + u, 9), 1.0f);
    }
  }
  for (int k = 8; k < 12; ++k) EXPECT_EQ(b.dS(411, k), 0.0f);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV1, LoadDebounceAtExactlyOneTenth) {
  Bench b(load_case(kCase));
  b.initialise();
  ASSERT_EQ(b.state(401), 1);
  PELEC(b.mc(401)) = 0.001f; // not above 0.001
  b.derivative_at(401, 2.0f);
  EXPECT_EQ(b.V(401, 4), 2.0f);
  b.derivative_at(401, std::nextafter(2.1f, 0.0f));
  EXPECT_EQ(b.state(401), 1);
  b.derivative_at(401, 2.1f); // TIME >= 2.0 + 0.1
  EXPECT_EQ(b.state(401), 0);
  EXPECT_EQ(b.V(401, 4), 2.0f);
  // At no load the power integral is held at 0 and the opening ramp holds.
  EXPECT_EQ(b.S(401, 1), 0.0f);
  EXPECT_EQ(b.dS(401, 7), 0.0f);
  b.derivative_at(401, 2.11f);
  EXPECT_EQ(b.V(401, 4), 9999.0f);
  PELEC(b.mc(401)) = 0.0011f;
  b.derivative_at(401, 3.0f);
  b.derivative_at(401, 3.1f);
  EXPECT_EQ(b.state(401), 1);
}

TEST(ANDRITZ_GOV1, ParkingAtStart) {
  struct Row {
    float pelec;
    int numtrm, state;
  } rows[] = {{-0.0011f, 1, 2}, {-0.001f, 1, 0}, {0.0011f, 1, 1}, {0.75f, 0, 2}, {0.75f, -1, 2}};
  for (const Row &r : rows) {
    Bench b(load_case(kCase));
    b.e.call_all(4);
    b.V(401, 3) = 0.4375f;
    PELEC(b.mc(401)) = r.pelec;
    NUMTRM(b.mc(401)) = r.numtrm;
    GREF(b.mc(401)) = 0.25f;
    b.e.call(b.gov(401), 1);
    EXPECT_EQ(b.state(401), r.state) << r.pelec << " " << r.numtrm;
    EXPECT_EQ(GREF(b.mc(401)), 0.0f);
    if (r.state != 2) continue;
    // Parked: no gate written, no state counted, until the next initialisation.
    for (int i = 0; i < 5; ++i) {
      b.e.call(b.gov(401), 2);
      b.e.call(b.gov(401), 3);
    }
    EXPECT_EQ(b.V(401, 3), 0.4375f);
    NINTEG = 0;
    b.e.call(b.gov(401), 4);
    EXPECT_EQ(NINTEG, 0);
  }
}

TEST(ANDRITZ_GOV1, TripAfterStartClosesAtTheClosingRate) {
  Bench b(load_case(kCase));
  b.initialise();
  const float G0 = b.S(401, 6);
  ASSERT_GT(G0, 0.3f);
  b.script = [&](int) { NUMTRM(b.mc(401)) = -1; };
  float last = G0;
  int closed = -1;
  for (int i = 0; i < 800; ++i) {
    b.step();
    const float g = b.S(401, 6);
    ASSERT_GE(g - last, -0.125f * 0.01f * 1.0001f) << i;
    if (closed < 0 && g == 0.0f) closed = i;
    last = g;
  }
  EXPECT_EQ(b.S(401, 6), 0.0f); // GMIN
  EXPECT_EQ(b.V(401, 3), 0.0f);
  EXPECT_NEAR(static_cast<float>(closed) * 0.01f, G0 / 0.125f, 0.3f);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV1, PowerModeReferenceStepThroughThePIAndTheOpeningRamp) {
  // Unit 401 (power mode) with no power ramp and a fast opening ramp: u = KPP*ep + S1.
  Bench b(load_case(kCase), [](Case &c) {
    con_of(c, 401, RP) = 0.0f;
    con_of(c, 401, RAP) = 1000.0f;
  });
  b.initialise();
  const float S1 = b.S(401, 1), S7 = b.S(401, 7);
  b.V(401, 1) = 85.0f; // +0.1 pu
  b.derivative_at(401, 0.0f);
  EXPECT_EQ(b.S(401, 4), 0.85f);
  const float ep = ((0.85f - b.S(401, 0) / 100.0f) + b.S(401, 2)) + 0.0f;
  EXPECT_NEAR(ep, 0.1f, 1e-6f);
  EXPECT_EQ(b.dS(401, 1), (0.5f * ep) / 2.0f);
  EXPECT_EQ(b.S(401, 1), S1);
  EXPECT_NEAR(b.dS(401, 7) * 0.01f, 0.5f * 0.1f, 1e-6f); // u moved by KPP*dP
  // At RAP the opening ramp follows at its rate, the gate after it; RAP = 0 holds it.
  for (float rap : {0.05f, 0.0f}) {
    Bench r(load_case(kCase), [&](Case &c) {
      con_of(c, 401, RP) = 0.0f;
      con_of(c, 401, RAP) = rap;
    });
    r.initialise();
    const float G0 = r.S(401, 6);
    r.V(401, 1) = 85.0f;
    for (int i = 0; i < 150; ++i) {
      r.step();
      ASSERT_EQ(r.dS(401, 7), rap) << i;
    }
    EXPECT_NEAR(r.S(401, 7), S7 + 150 * 0.01f * rap, 1e-5f);
    if (rap > 0.0f) {
      EXPECT_GT(r.S(401, 6), G0 + 0.04f);
    } else {
      EXPECT_EQ(r.S(401, 6), G0);
    }
  }
  // The window pins u at 1 and at 0 by back-calculation of S1.
  for (float mw : {250.0f, -100.0f}) {
    Bench p(load_case(kCase), [](Case &c) { con_of(c, 401, RP) = 0.0f; });
    p.initialise();
    p.V(401, 1) = mw;
    p.derivative_at(401, 0.0f);
    const float e2 = ((p.S(401, 4) - p.S(401, 0) / 100.0f) + p.S(401, 2)) + 0.0f;
    EXPECT_EQ(p.S(401, 1), mw > 0.0f ? 1.0f - 0.5f * e2 : -(0.5f * e2)) << mw;
    EXPECT_EQ(p.dS(401, 1), 0.0f) << mw;
    EXPECT_EQ(p.dS(401, 7), mw > 0.0f ? 0.05f : -0.05f);
  }
}

TEST(ANDRITZ_GOV1, SpeedPidSolvesItsDroopInClosedForm) {
  // Unit 404 at no load (the speed PID drives the gate), b = 0.04: e = (V0 + GREF - n) - b*y.
  for (float s : {-0.002f, 0.0005f}) {
    Bench b(load_case(kCase));
    b.initialise();
    GREF(b.mc(404)) = 0.001f;
    SPEED(b.mc(404)) = s;
    b.derivative_at(404, 0.0f);
    const float n = (s > 0.0f ? (1.0f - 0.0002f) : (1.0f + 0.0002f)) + s;
    const float e = b.V(404, 5);
    const float y = b.V(404, 6) + b.S(404, 6); // the demand a = y within its limits
    ASSERT_GT(y, 0.05f);
    ASSERT_LT(y, 1.0f);
    EXPECT_NEAR(e, ((b.V(404, 0) + 0.001f) - n) - 0.04f * y, 1e-6f) << s;
    EXPECT_EQ(b.dS(404, 3), (2.0f * e) / 4.0f);
    // The PID output: S3 + KPn*e + KPn*TDn*(e - 0)/DELT.
    EXPECT_NEAR(y, b.S(404, 3) + 2.0f * e + 2.0f * 0.5f * e / 0.01f, 1e-5f);
  }
}

TEST(ANDRITZ_GOV1, OpeningModeAndOtherModes) {
  // Any mode but 1 and 2 acts as the opening mode: the demand is V2 + GREF.
  for (int modo : {3, 0, 7}) {
    Bench b(load_case(kCase), [&](Case &c) { icon_of(c, 402, 0) = modo; });
    b.initialise();
    ASSERT_EQ(b.state(402), 1);
    GREF(b.mc(402)) = 0.05f;
    b.derivative_at(402, 0.0f);
    EXPECT_NEAR(b.V(402, 6), 0.05f, 1e-6f) << modo; // a - G = V2 + GREF - G0
  }
}

TEST(ANDRITZ_GOV1_FN, FiltersOffMatchAndrizGov1) {
  Bench b(pair_case(75.0f, 1, 0, 100.0f, 5.0f, 400.0f, 10.0f));
  b.e.call_all(4);
  b.V(1, 3) = 0.4375f;
  b.V(2, 3) = 0.4375f;
  b.e.call_all(1);
  b.script = [&](int n) {
    const float s = 0.004f * std::sin(0.05f * static_cast<float>(n));
    SPEED(b.mc(1)) = s;
    SPEED(b.mc(2)) = s;
    PELEC(b.mc(1)) = PELEC(b.mc(2)) = n > 500 ? 0.0f : 0.75f;
  };
  double worst = 0.0;
  for (int i = 0; i < 1500; ++i) {
    b.step();
    for (int k = 0; k < 8; ++k) worst = std::fmax(worst, std::fabs(double(b.S(1, k)) - b.S(2, k)));
    ASSERT_EQ(b.state(1), b.state(2));
    ASSERT_EQ(b.V(2, 9), 1.0f + SPEED(b.mc(2)));
  }
  EXPECT_LT(worst, 1e-4); // the deadband's rounding (V9 - BM against (1 - BM) + SPEED), amplified
  EXPECT_GT(std::fabs(b.S(1, 6) - 0.5f), 0.01f); // the gates moved
}

TEST(ANDRITZ_GOV1_FN, FiltersWithoutFrequencyAndBandPassTheSpeed) {
  Bench b(pair_case(75.0f, 1, 1, 0.0f, 0.0f, 0.0f, 0.0f));
  b.initialise();
  EXPECT_EQ(b.S(2, 9), 0.0f);
  b.script = [&](int n) { SPEED(b.mc(2)) = 0.003f * static_cast<float>(n % 7); };
  for (int i = 0; i < 100; ++i) {
    b.step();
    ASSERT_EQ(b.V(2, 9), 1.0f + SPEED(b.mc(2))) << i;
    ASSERT_EQ(b.S(2, 8), 0.0f);
    ASSERT_EQ(b.S(2, 10), 0.0f);
  }
}

TEST(ANDRITZ_GOV1_FN, FiltersSwitchedOffHoldTheirStates) {
  Bench b(pair_case(75.0f, 1, 1, 100.0f, 5.0f, 400.0f, 10.0f));
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc(2)) = 0.002f * std::sin(0.3f * static_cast<float>(n)); };
  for (int i = 0; i < 50; ++i) b.step();
  ASSERT_NE(b.dS(2, 8), 0.0f);
  ICON(b.gov(2).M + 2) = 0; // read in every derivative step
  const float v8 = b.V(2, 8);
  std::vector<float> held;
  b.step();
  for (int k = 8; k < 12; ++k) held.push_back(b.S(2, k));
  for (int i = 0; i < 50; ++i) {
    b.step();
    for (int k = 8; k < 12; ++k) {
      ASSERT_EQ(b.S(2, k), held[static_cast<size_t>(k - 8)]) << k;
      ASSERT_EQ(b.dS(2, k), 0.0f) << k;
    }
    ASSERT_EQ(b.V(2, 9), 1.0f + SPEED(b.mc(2)));
  }
  EXPECT_EQ(b.V(2, 8), v8); // notch 1's output is not written while off
}

TEST(ANDRITZ_GOV1_FN, NotchRemovesItsFrequencyFromTheSpeed) {
  // W01 = 100: an oscillation of the speed at 10 rad/s is taken out of V8; notch 2 (W02 = 400)
  // alone would pass it.
  Bench b(pair_case(75.0f, 1, 1, 100.0f, 5.0f, 400.0f, 10.0f), {}, 0.001f);
  b.initialise();
  EXPECT_EQ(b.S(2, 9), 0.01f);
  b.derivative_at(2, 0.0f);
  EXPECT_EQ(b.dS(2, 8), 0.0f);
  const float A = 0.002f;
  b.script = [&](int n) { SPEED(b.mc(2)) = A * std::sin(10.0f * static_cast<float>(n) * 0.001f); };
  double v8 = 0.0, speed = 0.0;
  for (int i = 0; i < 20000; ++i) {
    b.step();
    if (i > 15000) {
      v8 = std::fmax(v8, std::fabs(b.V(2, 8) - 1.0));
      speed = std::fmax(speed, std::fabs(double(SPEED(b.mc(2)))));
    }
  }
  EXPECT_GT(speed, 0.9 * A);
  EXPECT_LT(v8, 0.05 * A);
}

TEST(ANDRITZ_GOV1, RecordsReadBack) {
  for (const std::string &path : {kCase, kCaseFN}) {
    Bench b(load_case(path));
    const int bus = b.c.records[0].bus;
    b.e.call(b.gov(bus), 6);
    std::string text;
    for (const std::string &l : b.report) text += l + "\n";
    const std::vector<Record> back = parse_records(text, "record");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].model, b.c.records[0].model);
    EXPECT_EQ(back[0].icon, b.c.records[0].icon);
    EXPECT_EQ(back[0].con, b.c.records[0].con);
    EXPECT_EQ(b.report.size(), path == kCase ? 10u : 11u);
  }
}

TEST(ANDRITZ_GOV1, DataCheckRules) {
  struct Row {
    const char *name;
    int bus;
    std::vector<std::pair<int, float>> set; // CON numbers of the model on the bus
    int numtrm;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", 401, {}, 1, {}},
      {"GMAX = GMIN", 401, {{GMAX, 0.0f}}, 1, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"APMAX < 0 on line", 401, {{APMAX, -1.0f}}, 1, {" APMAX =     -1.0000"}},
      {"APMAX < 0 off line", 401, {{APMAX, -1.0f}}, -1, {}},
      {"positive bounds",
       401,
       {{APMIN, 0.5f}, {VCL, 0.5f}},
       1,
       {" APMIN =      0.5000", " VCL   =      0.5000"}},
      {"negatives",
       401,
       {{RP, -1.0f}, {bP, -1.0f}, {KPSV, -1.0f}},
       1,
       {" RP    =     -1.0000", " bp    =     -1.0000", " KPSV  =     -1.0000"}},
      {"FN GMAX = GMIN",
       411,
       {{GMAX + kFN, 0.0f}},
       1,
       {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"FN notch",
       411,
       {{2, -1.0f}, {4, -2.0f}, {RP + kFN, -1.0f}},
       1,
       {" W01    =     -1.0000", " W02    =     -2.0000", " RP    =     -1.0000"}},
  };
  for (const Row &r : rows) {
    const bool fn = r.bus == 411;
    Bench b(load_case(fn ? kCaseFN : kCase));
    for (const auto &[n, v] : r.set) b.con(r.bus, n) = v;
    NUMTRM(b.mc(r.bus)) = r.numtrm;
    b.e.call(b.gov(r.bus), 7);
    if (r.lines.empty()) {
      EXPECT_EQ(b.report, (std::vector<std::string>{
                              "", " ANDRITZ_GOV1 en la barra     401 [GOV1 U1     13.800] "
                                  "máquina 1  no se detectaron parámetros sospechosos."}))
          << r.name;
      continue;
    }
    std::vector<std::string> head = {
        "", "", std::string(" BUS    ") + (fn ? "411" : "401") + "  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(b.report.size(), head.size()) << r.name;
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + head.size()), head)
        << r.name;
    const std::vector<std::string> tail(b.report.begin() + head.size(), b.report.end());
    b.report.clear();
    b.e.call(b.gov(r.bus), 5);
    EXPECT_EQ(tail, b.report) << r.name;
  }
}

TEST(ANDRITZ_GOV1, DescriptionsWithoutACase) {
  Library lib{ZOV_LIBRARY};
  Engine e;
  for (const auto &[name, nc, ni] :
       {std::tuple{"ANDRITZ_GOV1", 32u, 2u}, std::tuple{"ANDRITZ_GOV1_FN", 36u, 3u}}) {
    std::vector<std::string> cons, icons;
    Engine::describe(lib.bind(name), cons, icons);
    EXPECT_EQ(cons.size(), nc) << name;
    EXPECT_EQ(icons.size(), ni) << name;
  }
}
