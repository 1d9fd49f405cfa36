// The machines and network of a run. Each machine with dynamic data is a one-axis machine behind
// its external reactance to its own infinite bus; the others hold their operating point. The
// events of the case act on them at their times.
//
// Stages (Engine::initialise and Engine::step): 0 before MODE 4, the machines at rest at the
// case's operating point, with the field voltage and mechanical power that hold them there;
// 1 after MODE 1, nothing; 2 before MODE 2, the events due, then the machines' derivatives from
// the current values; 3 after the models' states are updated, the machines' states by the same
// step and the network solved again for MODE 3.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "standin/internal.h"
#include "standin/machine.h"

namespace zov::sim {

namespace {

// One machine of the run.
struct Unit {
  int mc = 0;
  int ibus = 0; // internal index of the terminal bus
  const Machine *data = nullptr;
  OneAxis m;
  Cx vinf_dir{1, 0}; // direction of the infinite-bus voltage
  double vinf = 1.0; // its magnitude
  bool closed = true;
  bool faulted = false;
  double xf = 0.0; // fault reactance
  Terminal t;      // the last solution
};

// An event of the case at its time, or the clearing of a fault.
struct Action {
  const Event *event = nullptr;
  bool clears = false;
  float time = 0.0f;
  bool done = false;
  Unit *unit = nullptr;
};

class Grid {
public:
  void stage(Engine &e, int stage);

private:
  void start(Engine &e);
  void apply(Action &a);
  void publish(Unit &u);
  Thevenin network_of(const Unit &u) const;
  int bus_index_of(int number) const { return engine_ ? engine_->bus_index(number) : 0; }
  const Engine *engine_ = nullptr;
  std::vector<Unit> units_; // by machine index - 1
  std::vector<Action> actions_;
  double sbase_ = 100.0;
};

Complex to_float(Cx a) { return {static_cast<float>(a.re), static_cast<float>(a.im)}; }

void Grid::start(Engine &e) {
  const Case &c = e.case_data();
  engine_ = &e;
  sbase_ = c.sbase;
  units_.assign(c.machines.size(), Unit{});
  for (size_t i = 0; i < c.machines.size(); ++i) {
    Unit &u = units_[i];
    const Machine &m = c.machines[i];
    u.mc = static_cast<int>(i) + 1;
    u.ibus = e.bus_index(m.bus);
    u.data = &m;
    if (!m.dynamic) continue;
    const OperatingPoint op = operating_point(m);
    u.m = OneAxis(m);
    u.m.settle(op);
    const Cx vinf = op.v - times_j(static_cast<double>(m.Xe) * op.i);
    u.vinf = magnitude(vinf);
    u.vinf_dir = u.vinf > 0.0 ? (1.0 / u.vinf) * vinf : Cx{1, 0};
    u.t = u.m.solve(network_of(u));
    publish(u);
    EFD(u.mc) = static_cast<float>(u.t.ifd);
    PMECH(u.mc) = static_cast<float>(u.t.p);
    if (u.ibus > 0) BSFREQ(u.ibus) = 0.0f;
  }
  actions_.clear();
  for (const Event &ev : c.events) {
    if (ev.kind == Event::TimeStep) continue; // the run's own (Engine::step_midterm)
    if (ev.kind == Event::StepBusVoltage || ev.kind == Event::StepBusFrequency) {
      actions_.push_back({&ev, false, ev.time, false, nullptr});
      continue;
    }
    const int mc = e.machine_index(ev.bus, ev.id);
    if (mc == 0)
      throw InputError(c.path, ev.line,
                       "event on no machine: '" + ev.id + "' at bus " + std::to_string(ev.bus));
    Unit *u = &units_[static_cast<size_t>(mc - 1)];
    actions_.push_back({&ev, false, ev.time, false, u});
    if (ev.kind == Event::Fault) actions_.push_back({&ev, true, ev.time + ev.duration, false, u});
  }
}

Thevenin Grid::network_of(const Unit &u) const {
  const double xe = u.data->Xe;
  const Cx vinf = u.vinf * u.vinf_dir;
  if (!u.faulted) return u.closed ? Thevenin{false, vinf, xe} : Thevenin{true, {}, 0.0};
  if (!u.closed) return {false, {}, u.xf};
  // The fault's reactance in parallel with the line's, fed by the infinite bus.
  const double sum = xe + u.xf;
  if (sum == 0.0) return {false, {}, 0.0};
  return {false, (u.xf / sum) * vinf, xe * u.xf / sum};
}

// The terminal quantities of a dynamic machine into the engine's arrays.
// A machine whose values leave single precision (dynamic data or an event's step too large for
// the time step) stops the run at its case line rather than run on in inf and NaN.
void Grid::publish(Unit &u) {
  const int mc = u.mc;
  const double mbase = u.data->mbase;
  const Terminal &t = u.t;
  if (!fits_single({t.v.re, t.v.im, t.i.re, t.i.im, t.e.re, t.e.im, t.ifd, t.p * mbase / sbase_,
                    t.q * mbase / sbase_, mbase / sbase_ / u.m.Xdp * magnitude(t.e), u.m.w})) {
    char at[32];
    std::snprintf(at, sizeof at, "%g", static_cast<double>(TIME));
    throw InputError(engine_->case_data().path, u.data->line,
                     std::string("at ") + at +
                         " s the machine's values are no longer finite in single precision; its "
                         "dynamic data or an event's step are too large for the time step");
  }
  const float eterm = static_cast<float>(magnitude(t.v));
  ETERM(mc) = eterm;
  ECOMP(mc) = eterm;
  PELEC(mc) = static_cast<float>(t.p * mbase / sbase_);
  QELEC(mc) = static_cast<float>(t.q * mbase / sbase_);
  XADIFD(mc) = static_cast<float>(t.ifd);
  SPEED(mc) = static_cast<float>(u.m.w);
  set_terminal_phasors(mc, to_float(t.v), to_float(t.i));
  if (u.ibus > 0) VOLT_P(u.ibus) = to_float(t.v);
  // Norton source: (SBASE/MBASE) ZSORCE ISORCE is the voltage behind X'd.
  ZSORCE(mc) = {0.0f, static_cast<float>(u.m.Xdp)};
  const Cx isorce = (mbase / sbase_ / u.m.Xdp) * Cx{t.e.im, -t.e.re}; // e / (j X'd)
  ISORCE(mc) = to_float(isorce);
}

void Grid::apply(Action &a) {
  a.done = true;
  const Event &ev = *a.event;
  if (ev.kind == Event::StepBusVoltage || ev.kind == Event::StepBusFrequency) {
    const int ib = bus_index_of(ev.bus);
    if (ib <= 0) return;
    if (ev.kind == Event::StepBusFrequency) {
      BSFREQ(ib) += ev.value;
    } else {
      // The magnitude stepped, the angle kept.
      const Cx v{VOLT_P(ib).re, VOLT_P(ib).im};
      const double m = magnitude(v), k = m > 0.0 ? (m + static_cast<double>(ev.value)) / m : 0.0;
      VOLT_P(ib) = m > 0.0 ? to_float(k * v) : Complex{ev.value, 0.0f};
    }
    return;
  }
  Unit &u = *a.unit;
  const int mc = u.mc;
  const bool dynamic = u.data->dynamic;
  switch (ev.kind) {
  case Event::Trip:
    NUMTRM(mc) = -std::abs(NUMTRM(mc));
    MCSTAT_P(mc) = 0;
    [[fallthrough]];
  case Event::OpenBreaker:
    u.closed = false;
    if (!dynamic) {
      Complex vt{}, it{};
      terminal_phasors(mc, vt, it);
      set_terminal_phasors(mc, vt, {0.0f, 0.0f});
      PELEC(mc) = 0.0f;
      QELEC(mc) = 0.0f;
    }
    break;
  case Event::StepVref:
    VREF(mc) += ev.value;
    break;
  case Event::StepGref:
    GREF(mc) += ev.value;
    break;
  case Event::StepEfd:
    EFD(mc) += ev.value;
    break;
  case Event::StepPmech:
    PMECH(mc) += ev.value;
    break;
  case Event::StepVinf:
    u.vinf += static_cast<double>(ev.value);
    break;
  case Event::Fault:
    u.faulted = !a.clears;
    u.xf = ev.value;
    break;
  case Event::StepBusVoltage:
  case Event::StepBusFrequency:
  case Event::TimeStep:
    break;
  }
}

void Grid::stage(Engine &e, int stage) {
  if (stage == 0) {
    start(e);
    return;
  }
  if (stage == 2) {
    bool changed = false;
    for (Action &a : actions_)
      if (!a.done && a.time < TIME + 0.5f * DELT) {
        apply(a);
        changed = true;
      }
    for (Unit &u : units_) {
      if (!u.data->dynamic) continue;
      if (changed) {
        u.t = u.m.solve(network_of(u));
        publish(u);
      }
      u.m.derive(u.t, EFD(u.mc), PMECH(u.mc));
    }
  } else if (stage == 3) {
    const double dt = DELT, w0 = W0;
    for (Unit &u : units_) {
      if (!u.data->dynamic) continue;
      const Cx before = u.t.v;
      u.m.advance(dt, w0);
      u.t = u.m.solve(network_of(u));
      publish(u);
      // Bus frequency deviation: the turn of the terminal voltage over the step.
      const double m0 = magnitude(before), m1 = magnitude(u.t.v);
      if (u.ibus > 0)
        BSFREQ(u.ibus) = m0 > 0.0 && m1 > 0.0
                             ? static_cast<float>((u.t.v * conj(before)).im / (m0 * m1) / (w0 * dt))
                             : 0.0f;
    }
  }
}

} // namespace

void attach_network(Engine &e) {
  auto grid = std::make_shared<Grid>();
  e.network = [grid](Engine &eng, int stage) { grid->stage(eng, stage); };
}

} // namespace zov::sim
