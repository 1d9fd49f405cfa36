// The machine-base quantities every model that needs them forms alike: the electrical powers on
// the machine base, in single precision, in the two orders the models use. Most take the
// system-to-machine base ratio first, PELEC*(SBASE/MBASE); some take the product first,
// (PELEC*SBASE)/MBASE. The two orders can differ in the last bit, so each model names its own.
#pragma once

#include "engine/engine.h"

namespace zov {

inline float machine_p(int mc) { return PELEC(mc) * (SBASE / MBASE(mc)); }
inline float machine_q(int mc) { return QELEC(mc) * (SBASE / MBASE(mc)); }

inline float machine_p_product_first(int mc) { return (PELEC(mc) * SBASE) / MBASE(mc); }
inline float machine_q_product_first(int mc) { return (QELEC(mc) * SBASE) / MBASE(mc); }

} // namespace zov
