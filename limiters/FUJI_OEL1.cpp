// FUJI_OEL1: over-excitation line limiter (model type 10). Above the limit line it steps VREF
// down; VOEL is held at 100000.0 (limiters/fuji_line_limiter.h).
#include "limiters/fuji_line_limiter.h"

namespace zov::models {
namespace {
constexpr limiters::Side kFUJI_OEL1{
    "FUJI_OEL1",
    kOverExcitationLimiter,
    true,
    "T2 [s] Retraso del escalones restantes",
    "'FUJI_OEL1' 10 0    0 8 3 1",
    " ** FUJI_OEL1 **  BUS X-- NAME --X   BASEKV MC       CONS         STATES         VARS",
    "- LIMITADOR OEL",
};
} // namespace

extern const Model FUJI_OEL1;
const Model FUJI_OEL1 = limiters::model<kFUJI_OEL1>();

} // namespace zov::models
