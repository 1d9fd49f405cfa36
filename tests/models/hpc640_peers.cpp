// Exciters for the governor ALSTOM_HPC640's tests: the smallest exciter whose VAR block holds a
// PSS blocking timer in VAR(L+8), which it idles (9999.0) in its initialisation and otherwise
// leaves alone, so that a test sees every request the governor writes into it.
//   HPC640_PEER_EXC  an exciter of another name, which must never receive a request;
//   ALSTOM_HPC840    the same exciter under the name that the governor sends its requests to,
//                    for builds that do not yet hold the real model of that name (the engine
//                    binds a name from the model library first, so the real model wins).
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

const zov::Model kHpc840{"ALSTOM_HPC840",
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
ZOV_ROUTINE(ALSTOM_HPC840, kHpc840)
