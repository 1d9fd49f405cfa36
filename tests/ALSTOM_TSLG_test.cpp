// ALSTOM_TSLG through the stand-in engine, on the four units of its case and their plant: flat
// starts in every regulator form, the speed measurement and the regulator's response to a speed
// step, the ramps, bounds and deadbands, the load flag, a trip, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/alstom_tslg.case";

// CON numbers (from 1) of the parameters the tests change.
enum Con {
  TRATE = 1,
  TP,
  Pmin,
  Pmax,
  Rp,
  Rg,
  Bp,
  N,
  BM,
  Kp_v,
  Ti_v,
  Td_v,
  Kp_c,
  Ti_c,
  Td_c,
  BM2,
  APMAX,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN
};

// The case's four units (unit u on bus 300 + u, machine u): 1 loaded with the droop on the power,
// 2 loaded with the droop on the PI output, 3 loaded without an integral, 4 at no load.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kCase);
  Engine e;
  std::vector<std::string> report, progress;
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  // The case with its data edited, loaded; the machines hold their operating point unless the
  // script moves them.
  explicit Bench(const std::function<void(Case &)> &edit = {}) {
    if (edit) edit(c);
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.confine = true;
    DELT = 0.01f;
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
  Instance &gov(int unit) { return e.instance("ALSTOM_TSLG", 300 + unit); }
  float S(int unit, int i) { return STATE(gov(unit).K + i); }
  float dS(int unit, int i) { return DSTATE(gov(unit).K + i); }
  float &V(int unit, int i) { return VAR(gov(unit).L + i); }
  int flag(int unit) { return INTICN(gov(unit).M); }
  float &con(int unit, int number) { return CON(gov(unit).J + number - 1); }
  int mc(int unit) { return gov(unit).mc; }
  // MODE 2 of one governor alone (the states as they stand, no integration).
  void derivative(int unit) { e.call(gov(unit), 2); }
};

// The data of unit u in a case being edited.
float &con_of(Case &c, int unit, int n) { return c.records[unit - 1].con[n - 1]; }

// The G vs GC curve of the case: G_i = (i-1)/8 with GC_1 = 0, GC_i = G_i - 1/16 inside, GC_9 = 1.
float gc_of(float g) {
  const float G[9] = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
  const float GC[9] = {0.0f, 0.0625f, 0.1875f, 0.3125f, 0.4375f, 0.5625f, 0.6875f, 0.8125f, 1.0f};
  if (g <= G[0]) return GC[0];
  for (int i = 1; i < 9; ++i)
    if (G[i] >= g) return (GC[i] - GC[i - 1]) / (G[i] - G[i - 1]) * (g - G[i - 1]) + GC[i - 1];
  return GC[8];
}

} // namespace

TEST(ALSTOM_TSLG, FlatStartOfEveryRegulatorFormHoldsTwentySeconds) {
  struct Variant {
    const char *name;
    std::function<void(Case &)> edit;
  } variants[] = {
      {"the case", {}},
      {"no load without an integral, loaded without a lead",
       [](Case &c) {
         con_of(c, 4, Ti_v) = 0.0f;
         con_of(c, 1, Td_c) = 0.0f;
         con_of(c, 2, Td_c) = 0.0f;
       }},
  };
  for (const Variant &v : variants) {
    Bench b(v.edit);
    b.initialise();
    EXPECT_EQ(GREF(b.mc(1)), 0.0f);
    const int flags[4] = {1, 1, 1, 0};
    std::vector<std::vector<float>> start(5);
    for (int u = 1; u <= 4; ++u) {
      EXPECT_EQ(b.flag(u), flags[u - 1]) << v.name << " unit " << u;
      // The servo gate is the inverse curve of the plant's preset, and the curve gives it back.
      EXPECT_NEAR(gc_of(b.S(u, 6)), b.V(u, 3), 1e-6f) << v.name << " unit " << u;
      EXPECT_EQ(b.S(u, 4), b.S(u, 6));
      EXPECT_EQ(b.V(u, 2), b.S(u, 6));
      EXPECT_EQ(b.S(u, 5), 0.0f);
    }
    EXPECT_GT(b.S(1, 6), 0.3f);
    EXPECT_EQ(b.S(1, 3), 0.75f);
    EXPECT_EQ(b.V(1, 1), 75.0f);
    EXPECT_EQ(b.V(1, 0), 1.0f);
    // Without an integral the reference makes the proportional path give the gate.
    EXPECT_EQ(b.S(3, 2), 0.0f);
    EXPECT_EQ(b.V(3, 0), 1.0f + b.S(3, 6) / 2.0f + 0.0002f);
    b.step();
    for (int u = 1; u <= 4; ++u)
      for (int i = 0; i < 7; ++i) start[u].push_back(b.S(u, i));
    std::vector<float> gates;
    for (int u = 1; u <= 4; ++u) gates.push_back(b.V(u, 3));
    for (int i = 1; i < 2000; ++i) {
      b.step();
      for (int u = 1; u <= 4; ++u) {
        for (int k = 0; k < 7; ++k)
          ASSERT_EQ(b.S(u, k), start[u][k])
              << v.name << " unit " << u << " S" << k << " step " << i;
        ASSERT_EQ(b.V(u, 3), gates[u - 1]) << v.name << " unit " << u << " step " << i;
        ASSERT_EQ(b.V(u, 4), 0.0f);
        ASSERT_EQ(b.V(u, 5), 0.0f);
        ASSERT_EQ(b.flag(u), flags[u - 1]);
      }
    }
    EXPECT_TRUE(b.progress.empty());
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ALSTOM_TSLG, NoLoadSpeedStepThroughTheLeadAndThePI) {
  // Unit 4 at no load (Kp_v 1, Ti_v 4, N 4), its gate open at the plant's no-load preset.
  for (float Td : {0.5f, 0.0f}) {
    for (float d : {0.002f, -0.002f}) {
      Bench b([&](Case &c) { con_of(c, 4, Td_v) = Td; });
      b.initialise();
      const float G0 = b.S(4, 6);
      ASSERT_GT(G0, 0.05f);
      SPEED(b.mc(4)) = d;
      const float S1 = b.S(4, 1);
      b.derivative(4);
      // The measured speed: 1 + N*d with the lead, the speed itself without it.
      const float w = 1.0f + d;
      const float n = Td > 0.0f ? 4.0f * (w * Td + S1) / Td : w;
      EXPECT_NEAR(n, Td > 0.0f ? 1.0f + 4.0f * d : w, 1e-6f);
      EXPECT_EQ(b.dS(4, 1), Td > 0.0f ? (1.0f - 4.0f) * w - (S1 / Td) * 4.0f : 0.0f);
      // At no load u is the speed error itself, without deadband or droop: the integral moves
      // at Kp*u/Ti and the PI output steps by Kp*u, which the gate regulator sees past BM2.
      const float u = (0.0f - n) + 1.0f;
      EXPECT_EQ(b.dS(4, 2), 1.0f * u / 4.0f);
      const float step = Td > 0.0f ? -4.0f * d : -d;
      EXPECT_NEAR(b.V(4, 4), step > 0.0f ? step - 0.001f : step + 0.001f, 1e-6f);
      EXPECT_EQ(b.dS(4, 5) > 0.0f, d < 0.0f) << Td << " " << d; // a speed drop opens
      EXPECT_EQ(b.flag(4), 0);
    }
  }
}

TEST(ALSTOM_TSLG, LoadedSpeedDeadbandEdges) {
  // Unit 1 (droop on the power, at rest) with no lead: the error is 1 - (1 + SPEED).
  for (float s : {0.001f, -0.001f}) {
    const float e = (0.0f - (1.0f + s)) + 1.0f;
    for (bool inside : {true, false}) {
      const float band = inside ? std::fabs(e) : std::nextafter(std::fabs(e), 0.0f);
      Bench b([&](Case &c) {
        con_of(c, 1, Td_c) = 0.0f;
        con_of(c, 1, BM) = band;
      });
      b.initialise();
      SPEED(b.mc(1)) = s;
      b.derivative(1);
      const float u = inside ? 0.0f : (e > 0.0f ? e - band : e + band);
      EXPECT_EQ(b.dS(1, 2), 2.0f * u / 2.0f) << s << " " << inside;
      EXPECT_TRUE(inside || u != 0.0f);
    }
  }
}

TEST(ALSTOM_TSLG, PowerAndOpeningRamps) {
  struct Row {
    float Rp, V1, dS3, S3; // S3 after the derivative step (before integration)
  } rows[] = {
      {0.0f, 200.0f, 0.0f, 1.2f},    // no rate limit: Pmax/TR at once
      {1.0f, 200.0f, 0.01f, 0.75f},  // Rp/100 per second
      {1.0f, -50.0f, -0.01f, 0.75f}, // towards Pmin
      {0.0f, 60.0f, 0.0f, 0.6f},
  };
  for (const Row &r : rows) {
    Bench b([&](Case &c) { con_of(c, 1, Rp) = r.Rp; });
    b.initialise();
    b.V(1, 1) = r.V1;
    b.derivative(1);
    EXPECT_EQ(b.dS(1, 3), r.dS3) << r.Rp << " " << r.V1;
    EXPECT_EQ(b.S(1, 3), r.S3) << r.Rp << " " << r.V1;
    if (r.Rp == 0.0f) {
      EXPECT_EQ(STORE(b.gov(1).K + 3), r.S3);
    }
  }
  for (float rg : {0.0f, 2.0f}) {
    Bench b([&](Case &c) { con_of(c, 2, Rg) = rg; });
    b.initialise();
    const float S4 = b.S(2, 4);
    b.V(2, 2) = 0.9f;
    for (int i = 0; i < 10; ++i) b.step();
    EXPECT_EQ(b.dS(2, 4), rg / 100.0f);
    // Held whatever the setpoint at Rg = 0, else Rg/100 per second.
    EXPECT_NEAR(b.S(2, 4), S4 + 10.0f * 0.01f * (rg / 100.0f), 1e-6f);
    EXPECT_TRUE(rg != 0.0f || b.S(2, 4) == S4);
  }
}

TEST(ALSTOM_TSLG, PIBoundsFollowTheProportionalPart) {
  // Unit 1 without a lead: a large speed drop drives Kp*u far above 1.
  for (float s : {-0.9f, 0.9f}) {
    Bench b([](Case &c) { con_of(c, 1, Td_c) = 0.0f; });
    b.initialise();
    SPEED(b.mc(1)) = s;
    b.derivative(1);
    const float e = (0.0f - (1.0f + s)) + 1.0f;
    const float u =
        (e > 0.0f ? e - 0.0002f : e + 0.0002f) + (4.0f / 100.0f) * (b.S(1, 3) - b.S(1, 0) / 100.0f);
    const float Kpu = 2.0f * u;
    EXPECT_EQ(b.S(1, 2), s < 0.0f ? 1.0f - Kpu : -1.0f - Kpu) << s;
    EXPECT_EQ(STORE(b.gov(1).K + 2), b.S(1, 2));
    EXPECT_NEAR(Kpu + b.S(1, 2), s < 0.0f ? 1.0f : -1.0f, 1e-6f);
    EXPECT_EQ(b.dS(1, 2), 0.0f); // the derivative into the bound removed
  }
}

TEST(ALSTOM_TSLG, MechanicalDeadbandEdges) {
  // Unit 4 at no load and at rest, its gate at 0.5 and its demand (the PI integral) moved by x.
  for (float off : {0.0015f, -0.0015f}) {
    const float x = (0.5f + off) - 0.5f;
    for (float factor : {2.0f, 1.0f, 0.5f}) {
      const float band = std::fabs(x) * factor;
      Bench b([&](Case &c) { con_of(c, 4, BM2) = band; });
      b.initialise();
      STATE(b.gov(4).K + 6) = 0.5f;
      STATE(b.gov(4).K + 2) = 0.5f + off;
      b.derivative(4);
      const float d = factor >= 1.0f ? 0.0f : (x > 0.0f ? x - band : x + band);
      EXPECT_EQ(b.V(4, 4), d) << off << " " << factor;
      EXPECT_EQ(b.dS(4, 5) == 0.0f, d == 0.0f) << off << " " << factor;
    }
  }
}

TEST(ALSTOM_TSLG, LoadFlagAtTheTwoThresholds) {
  // 0.5 MW on the 100 MVA base: 0.005 pu, not above 0.01 pu at the start; 0.5 MW is above
  // 0.01 MW in the first step.
  Bench b([](Case &c) {
    c.machines[3].p = 0.5f;
    con_of(c, 4, Td_c) = 0.0f;
  });
  b.initialise();
  EXPECT_EQ(b.flag(4), 0);
  b.step();
  EXPECT_EQ(b.flag(4), 1);
  // The flag follows the filtered power at every step: below 0.01 MW it drops.
  b.script = [&](int) { PELEC(b.mc(4)) = 0.0f; };
  int steps = 0;
  while (b.flag(4) == 1 && steps < 1000) {
    b.step();
    ++steps;
  }
  EXPECT_LT(b.S(4, 0), 0.0101f);
  EXPECT_GT(steps, 50);
}

TEST(ALSTOM_TSLG, TrippedMachineClosesTheGate) {
  for (int numtrm : {-1, 0}) {
    Bench b;
    b.initialise();
    const float G0 = b.S(1, 6);
    b.script = [&](int) {
      NUMTRM(b.mc(1)) = numtrm;
      PELEC(b.mc(1)) = 0.0f;
    };
    float last = G0;
    for (int i = 0; i < 1000; ++i) {
      b.step();
      ASSERT_EQ(b.V(1, 0), 0.0f) << i;
      ASSERT_GE(b.S(1, 6) - last, -0.125f * 0.01f * 1.0001f) << i; // at most the closing rate
      ASSERT_EQ(b.V(1, 3), gc_of(b.S(1, 6))) << i;                 // still handed to the plant
      last = b.S(1, 6);
    }
    EXPECT_EQ(b.S(1, 6), 0.0f); // GMIN
    EXPECT_EQ(b.V(1, 3), 0.0f);
    EXPECT_LT(G0 / 0.125f, 10.0f);
    EXPECT_EQ(b.flag(1), 0);
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ALSTOM_TSLG, InitialGateThroughTheInverseCurve) {
  struct Row {
    int np;
    float preset, G0, gate;
  } rows[] = {
      {9, 0.4375f, 0.5f, 0.4375f}, {9, 0.5f, 0.5625f, 0.5f}, {9, -0.25f, 0.0f, 0.0f},
      {9, 1.5f, 1.0f, 1.0f},       {1, 0.3f, 0.3f, 0.3f},    {0, 0.3f, 0.3f, 0.3f},
      {12, 0.5f, 0.5625f, 0.5f}, // taken as the nine stored pairs
  };
  for (const Row &r : rows) {
    Bench b([&](Case &c) { c.records[3].icon[1] = r.np; });
    b.e.call_all(4);
    b.V(4, 3) = r.preset;
    b.e.call_all(1);
    EXPECT_FLOAT_EQ(b.S(4, 6), r.G0) << r.np << " " << r.preset;
    EXPECT_EQ(b.V(4, 3), r.preset);
    b.e.call(b.gov(4), 3);
    EXPECT_FLOAT_EQ(b.V(4, 3), r.gate) << r.np << " " << r.preset;
  }
}

TEST(ALSTOM_TSLG, DegenerateDataStayFinite) {
  // A filter order of 0 measures the speed without the lead; a proportional gain of 0 without an
  // integral gives a reference without the gate term.
  Bench b([](Case &c) {
    for (int u = 1; u <= 4; ++u) con_of(c, u, N) = 0.0f;
    con_of(c, 3, Kp_c) = 0.0f;
  });
  b.initialise();
  EXPECT_EQ(b.S(1, 1), 0.0f);
  EXPECT_EQ(b.V(3, 0), 1.0f + 0.0002f);
  SPEED(b.mc(1)) = 0.001f;
  for (int i = 0; i < 200; ++i) b.step();
  for (int u = 1; u <= 4; ++u)
    for (int k = 0; k < 7; ++k) ASSERT_TRUE(std::isfinite(b.S(u, k))) << u << " S" << k;
  EXPECT_EQ(b.dS(1, 1), 0.0f);
}

TEST(ALSTOM_TSLG, RecordReadsBack) {
  Bench b;
  b.e.call(b.gov(3), 6);
  ASSERT_EQ(b.report.size(), 12u);
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].model, "ALSTOM_TSLG");
  EXPECT_EQ(back[0].bus, 303);
  EXPECT_EQ((std::vector<int>{back[0].ni, back[0].nc, back[0].ns, back[0].nv}),
            (std::vector<int>{2, 44, 7, 6}));
  EXPECT_EQ(back[0].icon, b.c.records[2].icon);
  EXPECT_EQ(back[0].con, b.c.records[2].con);
}

TEST(ALSTOM_TSLG, DataCheckRules) {
  const std::string clear = " ALSTOM_TSLG en la barra     301 [TSLG U1     13.800] máquina 1  no "
                            "se detectaron parámetros sospechosos.";
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    std::vector<std::string> lines; // the check lines; none: the all-clear line
  } rows[] = {
      {"all clear", {}, {}},
      {"Pmax = Pmin", {{Pmax, 0.0f}}, {" Pmin =      0.0000"}},
      {"Pmax < Pmin", {{Pmax, -1.0f}}, {" Pmin =      0.0000", " Pmax =     -1.0000"}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, {" GMAX =      0.0000", " GMIN =      0.0000"}},
      {"APMAX = APMIN", {{APMAX, 0.0f}}, {" APMAX =      0.0000", " APMIN =      0.0000"}},
      {"rating as used", {{TRATE, 0.0f}}, {}},
      {"negative rating", {{TRATE, -5.0f}}, {" TRATE =     -5.0000"}},
      {"gains at 0",
       {{Kp_v, 0.0f}, {Kp_c, 0.0f}, {KPG, 0.0f}, {KPSV, 0.0f}, {VOP, 0.0f}},
       {" Kp_v =      0.0000", " Kp_c =      0.0000", " KPG =      0.0000", " KPSV =      0.0000",
        " VOP =      0.0000"}},
      {"closing rate 0", {{VCL, 0.0f}}, {" VCL =      0.0000"}},
      {"negatives",
       {{TP, -1.0f},
        {Rp, -1.0f},
        {Rg, -1.0f},
        {Bp, -1.0f},
        {N, -1.0f},
        {BM, -1.0f},
        {Ti_v, -1.0f},
        {Td_v, -1.0f},
        {Ti_c, -1.0f},
        {Td_c, -1.0f},
        {BM2, -1.0f},
        {TDG, -1.0f},
        {TDSV, -1.0f}},
       {" TP =     -1.0000", " Rp =     -1.0000", " Rg =     -1.0000", " Bp =     -1.0000",
        " N =     -1.0000", " BM =     -1.0000", " Ti_v =     -1.0000", " Td_v =     -1.0000",
        " Ti_c =     -1.0000", " Td_c =     -1.0000", " BM2 =     -1.0000", " TDG =     -1.0000",
        " TDSV =     -1.0000"}},
      {"NaN passes", {{TP, std::numeric_limits<float>::quiet_NaN()}}, {}},
  };
  for (const Row &r : rows) {
    Bench b;
    for (const auto &[n, v] : r.set) b.con(1, n) = v;
    b.e.call(b.gov(1), 7);
    if (r.lines.empty()) {
      EXPECT_EQ(b.report, (std::vector<std::string>{"", clear})) << r.name;
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    301  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(b.report.size(), head.size() + 4) << r.name;
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + head.size()), head)
        << r.name;
    // The report follows: its header and table.
    b.report.erase(b.report.begin(), b.report.begin() + head.size());
    const std::vector<std::string> check_report = b.report;
    b.report.clear();
    b.e.call(b.gov(1), 5);
    EXPECT_EQ(check_report, b.report) << r.name;
  }
  // DOCUHD answering 1 silences the report and a failing check.
  Bench b;
  b.con(1, GMAX) = 0.0f;
  b.e.docuhd = 1;
  b.e.call(b.gov(1), 5);
  b.e.call(b.gov(1), 7);
  EXPECT_TRUE(b.report.empty());
}

TEST(ALSTOM_TSLG, DescriptionsWithoutACase) {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("ALSTOM_TSLG"), cons, icons);
  ASSERT_EQ(cons.size(), 44u);
  ASSERT_EQ(icons.size(), 2u);
  auto cell = [](const std::string &t) { return t + std::string(144 - t.size(), ' '); };
  EXPECT_EQ(cons[7], cell("N [pu] Órden del filtro derivativo de velocidad"));
  EXPECT_EQ(cons[26], cell("G1     [pu] Punto G1"));
  EXPECT_EQ(cons[43], cell("GC9   [pu] Punto GC9"));
  EXPECT_EQ(icons[0], cell("Control: 0-Apertura, 1-Potencia"));
}
