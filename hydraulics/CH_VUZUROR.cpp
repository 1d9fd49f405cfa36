// Plant entry CH_VUZUROR of the hydraulic plant model: its descriptions cover units 1, 2 and 3.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_VUZUROR{
    "CH_VUZUROR", " ** CH_VUZUROR **  ICONS          CONS         STATES         VARS", 3, 1};
} // namespace

extern const Model CH_VUZUROR;
const Model CH_VUZUROR = hydraulics::model<kCH_VUZUROR>();

} // namespace zov::models
