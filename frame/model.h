// A model as the frame sees it: its name, kind, counts, dispatch form and machine guard, the
// operations it supplies and the tables of its texts. The frame (frame/dispatch.cpp) turns a call
// of the engine into one of these operations; a model's source states only what is its own.
#pragma once

#include "engine/slot.h"

namespace zov {

struct Texts; // the model's descriptions, record, report and check tables (frame/texts.h)

// Model type codes of the data record.
enum ModelType : int {
  kStabilizer = 3,
  kExciter = 4,
  kGovernor = 5,
  kUnderExcitationLimiter = 9,
  kOverExcitationLimiter = 10,
  kPlant = 512,
};

// The four orders in which a model routine selects its operation.
enum class Dispatch {
  DescriptionsFirst, // MODE 8 before the slot is read; guard; MODE 1..4; else record/report/check
  GuardFirst,        // slot; guard; MODE 8; MODE 1..4 (with the parked test); else ...
  Plant,             // STRTCCT; plant guard; MODE 8; MODE 1..4 (below 1: check); else ...
  Stabilizer,        // MODE 8; slot; MODE > 4 ...; stabilizer bus guard; 4, 1, 2, else output
};

// The five machine guards, applied only when MODE <= 4.
enum class Guard {
  OffLineReturn,    // NUMTRM(MC) <= 0: return; MIDTRM != 0: return
  ReferenceZeroing, // NUMTRM(MC) <= 0: VAR(L) := 0 and go on; MIDTRM != 0: return
  MidTermOnly,      // MIDTRM != 0: return
  PlantGuard,       // MIDTRM != 0: return
  StabilizerBus,    // NUMTRM(MC) = 0: return; < 0: go on only on a type-2 bus with MCSTAT_P > 0
};

// Counts of a model's ICONs, CONs, STATEs and VARs.
struct Counts {
  int ni, nc, ns, nv;
};

// One operation of a model, on its slot.
using Operation = void (*)(const Slot &);

struct Model {
  const char *name; // upper case, as exported
  int type;         // ModelType
  Counts counts;    // fixed counts (plant models: see unit_counts)
  Dispatch dispatch;
  Guard guard;
  bool parks; // guard-first governors with the parked test (INTICN(M) = 2 returns after MODE 1)

  Operation init;   // MODE 1
  Operation deriv;  // MODE 2
  Operation output; // MODE 3
  Operation count;  // MODE 4 work after the state count (plant: its set-up); may be null

  const Texts *texts;

  // Plant models: the counts as functions of the slot's number of units; null otherwise.
  Counts (*unit_counts)(const Slot &);
  // Plant models: the parameter descriptions of the entry (MODE 8); null to use the tables.
  void (*describe)();

  // Descriptions-first models whose MODE values below 1 count the states like MODE 4 instead of
  // running the data check.
  bool counts_below_one = false;
};

// What a machine-bound model may add to the common form: the parked test of a guard-first
// governor, MODE 4 work of its own after the state count, MODE values below 1 counting the states.
struct Extras {
  bool parks = false;
  Operation count = nullptr;
  bool counts_below_one = false;
};

// A machine-bound model: its name, kind, counts, dispatch form and guard, its operations and the
// tables of its texts.
constexpr Model machine_model(const char *name, int type, Counts counts, Dispatch dispatch,
                              Guard guard, Operation init, Operation deriv, Operation output,
                              const Texts *texts, Extras extras = {}) {
  return {name,  type,   counts,       dispatch, guard,   extras.parks, init,
          deriv, output, extras.count, texts,    nullptr, nullptr,      extras.counts_below_one};
}

// Runs one engine call of a model routine: the frame's dispatch, guard and operation selection.
void run(const Model &model, int mc, int islot);

// A second entry point of a model, with no operation code of its own: reads the slot as the
// model's dispatch does and applies the model's machine guard (whatever MODE holds). False when
// the guard ends the call; then nothing is to be done.
bool entry_slot(const Model &model, int mc, int islot, Slot &slot);

} // namespace zov
