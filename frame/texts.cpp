// The frame's texts (descriptions, record, report, check, messages).
#include "frame/texts.h"

namespace zov {

Site site_of(const Slot &slot) {
  Site s;
  s.ibus = NUMTRM(slot.MC) < 0 ? -NUMTRM(slot.MC) : NUMTRM(slot.MC);
  s.bus = NUMBUS(s.ibus);
  s.id = MACHID(slot.MC);
  return s;
}

void describe(const Model &) {}
void record(const Model &, const Slot &, const Site &) {}
void report(const Model &, const Slot &, const Site &) {}
void check(const Model &, const Slot &, const Site &) {}

} // namespace zov
