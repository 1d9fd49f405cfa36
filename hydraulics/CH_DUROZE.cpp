// Plant entry CH_DUROZE of the hydraulic plant model: its descriptions cover units 1, 2 and 3.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_DUROZE{
    "CH_DUROZE", " ** CH_DUROZE **  ICONS          CONS         STATES         VARS", 3, 1};
} // namespace

extern const Model CH_DUROZE;
const Model CH_DUROZE = hydraulics::model<kCH_DUROZE>();

} // namespace zov::models
