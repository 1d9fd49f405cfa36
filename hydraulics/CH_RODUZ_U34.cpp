// Plant entry CH_RODUZ_U34 of the hydraulic plant model: its descriptions cover units 3 and 4,
// and its texts number the slot's units from 3.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RODUZ_U34{
    "CH_RODUZ_U34", " ** CH_RODUZ_U34 **  ICONS          CONS         STATES         VARS", 2, 3};
} // namespace

extern const Model CH_RODUZ_U34;
const Model CH_RODUZ_U34 = hydraulics::model<kCH_RODUZ_U34>();

} // namespace zov::models
