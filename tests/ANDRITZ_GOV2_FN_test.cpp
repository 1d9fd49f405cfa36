// ANDRITZ_GOV2_FN through the stand-in engine: flat starts of its modes with and without the notch
// filters on the units of its case and plant, the notch filters, the speed PID's closed form, the
// ramps, the curves at their edges, an off-line machine, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/andritz_gov2_fn.case";

// CON numbers (from 1).
enum Con {
  TRATE = 1,
  RPREF,
  TP,
  BMP,
  KPP,
  TNP,
  BP,
  TMF,
  W01,
  WB1,
  W02,
  WB2,
  BMF,
  KPN,
  TIN,
  TDN,
  RGCMD,
  RGREF,
  LX0,
  LY0,
  APMAX = 39,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G0,
  GC0
};
// The case's units: 601 loaded, power mode, filters on; 602 loaded, opening mode, filters off;
// 603 no load, speed mode, filters on; 604 no load, power mode, filters off.
const int kUnits[] = {601, 602, 603, 604};

struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c;
  Engine e;
  std::vector<std::string> report, progress;
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const std::function<void(Case &)> &edit = {}, float delt = 0.01f)
      : c(load_case(kCase)) {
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
  Instance &gov(int bus) { return e.instance("ANDRITZ_GOV2_FN", bus); }
  float &S(int bus, int i) { return STATE(gov(bus).K + i); }
  float dS(int bus, int i) { return DSTATE(gov(bus).K + i); }
  float store(int bus, int i) { return STORE(gov(bus).K + i); }
  float &V(int bus, int i) { return VAR(gov(bus).L + i); }
  float &con(int bus, int number) { return CON(gov(bus).J + number - 1); }
  int &icon(int bus, int i) { return ICON(gov(bus).M + i); }
  int mc(int bus) { return gov(bus).mc; }
  void call(int bus, int mode) { e.call(gov(bus), mode); }
};

Record &record_of(Case &c, int bus) {
  for (Record &r : c.records)
    if (!r.plant && r.bus == bus) return r;
  throw std::out_of_range("no record");
}
float &con_of(Case &c, int bus, int number) { return record_of(c, bus).con[number - 1]; }

std::vector<float> states(Bench &b, int bus) {
  std::vector<float> s;
  for (int k = 0; k < 14; ++k) s.push_back(b.S(bus, k));
  return s;
}

} // namespace

TEST(ANDRITZ_GOV2_FN, FlatStartsOnThePlantFor20s) {
  Bench b;
  b.initialise();
  for (int bus : kUnits) {
    const float G = b.S(bus, 9), Ey0 = b.S(bus, 7);
    ASSERT_GT(G, 0.05f) << bus;
    EXPECT_EQ(b.S(bus, 0), 1.0f);
    EXPECT_EQ(b.S(bus, 10), 0.0f);
    EXPECT_EQ(b.S(bus, 11), 1.0f / 100.0f); // z = 1/W0^2: steady at unit speed, on or off
    EXPECT_EQ(b.S(bus, 13), 1.0f / 400.0f);
    EXPECT_EQ(b.V(bus, 6), 1.0f);
    EXPECT_EQ(b.V(bus, 7), 1.0f);
    EXPECT_EQ(b.V(bus, 2), Ey0);
    if (bus >= 603) { // no load: the speed PID holds Ey0 above unit speed by the droop
      EXPECT_EQ(b.S(bus, 1), Ey0);
      EXPECT_EQ(b.S(bus, 6), 0.0f);
      EXPECT_EQ(b.V(bus, 0), 1.0f + (Ey0 * 6.25f) / 100.0f);
      EXPECT_EQ(b.V(bus, 1), 0.0f - 100.0f * Ey0);
    } else {
      EXPECT_EQ(b.S(bus, 1), 0.0f);
      EXPECT_EQ(b.S(bus, 5), Ey0);
      EXPECT_EQ(b.S(bus, 6), Ey0);
      EXPECT_EQ(b.V(bus, 0), 1.0f);
    }
  }
  std::vector<std::vector<float>> start;
  std::vector<float> gates;
  for (int bus : kUnits) {
    start.push_back(states(b, bus));
    gates.push_back(b.V(bus, 3));
  }
  for (int i = 0; i < 2000; ++i) {
    b.step();
    for (int u = 0; u < 4; ++u) {
      const int bus = kUnits[u];
      ASSERT_NEAR(b.V(bus, 3), gates[u], 1e-6f) << bus << " step " << i;
      for (int k = 0; k < 14; ++k)
        ASSERT_NEAR(b.S(bus, k), start[u][k], 1e-6f) << bus << " S" << k << " step " << i;
      ASSERT_EQ(b.V(bus, 7), 1.0f) << bus;
    }
  }
  // The loaded units and the speed mode rest exactly, their filters too.
  for (int bus : {601, 602})
    EXPECT_EQ(states(b, bus), start[static_cast<size_t>(bus - 601)]) << bus;
  for (int k : {10, 11, 12, 13}) EXPECT_EQ(b.dS(603, k), 0.0f);
  EXPECT_TRUE(b.progress.empty());
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV2_FN, LoadedInTheSpeedModeStartsAtNoLoad) {
  Bench b([](Case &c) { record_of(c, 602).icon[0] = 2; });
  b.initialise();
  const float Ey0 = b.S(602, 7);
  EXPECT_EQ(b.S(602, 1), Ey0);
  EXPECT_EQ(b.S(602, 6), 0.0f);
  EXPECT_EQ(b.S(602, 4), 50.0f / 100.0f - Ey0);
  EXPECT_EQ(b.V(602, 1), 50.0f - 100.0f * Ey0);
  const float gate = b.V(602, 3);
  for (int i = 0; i < 2000; ++i) {
    b.step();
    ASSERT_NEAR(b.V(602, 3), gate, 1e-6f) << i;
  }
}

TEST(ANDRITZ_GOV2_FN, NoLoadInTheOpeningModeRaisesItsCommandFromZero) {
  Bench b([](Case &c) { record_of(c, 604).icon[0] = 3; });
  b.initialise();
  const float Ey0 = b.S(604, 7), G = b.S(604, 9);
  EXPECT_EQ(b.S(604, 6), 0.0f);
  EXPECT_EQ(b.V(604, 2), Ey0);
  b.step();
  EXPECT_EQ(b.dS(604, 6), 0.05f); // RGCMD toward the opening set-point Ey0
  for (int i = 0; i < 300; ++i) b.step();
  EXPECT_GT(b.S(604, 6), 0.1f);
  EXPECT_GT(b.S(604, 7), Ey0 + 0.05f);
  EXPECT_GT(b.S(604, 9), G + 0.03f);
}

TEST(ANDRITZ_GOV2_FN, FiltersOffTheDeadbandTakesTheMeasuredSpeed) {
  // Unit 602 (filters off) with a speed lag; unit 601's filters switched off after 1 s hold their
  // states where they were.
  Bench b;
  b.initialise();
  b.script = [&](int n) {
    const float s = 0.003f * std::sin(0.07f * static_cast<float>(n));
    SPEED(b.mc(601)) = s;
    SPEED(b.mc(602)) = s;
    if (n == 100) b.icon(601, 1) = 5;
  };
  std::vector<float> held;
  for (int i = 0; i < 300; ++i) {
    b.step();
    ASSERT_EQ(b.V(602, 7), b.store(602, 0)) << i; // the lag's state used in the step
    ASSERT_EQ(b.V(602, 6), 1.0f);
    if (i == 100) held = states(b, 601);
    if (i > 100) {
      ASSERT_EQ(b.V(601, 7), b.store(601, 0)) << i;
      for (int k : {10, 11, 12, 13}) ASSERT_EQ(b.S(601, k), held[k]) << k;
    }
  }
  EXPECT_NE(b.S(602, 0), 1.0f + SPEED(b.mc(602))); // TMF acts
  EXPECT_NE(held[10], 0.0f);
}

TEST(ANDRITZ_GOV2_FN, FilterWithoutFrequencyAndBandPassesExactly) {
  Bench b([](Case &c) {
    for (int n : {W01, WB1}) con_of(c, 601, n) = 0.0f;
    con_of(c, 601, TMF) = 0.0f;
  });
  b.initialise();
  EXPECT_EQ(b.S(601, 11), 0.0f);
  b.script = [&](int n) { SPEED(b.mc(601)) = 0.002f * static_cast<float>(n % 5); };
  for (int i = 0; i < 100; ++i) {
    b.step();
    ASSERT_EQ(b.V(601, 6), 1.0f + SPEED(b.mc(601))) << i;
    ASSERT_EQ(b.S(601, 10), 0.0f);
    ASSERT_EQ(b.S(601, 11), 0.0f);
  }
}

TEST(ANDRITZ_GOV2_FN, NotchRemovesItsFrequencyAndPassesAConstant) {
  // W01^2 = 100: a speed oscillation at 10 rad/s leaves notch 1 (and so notch 2) nearly flat; a
  // constant speed deviation passes both at unit gain.
  for (bool oscillation : {true, false}) {
    Bench b([](Case &c) { con_of(c, 601, TMF) = 0.0f; }, 0.001f);
    b.initialise();
    const float A = 0.002f;
    b.script = [&](int n) {
      SPEED(b.mc(601)) = oscillation ? A * std::sin(10.0f * static_cast<float>(n) * 0.001f) : A;
    };
    double v6 = 0.0, v7 = 0.0;
    for (int i = 0; i < 20000; ++i) {
      b.step();
      if (i > 15000) {
        v6 = std::fmax(v6, std::fabs(b.V(601, 6) - (oscillation ? 1.0 : 1.0 + A)));
        v7 = std::fmax(v7, std::fabs(b.V(601, 7) - (oscillation ? 1.0 : 1.0 + A)));
      }
    }
    EXPECT_LT(v6, 0.05 * A) << oscillation;
    EXPECT_LT(v7, 0.05 * A) << oscillation;
  }
}

TEST(ANDRITZ_GOV2_FN, SpeedPidMeetsItsDroopEquationsEveryStep) {
  // Unit 601 (power mode, BMP = 0) under a speed swing: from the states used in each step and the
  // derivatives written, u = 0.09*dS2 + S2 = TIN*dS1/KPN and y = TNP*dS5/KPP - (S4 - S3/TR).
  Bench b([](Case &c) { con_of(c, 601, BMF) = 0.0f; });
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc(601)) = 0.004f * std::sin(0.05f * static_cast<float>(n)); };
  const float KPN_ = 2.0f, TIN_ = 4.0f, TDN_ = 0.25f, BP_ = 6.25f;
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    b.step();
    const float S1 = b.store(601, 1), S2 = b.store(601, 2);
    const float u = 0.09f * b.dS(601, 2) + S2;
    EXPECT_NEAR(u, TIN_ * b.dS(601, 1) / KPN_, 1e-6f) << i;
    const float y = 2.0f * b.dS(601, 5) / 0.5f - (b.store(601, 4) - b.store(601, 3) / 100.0f);
    const float e = b.V(601, 0) - b.V(601, 7); // no deadband
    EXPECT_NEAR(u, e - (BP_ / 100.0f) * y, 1e-6f) << i;
    EXPECT_NEAR(y, KPN_ * u + S1 + KPN_ * TDN_ * (u - S2) / 0.09f, 2e-5f) << i;
    if (std::fabs(e) > 1e-3f) ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(ANDRITZ_GOV2_FN, IntegratorsWithoutTimeAndUnlimitedRamps) {
  // TIN and TNP at 2*DELT, every rate 0: the integrals stay 0, each ramp sits on its target after
  // every derivative step, so the command is KPP*p alone and Ey the command plus y.
  Bench b([](Case &c) {
    con_of(c, 601, TIN) = 0.02f;
    con_of(c, 601, TNP) = 0.02f;
    for (int n : {RPREF, RGCMD, RGREF}) con_of(c, 601, n) = 0.0f;
  });
  b.initialise();
  b.script = [&](int n) { SPEED(b.mc(601)) = 0.001f * std::sin(0.1f * static_cast<float>(n)); };
  b.V(601, 1) = 80.0f;
  for (int i = 0; i < 50; ++i) {
    b.step();
    ASSERT_EQ(b.S(601, 1), 0.0f);
    ASSERT_EQ(b.store(601, 1), 0.0f);
    ASSERT_EQ(b.S(601, 5), 0.0f);
    ASSERT_EQ(b.S(601, 4), 0.8f);
    const float y = b.S(601, 7) - b.S(601, 6);
    ASSERT_NEAR(b.S(601, 6), 0.5f * ((0.8f - b.store(601, 3) / 100.0f) + y), 1e-6f) << i;
  }
  EXPECT_GT(b.S(601, 6), 0.02f); // the power reference step reached the command at once

  // A no-load start carries Ey0 in the speed integral; forced to 0, u is formed without it.
  Bench n([](Case &c) { con_of(c, 603, TIN) = 0.02f; });
  n.initialise();
  ASSERT_GT(n.S(603, 1), 0.1f);
  n.call(603, 2);
  EXPECT_EQ(n.S(603, 1), 0.0f);
  const float e = n.V(603, 0) - 1.0f;
  const float D = (100.0f + 6.25f * 2.0f) + ((6.25f * 2.0f) * 0.25f) / 0.09f;
  EXPECT_NEAR(0.09f * n.dS(603, 2), 100.0f * e / D, 1e-7f);
}

TEST(ANDRITZ_GOV2_FN, LinearisationAtZeroAndBelow) {
  // The opening command reaches the gate regulator's error V4 = a - G; APMIN -1 lets a = LY.
  for (const auto &[ey, ly] : {std::pair{0.0f, 0.0f}, std::pair{-0.01f, 0.03125f},
                               std::pair{0.03125f, 0.015625f}, std::pair{2.0f, 1.0f}}) {
    Bench b([](Case &c) { con_of(c, 601, APMIN) = -1.0f; });
    b.initialise();
    b.S(601, 7) = ey;
    const float G = b.S(601, 9);
    b.call(601, 2);
    EXPECT_EQ(b.V(601, 4), ly - G) << ey;
  }
}

TEST(ANDRITZ_GOV2_FN, GateCurveAtItsEdges) {
  Bench b;
  b.initialise();
  // Forward, in the output step: below GMIN and G0 the first ordinate GC0; from GMIN up to G0 the
  // segment from the origin (below 0 with a negative GMIN); above the last point GC5; with G0 = 0
  // and a negative GMIN the zero-width first segment gives GC0.
  struct Row {
    float gmin, g0, g, gc;
  } rows[] = {{0.0f, 0.125f, -0.05f, 0.0625f},   {0.0f, 0.125f, 0.0f, 0.0f},
              {0.0f, 0.125f, 0.0625f, 0.03125f}, {0.0f, 0.125f, 1.5f, 1.0f},
              {-0.1f, 0.125f, -0.05f, -0.025f},  {-0.1f, 0.125f, -0.2f, 0.0625f},
              {-0.1f, 0.0f, -0.05f, 0.0625f}};
  for (const Row &r : rows) {
    b.con(601, GMIN) = r.gmin;
    b.con(601, G0) = r.g0;
    b.S(601, 9) = r.g;
    b.call(601, 3);
    EXPECT_EQ(b.V(601, 3), r.gc) << r.gmin << " " << r.g0 << " " << r.g;
  }
  // Inverse, at initialisation from the preset gate: a gate of 0 with GC0 = 0 gives G0; a negative
  // gate GMIN; above the curve G5.
  for (const auto &[gc0, preset, g] :
       {std::tuple{0.0f, 0.0f, 0.125f}, std::tuple{0.0625f, -0.1f, 0.0f},
        std::tuple{0.0625f, 1.2f, 1.0f}, std::tuple{0.0625f, 0.03125f, 0.0625f}}) {
    Bench i;
    i.e.call_all(4);
    i.con(601, GC0) = gc0;
    i.V(601, 3) = preset;
    i.call(601, 1);
    EXPECT_EQ(i.S(601, 9), g) << gc0 << " " << preset;
  }
}

TEST(ANDRITZ_GOV2_FN, OffLineClosesTheGateAtTheClosingRate) {
  for (int numtrm : {-5, 0}) {
    Bench b;
    b.initialise();
    const float G0 = b.S(601, 9), P0 = PMECH(b.mc(601));
    b.script = [&](int) { NUMTRM(b.mc(601)) = numtrm; };
    float last = G0;
    for (int i = 0; i < 800; ++i) {
      b.step();
      ASSERT_GE(b.S(601, 9) - last, -0.125f * 0.01f * 1.0001f) << i;
      last = b.S(601, 9);
    }
    if (numtrm < 0) {
      EXPECT_EQ(b.S(601, 9), 0.0f); // GMIN
      EXPECT_EQ(b.V(601, 3), 0.0f);
      EXPECT_LT(PMECH(b.mc(601)), P0 - 0.5f); // the plant unit follows its closed gate
    } else {
      EXPECT_NEAR(b.S(601, 9), G0, 1e-5f);
    }
  }
}

TEST(ANDRITZ_GOV2_FN, MidTermRunLeavesTheSlotAlone) {
  Bench b;
  b.initialise();
  const std::vector<float> before = states(b, 601);
  MIDTRM = 1;
  NINTEG = 0;
  for (int mode : {1, 2, 3, 4}) b.call(601, mode);
  MIDTRM = 0;
  EXPECT_EQ(states(b, 601), before);
  EXPECT_EQ(NINTEG, 0);
  b.call(601, 4);
  EXPECT_EQ(NINTEG, b.gov(601).K + 13);
}

TEST(ANDRITZ_GOV2_FN, RecordReadsBackAndLeavesItsIcons) {
  Bench b;
  b.initialise();
  for (int i = 0; i < 10; ++i) b.step();
  b.call(603, 6);
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  EXPECT_EQ(b.report.size(), 15u); // first line, ICONs, 12 lines of 5 CONs, "/"
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  const Record &r = record_of(b.c, 603);
  EXPECT_EQ(back[0].model, "ANDRITZ_GOV2_FN");
  EXPECT_EQ(back[0].icon, r.icon); // the no-load start rewrites no ICON
  EXPECT_EQ(back[0].con, r.con);
}

TEST(ANDRITZ_GOV2_FN, DataCheckRules) {
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    int numtrm;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", {}, 1, {}},
      {"TRATE 0 is MBASE", {{TRATE, 0.0f}}, 1, {}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, 1, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"ramps",
       {{RPREF, -1.0f}, {RGCMD, -2.0f}, {RGREF, -3.0f}},
       1,
       {" RPREF    =     -1.0000", " RGREF    =     -3.0000", " RGCMD    =     -2.0000"}},
      {"notch and limits, off line (APMAX as entered)",
       {{W01, -1.0f}, {WB2, -2.0f}, {APMAX, -1.0f}, {VCL, 0.5f}},
       -1,
       {" W01    =     -1.0000", " WB2    =     -2.0000", " APMAX =     -1.0000",
        " VCL   =      0.5000"}},
      {"TRATE",
       {{TRATE, -5.0f}, {TDSV, -1.0f}},
       1,
       {" TRATE =     -5.0000", " TDSV  =     -1.0000"}},
  };
  for (const Row &r : rows) {
    Bench b;
    for (const auto &[n, v] : r.set) b.con(601, n) = v;
    NUMTRM(b.mc(601)) = r.numtrm;
    b.call(601, 7);
    if (r.lines.empty()) {
      EXPECT_EQ(b.report, (std::vector<std::string>{
                              "", " ANDRITZ_GOV2_FN en la barra     601 [GOV2FN U1   13.800] "
                                  "máquina 1  no se detectaron parámetros sospechosos."}))
          << r.name;
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    601  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(b.report.size(), head.size()) << r.name;
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + head.size()), head)
        << r.name;
    const std::vector<std::string> tail(b.report.begin() + head.size(), b.report.end());
    b.report.clear();
    b.call(601, 5);
    EXPECT_EQ(tail, b.report) << r.name;
  }
  // DOCUHD 1: nothing at all.
  Bench s;
  s.e.docuhd = 1;
  s.con(601, GMAX) = 0.0f;
  s.call(601, 7);
  s.call(601, 5);
  EXPECT_TRUE(s.report.empty());
}

TEST(ANDRITZ_GOV2_FN, DescriptionsWithoutACase) {
  Library lib{ZOV_LIBRARY};
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("ANDRITZ_GOV2_FN"), cons, icons);
  ASSERT_EQ(cons.size(), 60u);
  ASSERT_EQ(icons.size(), 2u);
  for (const std::string &t : cons) EXPECT_EQ(t.size(), 144u);
}
