// Plant entry CH_RIDARURIDUV of the hydraulic plant model: its descriptions cover units 1 and 2.
#include "hydraulics/entry.h"

namespace zov::models {
namespace {
constexpr hydraulics::Entry kCH_RIDARURIDUV{
    "CH_RIDARURIDUV", " ** CH_RIDARURIDUV **  ICONS          CONS         STATES         VARS", 2,
    1};
} // namespace

extern const Model CH_RIDARURIDUV;
const Model CH_RIDARURIDUV = hydraulics::model<kCH_RIDARURIDUV>();

} // namespace zov::models
