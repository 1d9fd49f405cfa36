// A plant entry: the plant model under an entry's name, with the texts that the entry's name and
// unit numbering shape. An entry source defines its Entry and its Model with model<E>().
#pragma once

#include "frame/texts.h"
#include "hydraulics/plant.h"

namespace zov::hydraulics {

// The texts every entry shares (hydraulics/plant_texts.cpp).
extern const char *const kPlantConTexts[6];
extern const char *const kPlantIconTexts[1];
extern const Rule kPlantRules[6];
extern const Rule kUnitRules[4];

inline constexpr const char *kTwText = " [s] Constante de tiempo del agua de la turbina ";
inline constexpr const char *kQnlText = " [pu] Caudal sin carga de la turbina ";
inline constexpr const char *kAtText = " [pu] Ganancia de la turbina ";
inline constexpr const char *kDtText = " [pu] Amortiguamiento de la turbina ";
inline constexpr const char *kIbusText = " Numero de barra de la turbina ";
inline constexpr const char *kIdText = " ID de la turbina ";
inline constexpr const char *kXText = " Nº de VAR(L+X) para GATE";
inline constexpr const char *kYText = " Nº de VAR(L+Y) para DEFL";

// The described unit j (j = 1..E.described) has its four CON texts at 4j+3..4j+6 and its four
// ICON texts at 4j-2..4j+1, numbered from the entry's first unit.
template <const Entry &E>
inline constexpr Series kUnitConSeries[] = {
    {7, 4, E.described, "Tw", kTwText, "", E.first_unit},
    {8, 4, E.described, "qNL", kQnlText, "", E.first_unit},
    {9, 4, E.described, "At", kAtText, "", E.first_unit},
    {10, 4, E.described, "Dt", kDtText, "", E.first_unit},
};
template <const Entry &E>
inline constexpr Series kUnitIconSeries[] = {
    {2, 4, E.described, "IBUS", kIbusText, "", E.first_unit},
    {3, 4, E.described, "ID", kIdText, "", E.first_unit},
    {4, 4, E.described, "X", kXText, "", E.first_unit},
    {5, 4, E.described, "Y", kYText, "", E.first_unit},
};

template <const Entry &E>
inline constexpr Texts kTexts{
    .descriptions = {.cons = kPlantConTexts,
                     .icons = kPlantIconTexts,
                     .con_series = kUnitConSeries<E>,
                     .icon_series = kUnitIconSeries<E>},
    .record = {.custom = record<E>},
    .report = {.header = {.title = E.title, .bus_fields = false},
               .empty_first = false,
               .dashes = 0,
               .table = table<E>},
    .check = {.rules = kPlantRules,
              .units = {.rules = kUnitRules,
                        .count_icon = 1,
                        .stride = 4,
                        .number_offset = E.first_unit - 1},
              .header = CheckHeader::Slot,
              .end = CheckEnd::AllClearPlain},
};

// The model of a plant entry.
template <const Entry &E> constexpr Model model() {
  return Model{E.name,     kPlant,      {1, 6, 2, 3}, Dispatch::Plant, Guard::PlantGuard,
               false,      initialise,  water_column, unit_power,      set_up<E>,
               &kTexts<E>, unit_counts, nullptr};
}

} // namespace zov::hydraulics
