// The frame's texts: parameter descriptions (MODE 8), data record (MODE 6), parameter report
// (MODE 5), data check and run-time messages, each rendered from a model's tables.
#pragma once

#include "engine/engine.h"
#include "frame/model.h"

namespace zov {

// The bus fields of a machine-bound model's texts, fetched once per call: the external bus number
// of the terminal bus, its internal index and the machine identifier.
struct Site {
  int bus = 0;  // NUMBUS(|NUMTRM(MC)|); a plant model: its instance number
  int ibus = 0; // |NUMTRM(MC)|
  Text<2> id{{' ', ' '}};
};

// Takes the bus fields of a machine-bound model once: MACHID(MC) and NUMBUS(|NUMTRM(MC)|).
Site site_of(const Slot &slot);

void describe(const Model &model);                                   // MODE 8
void record(const Model &model, const Slot &slot, const Site &site); // MODE 6
void report(const Model &model, const Slot &slot, const Site &site); // MODE 5
void check(const Model &model, const Slot &slot, const Site &site);  // data check

} // namespace zov
