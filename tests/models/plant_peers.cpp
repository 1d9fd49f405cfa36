// A gate-output governor for the plant's tests, TEST_GATE (type 5, no ICONs, 2 CONs, no states,
// 5 VARs). Its initialisation takes the gate that the plant preset in VAR(L+3) and keeps it in
// VAR(L); its derivative and output steps write its gate into VAR(L+3): CON(J) when it is not
// negative, else the preset it took (a held gate). CON(J+1), when not negative, is its deflector,
// written into VAR(L+4) in MODE 1 to 3; otherwise that cell is left alone.
#include "library/export.h"

namespace {

using zov::Slot;

void deflector(const Slot &s) {
  if (s.con(1) >= 0.0f) s.var(4) = s.con(1);
}
void gate_init(const Slot &s) {
  s.var(0) = s.var(3);
  deflector(s);
}
void gate_step(const Slot &s) {
  s.var(3) = s.con(0) >= 0.0f ? s.con(0) : s.var(0);
  deflector(s);
}

const zov::Model kGate{"TEST_GATE",
                       zov::kGovernor,
                       {0, 2, 0, 5},
                       zov::Dispatch::DescriptionsFirst,
                       zov::Guard::MidTermOnly,
                       false,
                       gate_init,
                       gate_step,
                       gate_step,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr};

} // namespace

ZOV_ROUTINE(TEST_GATE, kGate)
