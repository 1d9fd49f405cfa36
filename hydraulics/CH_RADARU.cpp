// Plant entry CH_RADARU of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RADARU{
    "CH_RADARU", " ** CH_RADARU **  ICONS          CONS         STATES         VARS", 2, 1};
} // namespace

extern const Model CH_RADARU;
const Model CH_RADARU = hydraulics::model<kCH_RADARU>();

} // namespace zov::models
