// Small models of each dispatch form and machine guard, for the frame's tests. Each operation
// leaves its mark: VAR(L+1) the last operation run, VAR(L+2) the number of operations run.
#include "library/export.h"

namespace {

using zov::Slot;

void mark(const Slot &s, float op) {
  s.var(1) = op;
  s.var(2) += 1.0f;
}
void init(const Slot &s) { mark(s, 1.0f); }
void deriv(const Slot &s) { mark(s, 2.0f); }
void output(const Slot &s) { mark(s, 3.0f); }
void count(const Slot &s) { mark(s, 4.0f); }
// The parking governor parks in its initialisation when CON(J) is 2.
void init_parking(const Slot &s) {
  mark(s, 1.0f);
  s.inticn(0) = static_cast<int>(s.con(0));
}
zov::Counts plant_counts(const Slot &s) {
  const int n = s.icon(0);
  return {4 * n + 1, 4 * n + 6, n + 2, n + 3};
}

using zov::Dispatch;
using zov::Guard;
using zov::Model;

const Model kOffLine{"TEST_OFFLINE",
                     4,
                     {2, 3, 2, 4},
                     Dispatch::DescriptionsFirst,
                     Guard::OffLineReturn,
                     false,
                     init,
                     deriv,
                     output,
                     count,
                     nullptr,
                     nullptr,
                     nullptr};
const Model kRefZero{"TEST_REFZERO",
                     5,
                     {2, 3, 2, 4},
                     Dispatch::GuardFirst,
                     Guard::ReferenceZeroing,
                     true,
                     init_parking,
                     deriv,
                     output,
                     count,
                     nullptr,
                     nullptr,
                     nullptr};
const Model kMidTerm{"TEST_MIDTERM",
                     5,
                     {0, 3, 2, 4},
                     Dispatch::DescriptionsFirst,
                     Guard::MidTermOnly,
                     false,
                     init,
                     deriv,
                     output,
                     count,
                     nullptr,
                     nullptr,
                     nullptr};
const Model kPlant{"TEST_PLANT", 512,          {1, 6, 2, 3}, Dispatch::Plant, Guard::PlantGuard,
                   false,        init,         deriv,        output,          count,
                   nullptr,      plant_counts, nullptr};
const Model kStab{"TEST_STAB",
                  3,
                  {2, 3, 2, 4},
                  Dispatch::Stabilizer,
                  Guard::StabilizerBus,
                  false,
                  init,
                  deriv,
                  output,
                  count,
                  nullptr,
                  nullptr,
                  nullptr};

// An off-line-return exciter whose values below 1 count its states.
const Model kCounting{"TEST_COUNTING",
                      4,
                      {2, 3, 2, 4},
                      Dispatch::DescriptionsFirst,
                      Guard::OffLineReturn,
                      false,
                      init,
                      deriv,
                      output,
                      count,
                      nullptr,
                      nullptr,
                      nullptr,
                      true};

} // namespace

ZOV_ROUTINE(TEST_OFFLINE, kOffLine)
ZOV_ROUTINE(TEST_COUNTING, kCounting)
ZOV_ROUTINE(TEST_REFZERO, kRefZero)
ZOV_ROUTINE(TEST_MIDTERM, kMidTerm)
ZOV_ROUTINE(TEST_PLANT, kPlant)
ZOV_ROUTINE(TEST_STAB, kStab)

namespace {

// Writes one cell outside its slot in its derivative step (CON(J) selects which), and integrates
// its first state at the rate CON(J+1) (so the engine's update can be seen).
void stray_deriv(const Slot &s) {
  s.dstate(0) = s.con(1);
  const int which = static_cast<int>(s.con(0));
  if (which == 1) s.var(4) = 1.0f;     // one past its four VARs: the next slot's
  if (which == 2) EFD(2) = 2.5f;       // another machine's field voltage
  if (which == 3) VOTHSG(s.MC) = 1.0f; // its own machine's stabilizer signal: an exciter may
  if (which == 4) PMECH(s.MC) = 1.0f;  // its machine's mechanical power: an exciter may not
}
const Model kStray{"TEST_STRAY",
                   4,
                   {0, 2, 1, 4},
                   Dispatch::DescriptionsFirst,
                   Guard::OffLineReturn,
                   false,
                   nullptr,
                   stray_deriv,
                   nullptr,
                   nullptr,
                   nullptr,
                   nullptr,
                   nullptr};

} // namespace

ZOV_ROUTINE(TEST_STRAY, kStray)
