// Plant entry CH_RIDEVOZAD of the hydraulic plant model: its descriptions cover units 1, 2 and 3.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RIDEVOZAD{
    "CH_RIDEVOZAD", " ** CH_RIDEVOZAD **  ICONS          CONS         STATES         VARS", 3, 1};
} // namespace

extern const Model CH_RIDEVOZAD;
const Model CH_RIDEVOZAD = hydraulics::model<kCH_RIDEVOZAD>();

} // namespace zov::models
