// Plant entry CH_RODUZ_U12 of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RODUZ_U12{
    "CH_RODUZ_U12", " ** CH_RODUZ_U12 **  ICONS          CONS         STATES         VARS", 2, 1};
} // namespace

extern const Model CH_RODUZ_U12;
const Model CH_RODUZ_U12 = hydraulics::model<kCH_RODUZ_U12>();

} // namespace zov::models
