// An exciter for the governor ALSTOM_HPC640's tests, of another name than the one the governor
// sends its PSS blocking requests to: the smallest exciter whose VAR block has a cell VAR(L+8),
// which it idles (9999.0) in its initialisation and otherwise leaves alone, so that a test sees
// any write the governor would make into it.
#include "library/export.h"

namespace {

using zov::Slot;

void idle_timer(const Slot &s) { s.var(8) = 9999.0f; }

const zov::Model kPeer{"HPC640_PEER_EXC",
                       zov::kExciter,
                       {0, 1, 0, 9},
                       zov::Dispatch::DescriptionsFirst,
                       zov::Guard::OffLineReturn,
                       false,
                       idle_timer,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr};

} // namespace

ZOV_ROUTINE(HPC640_PEER_EXC, kPeer)
