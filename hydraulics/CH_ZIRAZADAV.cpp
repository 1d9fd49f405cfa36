// Plant entry CH_ZIRAZADAV of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_ZIRAZADAV{
    "CH_ZIRAZADAV", " ** CH_ZIRAZADAV **  ICONS          CONS         STATES         VARS", 2, 1};
} // namespace

extern const Model CH_ZIRAZADAV;
const Model CH_ZIRAZADAV = hydraulics::model<kCH_ZIRAZADAV>();

} // namespace zov::models
