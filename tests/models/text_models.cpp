// Small models whose texts exercise the frame's renderers: every header variant, record layout,
// report group, rule kind, check ending and message form, as tables like a real model's.
#include "library/export.h"

#include "frame/texts.h"

namespace {

using namespace zov;

// ---- TEXT_GOV: the common forms -----------------------------------------------------------
// CON 1 TRATE, 2 TP, 3 VCL, 4 TON, 5 PMAX, 6 PMIN, 7..12 three G vs GC points.

constexpr const char *kGov = "TEXT_GOV";

// These six texts belong to CONs 1 to 6 by position, so inserting one shifts the rest. The point
// CONs 7 to 12 are described by kGovPoints instead, which makes up the 12 CONs that kGovModel
// declares.
const char *const kGovCons[] = {
    "TRATE [MW] Potencia base control.", "TP [s] Constante de tiempo - filtro de P",
    "VCL [pu/s] Velocidad de cierre",    "TON [s] Retardo de conexión",
    "PMAX [pu] Potencia máxima",         "PMIN [pu] Potencia mínima",
};
const char *const kGovIcons[] = {"Modo disturbio: 1-Si, 0-No.", "NP Cantidad de puntos G vs GC."};
// G and GC alternate after the six named CONs: G1 is CON 7, GC1 is CON 8, G2 is CON 9, up to GC3
// in CON 12. Both series therefore take the same 6 and 3.
const Series kGovPoints[] = {g_points(6, 3), gc_points(6, 3)};

const RecordRow kGovRecord[] = {icon_row(2, 9), con_rows(5)};

// CON and ICON numbers in these tables count from 1, while the slot's accessors count from 0: TP
// is CON 2 here and s.con(1) in gov_init. The titles are plain text, so their order has to be kept
// in step with the values by hand.
const Group kGovGroups[] = {
    {.section = "- REGULADOR DE VELOCIDAD",
     .titles = "  TRATE     TP        VCL       TON       PMAX      PMIN",
     .values = cons(1, 6)},
    {.section = "-  PUNTOS G vs GC  -",
     .rule = "-------------------",
     .values = cons(7, 6, Fw(10, 3), 2)},
    {.titles = "  MODO      NP", .values = icons(1, 2)},
};

// A passes rule states what a good value satisfies, a fails rule what a bad one does, so the
// comparisons read in opposite senses. With PMAX = PMIN = 1.0 the PMAX rule is satisfied, since
// 1.0 >= 1.0, but the PMIN rule fires on the same comparison and shows both values. The last rule
// wants G rising strictly from point 1 to point 2: equal values give a difference of 0, which
// fails.
const Rule kGovRules[] = {
    passes(" TRATE =", rating(1), ge(0.0f)),
    passes(" TP =", con(2), gt(two_delt_bound())),
    fails(" VCL =", con(3), gt(0.0f)),
    fails(" TON =", loaded(4, 0.2f), lt(0.0f)),
    passes(" PMAX =", con(5), ge(0.0f), ge(con(6))),
    also(fails(" PMIN  =", con(6), ge(con(5))), " PMAX  =", con(5)),
    fails(" G2 - G1 =", difference(9, 7), le(0.0f)),
};

// The "2 12 2 3" in the fixed text repeats the counts of kGovModel by hand, so a change to one
// needs the same change in the other.
const Texts kGovTexts{
    .descriptions = {.cons = kGovCons, .icons = kGovIcons, .con_series = kGovPoints},
    .record = {.fixed = " 'TEXT_GOV' 5 0      2 12 2 3", .rows = kGovRecord},
    .report = {.groups = kGovGroups},
    .check = {.rules = kGovRules},
};

// The operations write one message of each form.
void gov_init(const Slot &s) {
  // Both messages are written on each call without testing any value, so the first one shows
  // whatever TP holds, even a positive number.
  init_error_positive(s, kGov, "TP = ", s.con(1), "  debe ser positivo!.");
  init_error(s, kGov, "VB = 0.");
}
void gov_deriv(const Slot &s) { event(s, kGov, " PSS ", "bloqueado"); }
void gov_output(const Slot &s) {
  // The line is built up piece by piece and handed over only by message_write. TIME goes in 7
  // columns with 3 decimals, so 1.5 s appears as "  1.500".
  Line l = message_line(s, kGov);
  l.a(" se inicializo activado en ").f(TIME, 7, 3);
  message_write(l);
}

// The counts are in the order ICONs, CONs, states, VARs. The name is the same kGov that the
// operations pass to their messages.
const Model kGovModel{kGov,
                      5,
                      {2, 12, 2, 3},
                      Dispatch::DescriptionsFirst,
                      Guard::MidTermOnly,
                      false,
                      gov_init,
                      gov_deriv,
                      gov_output,
                      nullptr,
                      &kGovTexts,
                      nullptr,
                      nullptr};

// ---- TEXT_EXC: spaced header, ICONs last, counts in the record, "/" on the last line -------

const char *const kExcCons[] = {"KA [pu] Ganancia", "TA [s] Constante", "TB [s] Constante"};
const char *const kExcIcons[] = {"TIPO 0-OFF, 1-ON"};
// The closing "/" is given to the CON rows here, which is why kExcTexts sets the record's end to
// null.
const RecordRow kExcRecord[] = {icon_row(1, 13, "   "), con_rows(2, "       ", "/")};
// The order must follow the titles of the group that uses it: CON 3 is TB and CON 1 is KA.
const int kExcBackwards[] = {3, 1}; // a group out of CON order
const Group kExcGroups[] = {
    {.section = "- EXCITATRIZ ESTÁTICA",
     .titles = "  KA        TA        TB",
     .values = cons(1, 3, Fw(10, 4))},
    {.titles = "  TIPO", .values = icons(1, 1, Iw(6))},
    {.titles = "  TB        KA", .values = con_list(kExcBackwards, Fw(10, 4))},
};
// Both limits are themselves good values: KA = 0 is not below zero, and a TA equal to the time
// step satisfies the second rule.
const Rule kExcRules[] = {fails(" KA =", con(1), lt(0.0f)), passes(" TA =", con(2), ge(delt()))};
// With counts set, the fixed text stops after the type and the 0 and carries no block sizes,
// unlike TEXT_GOV's.
const Texts kExcTexts{
    .descriptions = {.cons = kExcCons, .icons = kExcIcons},
    .record = {.keyword = " 'USRMDL'  ",
               .fixed = " 'TEXT_EXC' 4 0   ",
               .counts = true,
               .rows = kExcRecord,
               .end = nullptr},
    .report = {.header = {.title = " ** TEXT_EXC **  BUS X-- NAME --X BASEKV MC    I C O N S     "
                                   "C O N S     S T A T E S     V A R S",
                          .dashes = false,
                          .bus_blanks = 7,
                          .bus_width = 18,
                          .ranges = Ranges::IconsLast},
               .groups = kExcGroups,
               .dashes = 80},
    .check = {.rules = kExcRules, .end = CheckEnd::AllClearUnidad},
};
// All four operations are null, so this model has only its texts to offer.
const Model kExcModel{"TEXT_EXC",
                      4,
                      {1, 3, 1, 1},
                      Dispatch::DescriptionsFirst,
                      Guard::OffLineReturn,
                      false,
                      nullptr,
                      nullptr,
                      nullptr,
                      nullptr,
                      &kExcTexts,
                      nullptr,
                      nullptr};

// ---- TEXT_PSS: no ICON block, literal record rows, the report after every check -------------

// Point texts numbered without blanks.
const Series kPssSeries[] = {
    {.first = 1,
     .count = 2,
     .head = "T",
     .mid = " [s] Valor ",
     .tail = " del filtro.",
     .number = Number::Plain},
};
const RecordRow kPssRecord[] = {empty_row(), text_row("       0"), con_rows(2, "    ", "   /")};
const Group kPssGroups[] = {
    {.titles = "  T1        T2", .values = cons(1, 2), .empty_after = false}};
// T1 has to be strictly greater than T2: 0.1 and 0.1 already fail, and both values are shown.
const Rule kPssRules[] = {
    also(fails(" T1  =", con(1), le(con(2))), " T2  =", con(2)),
};
const Texts kPssTexts{
    .descriptions = {.con_series = kPssSeries},
    .record = {.fixed = " 'TEXT_PSS' 3 0    0 2 1 1", .rows = kPssRecord, .end = nullptr},
    .report = {.header = {.title = " ** TEXT_PSS **  BUS X-- NAME --X BASEKV MC     CONS         "
                                   "STATES         VARS",
                          .bus_width = 24,
                          .ranges = Ranges::NoIcons},
               .groups = kPssGroups,
               .dashes = 0},
    .check = {.rules = kPssRules, .end = CheckEnd::ReportAlways},
};
const Model kPssModel{"TEXT_PSS",
                      3,
                      {0, 2, 1, 1},
                      Dispatch::Stabilizer,
                      Guard::StabilizerBus,
                      false,
                      nullptr,
                      nullptr,
                      nullptr,
                      nullptr,
                      &kPssTexts,
                      nullptr,
                      nullptr};

// ---- TEXT_PLANT: plant header and all-clear, unit rules, a table and a record of its own ----
// CON 1 H0, 2 Twt, 3..6 other plant CONs, then per unit Tw, qNL, At, Dt; ICON 1 N.

const char *const kPlantCons[] = {
    "H0 [pu] Cota de embalse", "Twt [s] Constante", "fpt", "Cch", "Twp", "fpp"};
const char *const kPlantIcons[] = {"N - Cantidad de turbinas"};
// The entry describes two units, numbered 3 and 4 in the texts.
const Series kPlantConSeries[] = {
    {.first = 7,
     .stride = 4,
     .count = 2,
     .head = "Tw",
     .mid = " [s] Constante de tiempo del agua de la turbina ",
     .number_from = 3},
    {.first = 8,
     .stride = 4,
     .count = 2,
     .head = "qNL",
     .mid = " [pu] Caudal sin carga de la turbina ",
     .number_from = 3},
};
// Each unit has four ICONs after N, so IBUS is ICON 2 for the first unit and ICON 6 for the
// second, named 3 and 4 in the texts.
const Series kPlantIconSeries[] = {
    {.first = 2,
     .stride = 4,
     .count = 2,
     .head = "IBUS",
     .mid = " Numero de barra de la turbina ",
     .number_from = 3},
};
const Rule kPlantRules[] = {passes(" H0   =", con(1), gt(0.5f)),
                            passes(" Twt  =", con(2), gt(0.0f))};
// The CON numbers are those of the first unit; later units lie 4 CONs further on, as in
// kPlantConSeries. The suffix comes after the unit's number, and number_offset 2 in kPlantTexts
// makes unit 1 read as 3.
const Rule kPlantUnitRules[] = {per_unit(passes(" Tw", con(7), gt(0.0f)), "  ="),
                                per_unit(passes(" qNL", con(8), ge(0.0f)), " =")};

// Writes one line per unit with its Tw and qNL, and none when N is 0. For unit 1 the indices 6 and
// 7 are CONs 7 and 8; for unit 2, 10 and 11 are CONs 11 and 12. The label i + 2 agrees with the
// numbering in the descriptions and checks.
void plant_table(const Slot &s, const Site &) {
  for (int i = 1; i <= s.icon(0); ++i) {
    Line l;
    l.i(i + 2, 6).f(s.con(4 * i + 2), 10, 3).f(s.con(4 * i + 3), 10, 3).write(IPRT);
  }
}
// Takes the place of a fixed text and rows, because the record has to carry N, which is known only
// from the slot's first ICON.
void plant_record(const Slot &s, const Site &site) {
  write_empty(IPRT);
  Line l;
  l.i(site.bus, 7).a(" 'USRMSC' 'TEXT_PLANT' 512 0    ").i(s.icon(0), 4).write(IPRT);
}

const Texts kPlantTexts{
    .descriptions = {.cons = kPlantCons,
                     .icons = kPlantIcons,
                     .con_series = kPlantConSeries,
                     .icon_series = kPlantIconSeries},
    .record = {.custom = plant_record},
    .report = {.header = {.title =
                              " ** TEXT_PLANT **  ICONS          CONS         STATES         VARS",
                          .bus_fields = false},
               .table = plant_table},
    .check = {.rules = kPlantRules,
              .units = {.rules = kPlantUnitRules, .number_offset = 2},
              .header = CheckHeader::Slot,
              .end = CheckEnd::AllClearPlain},
};
// The block sizes grow with N: two units give 9 ICONs, 14 CONs, 4 states and 5 VARs. N = 0 gives
// {1, 6, 2, 3}, the counts written in kPlantModel, so the two must change together.
Counts plant_counts(const Slot &s) {
  const int n = s.icon(0);
  return {4 * n + 1, 4 * n + 6, n + 2, n + 3};
}
const Model kPlantModel{
    "TEXT_PLANT", 512,     {1, 6, 2, 3}, Dispatch::Plant, Guard::PlantGuard, false,  nullptr,
    nullptr,      nullptr, nullptr,      &kPlantTexts,    plant_counts,      nullptr};

// ---- TEXT_WALK: a data check of its own (English lines, F15.4, nothing when all pass) ------

const char *const kWalkCons[] = {"T1 Lag Time Constant", "T2 Lead Time Constant"};
const Group kWalkGroups[] = {
    {.titles = "T1       T2", .values = cons(1, 2, Fw(9, 3), 2, 2), .empty_after = false}};
// Goes through T1 and T2 and reports each one that is negative; zero passes. A NaN is reported
// too, since it fails the >= test.
void walk_check(const Model &model, const Slot &s, const Site &site) {
  CheckRun run(model, s, site, CheckHeader::Machine);
  for (int n = 0; n < 2; ++n) {
    if (s.con(n) >= 0.0f) continue;
    Line l;
    l.a(n == 0 ? " T1=" : " T2=").f(s.con(n), 15, 4);
    // Only T1 can get this ending, and only below -1: T1 = -2 has it, while T1 = -1 is reported
    // without it.
    if (n == 0 && s.con(n) < -1.0f) l.x(5).a("*** FATAL ERROR ***");
    // A false result from fail ends the check at once, so the remaining constant is not looked at
    // and the report below is not written.
    if (!run.fail(l)) return;
  }
  if (run.failed()) report_body(model, s, site);
}
const Texts kWalkTexts{
    .descriptions = {.cons = kWalkCons},
    .report = {.header = {.title = " ** TEXT_WALK **", .dashes = false},
               .groups = kWalkGroups,
               .dashes = 0},
    .check = {.custom = walk_check},
};
const Model kWalkModel{"TEXT_WALK",
                       3,
                       {0, 2, 1, 1},
                       Dispatch::Stabilizer,
                       Guard::StabilizerBus,
                       false,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       &kWalkTexts,
                       nullptr,
                       nullptr};

} // namespace

// These stand outside the unnamed namespace because names declared inside it have internal linkage
// and could not be found from outside.
ZOV_ROUTINE(TEXT_GOV, kGovModel)
ZOV_ROUTINE(TEXT_EXC, kExcModel)
ZOV_ROUTINE(TEXT_PSS, kPssModel)
ZOV_ROUTINE(TEXT_PLANT, kPlantModel)
ZOV_ROUTINE(TEXT_WALK, kWalkModel)
