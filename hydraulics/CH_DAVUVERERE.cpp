// Plant entry CH_DAVUVERERE of the hydraulic plant model: its descriptions cover units 1, 2, 3
// and 4.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_DAVUVERERE{
    "CH_DAVUVERERE", " ** CH_DAVUVERERE **  ICONS          CONS         STATES         VARS", 4, 1};
} // namespace

extern const Model CH_DAVUVERERE;
const Model CH_DAVUVERERE = hydraulics::model<kCH_DAVUVERERE>();

} // namespace zov::models
