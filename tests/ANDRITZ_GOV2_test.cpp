// ANDRITZ_GOV2 through the stand-in engine, on the units of its case and their plant: flat starts
// in the power and opening modes and at no load, the speed PID's closed form, the ramps and
// integrators, the curves and the linearisation switch, an off-line machine, and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kCase = std::string(ZOV_SOURCE_DIR) + "/tests/cases/andritz_gov2.case";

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
  BMF,
  KPN,
  TIN,
  TDN,
  RGCMD,
  RGREF,
  LX0,
  APMAX = 35,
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

// The case's units: 501 loaded in the power mode, 502 loaded in the opening mode, 503 at no load.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kCase);
  Engine e;
  std::vector<std::string> report;
  std::function<void(int n)> script; // machine quantities before derivative step n
  int n = 0;

  explicit Bench(const std::function<void(Case &)> &edit = {}) {
    if (edit) edit(c);
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.confine = true;
    DELT = 0.01f;
    e.load(c, lib);
    e.network = [this](Engine &, int stage) {
      if (stage == 2 && script) script(n);
    };
  }
  void initialise() { e.initialise(); }
  // MODE 4, the gate presets of the units given (the others as the plant set them), MODE 1.
  void initialise_at(const std::vector<std::pair<int, float>> &presets) {
    e.call_all(4);
    for (const auto &[bus, gc] : presets) V(bus, 3) = gc;
    e.call_all(1);
  }
  void step() {
    e.step();
    ++n;
  }
  Instance &gov(int bus) { return e.instance("ANDRITZ_GOV2", bus); }
  float S(int bus, int i) { return STATE(gov(bus).K + i); }
  float dS(int bus, int i) { return DSTATE(gov(bus).K + i); }
  float &V(int bus, int i) { return VAR(gov(bus).L + i); }
  int modo(int bus) { return ICON(gov(bus).M); }
  float &con(int bus, int number) { return CON(gov(bus).J + number - 1); }
  int mc(int bus) { return gov(bus).mc; }
  void derivative(int bus) { e.call(gov(bus), 2); }
};

float &con_of(Case &c, int bus, int number) {
  for (Record &r : c.records)
    if (!r.plant && r.bus == bus) return r.con[number - 1];
  throw std::out_of_range("no record");
}

} // namespace

TEST(ANDRITZ_GOV2, FlatStartsOnThePlant) {
  Bench b;
  b.initialise();
  EXPECT_EQ(b.modo(501), 1);
  EXPECT_EQ(b.modo(502), 3);
  EXPECT_EQ(b.modo(503), 2); // a no-load start switches to the speed mode
  for (int bus : {501, 502}) {
    EXPECT_EQ(b.S(bus, 5), b.S(bus, 7));
    EXPECT_EQ(b.S(bus, 6), b.S(bus, 7));
    EXPECT_EQ(b.S(bus, 1), 0.0f);
    EXPECT_EQ(b.V(bus, 0), 1.0f);
  }
  EXPECT_EQ(b.S(503, 1), b.S(503, 9)); // no load: R = G', no linearisation
  EXPECT_EQ(b.V(503, 0), (b.S(503, 9) * 6.25f) / 100.0f + 1.0f);
  b.step();
  std::vector<std::vector<float>> start(3);
  for (int u = 0; u < 3; ++u)
    for (int k = 0; k < 10; ++k) start[u].push_back(b.S(501 + u, k));
  std::vector<float> gates = {b.V(501, 3), b.V(502, 3), b.V(503, 3)};
  double drift = 0.0;
  for (int i = 1; i < 2000; ++i) {
    b.step();
    for (int u = 0; u < 2; ++u)
      for (int k = 0; k < 10; ++k)
        ASSERT_EQ(b.S(501 + u, k), start[u][k]) << 501 + u << " S" << k << " step " << i;
    ASSERT_EQ(b.V(501, 3), gates[0]);
    ASSERT_EQ(b.V(502, 3), gates[1]);
    drift = std::fmax(drift, std::fabs(double(b.V(503, 3)) - gates[2]));
  }
  // At no load the closed-form reference holds the gate to the rounding of V0 from the preset.
  EXPECT_LT(drift, 1e-6);
  EXPECT_EQ(b.modo(503), 2);
  // The record shows the rewritten mode.
  b.e.call(b.gov(503), 6);
  ASSERT_GE(b.report.size(), 2u);
  EXPECT_EQ(b.report[1], "            2");
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

TEST(ANDRITZ_GOV2, ExactRestWithBinaryPresets) {
  // Without a derivative time the no-load balance is exact as well.
  Bench b([](Case &c) { con_of(c, 503, TDN) = 0.0f; });
  b.initialise_at({{501, 0.4375f}, {502, 0.4375f}, {503, 0.1875f}});
  EXPECT_EQ(b.S(501, 9), 0.5f);
  EXPECT_EQ(b.S(501, 7), 0.53125f); // the inverse linearisation of the servo gate
  EXPECT_EQ(b.S(503, 9), 0.25f);
  EXPECT_EQ(b.S(503, 7), 0.25f);
  for (int i = 0; i < 2000; ++i) {
    b.step();
    for (int bus : {501, 502, 503}) {
      ASSERT_EQ(b.S(bus, 9), bus == 503 ? 0.25f : 0.5f) << bus << " step " << i;
      ASSERT_EQ(b.S(bus, 8), 0.0f) << bus;
    }
  }
  EXPECT_EQ(b.V(501, 3), 0.4375f);
  EXPECT_EQ(b.V(503, 3), 0.1875f);
  EXPECT_EQ(b.S(503, 1), 0.25f);
  EXPECT_EQ(b.S(503, 5), 0.0f);
}

TEST(ANDRITZ_GOV2, LoadedStartInTheSpeedModeRunsTheCommandDown) {
  for (float rate : {0.05f, 0.0f}) {
    Bench b([&](Case &c) {
      c.records[0].icon[0] = 2;
      con_of(c, 501, RGCMD) = rate;
    });
    b.initialise_at({{501, 0.4375f}});
    ASSERT_EQ(b.S(501, 6), 0.53125f);
    b.step();
    if (rate == 0.0f) {
      EXPECT_EQ(b.S(501, 6), 0.0f); // at once
      continue;
    }
    EXPECT_EQ(b.dS(501, 6), -0.05f);
    for (int i = 1; i < 100; ++i) b.step();
    EXPECT_NEAR(b.S(501, 6), 0.53125f - 1.0f * 0.05f, 1e-5f);
  }
}

TEST(ANDRITZ_GOV2, SpeedPidClosedFormInEveryStep) {
  // Unit 503 at no load (speed mode, command 0) with an opening ramp that follows Ey at once and
  // a speed lag bypassed, so that S0 = 1 + SPEED.
  Bench b([](Case &c) {
    con_of(c, 503, RGREF) = 1000.0f;
    con_of(c, 503, TMF) = 0.0f;
  });
  b.initialise_at({{503, 0.1875f}});
  b.script = [&](int n) { SPEED(b.mc(503)) = n < 10 ? -0.002f : 0.001f; };
  for (int i = 0; i < 40; ++i) {
    const float S1 = b.S(503, 1), S2 = b.S(503, 2), S7 = b.S(503, 7);
    b.step();
    const float w = 1.0f + SPEED(b.mc(503));
    const float n = w >= 1.0002f ? w - 0.0002f : w + 0.0002f;
    // The error from its filter's derivative, and the PID output from the opening ramp, which
    // follows Ey = 0 + y at once (the command of the speed mode is 0).
    const float e = S2 + 0.09f * b.dS(503, 2);
    const float y = S7 + 0.01f * b.dS(503, 7);
    EXPECT_NEAR(e, (b.V(503, 0) - n) - 6.25f * y / 100.0f, 2e-6f) << i;
    EXPECT_NEAR(y, S1 + 2.0f * e + 2.0f * 0.25f * (e - S2) / 0.09f, 2e-5f) << i;
    EXPECT_NEAR(b.dS(503, 1), (2.0f / 4.0f) * e, 1e-7f) << i;
  }
}

TEST(ANDRITZ_GOV2, SpeedInsideItsBandIsExactlyOne) {
  for (float s : {0.0f, 0.00015f, -0.00015f, 0.00025f, -0.00025f}) {
    Bench b([](Case &c) {
      con_of(c, 503, TDN) = 0.0f;
      con_of(c, 503, TMF) = 0.0f;
    });
    b.initialise_at({{503, 0.1875f}});
    SPEED(b.mc(503)) = s;
    b.derivative(503);
    const bool inside = std::fabs(s) < 0.0002f;
    EXPECT_EQ(b.dS(503, 1) == 0.0f, inside) << s;
    EXPECT_EQ(b.dS(503, 2) == 0.0f, inside) << s;
  }
}

TEST(ANDRITZ_GOV2, RampsAndIntegrators) {
  // A power reference step ramps S4 at RPREF; 0 forces it.
  for (float rate : {0.05f, 0.0f}) {
    Bench b([&](Case &c) { con_of(c, 501, RPREF) = rate; });
    b.initialise_at({{501, 0.4375f}});
    b.V(501, 1) = 85.0f;
    b.derivative(501);
    EXPECT_EQ(b.dS(501, 4), rate == 0.0f ? 0.0f : 0.05f);
    EXPECT_EQ(b.S(501, 4), rate == 0.0f ? 0.85f : 0.75f);
  }
  // An opening set-point step in the opening mode through the command ramp; 0 forces it.
  for (float rate : {0.05f, 0.0f}) {
    Bench b([&](Case &c) { con_of(c, 502, RGCMD) = rate; });
    b.initialise_at({{502, 0.4375f}});
    b.V(502, 2) = 0.7f;
    b.derivative(502);
    EXPECT_EQ(b.S(502, 6), rate == 0.0f ? 0.7f : 0.53125f);
    EXPECT_EQ(b.dS(502, 6), rate == 0.0f ? 0.0f : 0.05f);
    // The opening ramp's error is (S6 - S7) + y: RGREF 0.1 limits it, the PID output y is 0.
    EXPECT_EQ(b.dS(502, 7), rate == 0.0f ? 0.1f : 0.0f);
  }
  Bench f([](Case &c) { con_of(c, 502, RGREF) = 0.0f; });
  f.initialise_at({{502, 0.4375f}});
  f.V(502, 2) = 0.7f;
  f.con(502, RGCMD) = 0.0f;
  f.derivative(502);
  EXPECT_EQ(f.S(502, 7), 0.0f + 0.7f); // y + S6 at once
  // Integral times at or below 2*DELT hold their integrals at 0.
  for (float T : {0.02f, 0.0f}) {
    Bench b([&](Case &c) {
      con_of(c, 501, TNP) = T;
      con_of(c, 503, TIN) = T;
    });
    b.initialise_at({{501, 0.4375f}, {503, 0.1875f}});
    b.derivative(501);
    b.derivative(503);
    EXPECT_EQ(b.S(501, 5), 0.0f);
    EXPECT_EQ(b.dS(501, 5), 0.0f);
    EXPECT_EQ(b.S(503, 1), 0.0f);
    EXPECT_EQ(b.dS(503, 1), 0.0f);
  }
}

TEST(ANDRITZ_GOV2, GateCurveInverseAtItsEdges) {
  struct Row {
    float preset, G;
  } rows[] = {
      {-0.1f, -0.05f},                           // below 0: GMIN
      {1.5f, 1.0f},                              // above GC5 and outside every segment: G5
      {0.03125f, (0.03125f * 0.125f) / 0.0625f}, // between 0 and GC0: product first
      {0.0625f, 0.125f},                         // GC0 itself: the first segment
      {0.3125f, 0.375f},
  };
  for (const Row &r : rows) {
    Bench b([](Case &c) { con_of(c, 503, GMIN) = -0.05f; });
    b.initialise_at({{503, r.preset}});
    EXPECT_EQ(b.S(503, 9), r.G) << r.preset;
    b.e.call(b.gov(503), 3);
    if (r.preset >= 0.0f && r.preset <= 1.0f) {
      EXPECT_NEAR(b.V(503, 3), r.preset, 1e-7f) << r.preset;
    }
  }
}

TEST(ANDRITZ_GOV2, DegenerateCurvePointsGiveOrdinatesNotNaN) {
  // A zero first gate point below a negative GMIN, and two equal first linearisation abscissae.
  Bench b([](Case &c) {
    con_of(c, 501, GMIN) = -0.1f;
    con_of(c, 501, G0) = 0.0f;
    con_of(c, 501, LX0) = 0.125f; // LX0 = LX1
  });
  b.initialise_at({{501, 0.4375f}});
  STATE(b.gov(501).K + 9) = -0.05f;
  b.e.call(b.gov(501), 3);
  EXPECT_EQ(b.V(501, 3), 0.0625f); // the first ordinate GC0
  STATE(b.gov(501).K + 7) = 0.125f;
  STATE(b.gov(501).K + 9) = 0.0f;
  b.V(501, 4) = 0.0f;
  b.derivative(501);
  // lin(0.125) on the zero-width first segment gives its upper ordinate LY1 = 0.09375.
  EXPECT_EQ(b.V(501, 4), 0.09375f);
}

TEST(ANDRITZ_GOV2, LinearisationSwitchesAtItsPowerThreshold) {
  Bench b;
  b.initialise_at({{501, 0.4375f}});
  ASSERT_EQ(b.S(501, 7), 0.53125f);
  for (float pelec : {0.001f, std::nextafter(0.001f, 0.0f)}) {
    PELEC(b.mc(501)) = pelec;
    STATE(b.gov(501).K + 9) = 0.5f;
    b.V(501, 4) = 0.0f;
    b.derivative(501);
    // Delivering (>= 0.001) the curve gives 0.5, the gate; below it the demand is S7 itself.
    EXPECT_EQ(b.V(501, 4), pelec >= 0.001f ? 0.0f : 0.03125f) << pelec;
  }
}

TEST(ANDRITZ_GOV2, OffLineAndTheOpeningLimits) {
  struct Row {
    int numtrm;
    float apmin;
    float end; // the gate after 10 s
  } rows[] = {{-1, 0.0f, 0.0f}, {0, 0.0f, 0.5f}, {-1, 0.25f, 0.25f}};
  for (const Row &r : rows) {
    Bench b([&](Case &c) { con_of(c, 501, APMIN) = r.apmin; });
    b.initialise_at({{501, 0.4375f}});
    b.script = [&](int) { NUMTRM(b.mc(501)) = r.numtrm; };
    float last = b.S(501, 9);
    for (int i = 0; i < 1000; ++i) {
      b.step();
      ASSERT_GE(b.S(501, 9) - last, -0.125f * 0.01f * 1.0001f) << i;
      last = b.S(501, 9);
    }
    EXPECT_NEAR(b.S(501, 9), r.end, 1e-4f) << r.numtrm << " " << r.apmin;
    EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  }
}

TEST(ANDRITZ_GOV2, RecordReadsBack) {
  Bench b;
  b.initialise();
  b.e.call(b.gov(503), 6);
  ASSERT_EQ(b.report.size(), 15u); // header, MODO, 11 lines of 5 CONs, 1 of 1, "/"
  EXPECT_EQ(b.report[0], "    503 'USRMDL' 1 'ANDRITZ_GOV2' 5 0    1 56 10 6");
  std::string text;
  for (const std::string &l : b.report) text += l + "\n";
  const std::vector<Record> back = parse_records(text, "record");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].icon, std::vector<int>{2});
  EXPECT_EQ(back[0].con, b.c.records[2].con);
}

TEST(ANDRITZ_GOV2, DataCheckRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char *name;
    std::vector<std::pair<int, float>> set;
    std::vector<std::string> lines;
  } rows[] = {
      {"all clear", {}, {}},
      {"GMAX = GMIN", {{GMAX, 0.0f}}, {" GMAX  =      0.0000", " GMIN  =      0.0000"}},
      {"a NaN fails", {{TP, nan}}, {" TP    =         NaN"}},
      {"rating as used", {{TRATE, 0.0f}}, {}},
      {"negative rating", {{TRATE, -5.0f}}, {" TRATE =     -5.0000"}},
      {"ramp order",
       {{RPREF, -1.0f}, {RGCMD, -2.0f}, {RGREF, -3.0f}},
       {" RPREF    =     -1.0000", " RGREF    =     -3.0000", " RGCMD    =     -2.0000"}},
      {"bounds",
       {{APMAX, -1.0f}, {APMIN, 0.5f}, {VCL, 0.5f}},
       {" APMAX =     -1.0000", " APMIN =      0.5000", " VCL   =      0.5000"}},
      {"negatives",
       {{TMF, -1.0f}, {TDSV, -1.0f}},
       {" TMF    =     -1.0000", " TDSV  =     -1.0000"}},
  };
  for (const Row &r : rows) {
    Bench b;
    for (const auto &[n, v] : r.set) b.con(501, n) = v;
    NUMTRM(b.mc(501)) = -1; // the check tests the stored APMAX, on line or not
    b.e.call(b.gov(501), 7);
    if (r.lines.empty()) {
      EXPECT_EQ(b.report, (std::vector<std::string>{
                              "", " ANDRITZ_GOV2 en la barra     501 [GOV2 U1     13.800] "
                                  "máquina 1  no se detectaron parámetros sospechosos."}))
          << r.name;
      continue;
    }
    std::vector<std::string> head = {"", "", " BUS    501  MACHINE 1 :"};
    head.insert(head.end(), r.lines.begin(), r.lines.end());
    ASSERT_GT(b.report.size(), head.size()) << r.name;
    EXPECT_EQ(std::vector<std::string>(b.report.begin(), b.report.begin() + head.size()), head)
        << r.name;
    const std::vector<std::string> tail(b.report.begin() + head.size(), b.report.end());
    b.report.clear();
    b.e.call(b.gov(501), 5);
    EXPECT_EQ(tail, b.report) << r.name;
  }
  Bench b;
  b.con(501, GMAX) = 0.0f;
  b.e.docuhd = 1;
  b.e.call(b.gov(501), 5);
  b.e.call(b.gov(501), 7);
  EXPECT_TRUE(b.report.empty());
}

TEST(ANDRITZ_GOV2, DescriptionsWithoutACase) {
  Library lib{ZOV_LIBRARY};
  Engine e;
  std::vector<std::string> cons, icons;
  Engine::describe(lib.bind("ANDRITZ_GOV2"), cons, icons);
  EXPECT_EQ(cons.size(), 56u);
  EXPECT_EQ(icons.size(), 1u);
}
