// Seeded random driver over every model of the export table: random parameters (0, negatives,
// huge, NaN, inf), random engine values, random MODE sequences (out of order too) and DELT
// changes, every call checked for writes outside the model's slot. Built with the sanitizers in
// the test command; a longer run is `zov_fuzz --calls N --seed S`.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// Loads each exported model with random data and calls it in random order, counting the writes the
// engine reports outside its slot. The program first picks an exciter and a governor as peers,
// then fuzzes the models one after another. For each, fuzz_model repeats rounds of at most 200
// calls: it probes the model's record for its sizes, fills in random values, loads a fresh Engine
// and changes the engine globals between calls. Those globals outlive the Engine, so a round sets
// or clears them itself. The exit status is 1 if any model had a finding. This list ends with a
// null pointer, which the loops over it need.
const char *const kModels[] = {
#define ZOV_MODEL(name) #name,
#define ZOV_ENTRY(name, model)
#include "library/models.inc"
#undef ZOV_ENTRY
#undef ZOV_MODEL
    nullptr};

// The second entry points, each fuzzed on a slot of its model.
struct EntryOf {
  const char *entry, *model;
};
// The same table read with the macros swapped: model lines vanish and entry lines give a pair of
// names. The null entry stops the search in fuzz_model.
const EntryOf kEntries[] = {
#define ZOV_MODEL(name)
#define ZOV_ENTRY(name, model) {#name, #model},
#include "library/models.inc"
#undef ZOV_ENTRY
#undef ZOV_MODEL
    {nullptr, nullptr}};

// Draws come straight from the generator by remainder, without the library's distributions, whose
// results differ between implementations. A seed therefore repeats the same run.
struct Rng {
  std::mt19937 g;
  explicit Rng(unsigned seed) : g(seed) {}
  // Gives 0 to n-1; n must be above 0, since it is the divisor.
  int pick(int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  float uniform(float lo, float hi) {
    // Moves in millionths of the range: for -5 to 5, a remainder of 250000 gives -5 + 10 * 0.25 =
    // -2.5.
    return lo + (hi - lo) * static_cast<float>(g() % 1000000u) / 1000000.0f;
  }
  float real() {
    const float inf = std::numeric_limits<float>::infinity();
    const float palette[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             0.5f,
                             2.0f,
                             0.01f,
                             0.02f,
                             0.1f,
                             10.0f,
                             100.0f,
                             1e-30f,
                             1e30f,
                             -1e30f,
                             inf,
                             -inf,
                             std::numeric_limits<float>::quiet_NaN(),
                             9999.0f,
                             0.001f,
                             -0.001f};
    // Half the draws share the 20 special values, so each of them, NaN included, comes up about
    // once in 40.
    if (chance(50)) return palette[pick(static_cast<int>(sizeof palette / sizeof palette[0]))];
    return uniform(-5.0f, 5.0f);
  }
  int integer() {
    const int palette[] = {0,
                           1,
                           2,
                           -1,
                           3,
                           4,
                           5,
                           9,
                           10,
                           11,
                           100,
                           -100,
                           1000000000,
                           std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max()};
    if (chance(70)) return palette[pick(static_cast<int>(sizeof palette / sizeof palette[0]))];
    // The rest are small numbers from -5 to 14.
    return pick(20) - 5;
  }
};

// Machine 1 is bus 101 with identifier 1 and machine 2 is bus 102 with identifier 2. fuzz_model
// builds plant units and peers from this pattern, so change them together.
Case base_case() {
  Case c;
  c.sbase = 100;
  c.buses = {{101, "BARRA UNO", 13.8f, 2}, {102, "BARRA DOS", 13.8f, 2}};
  Machine m1;
  m1.bus = 101;
  m1.id = "1";
  m1.mbase = 120;
  m1.p = 80;
  m1.q = 20;
  Machine m2 = m1;
  m2.bus = 102;
  m2.id = "2";
  c.machines = {m1, m2};
  return c;
}

// The model's own record, as it writes it for a slot generous enough for any model; it gives
// the counts and the type. A plant gets `units` units.
bool probe(const Library &lib, const std::string &name, int units, bool plant, Record &out) {
  const Routine routine = lib.bind(name);
  std::string why;
  // own_record is reached only if the name was bound; the message below tells the two failures
  // apart.
  if (routine && Engine::own_record(routine, plant, units, out, &why)) return true;
  std::fprintf(stderr, "%s: %s\n", name.c_str(), routine ? why.c_str() : "not exported");
  return false;
}

// Peers of a fuzzed model on the same machines, so that its lookups find an exciter and a
// governor: the first exciter and governor of the export table, with their own data zero.
struct Peers {
  std::vector<Record> exciter, governor;
};

int fuzz_model(const Library &lib, const std::string &name, long calls, Rng &rng,
               const Peers &peers) {
  int findings = 0;
  // Only the inner loop advances the count, so 2000 calls make ten rounds, each with new data and
  // a new engine.
  for (long done = 0; done < calls;) {
    Record rec;
    const int units = rng.pick(4);
    if (!probe(lib, name, units, false, rec)) return 1;
    // The first probe shows whether the model is a plant; a plant is then probed again as one, to
    // get a record sized for its units.
    if (rec.plant && !probe(lib, name, units, true, rec)) return 1;
    Case c = base_case();
    Record r = rec;
    r.bus = 101;
    r.id = "1";
    for (float &v : r.con) v = rng.real();
    if (r.plant) {
      // Entry 0 keeps its probed value, and each unit after it takes four entries. With nine
      // entries the units start at 1 and 5; the bound keeps u + 3 inside the record.
      for (size_t u = 1; u + 3 < r.icon.size(); u += 4) {
        r.icon[u] = rng.chance(80) ? 101 + rng.pick(2) : rng.integer();
        // The identifier usually fits the bus just drawn, so that the unit can be found; Z belongs
        // to no machine in the case.
        r.chricn[u + 1] = rng.chance(80) ? (r.icon[u] == 102 ? "2" : "1") : "Z";
        r.icon[u + 2] = rng.pick(12) - 2;
        r.icon[u + 3] = rng.pick(12) - 2;
      }
    } else {
      for (int &v : r.icon) v = rng.integer();
    }
    c.records = {r};
    for (int mc = 1; mc <= 2; ++mc) {
      for (const std::vector<Record> *kind : {&peers.exciter, &peers.governor}) {
        // A peer of the fuzzed model's own type is left out, so an exciter under test is not
        // joined by a second one.
        if (kind->empty() || (*kind)[0].type == r.type) continue;
        Record peer = (*kind)[0];
        peer.bus = 100 + mc;
        peer.id = std::to_string(mc);
        c.records.push_back(peer);
      }
    }
    Engine e;
    e.confine = true;
    e.load(c, lib);
    DELT = 0.01f;
    Instance *target = nullptr;
    // Matched by the address of the engine's own first record, since the fuzzed record was put in
    // before the peers.
    for (Instance &i : e.instances())
      if (i.record == &e.case_data().records[0]) target = &i;
    Instance &inst = *target;
    // The model's second entry points, called now and then between its operations.
    std::vector<Routine> entries;
    for (const EntryOf *x = kEntries; x->entry; ++x)
      if (name == x->model) entries.push_back(lib.bind(x->entry));
    // The length must agree with the 14 drawn below.
    const int modes[] = {4, 1, 2, 3, 2, 3, 5, 6, 7, 8, 0, -1, 9, 100};
    for (int k = 0; k < 200 && done < calls; ++k, ++done) {
      // Every round starts with MODE 4 and then MODE 1. Later calls are replaced by 2 or 3 half
      // the time, so MODE 2 comes up in about 0.25 + 0.5 * 2/14, or 32 percent.
      int mode = k == 0 ? 4 : k == 1 ? 1 : modes[rng.pick(14)];
      if (k > 1 && rng.chance(50)) mode = rng.chance(50) ? 2 : 3;
      if (rng.chance(5))
        DELT = rng.chance(50) ? 0.001f * static_cast<float>(1 + rng.pick(50)) : rng.real();
      if (rng.chance(20)) {
        const int mc = 1 + rng.pick(2);
        SPEED(mc) = rng.chance(80) ? rng.uniform(-0.05f, 0.05f) : rng.real();
        PELEC(mc) = rng.chance(80) ? rng.uniform(-0.2f, 1.2f) : rng.real();
        QELEC(mc) = rng.uniform(-0.5f, 0.5f);
        ETERM(mc) = rng.chance(90) ? rng.uniform(0.0f, 1.3f) : rng.real();
        XADIFD(mc) = rng.chance(90) ? rng.uniform(-1.0f, 3.0f) : rng.real();
        VOTHSG(mc) = rng.chance(90) ? rng.uniform(-0.2f, 0.2f) : rng.real();
        // On line in 85 percent of draws, otherwise 0 or the negative terminal bus, evenly, to
        // reach the off-line guards. The value holds until the next draw for this machine.
        NUMTRM(mc) = rng.chance(85) ? mc : (rng.chance(50) ? 0 : -mc);
      }
      MIDTRM = rng.chance(3) ? 1 : 0;
      MSTATE = rng.chance(10) ? 2 : 0;
      // Keeps the states from before the derivative call, as the step after it starts from STORE.
      if (mode == 2)
        for (int i = 1; i <= NINTEG && i <= STORE.size; ++i) STORE(i) = STATE(i);
      if (!entries.empty() && rng.chance(20)) {
        KPAUSE = rng.pick(3);
        INSITR = rng.pick(2);
        DLTCHG = rng.pick(2);
        DLTOLD = rng.chance(80) ? 0.005f * static_cast<float>(1 + rng.pick(4)) : rng.real();
        e.call_entry(inst,
                     entries[static_cast<size_t>(rng.pick(static_cast<int>(entries.size())))]);
      }
      e.call(inst, mode);
      if (mode == 2) {
        // One Euler step: a stored state of 1.0 with derivative 2.0 and DELT 0.01 becomes 1.02.
        // NaN or infinity from a wild DELT goes on into later calls.
        for (int i = 1; i <= NINTEG && i <= STATE.size; ++i) STATE(i) = STORE(i) + DELT * DSTATE(i);
        TIME += DELT;
      }
    }
    // Cleared so that the next round's load does not start with this round's flags.
    MIDTRM = 0;
    MSTATE = 0;
    KPAUSE = INSITR = DLTCHG = 0;
    TIME = 0.0f;
    for (const std::string &v : e.violations) {
      // Prints the first ten for a model but counts them all.
      if (findings < 10) std::fprintf(stderr, "%s: %s\n", name.c_str(), v.c_str());
      ++findings;
    }
  }
  return findings;
}

} // namespace

int main(int argc, char **argv) {
  long calls = 2000;
  unsigned seed = 20261227u;
  std::string libpath = ZOV_LIBRARY;
  // Arguments are read in pairs; a last option without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0)
      calls = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seed") == 0)
      seed = static_cast<unsigned>(std::atol(argv[i + 1]));
    else if (std::strcmp(argv[i], "--lib") == 0)
      libpath = argv[i + 1];
  }
  const Library lib(libpath);
  int models = 0, bad = 0;
  Peers peers;
  for (const char *const *n = kModels; *n; ++n) {
    Record rec;
    // A model that cannot be probed is only passed over as a peer; fuzz_model probes it again and
    // counts it as a finding.
    if (!probe(lib, *n, 0, false, rec) || rec.plant) continue;
    if (rec.type == 4 && peers.exciter.empty()) peers.exciter.push_back(rec);
    if (rec.type == 5 && peers.governor.empty()) peers.governor.push_back(rec);
  }
  for (const char *const *n = kModels; *n; ++n) {
    // Each model has its own stream, so a different number of calls for one does not shift the
    // draws of the next. With seed 100 the third model uses 102.
    Rng rng(seed + static_cast<unsigned>(models));
    const int f = fuzz_model(lib, *n, calls, rng, peers);
    std::printf("%-20s %ld calls, %d findings\n", *n, calls, f);
    ++models;
    if (f) ++bad;
  }
  std::printf("%d models fuzzed, %d with findings\n", models, bad);
  return bad == 0 ? 0 : 1;
}
