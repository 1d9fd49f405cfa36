// Plant entry CH_VOZO of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_VOZO{
    "CH_VOZO", " ** CH_VOZO **  ICONS          CONS         STATES         VARS", 2, 1};
} // namespace

extern const Model CH_VOZO;
const Model CH_VOZO = hydraulics::model<kCH_VOZO>();

} // namespace zov::models
