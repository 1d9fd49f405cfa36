// The stand-in engine: storage, layout of a case, the calling order and the slot confinement
// check.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "standin/internal.h"
#include "standin/machine.h"

namespace zov::sim {

namespace {

Engine *g_current = nullptr;

// Every array has this many guard cells past its last index: the confinement check watches them
// like any cell, so a write just past an array's end is found (and lands in memory we own).
constexpr size_t kGuard = 8;

// Sizes an array for its highest index `last` (element 0 unused), with its guard cells.
template <class T> void sized(std::vector<T> &v, size_t last, const T &fill) {
  v.assign(last + 1 + kGuard, fill);
}

template <class T> void point(Array<T> &a, std::vector<T> &v) {
  a.data = v.data();
  a.size = static_cast<int>(v.size() - kGuard) - 1;
}

// Call order of the kinds within one operation: stabilizers, line limiters, exciters,
// governors, plant models.
int kind_order(int type) {
  switch (type) {
  case 3:
    return 0;
  case 9:
  case 10:
    return 1;
  case 4:
    return 2;
  case 5:
    return 3;
  case 512:
    return 4;
  default:
    return 5;
  }
}

const char *type_text(int type) {
  switch (type) {
  case 3:
    return "PSS";
  case 4:
    return "EXC";
  case 5:
    return "GOV";
  case 9:
    return "UEL";
  case 10:
    return "OEL";
  default:
    return "";
  }
}

// One engine array as bytes, for the confinement check.
struct ArrayView {
  const char *name;
  void *data;
  size_t elem;
  size_t count;
};

} // namespace

InputError::InputError(const std::string &file, int line, const std::string &what)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         what) {}

struct Engine::Storage {
  // machines
  std::vector<int> numtrm, mcstat;
  std::vector<float> efd, eterm, ecomp, xadifd, vref, vothsg, voel, vuel, speed, pelec, qelec,
      pmech, gref, mbase;
  std::vector<Text<2>> machid;
  std::vector<Complex> zsorce, isorce, vt, it;
  // buses
  std::vector<Text<12>> busnam;
  std::vector<float> basvlt, bsfreq;
  std::vector<Complex> volt;
  std::vector<int> jcode;
  // slots and storage
  std::vector<int> strtin, strtcct, icon, inticn;
  std::vector<Text<12>> chricn;
  std::vector<float> con, state, dstate, store, var, stormt;
  std::vector<Text<144>> con_dscrpt, icon_dscrpt;

  std::vector<ArrayView> views;
  std::vector<std::vector<char>> snapshot;
  // Cells of other arrays an instance may write: (view index, element index).
  std::vector<std::vector<std::pair<size_t, size_t>>> extra;
};

Engine::Engine() : store_(new Storage) { g_current = this; }

Engine::~Engine() {
  if (g_current == this) g_current = nullptr;
  delete store_;
}

Engine *current_engine() { return g_current; }

int Engine::machine_index(int bus, const std::string &id) const {
  return find_machine(case_, bus, id);
}

int Engine::bus_index(int number) const {
  for (size_t i = 0; i < case_.buses.size(); ++i)
    if (case_.buses[i].number == number) return static_cast<int>(i) + 1;
  return 0;
}

int bus_number(int ibus) {
  Engine *e = g_current;
  if (!e || ibus < 1 || ibus > static_cast<int>(e->case_data().buses.size())) return 0;
  return e->case_data().buses[static_cast<size_t>(ibus - 1)].number;
}

bool lookup_fails(const char *routine) {
  Engine *e = g_current;
  return e && e->failing_lookups.count(routine) != 0;
}

void write_line(int unit, const std::string &text) {
  Engine *e = g_current;
  if (!e) return;
  if (unit == IPRT) {
    if (e->report) e->report(text);
  } else if (e->progress) {
    e->progress(text);
  }
}

struct EngineAccess {
  static Engine::Storage &store(Engine &e) { return *e.store_; }
};

void terminal_phasors(int mc, Complex &vt, Complex &it) {
  Engine *e = g_current;
  if (!e || mc < 1 || mc > static_cast<int>(e->case_data().machines.size())) {
    vt = {0, 0};
    it = {0, 0};
    return;
  }
  vt = EngineAccess::store(*e).vt[static_cast<size_t>(mc)];
  it = EngineAccess::store(*e).it[static_cast<size_t>(mc)];
}

const Instance *model_of(int bus, const std::string &id, const std::string &type) {
  Engine *e = g_current;
  if (!e) return nullptr;
  const int mc = e->machine_index(bus, id);
  if (mc == 0) return nullptr;
  for (const Instance &inst : e->instances())
    if (!inst.record->plant && inst.mc == mc && type == type_text(inst.record->type)) return &inst;
  return nullptr;
}

void set_terminal_phasors(int mc, const Complex &vt, const Complex &it) {
  Engine *e = g_current;
  if (!e || mc < 1 || mc > static_cast<int>(e->case_data().machines.size())) return;
  EngineAccess::store(*e).vt[static_cast<size_t>(mc)] = vt;
  EngineAccess::store(*e).it[static_cast<size_t>(mc)] = it;
}

namespace {

const char *kind_name(int type) {
  switch (type) {
  case 3:
    return "stabilizer";
  case 4:
    return "exciter";
  case 5:
    return "governor";
  case 9:
    return "under-excitation limiter";
  case 10:
    return "over-excitation limiter";
  default:
    return "model";
  }
}

std::string counts_text(int ni, int nc, int ns, int nv) {
  return std::to_string(ni) + " ICONs, " + std::to_string(nc) + " CONs, " + std::to_string(ns) +
         " STATEs, " + std::to_string(nv) + " VARs";
}

std::string where(const Record &r) { return r.file + ":" + std::to_string(r.line); }

// A plant record's units in order: each unit's machine (bus and identifier) and its gate and
// deflector offsets, as ICON(4u-3..4u) and the identifiers beside them hold them.
struct PlantUnit {
  int bus;
  std::string id;
  int x, y;
};
std::vector<PlantUnit> plant_units(const Record &r) {
  std::vector<PlantUnit> out;
  for (size_t p = 1; p + 3 < r.icon.size(); p += 4)
    out.push_back({r.icon[p], p + 1 < r.chricn.size() ? r.chricn[p + 1] : std::string(),
                   r.icon[p + 2], r.icon[p + 3]});
  return out;
}

// A plant record's unit u (1-based): its line as read (the record's for one made by hand), and
// how the messages name it.
int unit_line(const Record &r, int u) {
  return u <= static_cast<int>(r.unit_lines.size()) ? r.unit_lines[static_cast<size_t>(u - 1)]
                                                    : r.line;
}
std::string unit_where(const Record &r, int u) {
  return r.file + ":" + std::to_string(unit_line(r, u));
}
std::string unit_text(const Record &r, int u) {
  return "unit " + std::to_string(u) + " of " + r.model + " (plant " + std::to_string(r.instance) +
         ")";
}

} // namespace

bool Engine::own_record(Routine routine, bool plant, int units, Record &out, std::string *why) {
  // A slot with room for any model: a plant of `units` units fits in it too.
  const int room = 600 + 8 * std::max(units, 0);
  Case c;
  c.buses = {{101, "", 0.0f, 2}};
  Machine m;
  m.bus = 101;
  m.id = "1";
  c.machines = {m};
  Record r;
  r.model = "?";
  r.plant = plant;
  r.bus = 101;
  r.id = "1";
  r.instance = 1;
  r.ni = r.nc = r.ns = r.nv = room;
  r.icon.assign(static_cast<size_t>(room), 0);
  r.icon[0] = units; // a plant reads its number of units here
  r.con.assign(static_cast<size_t>(room), 0.0f);
  r.chricn.assign(static_cast<size_t>(room), std::string());
  c.records = {r};
  std::string text;
  Engine *const was = g_current;
  {
    Engine e;
    e.report = [&](const std::string &l) { text += l + "\n"; };
    e.layout(c, {routine});
    e.call(e.instances_[0], 6);
  }
  g_current = was;
  try {
    std::vector<Record> recs = parse_records(text, "its own data record");
    if (recs.size() == 1 && recs[0].fault.empty()) {
      out = std::move(recs[0]);
      return true;
    }
    if (why)
      *why = recs.empty()      ? "it writes no data record"
             : recs.size() > 1 ? "it writes more than one record"
                               : "its data record does not read back: " + recs[0].fault;
  } catch (const InputError &err) {
    if (why) *why = std::string("its data record does not read back: ") + err.what();
  }
  return false;
}

// Every record of a case against its model: its machine exists, its form, type code and counts
// are the model's own (as the model's own data record states them), it holds as many values as
// it counts, and no machine has two models of one kind (no plant instance number two plants).
void Engine::check_records(const Case &c, const std::vector<Routine> &routines) {
  std::map<std::pair<Routine, int>, std::optional<Record>> own;
  std::map<std::pair<int, int>, const Record *> kinds;   // (machine, type) -> its record
  std::map<int, const Record *> plants;                  // instance number -> its record
  std::map<int, std::pair<const Record *, int>> drivers; // machine -> the plant unit driving it
  for (size_t i = 0; i < c.records.size(); ++i) {
    const Record &r = c.records[i];
    auto fail = [&](const std::string &what) { throw InputError(r.file, r.line, what); };
    int mc = 0;
    if (!r.plant) {
      mc = find_machine(c, r.bus, r.id);
      if (mc == 0) fail("no machine '" + r.id + "' at bus " + std::to_string(r.bus));
    }
    const int units = r.plant ? (r.icon.empty() ? 0 : std::max(r.icon[0], 0)) : -1;
    if (units > 1000) fail("bad number of units");
    auto found = own.find({routines[i], units});
    if (found == own.end()) {
      Record o;
      std::optional<Record> got;
      if (own_record(routines[i], r.plant, std::max(units, 0), o)) got = std::move(o);
      found = own.emplace(std::make_pair(routines[i], units), std::move(got)).first;
    }
    // A model that writes no data record (the tests' own small models) states no counts.
    if (found->second) {
      const Record &o = *found->second;
      if (o.plant != r.plant)
        fail(r.model + (o.plant ? " is a plant model: its record is 'USRMSC', not 'USRMDL'"
                                : " is a machine's model: its record is 'USRMDL', not 'USRMSC'"));
      if (o.type != r.type)
        fail("the record gives model type " + std::to_string(r.type) + "; " + r.model +
             " is of type " + std::to_string(o.type));
      if (o.ni != r.ni || o.nc != r.nc || o.ns != r.ns || o.nv != r.nv)
        fail("the record gives " + counts_text(r.ni, r.nc, r.ns, r.nv) + "; " + r.model +
             (r.plant ? " with " + std::to_string(units) + (units == 1 ? " unit" : " units")
                      : std::string()) +
             " has " + counts_text(o.ni, o.nc, o.ns, o.nv));
    }

    // The values as read, now that the counts are the model's.
    if (!r.fault.empty()) throw InputError(r.file, r.fault_line, r.fault);

    // Records made by hand, and the counts of a model that states none.
    if (r.ni < 0 || r.nc < 0 || r.ns < 0 || r.nv < 0) fail("negative counts");
    if (r.icon.size() != static_cast<size_t>(r.ni))
      fail("the record holds " + std::to_string(r.icon.size()) + " ICON values for its " +
           std::to_string(r.ni) + " ICONs");
    if (r.con.size() != static_cast<size_t>(r.nc))
      fail("the record holds " + std::to_string(r.con.size()) + " CON values for its " +
           std::to_string(r.nc) + " CONs");
    if (r.plant && r.chricn.size() != r.icon.size())
      fail("the record holds " + std::to_string(r.chricn.size()) + " unit identifiers for its " +
           std::to_string(r.ni) + " ICONs");

    if (r.plant) {
      const auto [at, fresh] = plants.emplace(r.instance, &r);
      if (!fresh)
        fail("a second plant model with instance number " + std::to_string(r.instance) + ": " +
             r.model + ", beside " + at->second->model + " of " + where(*at->second));
      // One plant a machine: each plant drives its units' PMECH.
      const std::vector<PlantUnit> its_units = plant_units(r);
      for (int u = 1; u <= static_cast<int>(its_units.size()); ++u) {
        const PlantUnit &unit = its_units[static_cast<size_t>(u - 1)];
        const int m = find_machine(c, unit.bus, unit.id);
        if (m == 0) continue;
        const auto [was, first] = drivers.emplace(m, std::make_pair(&r, u));
        const Record &other = *was->second.first;
        if (!first && &other != &r)
          throw InputError(r.file, unit_line(r, u),
                           unit_text(r, u) + " names machine '" + unit.id + "' at bus " +
                               std::to_string(unit.bus) + ", which " +
                               unit_text(other, was->second.second) + " drives already (" +
                               unit_where(other, was->second.second) + ")");
      }
    } else {
      const auto [at, fresh] = kinds.emplace(std::make_pair(mc, r.type), &r);
      if (!fresh)
        fail(std::string("a second ") + kind_name(r.type) + " (type " + std::to_string(r.type) +
             ") on machine '" + r.id + "' at bus " + std::to_string(r.bus) + ": " + r.model +
             ", beside " + at->second->model + " of " + where(*at->second));
    }
  }
}

void Engine::load(const Case &c, const Library &lib, const Library *extra) {
  std::vector<Routine> routines;
  for (const Record &r : c.records) {
    if (const OutputEntry *x = output_entry_named(r.model))
      throw InputError(r.file, r.line,
                       r.model + " is not a model: it is the output entry of " + x->model);
    Routine routine = lib.bind(r.model);
    if (!routine && extra) routine = extra->bind(r.model);
    if (!routine) throw InputError(r.file, r.line, "model " + r.model + " is not in " + lib.path());
    routines.push_back(routine);
  }
  check_records(c, routines);
  layout(c, routines);
  // The models' output entries of a mid-term run.
  entries_.assign(instances_.size(), nullptr);
  for (size_t i = 0; i < instances_.size(); ++i)
    if (const OutputEntry *x = output_entry_of(instances_[i].record->model))
      entries_[i] = lib.bind(x->entry);
}

void Engine::layout(const Case &c, const std::vector<Routine> &routines) {
  case_ = c;
  Storage &s = *store_;
  g_current = this;
  SBASE = case_.sbase;
  W0 = static_cast<float>(2.0 * 3.14159265358979 * case_.freq);
  TIME = 0.0f;
  NINTEG = 0;
  MIDTRM = case_.midterm ? 1 : 0;
  MSTATE = 0;
  KPAUSE = 0;
  DLTCHG = 0;
  DLTOLD = 0.0f;
  INSITR = case_.insitr;
  events_passed_.assign(case_.events.size(), false);
  clearings_passed_.assign(case_.events.size(), false);

  const size_t nm = case_.machines.size(), nb = case_.buses.size();
  for (auto *v : {&s.efd, &s.eterm, &s.ecomp, &s.xadifd, &s.vref, &s.vothsg, &s.voel, &s.vuel,
                  &s.speed, &s.pelec, &s.qelec, &s.pmech, &s.gref, &s.mbase})
    sized(*v, nm, 0.0f);
  sized(s.numtrm, nm, 0);
  sized(s.mcstat, nm, 0);
  sized(s.machid, nm, Text<2>{{' ', ' '}});
  for (auto *v : {&s.zsorce, &s.isorce, &s.vt, &s.it}) sized(*v, nm, Complex{0, 0});
  Text<12> blank12;
  std::memset(blank12.c, ' ', 12);
  sized(s.busnam, nb, blank12);
  sized(s.basvlt, nb, 0.0f);
  sized(s.bsfreq, nb, 0.0f);
  sized(s.volt, nb, Complex{0, 0});
  sized(s.jcode, nb, 0);

  for (size_t i = 0; i < case_.buses.size(); ++i) {
    const Bus &b = case_.buses[i];
    for (size_t k = 0; k < 12; ++k) s.busnam[i + 1].c[k] = k < b.name.size() ? b.name[k] : ' ';
    s.basvlt[i + 1] = b.basekv;
    s.jcode[i + 1] = b.code;
    // A bus's own voltage and frequency; a machine's terminal bus takes the machine's below.
    double sn = 0.0, cs = 1.0;
    sin_cos(static_cast<double>(b.angle) * 0.017453292519943295, sn, cs);
    s.volt[i + 1] = {static_cast<float>(b.v * cs), static_cast<float>(b.v * sn)};
    s.bsfreq[i + 1] = b.f;
  }
  for (size_t i = 0; i < case_.machines.size(); ++i) {
    const Machine &m = case_.machines[i];
    const size_t mc = i + 1;
    const int ib = bus_index(m.bus);
    s.numtrm[mc] = ib;
    s.mcstat[mc] = m.status;
    s.mbase[mc] = m.mbase;
    for (size_t k = 0; k < 2; ++k) s.machid[mc].c[k] = k < m.id.size() ? m.id[k] : ' ';
    // The operating point; a machine with dynamic data starts at rest there, its field current
    // and field voltage those of its one-axis model (the run sets it again, see network.cpp).
    const OperatingPoint op = operating_point(m);
    const Complex v{static_cast<float>(op.v.re), static_cast<float>(op.v.im)};
    s.vt[mc] = v;
    s.it[mc] = {static_cast<float>(op.i.re), static_cast<float>(op.i.im)};
    if (ib > 0) s.volt[static_cast<size_t>(ib)] = v;
    s.eterm[mc] = m.v;
    s.ecomp[mc] = m.v;
    s.pelec[mc] = m.p / case_.sbase;
    s.qelec[mc] = m.q / case_.sbase;
    s.pmech[mc] = m.p / m.mbase;
    s.xadifd[mc] = m.ifd;
    s.efd[mc] = m.ifd;
    if (m.dynamic) {
      OneAxis machine(m);
      machine.settle(op);
      const Cx vinf = op.v - times_j(static_cast<double>(m.Xe) * op.i);
      const Terminal t = machine.solve({false, vinf, m.Xe});
      s.qelec[mc] = static_cast<float>(t.q * m.mbase / case_.sbase);
      s.xadifd[mc] = static_cast<float>(t.ifd);
      s.efd[mc] = s.xadifd[mc];
    }
    s.zsorce[mc] = {0.0f, m.Xdp};
    if (m.Xdp != 0.0f) {
      // Norton source: (SBASE/MBASE) ZSORCE ISORCE is the voltage behind X'd.
      const Cx e = op.v + times_j(static_cast<double>(m.Xdp) * op.i);
      const double k = static_cast<double>(m.mbase) / case_.sbase / m.Xdp;
      s.isorce[mc] = {static_cast<float>(k * e.im), static_cast<float>(-k * e.re)};
    }
  }

  // Slots, in the order of the dynamic data.
  instances_.clear();
  int nslot = 0, ncct = 0, j = 1, k = 1, l = 1, mm = 1;
  for (size_t n = 0; n < case_.records.size(); ++n) {
    const Record &r = case_.records[n];
    Instance inst;
    inst.record = &r;
    inst.routine = routines[n];
    if (r.plant) {
      inst.slot = ++ncct;
      inst.mc = r.instance;
    } else {
      inst.slot = ++nslot;
      inst.mc = machine_index(r.bus, r.id);
      if (inst.mc == 0)
        throw InputError(r.file, r.line,
                         "no machine '" + r.id + "' at bus " + std::to_string(r.bus));
    }
    inst.J = j;
    inst.K = k;
    inst.L = l;
    inst.M = mm;
    inst.order = kind_order(r.type);
    j += r.nc;
    k += r.ns;
    l += r.nv;
    mm += r.ni;
    instances_.push_back(inst);
  }
  // Both start tables have a row for every slot number in use, so a routine that reads the
  // other table (a plant model bound to a machine record, say) reads zeros, not past the end.
  const size_t rows = static_cast<size_t>(nslot + ncct + 1);
  s.strtin.assign(4 * rows + kGuard, 0);
  s.strtcct.assign(4 * rows + kGuard, 0);
  sized(s.con, static_cast<size_t>(j - 1), 0.0f);
  sized(s.icon, static_cast<size_t>(mm - 1), 0);
  sized(s.inticn, static_cast<size_t>(mm - 1), 0);
  sized(s.chricn, static_cast<size_t>(mm - 1), blank12);
  for (auto *v : {&s.state, &s.dstate, &s.store}) sized(*v, static_cast<size_t>(k - 1), 0.0f);
  sized(s.var, static_cast<size_t>(l - 1), 0.0f);
  sized(s.stormt, 2 * static_cast<size_t>(k) - 1, 0.0f);
  Text<144> blank144;
  std::memset(blank144.c, ' ', 144);
  // Description cells for every model's MODE 8; a plant entry describes a fixed number of units
  // whatever its slot's N, so a plant gets room for the descriptions of sixteen units.
  size_t maxd = 1;
  for (const Record &r : case_.records) {
    maxd = std::max(maxd, static_cast<size_t>(std::max(r.nc, r.ni)) + 1);
    if (r.plant) maxd = std::max(maxd, static_cast<size_t>(4 * 16 + 6) + 1);
  }
  sized(s.con_dscrpt, maxd - 1, blank144);
  sized(s.icon_dscrpt, maxd - 1, blank144);

  for (Instance &inst : instances_) {
    const Record &r = *inst.record;
    std::vector<int> &tab = r.plant ? s.strtcct : s.strtin;
    const size_t base = 4 * static_cast<size_t>(inst.slot);
    tab[base + 0] = inst.J;
    tab[base + 1] = inst.K;
    tab[base + 2] = inst.L;
    tab[base + 3] = inst.M;
    // The values as the record counts them (load checked that it holds that many).
    const size_t nc = std::min(r.con.size(), static_cast<size_t>(r.nc));
    const size_t ni = std::min(r.icon.size(), static_cast<size_t>(r.ni));
    for (size_t i = 0; i < nc; ++i) s.con[static_cast<size_t>(inst.J) + i] = r.con[i];
    for (size_t i = 0; i < ni; ++i) s.icon[static_cast<size_t>(inst.M) + i] = r.icon[i];
    for (size_t i = 0; i < std::min(r.chricn.size(), ni); ++i)
      for (size_t c2 = 0; c2 < 12; ++c2)
        s.chricn[static_cast<size_t>(inst.M) + i].c[c2] =
            c2 < r.chricn[i].size() ? r.chricn[i][c2] : ' ';
  }
  std::stable_sort(instances_.begin(), instances_.end(),
                   [](const Instance &a, const Instance &b) { return a.order < b.order; });

  point(NUMTRM, s.numtrm);
  point(MCSTAT_P, s.mcstat);
  point(EFD, s.efd);
  point(ETERM, s.eterm);
  point(ECOMP, s.ecomp);
  point(XADIFD, s.xadifd);
  point(VREF, s.vref);
  point(VOTHSG, s.vothsg);
  point(VOEL, s.voel);
  point(VUEL, s.vuel);
  point(SPEED, s.speed);
  point(PELEC, s.pelec);
  point(QELEC, s.qelec);
  point(PMECH, s.pmech);
  point(GREF, s.gref);
  point(MBASE, s.mbase);
  point(MACHID, s.machid);
  point(ZSORCE, s.zsorce);
  point(ISORCE, s.isorce);
  point(BUSNAM, s.busnam);
  point(BASVLT, s.basvlt);
  point(VOLT_P, s.volt);
  point(JCODE_P, s.jcode);
  point(BSFREQ, s.bsfreq);
  STRTIN.data = s.strtin.data(); // rows 0..nslot+ncct, then the guard cells
  STRTIN.size = nslot;
  STRTCCT.data = s.strtcct.data();
  STRTCCT.size = ncct;
  point(CON, s.con);
  point(ICON, s.icon);
  point(INTICN, s.inticn);
  point(CHRICN, s.chricn);
  point(STATE, s.state);
  point(DSTATE, s.dstate);
  point(STORE, s.store);
  point(VAR, s.var);
  point(STORMT, s.stormt);
  point(CON_DSCRPT, s.con_dscrpt);
  point(ICON_DSCRPT, s.icon_dscrpt);

  // The confinement check's view of every array.
  s.views.clear();
  auto view = [&](const char *name, auto &vec) {
    s.views.push_back({name, vec.data(), sizeof(vec[0]), vec.size()});
  };
  view("NUMTRM", s.numtrm);
  view("MCSTAT_P", s.mcstat);
  view("EFD", s.efd);
  view("ETERM", s.eterm);
  view("ECOMP", s.ecomp);
  view("XADIFD", s.xadifd);
  view("VREF", s.vref);
  view("VOTHSG", s.vothsg);
  view("VOEL", s.voel);
  view("VUEL", s.vuel);
  view("SPEED", s.speed);
  view("PELEC", s.pelec);
  view("QELEC", s.qelec);
  view("PMECH", s.pmech);
  view("GREF", s.gref);
  view("MBASE", s.mbase);
  view("MACHID", s.machid);
  view("ZSORCE", s.zsorce);
  view("ISORCE", s.isorce);
  view("BUSNAM", s.busnam);
  view("BASVLT", s.basvlt);
  view("VOLT_P", s.volt);
  view("JCODE_P", s.jcode);
  view("BSFREQ", s.bsfreq);
  view("STRTIN", s.strtin);
  view("STRTCCT", s.strtcct);
  view("CON", s.con);
  view("ICON", s.icon);
  view("INTICN", s.inticn);
  view("CHRICN", s.chricn);
  view("STATE", s.state);
  view("DSTATE", s.dstate);
  view("STORE", s.store);
  view("VAR", s.var);
  view("STORMT", s.stormt);
  view("CON_DSCRPT", s.con_dscrpt);
  view("ICON_DSCRPT", s.icon_dscrpt);

  // Cells outside its slot that an instance's kind may write.
  auto vid = [&](const char *name) {
    for (size_t i = 0; i < s.views.size(); ++i)
      if (std::strcmp(s.views[i].name, name) == 0) return i;
    return s.views.size();
  };
  s.extra.assign(instances_.size(), {});
  for (size_t i = 0; i < instances_.size(); ++i) {
    const Instance &inst = instances_[i];
    const Record &r = *inst.record;
    auto &ex = s.extra[i];
    const size_t mc = static_cast<size_t>(inst.mc);
    auto own = [&](const char *name) { ex.push_back({vid(name), mc}); };
    switch (r.type) {
    case 3:
      own("VOTHSG");
      break;
    case 4:
      own("EFD");
      own("VREF");
      own("VOTHSG");
      break;
    case 9:
    case 10:
      own("VREF");
      own("VOEL");
      own("VUEL");
      break;
    case 5: {
      own("GREF");
      own("PMECH");
      // The PSS blocking timer of the machine's exciter.
      const Instance *exc = model_of(r.bus, r.id, "EXC");
      if (exc && exc->record->nv > 8) ex.push_back({vid("VAR"), static_cast<size_t>(exc->L + 8)});
      break;
    }
    case 512: {
      // Each unit's PMECH and its governor's gate and deflector cells.
      for (const PlantUnit &unit : plant_units(r)) {
        const int m = machine_index(unit.bus, unit.id);
        if (m != 0) ex.push_back({vid("PMECH"), static_cast<size_t>(m)});
        const Instance *gov = model_of(unit.bus, unit.id, "GOV");
        if (!gov) continue;
        for (int off : {unit.x, unit.y})
          if (off >= 0 && off < gov->record->nv)
            ex.push_back({vid("VAR"), static_cast<size_t>(gov->L + off)});
      }
      break;
    }
    default:
      break;
    }
  }
}

namespace {

bool in_block(size_t idx, int first, int count) {
  return count > 0 && static_cast<long>(idx) >= first && static_cast<long>(idx) < first + count;
}

} // namespace

void Engine::call(Instance &inst, int mode) { call_routine(inst, mode, inst.routine); }

void Engine::call_entry(Instance &inst, Routine entry) { call_routine(inst, MODE, entry); }

void Engine::call_routine(Instance &inst, int mode, Routine routine) {
  Storage &s = *store_;
  g_current = this;
  const int ninteg0 = NINTEG;
  if (confine) {
    s.snapshot.resize(s.views.size());
    for (size_t v = 0; v < s.views.size(); ++v) {
      const char *p = static_cast<const char *>(s.views[v].data);
      s.snapshot[v].assign(p, p + s.views[v].elem * s.views[v].count);
    }
  }
  if (on_call) on_call(inst, mode);
  MODE = mode;
  routine(&inst.mc, &inst.slot);
  if (!confine) return;

  const Record &r = *inst.record;
  const size_t me = static_cast<size_t>(&inst - instances_.data());
  for (size_t v = 0; v < s.views.size(); ++v) {
    const ArrayView &av = s.views[v];
    const char *now = static_cast<const char *>(av.data);
    const char *was = s.snapshot[v].data();
    if (std::memcmp(now, was, av.elem * av.count) == 0) continue;
    for (size_t i = 0; i < av.count; ++i) {
      if (std::memcmp(now + i * av.elem, was + i * av.elem, av.elem) == 0) continue;
      const std::string name = av.name;
      const size_t last = av.count - kGuard - 1; // the array's highest index
      bool ok = false;
      if (name == "CON")
        ok = in_block(i, inst.J, r.nc);
      else if (name == "ICON" || name == "INTICN")
        ok = in_block(i, inst.M, r.ni);
      else if (name == "STATE" || name == "DSTATE" || name == "STORE")
        ok = in_block(i, inst.K, r.ns);
      else if (name == "VAR")
        ok = in_block(i, inst.L, r.nv);
      else if (name == "STORMT")
        ok = in_block(i, 2 * inst.K - 1, 2);
      else if (name == "CON_DSCRPT")
        ok = mode == 8 && (r.plant ? i <= last : in_block(i, 1, r.nc));
      else if (name == "ICON_DSCRPT")
        ok = mode == 8 && (r.plant ? i <= last : in_block(i, 1, r.ni));
      if (!ok)
        for (const auto &cell : s.extra[me])
          if (cell.first == v && cell.second == i) ok = true;
      if (!ok) {
        std::ostringstream msg;
        msg << r.model << " (slot " << inst.slot << ", MODE " << mode << ") wrote " << name << "("
            << i << ")";
        if (i > last) msg << ", past the array's end (" << name << "(" << last << ") is its last)";
        violations.push_back(msg.str());
      }
    }
  }
  // Only a state count changes NINTEG: MODE 4, or a value below 1 of a model that counts its
  // states there, which raises it to the model's last state.
  const bool counted = mode < 1 && NINTEG == std::max(ninteg0, inst.K + r.ns - 1);
  if (NINTEG != ninteg0 && mode != 4 && !counted) {
    violations.push_back(r.model + " wrote NINTEG in MODE " + std::to_string(mode));
  }
}

Instance &Engine::instance(const std::string &model, int bus) {
  for (Instance &i : instances_)
    if (i.record->model == model && (bus == 0 || i.record->plant || i.record->bus == bus)) return i;
  throw std::out_of_range("no instance of " + model);
}

void Engine::call_all(int mode) {
  for (Instance &inst : instances_) call(inst, mode);
}

void Engine::initialise() {
  g_current = this;
  TIME = 0.0f;
  if (network) network(*this, 0);
  call_all(4);
  call_all(1);
  if (network) network(*this, 1);
}

std::vector<std::string> Engine::unit_warnings() const {
  std::vector<std::string> out;
  for (const Instance &inst : instances_) {
    const Record &r = *inst.record;
    if (!r.plant) continue;
    const std::vector<PlantUnit> units = plant_units(r);
    for (int u = 1; u <= static_cast<int>(units.size()); ++u) {
      const auto &[bus, id, x, y] = units[static_cast<size_t>(u - 1)];
      const std::string machine = "machine '" + id + "' at bus " + std::to_string(bus);
      const int mc = machine_index(bus, id);
      const Instance *gov = nullptr;
      for (const Instance &g : instances_)
        if (!g.record->plant && g.mc == mc && g.record->type == 5) gov = &g;
      std::string what;
      if (mc == 0)
        what = "names " + machine + ", which the case does not have";
      else if (!gov)
        what = "names " + machine + ", which has no governor";
      else
        for (const auto &[off, cell] : {std::make_pair(x, "gate"), std::make_pair(y, "deflector")})
          if (what.empty() && (cell[0] == 'g' || off != -1) && (off < 0 || off >= gov->record->nv))
            what = "names VAR " + std::to_string(off) + " of its governor " + gov->record->model +
                   " as its " + cell + ", which has " + std::to_string(gov->record->nv) + " VARs";
      if (!what.empty())
        out.push_back(unit_where(r, u) + ": warning: " + unit_text(r, u) + " " + what +
                      "; its PMECH stays as it starts");
    }
  }
  return out;
}

Routine Engine::entry_of(const Instance &inst) const {
  const size_t i = static_cast<size_t>(&inst - instances_.data());
  return i < entries_.size() ? entries_[i] : nullptr;
}

void Engine::step() {
  g_current = this;
  if (MIDTRM != 0) return step_midterm();
  if (network) network(*this, 2);
  for (int i = 1; i <= NINTEG && i <= STORE.size; ++i) STORE(i) = STATE(i);
  call_all(2);
  for (int i = 1; i <= NINTEG && i <= STATE.size; ++i) STATE(i) = STORE(i) + DELT * DSTATE(i);
  TIME += DELT;
  if (network) network(*this, 3);
  call_all(3);
}

// A mid-term step. The events due start with a pause: a derivative step with KPAUSE 1 before
// them (the models keep their inputs), a change of time step then (DLTOLD, the new DELT and an
// output step with DLTCHG 1, in which the models rescale their histories), and KPAUSE 2 for the
// rest of the step (the models average their inputs with the kept ones). Then the step itself:
// the machines' derivatives, the derivative step, STATE += DELT*DSTATE up to NINTEG (STORE is the
// models' own in a mid-term run), TIME, the machines, the output step and the output entries.
// The events of the network are due as the network takes them, at the step's own DELT (the new
// one after a change of time step), a fault's clearing included.
void Engine::step_midterm() {
  bool pause = false;
  float new_step = 0.0f;
  for (size_t i = 0; i < case_.events.size(); ++i) {
    const Event &ev = case_.events[i];
    if (ev.kind != Event::TimeStep || events_passed_[i] || !(ev.time < TIME + 0.5f * DELT))
      continue;
    events_passed_[i] = true;
    pause = true;
    new_step = ev.value;
  }
  const float step = new_step > 0.0f ? new_step : DELT;
  for (size_t i = 0; i < case_.events.size(); ++i) {
    const Event &ev = case_.events[i];
    if (ev.kind == Event::TimeStep) continue;
    if (!events_passed_[i] && ev.time < TIME + 0.5f * step) pause = events_passed_[i] = true;
    if (ev.kind == Event::Fault && !clearings_passed_[i] &&
        ev.time + ev.duration < TIME + 0.5f * step)
      pause = clearings_passed_[i] = true;
  }
  if (pause) {
    KPAUSE = 1;
    call_all(2);
    KPAUSE = 2;
    if (new_step > 0.0f) {
      DLTOLD = DELT;
      DELT = new_step;
      DLTCHG = 1;
      call_all(3);
      call_entries();
      DLTCHG = 0;
    }
  }
  if (network) network(*this, 2);
  call_all(2);
  for (int i = 1; i <= NINTEG && i <= STATE.size; ++i) STATE(i) = STATE(i) + DELT * DSTATE(i);
  TIME += DELT;
  if (network) network(*this, 3);
  call_all(3);
  call_entries();
  KPAUSE = 0;
}

void Engine::call_entries() {
  for (Instance &inst : instances_)
    if (const Routine r = entry_of(inst)) call_entry(inst, r);
}

void Engine::describe(Routine routine, std::vector<std::string> &cons,
                      std::vector<std::string> &icons) {
  // Enough cells for any model; an untouched cell keeps its NUL bytes, so the cells written are
  // the ones that read back with text.
  const size_t cells = 1024;
  Text<144> empty;
  std::memset(empty.c, 0, 144);
  std::vector<Text<144>> c(cells, empty), ic(cells, empty);
  const Array<Text<144>> savec = CON_DSCRPT, savei = ICON_DSCRPT;
  point(CON_DSCRPT, c);
  point(ICON_DSCRPT, ic);
  // Slot 1 as the routine is called for it: the guard-first models read their start indices
  // before they answer MODE 8, also when no case is loaded.
  int starts[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const StartTable saves = STRTIN;
  STRTIN = StartTable{starts, 1};
  const int mode0 = MODE;
  MODE = 8;
  const int one = 1;
  routine(&one, &one);
  MODE = mode0;
  STRTIN = saves;
  CON_DSCRPT = savec;
  ICON_DSCRPT = savei;
  auto read = [](const std::vector<Text<144>> &v, std::vector<std::string> &out) {
    out.clear();
    for (size_t i = 1; i < v.size(); ++i) {
      if (std::all_of(v[i].c, v[i].c + 144, [](char ch) { return ch == 0; })) break;
      out.emplace_back(v[i].c, 144);
    }
  };
  read(c, cons);
  read(ic, icons);
}

std::vector<std::string> Engine::channel_names() const {
  std::vector<std::string> names;
  for (const Machine &m : case_.machines) {
    const std::string p = std::to_string(m.bus) + "_" + m.id + ".";
    for (const char *q : {"SPEED", "PELEC", "QELEC", "ETERM", "EFD", "PMECH", "VREF", "VOTHSG"})
      names.push_back(p + q);
  }
  for (const Instance &inst : instances_) {
    const Record &r = *inst.record;
    const std::string p = r.plant ? r.model + "#" + std::to_string(r.instance) + "."
                                  : r.model + "@" + std::to_string(r.bus) + "_" + r.id + ".";
    for (int i = 0; i < r.ns; ++i) names.push_back(p + "S" + std::to_string(i));
    for (int i = 0; i < r.nv; ++i) names.push_back(p + "V" + std::to_string(i));
  }
  return names;
}

std::vector<float> Engine::channel_values() const {
  std::vector<float> out;
  for (size_t m = 1; m <= case_.machines.size(); ++m) {
    const int i = static_cast<int>(m);
    for (float v : {SPEED(i), PELEC(i), QELEC(i), ETERM(i), EFD(i), PMECH(i), VREF(i), VOTHSG(i)})
      out.push_back(v);
  }
  for (const Instance &inst : instances_) {
    for (int i = 0; i < inst.record->ns; ++i) out.push_back(STATE(inst.K + i));
    for (int i = 0; i < inst.record->nv; ++i) out.push_back(VAR(inst.L + i));
  }
  return out;
}

} // namespace zov::sim
