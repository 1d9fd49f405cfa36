// The parameter report's pieces that the exciters on the back end's three stages print alike:
// the groups of the static and brushless stages' parameters, the stage choice TIPO, and the
// spaced report header ("I C O N S     C O N S ...") with its closing line of 80 dashes.
#pragma once

#include <span>

#include "frame/texts.h"

namespace zov::exciter {

// The compound source's KP, KI, XL, THETAP from CON `first` (counted from 1).
constexpr Group static_stage_group(int first) {
  return {.section = "- EXCITATRIZ ESTÁTICA",
          .titles = "  KP        KI        XL        THETAP",
          .values = cons(first, 4)};
}

// The brushless stage's KA to S(E2), eleven CONs on one line, from CON `first`.
constexpr Group brushless_stage_group(int first) {
  return {.section = "- EXCITATRIZ BRUSHLESS",
          .titles =
              "  KA        KB        KC        KD        KE        KF        TE        E1        "
              "S(E1)     E2        S(E2)",
          .values = cons(first, 11, Fw(10, 3), 11)};
}

// The stage choice, ICON 1.
constexpr Group kStageChoiceGroup{
    .section = "- EXCITATRIZ: 0 - Estática, 1 - Brushless PMG, 2 - Brushless autoexcitada",
    .titles = "  TIPO",
    .values = icons(1, 1, Iw(6))};

// The spaced report: its title line as it stands, no dashes before it, the bus number in I18
// after `bus_blanks` blanks, the groups, and 80 dashes to close.
constexpr Report spaced_report(const char *title, std::span<const Group> groups,
                               int bus_blanks = 7) {
  return {.header = {.title = title, .dashes = false, .bus_blanks = bus_blanks, .bus_width = 18},
          .groups = groups,
          .dashes = 80};
}

} // namespace zov::exciter
