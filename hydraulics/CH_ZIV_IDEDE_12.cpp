// Plant entry CH_ZIV_IDEDE_12 of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_ZIV_IDEDE_12{
    "CH_ZIV_IDEDE_12", " ** CH_ZIV_IDEDE_12 **  ICONS          CONS         STATES         VARS", 2,
    1};
} // namespace

extern const Model CH_ZIV_IDEDE_12;
const Model CH_ZIV_IDEDE_12 = hydraulics::model<kCH_ZIV_IDEDE_12>();

} // namespace zov::models
