// The model routine's frame: it reads the operation the engine asks for, finds the slot, applies
// the machine guard and selects one operation, in one of four dispatch forms.
#include "engine/engine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov {
namespace {

Counts counts_of(const Model &model, const Slot &slot) {
  return model.unit_counts ? model.unit_counts(slot) : model.counts;
}

// Reads the slot's start indices from the engine's table and forms the last indices.
Slot slot_of(const Model &model, const StartTable &table, int mc, int islot) {
  Slot s;
  s.MC = mc;
  s.ISLOT = islot;
  s.J = table(1, islot);
  s.K = table(2, islot);
  s.L = table(3, islot);
  s.M = table(4, islot);
  const Counts n = counts_of(model, s);
  s.lastJ = s.J + n.nc - 1;
  s.lastK = s.K + n.ns - 1;
  s.lastL = s.L + n.nv - 1;
  s.lastM = s.M + n.ni - 1;
  return s;
}

// The machine guard: true when the call must end here. Applied only when MODE <= 4.
bool guard_returns(const Model &model, const Slot &s) {
  switch (model.guard) {
  case Guard::OffLineReturn:
    if (NUMTRM(s.MC) <= 0) return true;
    return MIDTRM != 0;
  case Guard::ReferenceZeroing:
    if (NUMTRM(s.MC) <= 0) VAR(s.L) = 0.0f;
    return MIDTRM != 0;
  case Guard::MidTermOnly:
  case Guard::PlantGuard:
    return MIDTRM != 0;
  case Guard::StabilizerBus: {
    const int nt = NUMTRM(s.MC);
    if (nt == 0) return true;
    if (nt < 0) return !(JCODE_P(-nt) == 2 && MCSTAT_P(s.MC) > 0);
    return false;
  }
  }
  return false;
}

// MODE 4: NINTEG := max(NINTEG, K+NS-1).
void count_states(const Slot &s) {
  if (s.lastK > NINTEG) NINTEG = s.lastK;
}

void call(Operation op, const Slot &s) {
  if (op) op(s);
}

// MODE > 4, or a value below 1 that passed the guard: record, report or data check.
void texts_of(const Model &model, const Slot &s, int mode) {
  const Site site = model.dispatch == Dispatch::Plant ? Site{s.MC, 0, {{' ', ' '}}} : site_of(s);
  if (mode == 6)
    record(model, s, site);
  else if (mode == 5)
    report(model, s, site);
  else
    check(model, s, site);
}

void describe_model(const Model &model) {
  if (model.describe)
    model.describe();
  else
    describe(model);
}

} // namespace

bool entry_slot(const Model &model, int mc, int islot, Slot &slot) {
  slot = slot_of(model, model.dispatch == Dispatch::Plant ? STRTCCT : STRTIN, mc, islot);
  return !guard_returns(model, slot);
}

void run(const Model &model, int mc, int islot) {
  const int mode = MODE; // read once, at the start of the call

  switch (model.dispatch) {
  case Dispatch::DescriptionsFirst: {
    if (mode == 8) {
      describe_model(model);
      return;
    }
    const Slot s = slot_of(model, STRTIN, mc, islot);
    if (mode <= 4) {
      if (guard_returns(model, s)) return;
      if (mode == 1) return call(model.init, s);
      if (mode == 2) return call(model.deriv, s);
      if (mode == 3) return call(model.output, s);
      if (mode == 4 || (mode < 1 && model.counts_below_one)) {
        count_states(s);
        return call(model.count, s);
      }
    }
    return texts_of(model, s, mode);
  }

  case Dispatch::GuardFirst: {
    const Slot s = slot_of(model, STRTIN, mc, islot);
    if (mode <= 4 && guard_returns(model, s)) return;
    if (mode == 8) return describe_model(model);
    if (mode <= 4) {
      if (mode == 1) return call(model.init, s);
      if (model.parks && INTICN(s.M) == 2) return; // a parked governor
      if (mode == 2) return call(model.deriv, s);
      if (mode == 3) return call(model.output, s);
      if (mode == 4) {
        count_states(s);
        return call(model.count, s);
      }
    }
    return texts_of(model, s, mode);
  }

  case Dispatch::Plant: {
    // The descriptions depend on the entry alone, so they are answered before the slot is read:
    // the engine may ask for them before it has assigned any slot.
    if (mode == 8) return describe_model(model);
    const Slot s = slot_of(model, STRTCCT, mc, islot);
    if (mode <= 4) {
      if (guard_returns(model, s)) return;
      if (mode == 1) return call(model.init, s);
      if (mode == 2) return call(model.deriv, s);
      if (mode == 3) return call(model.output, s);
      if (mode == 4) {
        count_states(s);
        return call(model.count, s);
      }
      return check(model, s, Site{mc, 0, {{' ', ' '}}});
    }
    return texts_of(model, s, mode);
  }

  case Dispatch::Stabilizer: {
    if (mode == 8) return describe_model(model);
    const Slot s = slot_of(model, STRTIN, mc, islot);
    if (mode > 4) return texts_of(model, s, mode);
    if (guard_returns(model, s)) return;
    if (mode == 4) {
      call(model.count, s); // input set-up, then the state count
      return count_states(s);
    }
    if (mode == 1) return call(model.init, s);
    if (mode == 2) return call(model.deriv, s);
    return call(model.output, s); // 3, or a value below 1
  }
  }
}

} // namespace zov
