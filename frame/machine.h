// The machine-base quantities every model that needs them forms alike: the electrical powers on
// the machine base, the system-to-machine base ratio taken first, in single precision.
#pragma once

#include "engine/engine.h"

namespace zov {

inline float machine_p(int mc) { return PELEC(mc) * (SBASE / MBASE(mc)); }
inline float machine_q(int mc) { return QELEC(mc) * (SBASE / MBASE(mc)); }

} // namespace zov
