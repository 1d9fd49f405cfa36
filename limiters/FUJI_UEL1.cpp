// FUJI_UEL1: under-excitation line limiter (model type 9). Below the limit line it steps VREF
// up; VUEL is held at 0.0 (limiters/fuji_line_limiter.h).
#include "limiters/fuji_line_limiter.h"

namespace zov::models {
namespace {
constexpr limiters::Side kFUJI_UEL1{
    "FUJI_UEL1",
    kUnderExcitationLimiter,
    false,
    "T2 [s] Tiempo entre escalones",
    "'FUJI_UEL1' 9 0    0 8 3 1",
    " ** FUJI_UEL1 **  BUS X-- NAME --X     BASEKV MC     CONS         STATES         VARS",
    "- LIMITADOR UEL",
};
} // namespace

extern const Model FUJI_UEL1;
const Model FUJI_UEL1 = limiters::model<kFUJI_UEL1>();

} // namespace zov::models
