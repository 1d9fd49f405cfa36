// The hydraulic plant model through the stand-in engine: unit set-up and gate hand-over, the
// steady state, the water column and its sub-steps, unit power and status, the lookups and their
// messages, the texts, and the slot confinement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// A plant record: the counts follow from the number of units n.
std::string usrmsc(const std::string &name, int n, const std::string &units,
                   const std::string &cons) {
  return "1 'USRMSC' '" + name + "' 512 0 " + std::to_string(4 * n + 1) + " " +
         std::to_string(4 * n + 6) + " " + std::to_string(n + 2) + " " + std::to_string(n + 3) +
         " " + std::to_string(n) + " " + units + " " + cons + " /\n";
}

// The plant of the worked example: H0 1, fpt 0.02, fpp 0.03; a unit with Tw 1, qNL 0.1, At 1,
// Dt 0.5.
const char *kPlantCons = "1.0 2.0 0.02 100.0 0.5 0.03";
const char *kUnitCons = "1.0 0.1 1.0 0.5";
// Its reference head, 1 - ((fpt + fpp) N) N for one unit.
const float kHr = 1.0f - ((0.02f + 0.03f) * 1.0f) * 1.0f;

// Machines 101 "1", 102 "2", 103 "3" on a 100 MVA base, each with a TEST_GATE governor whose
// CONs are given, and the plant records after them.
struct Bench {
  Library lib{ZOV_LIBRARY};
  Library peers{ZOV_TEST_MODELS};
  Engine e;
  std::vector<std::string> progress;
  std::vector<std::string> report;

  Bench(const std::string &plants, std::vector<float> mw = {80.0f, 50.0f, 30.0f},
        const std::string &gov_cons = "-1 -1", bool governors = true) {
    Case c;
    c.buses = {{101, "UNO", 13.8f, 2}, {102, "DOS", 13.8f, 2}, {103, "TRES", 13.8f, 2}};
    std::string recs;
    for (int k = 0; k < 3; ++k) {
      Machine m;
      m.bus = 101 + k;
      m.id = std::to_string(k + 1);
      m.p = mw[static_cast<size_t>(k)];
      m.mbase = 100.0f;
      c.machines.push_back(m);
      if (governors)
        recs += std::to_string(m.bus) + " 'USRMDL' " + m.id + "  'TEST_GATE' 5 0 0 2 0 5  " +
                gov_cons + " /\n";
    }
    c.records = parse_records(recs + plants, "plant test");
    e.progress = [this](const std::string &l) { progress.push_back(l); };
    e.report = [this](const std::string &l) { report.push_back(l); };
    e.load(c, lib, &peers);
    DELT = 0.01f;
  }
  Instance &plant() {
    for (Instance &i : e.instances())
      if (i.record->plant) return i;
    throw std::runtime_error("no plant");
  }
  Instance &gov(int mc) {
    for (Instance &i : e.instances())
      if (!i.record->plant && i.mc == mc) return i;
    throw std::runtime_error("no governor");
  }
  int K() { return plant().K; }
  int L() { return plant().L; }
  int M() { return plant().M; }
  float q(int i) { return STATE(K() + 1 + i); }
  int status(int i) { return INTICN(M() + 4 * i - 2); }
  float &gate(int mc) { return VAR(gov(mc).L + 3); }
};

std::string one_unit(const std::string &name = "CH_RIDEVOZAD", const std::string &y = "-1") {
  return usrmsc(name, 1, "101 '1' 3 " + y, std::string(kPlantCons) + "  " + kUnitCons);
}

std::string three_units(const std::string &u2 = "102 '2' 3 -1") {
  return usrmsc("CH_RIDEVOZAD", 3, "101 '1' 3 -1  " + u2 + "  103 '3' 3 -1",
                std::string(kPlantCons) + "  " + kUnitCons + "  1.5 0.08 1.2 0.4  " +
                    "0.8 0.05 0.9 0.3");
}

} // namespace

// ---- Set-up and initial steady state ----------------------------------------------------------

TEST(Plant, WorkedExampleSetUp) {
  Bench b(one_unit());
  b.e.initialise();
  const int K = b.K(), L = b.L();
  // One unit of 80 MW on 100 MVA: W = 0.9, the cubic's largest root, not a smaller one.
  EXPECT_NEAR(VAR(L), 0.9557f, 5e-5f);
  const float h0 = VAR(L);
  EXPECT_NEAR(h0 * h0 * h0 - h0 * h0 + 0.05f * 0.81f, 0.0f, 1e-6f);
  EXPECT_NEAR(b.q(1), 0.9418f, 5e-5f);
  EXPECT_EQ(b.q(1), (0.8f / 1.0f + 0.1f) / h0);
  EXPECT_EQ(STATE(K), b.q(1));
  EXPECT_EQ(VAR(L + 1), b.q(1));
  EXPECT_NEAR(STATE(K + 1), 0.9823f, 5e-5f);
  EXPECT_EQ(STATE(K + 1), 1.0f - (0.02f * b.q(1)) * b.q(1));
  // Junction factor Twp/(Twp/Tw + 1).
  EXPECT_EQ(VAR(L + 2), 0.5f / (0.5f * 1.0f + 1.0f));
  // The gate preset in the governor's cell, which its initialisation takes.
  EXPECT_NEAR(b.gate(1), 0.9390f, 5e-5f);
  EXPECT_EQ(b.gate(1), std::sqrt(kHr / h0) * b.q(1));
  EXPECT_EQ(VAR(b.gov(1).L), b.gate(1));
  EXPECT_EQ(PMECH(1), 0.8f);
  EXPECT_EQ(b.status(1), 1);
  EXPECT_EQ(INTICN(b.M() + 1), 1);              // the unit's machine
  EXPECT_EQ(INTICN(b.M() + 3), b.gov(1).L + 3); // its gate cell
  EXPECT_TRUE(b.progress.empty());
}

TEST(Plant, StatusAtStartFollowsTheMachinePower) {
  // -5 MW held negative, -0.00005 MW stopped, 0 MW generating at no load.
  struct Row {
    float mw;
    int status;
    float pmech;
  } rows[] = {{-5.0f, -1, -0.05f}, {-0.00005f, 0, 0.123f}, {0.0f, 1, 0.0f}};
  for (const Row &r : rows) {
    Bench b(one_unit("CH_RIDEVOZAD", "4"), {r.mw, 50.0f, 30.0f});
    PMECH(1) = 0.123f;
    b.e.call(b.plant(), 4);
    EXPECT_EQ(b.status(1), r.status) << r.mw;
    EXPECT_EQ(PMECH(1), r.pmech) << r.mw;
    EXPECT_EQ(VAR(b.gov(1).L + 4), 1.0f) << r.mw; // the deflector preset, whatever the status
    if (r.status == 1) {
      EXPECT_EQ(b.q(1), 0.1f / VAR(b.L()));
      EXPECT_GT(b.gate(1), 0.0f);
    } else {
      EXPECT_EQ(b.q(1), 0.0f);
      EXPECT_EQ(b.gate(1), 0.0f);
      EXPECT_EQ(VAR(b.L()), 1.0f); // W = 0: the steady head is H0
    }
  }
}

TEST(Plant, NoUnits) {
  Bench b(usrmsc("CH_VOZO", 0, "", kPlantCons));
  NINTEG = 0;
  b.e.initialise();
  EXPECT_EQ(NINTEG, b.K() + 1);
  EXPECT_EQ(VAR(b.L() + 2), 0.5f);
  EXPECT_EQ(VAR(b.L()), 1.0f);
  EXPECT_EQ(STATE(b.K()), 0.0f);
  EXPECT_EQ(VAR(b.L() + 1), 0.0f);
  EXPECT_EQ(STATE(b.K() + 1), 1.0f);
  EXPECT_TRUE(b.progress.empty());
}

TEST(Plant, InitialisationFollowsTheMachinesPowerNow) {
  Bench b(one_unit());
  b.e.call_all(4);
  const float h0 = VAR(b.L()), gate = b.gate(1);
  PMECH(1) = 0.5f;
  b.e.call(b.plant(), 1);
  EXPECT_LT(b.q(1), 0.9f);
  EXPECT_EQ(STATE(b.K()), b.q(1));
  EXPECT_EQ(STATE(b.K() + 1), 1.0f - (0.02f * b.q(1)) * b.q(1));
  EXPECT_EQ(VAR(b.L()), h0); // the set-up's values stay
  EXPECT_EQ(b.gate(1), gate);
}

TEST(Plant, SetUpWithoutASteadyStatePoursNoNaN) {
  // Data the water column has no steady state for: the plant writes numbers only, into its own
  // cells, the machine's PMECH and the governor's gate.
  struct Row {
    const char *what;
    std::string cons;
    float mw;
    float h0;  // the steady head taken
    bool rest; // started at rest: no flow, closed gate
  } rows[] = {
      // A load the column cannot carry: the head of its largest load, 2 H0/3.
      {"overload", std::string(kPlantCons) + "  " + kUnitCons, 500.0f, 2.0f / 3.0f, false},
      {"H0 = 0", "0.0 2.0 0.02 100.0 0.5 0.03  " + std::string(kUnitCons), 80.0f, 0.0f, true},
      {"H0 < 0", "-1.0 2.0 0.02 100.0 0.5 0.03  " + std::string(kUnitCons), 80.0f, -1.0f, true},
      {"At = 0", std::string(kPlantCons) + "  1.0 0.1 0.0 0.5", 80.0f, 1.0f, true},
      // hr < 0 (losses of 1.1 for one unit): flows, but no gate passes them.
      {"hr < 0", "1.0 2.0 0.5 100.0 0.5 0.6  " + std::string(kUnitCons), 80.0f, 2.0f / 3.0f, false},
      // A branch without water inertia holds its flow.
      {"Tw = 0", std::string(kPlantCons) + "  0.0 0.1 1.0 0.5", 80.0f, 0.9557f, false},
  };
  for (const Row &r : rows) {
    Bench b(usrmsc("CH_RIDEVOZAD", 1, "101 '1' 3 -1", r.cons), {r.mw, 50.0f, 30.0f});
    b.e.confine = true;
    b.e.initialise();
    EXPECT_NEAR(VAR(b.L()), r.h0, 1e-4f) << r.what;
    if (r.rest) {
      EXPECT_EQ(b.q(1), 0.0f) << r.what;
      EXPECT_EQ(STATE(b.K() + 1), r.h0) << r.what;
      EXPECT_EQ(b.gate(1), 0.0f) << r.what;
    } else {
      EXPECT_GT(b.q(1), 0.0f) << r.what;
    }
    const float q0 = b.q(1);
    for (int n = 0; n < 20; ++n) b.e.step();
    if (std::string(r.what) == "Tw = 0") {
      EXPECT_EQ(b.q(1), q0);
    }
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(STATE(b.K() + k))) << r.what << k;
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(VAR(b.L() + k))) << r.what << k;
    EXPECT_TRUE(std::isfinite(PMECH(1))) << r.what;
    EXPECT_TRUE(std::isfinite(b.gate(1))) << r.what;
    EXPECT_TRUE(b.e.violations.empty()) << r.what;
  }
}

// ---- Water column ------------------------------------------------------------------------------

TEST(Plant, SteadyStateHoldsForTwentySeconds) {
  // Two generating units and one held at its negative power, gates held by their governors.
  Bench b(three_units(), {80.0f, 50.0f, -5.0f});
  b.e.initialise();
  const int K = b.K(), L = b.L();
  std::vector<float> s0;
  for (int k = K; k < K + 5; ++k) s0.push_back(STATE(k));
  // One derivative step at the steady state: derivatives 0 up to rounding, no sub-steps.
  for (int k = K; k < K + 5; ++k) STORE(k) = STATE(k);
  b.e.call(b.plant(), 2);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(DSTATE(K + k), 0.0f, 1e-6f) << k;
    EXPECT_EQ(STATE(K + k), s0[static_cast<size_t>(k)]) << k;
  }
  EXPECT_EQ(VAR(L + 1), STATE(K + 2) + STATE(K + 3) + STATE(K + 4));
  for (int n = 0; n < 2000; ++n) b.e.step();
  EXPECT_NEAR(TIME, 20.0f, 1e-3f);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(STATE(K + k), s0[static_cast<size_t>(k)], 1e-5f) << k;
  EXPECT_NEAR(PMECH(1), 0.8f, 1e-5f);
  EXPECT_NEAR(PMECH(2), 0.5f, 1e-5f);
  EXPECT_EQ(PMECH(3), -0.05f);
  EXPECT_EQ(b.status(3), -1);
  EXPECT_EQ(b.q(3), 0.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(VAR(L + 2 + i), 0.0f, 1e-5f) << i;
}

TEST(Plant, SubStepsAboveOnePercentOnly) {
  // No units: the conduit's derivative is (H0 - hch)/Twt with fpt 0; at Qt = 1, DELT 0.01 and a
  // derivative of exactly 1 the step ratio is exactly 0.01; one ulp more of H0 passes it.
  for (const bool above : {false, true}) {
    const float H0 = above ? std::nextafter(1.5f, 2.0f) : 1.5f;
    char cons[128];
    std::snprintf(cons, sizeof cons, "%.9g 1.0 0.0 1000.0 0.5 0.0", static_cast<double>(H0));
    Bench b(usrmsc("CH_VOZO", 0, "", cons));
    b.e.call_all(4);
    const int K = b.K();
    STATE(K) = STORE(K) = 1.0f;
    STATE(K + 1) = STORE(K + 1) = 0.5f;
    b.e.call(b.plant(), 2);
    const float d = (H0 - 0.5f) / 1.0f;
    ASSERT_EQ(std::fabs((DELT * d) / 1.0f) > 0.01f, above);
    if (!above) {
      EXPECT_EQ(DSTATE(K), 1.0f);
      EXPECT_EQ(STATE(K), 1.0f);
      EXPECT_EQ(DSTATE(K + 1), 1.0f / 1000.0f);
      continue;
    }
    // Ten advances of a tenth of the step, each from a new evaluation; then both states are
    // handed over settled.
    float Qt = 1.0f, hch = 0.5f;
    for (int n = 0; n < 10; ++n) {
      const float dQt = ((H0 - hch) - (std::fabs(Qt) * 0.0f) * Qt) / 1.0f;
      const float dh = (Qt - 0.0f) / 1000.0f;
      Qt = (DELT * dQt) / 10.0f + Qt;
      hch = (DELT * dh) / 10.0f + hch;
    }
    EXPECT_EQ(STATE(K), Qt);
    EXPECT_EQ(STATE(K + 1), hch);
    for (int k = K; k <= K + 1; ++k) {
      EXPECT_EQ(STORE(k), STATE(k));
      EXPECT_EQ(DSTATE(k), 0.0f);
    }
  }
}

TEST(Plant, ClosedGateFlowDecays) {
  Bench b(one_unit());
  b.e.initialise();
  const int gk = b.gov(1).J;
  CON(gk) = 0.001f; // the governor closes the gate to the floor: closed
  float q = b.q(1);
  b.e.step();
  // The closed-gate derivative keeps the full step, so each sub-step takes a tenth of the flow.
  for (int n = 0; n < 10; ++n) q = (DELT * (q / (-DELT))) / 10.0f + q;
  EXPECT_EQ(b.q(1), q);
  EXPECT_NEAR(q, std::pow(0.9f, 10.0f) * 0.9418f, 1e-4f);
  for (int k = b.K(); k <= b.K() + 2; ++k) {
    EXPECT_EQ(STORE(k), STATE(k)) << k; // every state sub-stepped together
    EXPECT_EQ(DSTATE(k), 0.0f) << k;
  }
  // Still running on the gate floor: unit head hr (q/0.001)^2.
  EXPECT_EQ(b.status(1), 1);
  const float r = q / 0.001f;
  EXPECT_EQ(PMECH(1), 1.0f * ((((q * kHr) * r) * r) * 1.0f - 0.1f) - (0.5f * 0.0f) * 0.001f);
  int steps = 1;
  while (b.status(1) == 1 && steps < 20) {
    b.e.step();
    ++steps;
  }
  EXPECT_EQ(steps, 7);
  EXPECT_LE(b.q(1), 0.001f);
  EXPECT_EQ(PMECH(1), -0.1f);
  const float held = b.q(1);
  b.e.step();
  EXPECT_EQ(b.q(1), held);
  EXPECT_EQ(b.status(1), 0);
}

TEST(Plant, StoppedBranchCarriesTheJunctionDrop) {
  // Unit 1 generating, unit 2 stopped: Y = (c/(1 - c/Tw2)) D1/Tw1.
  Bench b(usrmsc("CH_RIDEVOZAD", 2, "101 '1' 3 -1  102 '2' 3 -1",
                 std::string(kPlantCons) + "  " + kUnitCons + "  2.0 0.1 1.0 0.5"),
          {80.0f, -0.00005f, 0.0f});
  b.e.initialise();
  const int K = b.K(), L = b.L();
  b.gate(1) = 0.8f; // the gate closes from its preset, about 0.862
  STORE(K + 2) = STATE(K + 2);
  b.e.call(b.plant(), 2);
  const float c = VAR(L + 2);
  EXPECT_EQ(c, 0.5f / (0.5f * (1.0f + 0.5f) + 1.0f));
  const float D1 = VAR(L + 3);
  const float Y = (c / (1.0f - 0.5f * c)) * (D1 / 1.0f);
  EXPECT_EQ(VAR(L + 4), Y);
  EXPECT_EQ(DSTATE(K + 3), 0.0f);
  EXPECT_NEAR(DSTATE(K + 2), (D1 - Y) / 1.0f, 1e-6f);
  EXPECT_LT(DSTATE(K + 2), 0.0f); // a closing gate slows the flow
}

// ---- Unit power and status ---------------------------------------------------------------------

TEST(Plant, UnitPowerOfTheWorkedExample) {
  constexpr float kFormula = -2.0f; // the running power's formula, evaluated here
  struct Row {
    float speed, deflector;
    bool set; // gate and flow set as below, else as the initialisation left them
    float gate, q;
    int status_before;
    float pmech;
    int status_after;
  } rows[] = {
      {0.0f, -1, false, 0, 0, 1, 0.8f, 1},                // at the preset: the initial power
      {-0.01f, -1, false, 0, 0, 1, 0.8047f, 1},           // a negative deviation raises it
      {0.0f, 0.9f, false, 0, 0, 1, 0.7100f, 1},           // the deflector weights head and flow
      {0.0f, -1, true, 0.0f, 0.01f, 1, 0.85f, 1},         // closed gate with flow: unit head 95
      {0.0f, -1, true, 0.001f, 0.0011f, 1, kFormula, 1},  // the floor, flow above it: runs on
      {0.0f, -1, true, -0.5f, 0.5f, 1, kFormula, 1},      // a negative gate is the floor
      {0.0f, -1, true, 0.001f, 0.001f, 1, -0.1f, 0},      // both at the floor: stops
      {0.0f, -1, true, 0.001f, 0.0009f, 0, -0.1f, 0},     // a gate at the floor does not start it
      {0.0f, -1, true, 0.0011f, 0.0009f, 0, kFormula, 1}, // just above: starts, power at once
  };
  for (const Row &r : rows) {
    Bench b(one_unit("CH_RIDEVOZAD", r.deflector >= 0.0f ? "4" : "-1"), {80.0f, 50.0f, 30.0f},
            "-1 " + std::to_string(r.deflector));
    b.e.initialise();
    SPEED(1) = r.speed;
    if (r.set) {
      b.gate(1) = r.gate;
      STATE(b.K() + 2) = r.q;
    }
    INTICN(b.M() + 2) = r.status_before;
    b.e.call(b.plant(), 3);
    EXPECT_EQ(b.status(1), r.status_after) << r.gate << " " << r.q;
    if (r.pmech != kFormula) {
      EXPECT_NEAR(PMECH(1), r.pmech, 5e-5f) << r.gate << " " << r.q;
    } else {
      const float g = r.gate > 0.001f ? r.gate : 0.001f, rr = r.q / g;
      EXPECT_EQ(PMECH(1), 1.0f * ((((r.q * kHr) * rr) * rr) * 1.0f - 0.1f)) << r.gate;
    }
  }
}

TEST(Plant, HeldUnitKeepsItsPower) {
  Bench b(one_unit(), {-5.0f, 50.0f, 30.0f}, "0.7 -1");
  b.e.initialise();
  for (int n = 0; n < 5; ++n) b.e.step();
  EXPECT_EQ(b.gate(1), 0.7f);
  EXPECT_EQ(b.status(1), -1);
  EXPECT_EQ(PMECH(1), -0.05f);
  EXPECT_EQ(b.q(1), 0.0f);
}

// ---- Lookups -----------------------------------------------------------------------------------

TEST(Plant, UnresolvedUnitsAreStoppedAndOnlyMachineLookupsReported) {
  struct Row {
    const char *unit2;   // the second unit's record line
    const char *failing; // a lookup the engine fails for every unit
    int stopped;         // units left unresolved: 2 for unit 2 alone, 0 for all
    std::vector<std::string> messages;
  } rows[] = {
      {"999 '2' 3 -1", "", 2, {"", " INICIALIZACION CH_RIDEVOZAD, BUS    999 NO ENCONTRADO."}},
      {"102 'ABCDEFGHIJKL' 3 -1",
       "",
       2,
       {"", " INICIALIZACION CH_RIDEVOZAD, MAQUINA EN BUS    102, ID = AB NO ENCONTRADA."}},
      {"102 '9' 3 -1",
       "",
       2,
       {"", " INICIALIZACION CH_RIDEVOZAD, MAQUINA EN BUS    102, ID = 9  NO ENCONTRADA."}},
      {"102 '2' 3 -1", "MACIND", 0, {}},
      {"102 '2' 3 -1", "MDLIND", 0, {}},
      {"102 '2' 3 -1",
       "MACDAT",
       0,
       {"", " INICIALIZACION CH_RIDEVOZAD, BUS    101 NO ENCONTRADO.", "",
        " INICIALIZACION CH_RIDEVOZAD, BUS    102 NO ENCONTRADO.", "",
        " INICIALIZACION CH_RIDEVOZAD, BUS    103 NO ENCONTRADO."}},
  };
  for (const Row &r : rows) {
    Bench b(three_units(r.unit2));
    if (*r.failing) b.e.failing_lookups.insert(r.failing);
    for (int mc = 1; mc <= 3; ++mc) PMECH(mc) = 0.25f;
    b.e.call_all(4);
    b.e.failing_lookups.clear();
    b.e.call_all(1);
    EXPECT_EQ(b.progress, r.messages) << r.unit2 << r.failing;
    float Qt = 0.0f;
    for (int i = 1; i <= 3; ++i) {
      const bool unresolved = r.stopped == 0 || r.stopped == i;
      EXPECT_EQ(b.status(i), unresolved ? 0 : 1) << r.unit2 << r.failing << i;
      EXPECT_EQ(INTICN(b.M() + 4 * i - 3), unresolved ? 0 : i) << i;
      if (unresolved) {
        EXPECT_EQ(b.q(i), 0.0f) << i;
        EXPECT_EQ(PMECH(i), 0.25f) << i; // not written
        EXPECT_EQ(b.gate(i), 0.0f) << i; // no preset
      }
      Qt = Qt + b.q(i);
    }
    EXPECT_EQ(STATE(b.K()), Qt);
    // The unresolved unit's branch still enters the junction factor.
    EXPECT_EQ(VAR(b.L() + 2), 0.5f / (0.5f * ((1.0f / 1.0f + 1.0f / 1.5f) + 1.0f / 0.8f) + 1.0f));
    // Left alone by the output step.
    for (int mc = 1; mc <= 3; ++mc) PMECH(mc) = 0.25f;
    b.e.call(b.plant(), 3);
    for (int i = 1; i <= 3; ++i) {
      if (r.stopped == 0 || r.stopped == i) {
        EXPECT_EQ(PMECH(i), 0.25f) << i;
      }
    }
  }
}

TEST(Plant, OffsetsThatNameNoCellAreRefused) {
  // A negative gate offset, a deflector offset below -1, an offset past the engine's VAR cells:
  // the unit is unresolved and nothing is written through them.
  for (const char *unit :
       {"101 '1' -1 -1", "101 '1' 3 -2", "101 '1' 100000 -1", "101 '1' 3 100000"}) {
    Bench b(usrmsc("CH_RIDEVOZAD", 1, unit, std::string(kPlantCons) + "  " + kUnitCons));
    b.e.confine = true;
    PMECH(1) = 0.25f;
    b.e.initialise();
    for (int n = 0; n < 3; ++n) b.e.step();
    EXPECT_TRUE(b.e.violations.empty()) << unit;
    EXPECT_EQ(b.status(1), 0) << unit;
    EXPECT_EQ(PMECH(1), 0.25f) << unit;
    EXPECT_TRUE(b.progress.empty()) << unit;
  }
}

TEST(Plant, OffsetsPastAKnownGovernorsBlockAreRefused) {
  // An injector and deflector governor of six VAR cells at machine 1, the next model's cells
  // right after them: a gate or deflector offset of 6 names no cell of the governor, and the unit
  // is unresolved without a word. The same offsets inside its block pass, also when the engine
  // cannot name the governor.
  const std::string reivax =
      "101 'USRMDL' 1 'GOV_REIVAX_RTVX' 5 0 0 74 12 6\n"
      "0.0 -0.01 0.01 0.0002 0.3 0.1 5.0 -0.05 0.05 0.04 0.3 6.0 8.0 1.05 -0.05\n"
      "3.0 0.8 -0.3 0.3 6.0 -0.2 0.2 1.2 0.05 0.12 2.5 0.6 -0.4 0.4 5.0 -0.1 0.08 0.04 0.1\n"
      "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0  0.0 0.05 0.12 0.22 0.35 0.48 0.62 0.76 0.88 1.0\n"
      "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0  0.04 0.11 0.2 0.31 0.43 0.55 0.67 0.79 0.9 1.0 /\n"
      "102 'USRMDL' 2 'TEST_GATE' 5 0 0 2 0 5 -1 -1 /\n";
  struct Row {
    const char *unit;
    const char *failing;
    int status;
  } rows[] = {{"101 '1' 6 -1", "", 0},
              {"101 '1' 3 6", "", 0},
              {"101 '1' 3 4", "", 1},
              {"101 '1' 3 4", "MDLNAM", 1}};
  for (const Row &r : rows) {
    Bench b(reivax + usrmsc("CH_RIDEVOZAD", 1, r.unit, std::string(kPlantCons) + "  " + kUnitCons),
            {80.0f, 50.0f, 30.0f}, "-1 -1", false);
    b.e.confine = true;
    if (*r.failing) b.e.failing_lookups.insert(r.failing);
    PMECH(1) = 0.25f;
    b.e.call(b.plant(), 4);
    EXPECT_TRUE(b.e.violations.empty()) << r.unit << " " << b.e.violations.front();
    EXPECT_EQ(b.status(1), r.status) << r.unit << r.failing;
    EXPECT_EQ(INTICN(b.M() + 1), r.status) << r.unit << r.failing; // the unit's machine, or 0
    EXPECT_EQ(PMECH(1), r.status ? 0.8f : 0.25f) << r.unit << r.failing;
    EXPECT_EQ(VAR(b.gov(2).L), 0.0f) << r.unit; // the next model's first cell
    EXPECT_TRUE(b.progress.empty()) << r.unit;
  }
}

// ---- Slot confinement, with the writes into the governors' cells ------------------------------

TEST(Plant, WritesOnlyItsSlotItsMachinesAndItsGovernorsCells) {
  Bench b(three_units("102 '2' 3 4"), {80.0f, 50.0f, -5.0f}, "-1 -1");
  b.e.confine = true;
  b.e.initialise();
  EXPECT_EQ(VAR(b.gov(2).L + 4), 1.0f); // the deflector preset
  for (int n = 0; n < 50; ++n) b.e.step();
  CON(b.gov(1).J) = 0.0f; // unit 1 closes and stops
  for (int n = 0; n < 50; ++n) b.e.step();
  EXPECT_EQ(b.status(1), 0);
  for (int mode : {5, 6, 7, 8, 0}) b.e.call(b.plant(), mode);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
}

// ---- Texts -------------------------------------------------------------------------------------

namespace {

std::string joined(const std::vector<std::string> &lines) {
  std::string t;
  for (const std::string &l : lines) t += l + "\n";
  return t;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

} // namespace

TEST(Plant, RecordsAreExactAndReadBack) {
  struct Row {
    std::string plant;
    std::vector<std::string> lines;
  } rows[] = {
      {usrmsc("CH_RIDEVOZAD", 0, "", kPlantCons),
       {"", "      1 'USRMSC' 'CH_RIDEVOZAD' 512 0       1   6   2   3", "      0",
        "   1.0000       2.0000      0.20000E-01   100.00      0.50000      0.30000E-01", "/"}},
      {usrmsc("CH_DAVUVERERE", 3, "101 '1' 3 -1  102 'G2' 3 4  103 '3' 1 -1",
              std::string(kPlantCons) + "  1.0 0.1 1.0 0.5  1.5 0.08 1.2 0.4  0.8 0 123456 -0.05"),
       {"", "      1 'USRMSC' 'CH_DAVUVERERE' 512 0      13  18   5   6", "      3",
        "    101  '1 '  3 -1", "    102  'G2'  3  4", "    103  '3 '  1 -1",
        "   1.0000       2.0000      0.20000E-01   100.00      0.50000      0.30000E-01",
        "   1.0000      0.10000       1.0000      0.50000    ",
        "   1.5000      0.80000E-01   1.2000      0.40000    ",
        "  0.80000       0.0000      0.12346E+06 -0.50000E-01", "/"}},
  };
  for (const Row &r : rows) {
    Bench b(r.plant, {80.0f, 50.0f, 30.0f}, "-1 -1", false);
    b.e.initialise(); // a record written during a run shows the same data
    b.e.call(b.plant(), 6);
    EXPECT_EQ(b.report, r.lines);
    const std::vector<Record> back = parse_records(joined(b.report), "record");
    ASSERT_EQ(back.size(), 1u);
    const Record &was = *b.plant().record, &is = back[0];
    EXPECT_TRUE(is.plant);
    EXPECT_EQ(is.model, was.model);
    EXPECT_EQ(is.instance, was.instance);
    EXPECT_EQ(is.type, 512);
    EXPECT_EQ(std::vector<int>({is.ni, is.nc, is.ns, is.nv}),
              std::vector<int>({was.ni, was.nc, was.ns, was.nv}));
    EXPECT_EQ(is.icon, was.icon);
    ASSERT_EQ(is.chricn.size(), was.chricn.size());
    for (size_t k = 0; k < is.chricn.size(); ++k) EXPECT_EQ(trimmed(is.chricn[k]), was.chricn[k]);
    // Every CON of five significant digits or fewer reads back as it was; 123456 as G13.5 shows.
    std::vector<float> con = was.con;
    if (con.size() > 16) con[16] = 123460.0f;
    EXPECT_EQ(is.con, con);
  }
}

TEST(Plant, DescriptionsPerEntry) {
  // The texts are the describe golden files'; here each entry's count of its own units, whatever
  // a slot's N, and the one-byte "º" of the second pair's "Nº" in what the model writes.
  const Library lib(ZOV_LIBRARY);
  std::vector<std::string> cons, icons;
  for (const auto &[name, units] :
       std::vector<std::pair<const char *, size_t>>{{"CH_RIDEVOZAD", 3},
                                                    {"CH_VOZO", 2},
                                                    {"CH_DAVUVERERE", 4},
                                                    {"CH_ZIV_IDEDE_34", 2},
                                                    {"CH_RODUZ_U34", 2}}) {
    Engine::describe(lib.bind(name), cons, icons);
    EXPECT_EQ(cons.size(), 4 * units + 6) << name;
    EXPECT_EQ(icons.size(), 4 * units + 1) << name;
  }
  ASSERT_EQ(icons.size(), 9u);
  EXPECT_EQ(icons[3][6], '\xBA') << icons[3];
}

TEST(Plant, CheckWithAZeroTurbineGain) {
  const std::string at0 = std::string(kPlantCons) + "  1.0 0.1 0.0 0.5";
  enum Closing { None, Report, AllClear };
  struct Row {
    std::string plant;
    int docuhd;
    std::vector<std::string> lines; // the failing rules' lines
    Closing closing;
  } rows[] = {
      {usrmsc("CH_RIDEVOZAD", 1, "101 '1' 3 -1", at0),
       0,
       {"", "", "SLOT =   1, MODELO CH_RIDEVOZAD:", " At1    =      0.0000"},
       Report},
      // The second pair numbers its unit 3 in the label.
      {usrmsc("CH_ZIV_IDEDE_34", 1, "101 '1' 3 -1", at0),
       0,
       {"", "", "SLOT =   1, MODELO CH_ZIV_IDEDE_34:", " At3    =      0.0000"},
       Report},
      // DOCUHD is asked at the first failure.
      {usrmsc("CH_RIDEVOZAD", 1, "101 '1' 3 -1", at0), 1, {}, None},
      // Every rule passes: the all-clear line alone, and DOCUHD is never asked.
      {usrmsc("CH_RIDEVOZAD", 1, "101 '1' 3 -1", std::string(kPlantCons) + "  " + kUnitCons),
       1,
       {},
       AllClear},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.plant);
    Bench b(r.plant, {80.0f, 50.0f, 30.0f}, "-1 -1", false);
    b.e.call(b.plant(), 5);
    const std::vector<std::string> report = b.report; // its text is the golden files'
    ASSERT_FALSE(report.empty());
    b.report.clear();
    b.e.docuhd = r.docuhd;
    b.e.call(b.plant(), 7);
    if (r.closing == AllClear) {
      // One line, of the entry's own name, its "parámetros" with an accent of one byte.
      ASSERT_EQ(b.report.size(), 1u);
      EXPECT_EQ(b.report[0].rfind(" CH_RIDEVOZAD ", 0), 0u) << b.report[0];
      const size_t at = b.report[0].find(" par");
      ASSERT_NE(at, std::string::npos) << b.report[0];
      EXPECT_EQ(b.report[0][at + 4], '\xE1') << b.report[0];
      continue;
    }
    std::vector<std::string> want = r.lines;
    if (r.closing == Report) want.insert(want.end(), report.begin(), report.end());
    EXPECT_EQ(b.report, want);
  }
}

TEST(Plant, DescriptionsInACaseCoverTheEntrysUnitsWhateverN) {
  // CH_DAVUVERERE describes four units for a slot of none, before or after the set-up.
  Bench b(usrmsc("CH_DAVUVERERE", 0, "", kPlantCons), {80.0f, 50.0f, 30.0f}, "-1 -1", false);
  b.e.confine = true;
  b.e.call(b.plant(), 8);
  b.e.initialise();
  b.e.call(b.plant(), 8);
  EXPECT_TRUE(b.e.violations.empty()) << b.e.violations.front();
  // The fourth unit's last texts, as the entry describes them without a case.
  const std::string con22(CON_DSCRPT(22).c, 144), icon17(ICON_DSCRPT(17).c, 144);
  std::vector<std::string> cons, icons;
  Engine::describe(b.lib.bind("CH_DAVUVERERE"), cons, icons);
  ASSERT_EQ(cons.size(), 22u);
  ASSERT_EQ(icons.size(), 17u);
  EXPECT_EQ(con22, cons[21]);
  EXPECT_EQ(icon17, icons[16]);
}
