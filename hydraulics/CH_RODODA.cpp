// Plant entry CH_RODODA of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RODODA{
    "CH_RODODA", " ** CH_RODODA **  ICONS          CONS         STATES         VARS", 2, 1};
} // namespace

extern const Model CH_RODODA;
const Model CH_RODODA = hydraulics::model<kCH_RODODA>();

} // namespace zov::models
