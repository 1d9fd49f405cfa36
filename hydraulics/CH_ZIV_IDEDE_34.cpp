// Plant entry CH_ZIV_IDEDE_34 of the hydraulic plant model: its descriptions cover units 3 and 4,
// and its texts number the slot's units from 3.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_ZIV_IDEDE_34{
    "CH_ZIV_IDEDE_34", " ** CH_ZIV_IDEDE_34 **  ICONS          CONS         STATES         VARS", 2,
    3};
} // namespace

extern const Model CH_ZIV_IDEDE_34;
const Model CH_ZIV_IDEDE_34 = hydraulics::model<kCH_ZIV_IDEDE_34>();

} // namespace zov::models
