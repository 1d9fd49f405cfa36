// Benchmarks: per model instance of the bench cases, one MODE 2 + MODE 3 pair at steady state and
// under a disturbance; the stand-in engine's whole step per case; and the step of a case of many
// machines made by repeating a case's units. Run: build/bench/zov_bench (Google Benchmark flags
// apply, e.g. --benchmark_filter=pair).
#include <benchmark/benchmark.h>

#include <cmath>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

// Lists files ending in .case from both directories under ZOV_SOURCE_DIR. A directory that can't
// be opened adds nothing, and the order is whatever readdir gives, so it may differ between
// machines.
std::vector<std::string> bench_cases() {
  std::vector<std::string> out;
  for (const char *dir : {"/cases", "/tests/cases"}) {
    const std::string d = std::string(ZOV_SOURCE_DIR) + dir;
    if (DIR *h = opendir(d.c_str())) {
      while (dirent *e = readdir(h)) {
        const std::string n = e->d_name;
        if (n.size() > 5 && n.substr(n.size() - 5) == ".case") out.push_back(d + "/" + n);
      }
      closedir(h);
    }
  }
  return out;
}

// Strips the directory and the last five characters, so p must end in .case, as the paths from
// bench_cases do. Without a slash, npos + 1 wraps to 0 and the whole string is kept.
std::string base_name(const std::string &p) {
  const size_t a = p.find_last_of('/');
  std::string n = p.substr(a + 1);
  return n.substr(0, n.size() - 5);
}

// A case with its units repeated `copies` times on buses of their own.
Case repeated(const Case &c, int copies) {
  Case out = c;
  out.buses.clear();
  out.machines.clear();
  out.records.clear();
  out.events.clear();
  for (int k = 0; k < copies; ++k) {
    // Copy 0 keeps the original numbers and copy 3 turns bus 101 into 30101. Copies stay apart as
    // long as the case's own bus numbers span less than 10000.
    const int off = 10000 * k;
    for (Bus b : c.buses) {
      b.number += off;
      out.buses.push_back(b);
    }
    for (Machine m : c.machines) {
      m.bus += off;
      out.machines.push_back(m);
    }
    for (Record r : c.records) {
      if (r.plant) {
        r.instance += k * 100;
        // A plant's unit buses sit at icon[1], icon[5], icon[9] and so on. With 9 cells, u takes 1
        // and 5, and the bound leaves out a group lacking its full four cells.
        for (size_t u = 1; u + 3 < r.icon.size(); u += 4) r.icon[u] += off;
      } else {
        r.bus += off;
      }
      out.records.push_back(r);
    }
  }
  return out;
}

// A plant of n units made from a case's first plant: each unit a copy of the plant's first unit
// (its machine, its governor and its four parameters).
bool plant_of(const Case &c, int n, Case &out) {
  // These pointers refer into c, and out is reset before they are last read, so out must not be
  // the same object as c.
  const Record *plant = nullptr;
  for (const Record &r : c.records)
    if (r.plant && r.icon.size() >= 5) plant = &r;
  if (!plant) return false;
  const int bus = plant->icon[1];
  const std::string id = plant->chricn[2];
  const Machine *mach = nullptr;
  for (const Machine &m : c.machines)
    if (m.bus == bus && m.id == id) mach = &m;
  const Record *gov = nullptr;
  for (const Record &r : c.records)
    if (!r.plant && r.bus == bus && r.id == id && r.type == 5) gov = &r;
  if (!mach || !gov) return false;
  out = Case();
  out.sbase = c.sbase;
  Record p = *plant;
  // Sizes follow n: two units give 9 icons, 10 constants, 4 states and 5 variables.
  p.ni = 4 * n + 1;
  p.nc = 4 * n + 6;
  p.ns = n + 2;
  p.nv = n + 3;
  p.icon.assign(static_cast<size_t>(p.ni), 0);
  p.chricn.assign(static_cast<size_t>(p.ni), std::string());
  p.icon[0] = n;
  // Keeps the six constants common to the plant; the loop then appends four per unit, which brings
  // the count to nc = 4n + 6.
  p.con.resize(6);
  for (int u = 1; u <= n; ++u) {
    // First cell of unit u's group of four: 1 for unit 1, 5 for unit 2.
    const size_t q = static_cast<size_t>(4 * u - 3);
    Bus b{bus + u, "UNIDAD", 13.8f, 2};
    out.buses.push_back(b);
    Machine m = *mach;
    m.bus = b.number;
    out.machines.push_back(m);
    Record g = *gov;
    g.bus = b.number;
    out.records.push_back(g);
    p.icon[q] = b.number;
    p.chricn[q + 1] = id;
    p.icon[q + 2] = plant->icon[3];
    p.icon[q + 3] = plant->icon[4];
    for (size_t k = 6; k < 10; ++k) p.con.push_back(plant->con[k]);
  }
  out.records.push_back(p);
  return true;
}

// Members are destroyed in reverse order, so the engine goes before the library it was loaded
// with. Keep lib declared first.
struct Loaded {
  std::unique_ptr<Library> lib;
  std::unique_ptr<Engine> engine;
};

Loaded load(const Case &c) {
  Loaded l;
  l.lib = std::make_unique<Library>(ZOV_LIBRARY);
  l.engine = std::make_unique<Engine>();
  l.engine->report = [](const std::string &) {};
  l.engine->progress = [](const std::string &) {};
  l.engine->load(c, *l.lib);
  attach_network(*l.engine);
  // DELT is global to the engine and is set before initialise, so the models start with the step
  // the benchmarks use.
  DELT = 0.01f;
  l.engine->initialise();
  return l;
}

void pair(benchmark::State &st, const Case &c, size_t index, bool disturbed) {
  Loaded l = load(c);
  // The instance is matched by record address, so the record must come from the engine's own case
  // data, not from c.
  const Record *rec = &l.engine->case_data().records[index];
  Instance *found = nullptr;
  for (Instance &i : l.engine->instances())
    if (i.record == rec) found = &i;
  Instance &inst = *found;
  const int mc = inst.record->plant ? 1 : inst.mc;
  const float speed0 = SPEED(mc), pelec0 = PELEC(mc);
  long n = 0;
  for (auto _ : st) {
    if (disturbed) {
      // One full cycle takes 200 iterations, since 200 * 0.0314159 is about 2 pi. At n = 0 power
      // is 1.2 times its start and speed is unchanged; at n = 50 speed is 0.01 up and power is
      // back at its start. Both are built from the saved values, so nothing accumulates.
      const float ph = static_cast<float>(n % 200) * 0.0314159f;
      SPEED(mc) = speed0 + 0.01f * std::sin(ph);
      PELEC(mc) = pelec0 * (1.0f + 0.2f * std::cos(ph));
    }
    l.engine->call(inst, 2);
    l.engine->call(inst, 3);
    ++n;
  }
  st.SetItemsProcessed(n);
}

void whole_step(benchmark::State &st, const Case &c) {
  Loaded l = load(c);
  long n = 0;
  for (auto _ : st) {
    l.engine->step();
    // Starting over every 100000 steps bounds how far one run drifts from its initial state; the
    // cost falls inside the timed loop but is spread over those steps.
    if (++n % 100000 == 0) l.engine->initialise();
  }
  st.SetItemsProcessed(n);
}

} // namespace

int main(int argc, char **argv) {
  static std::vector<Case> cases; // kept alive for the registered benchmarks
  for (const std::string &p : bench_cases()) {
    try {
      cases.push_back(load_case(p));
    } catch (const InputError &e) {
      std::fprintf(stderr, "skipping %s: %s\n", p.c_str(), e.what());
    }
  }
  // At most three plants and one repeated case are added per loaded case, 5n in total, so later
  // push_backs don't reallocate and references into cases stay valid.
  cases.reserve(cases.size() * 8 + 1);
  const size_t n = cases.size();
  for (size_t i = 0; i < n; ++i) {
    const Case &c = cases[i];
    const std::string name = base_name(c.path);
    for (size_t k = 0; k < c.records.size(); ++k) {
      const std::string m = c.records[k].model + "@" + name;
      // The lambda captures indices rather than a reference to the case, and looks the case up
      // when the benchmark runs.
      benchmark::RegisterBenchmark(("pair/steady/" + m).c_str(),
                                   [i, k](benchmark::State &s) { pair(s, cases[i], k, false); });
      benchmark::RegisterBenchmark(("pair/disturbed/" + m).c_str(),
                                   [i, k](benchmark::State &s) { pair(s, cases[i], k, true); });
    }
    benchmark::RegisterBenchmark(("step/" + name).c_str(),
                                 [i](benchmark::State &s) { whole_step(s, cases[i]); });
  }
  for (size_t i = 0; i < n; ++i) {
    for (int units : {1, 2, 4}) {
      Case p;
      // A case without a usable plant, or without the machine and governor of its first unit, gets
      // no plant benchmarks.
      if (!plant_of(cases[i], units, p)) continue;
      cases.push_back(p);
      const size_t j = cases.size() - 1;
      benchmark::RegisterBenchmark(
          ("step/plant/" + std::to_string(units) + "_units/" + base_name(cases[i].path)).c_str(),
          [j](benchmark::State &s) { whole_step(s, cases[j]); });
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (cases[i].records.empty()) continue;
    cases.push_back(repeated(cases[i], 32));
    const size_t j = cases.size() - 1;
    benchmark::RegisterBenchmark(("step/many_machines/32x" + base_name(cases[i].path)).c_str(),
                                 [j](benchmark::State &s) { whole_step(s, cases[j]); });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
