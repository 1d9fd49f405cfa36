// The frame's texts: parameter descriptions (MODE 8), data record (MODE 6), parameter report
// (MODE 5), data check and run-time messages. A model states its texts as constant tables; the
// frame renders them. CON n and ICON n below always mean the model's n-th parameter counted
// from 1 (CON(J+n-1), ICON(M+n-1)); description positions are the absolute cells 1..NC, 1..NI.
//
// How a model declares its tables (all constant data, in the model's own source):
//
//   const char *const kConTexts[] = {"Tp [s] Constante de tiempo - filtro de P", ...};
//   const char *const kIconTexts[] = {"Modo disturbio: 1-Si, 0-No.", ...};
//   // G point i at 48 + 2i - 1, GC point i at 48 + 2i (i = 1..9): "G1     [pu] Punto G1  ", ...
//   const zov::Series kPoints[] = {zov::g_points(48, 9), zov::gc_points(48, 9)};
//
//   const zov::RecordRow kRecordRows[] = {
//       zov::icon_row(2, 9),  // a line of 2 ICONs in I9 (lines = 1)
//       zov::con_rows(5),     // CONs five to a line until all are written, the last with the rest
//   };
//
//   const zov::Group kGroups[] = {
//       {.section = "- REGULADOR DE TENSIÓN",
//        .titles = "  VREFmax   VREFmin   TU        KPU       TIU       KFU       TFU",
//        .values = zov::cons(1, 7)},                               // CON 1..7 in F10.3
//       {.section = "-  PUNTOS F vs Umax  -", .rule = "----------------------",
//        .values = zov::cons(66, 8, zov::Fw(10, 3), 2)},            // 2 values a line
//       {.titles = "  MODO      NP", .values = zov::icons(1, 2, zov::Iw(10))},
//       {.titles = "  Tp        Alfa      Offset",                         // out of CON order
//        .values = zov::con_list(kOrder, zov::Fw(10, 4))},           // kOrder[] = {1, 4, 3}
//   };
//
//   const zov::Rule kRules[] = {
//       zov::passes(" Pemax =", zov::con(14), zov::ge(0.0f), zov::ge(zov::con(15))),
//       zov::fails(" VCL =", zov::con(6), zov::gt(0.0f)),
//       zov::fails(" FCL.TON =", zov::loaded(40, 0.2f), zov::lt(0.0f)),  // CON 40 + 0.2
//       zov::fails(" UEL.P2 =", zov::con(82), zov::le(zov::con(80))),
//       zov::fails(" T =", zov::con(3), zov::le(zov::two_delt_bound())),
//       zov::passes(" TRATE =", zov::rating(1), zov::ge(0.0f)),       // 0 tested as MBASE(MC)
//       zov::fails(" APMAX =", zov::on_line(13), zov::lt(0.0f)),      // 0 while off line
//       zov::also(zov::fails(" REFLIM  =", zov::con(14), zov::le(zov::con(15))),  // 2 lines
//                 " LI  =", zov::con(15)),
//   };
//   // "passes" rules fail on NaN; "fails" rules fail only when a comparison holds.
//
//   const zov::Texts kTexts{
//       .descriptions = {.cons = kConTexts, .icons = kIconTexts, .con_series = kPoints},
//       .record = {.fixed = " 'ALSTOM_HPC640' 5 0      2 66 9 6", .rows = kRecordRows},
//       .report = {.header = {.title = " ** ALSTOM_HPC640 **  BUS X-- ..."}, .groups = kGroups},
//       .check = {.rules = kRules},  // .end = zov::CheckEnd::ReportAlways, ::Silent, ...
//   };
//
// and points its Model's `texts` at kTexts. Run-time messages are calls from the operations:
//
//   zov::event(s, "ALSTOM_HPC640", " modo disturbio ", "activado");
//   zov::init_error_positive(s, "TOSHIBA_D_AVR", "KA = ", KA, "  debe ser positivo!.");
//   zov::Line l = zov::message_line(s, "ANDRITZ_GMR3");  // the common prefix, then its own
//   l.a(" se inicializo activado en ").f(TIME, 7, 3);
//   zov::message_write(l);
//
// A model with texts of its own shape (the plant) builds them with zov::Line (frame/forms.h) and
// hooks them in: RecordLayout::custom, Report::table, Check::custom with a CheckRun for its own
// rule walk.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "engine/engine.h"
#include "frame/forms.h"
#include "frame/model.h"

namespace zov {

struct Site;

// ---------------------------------------------------------------------------------------------
// Parameter descriptions (MODE 8)

// How a number is written inside a loop-built text.
enum class Number : char {
  I3Left, // I3 with the blanks behind the digits: "1  ", "12 "
  Plain,  // the digits alone: "1", "12"
};

// A loop-built series of description texts: for i = 0..count-1, with n = number_from + i, the
// text head, n, mid, n, tail goes to position first + stride*i.
struct Series {
  int first = 1;
  int stride = 1;
  int count = 0;
  const char *head = "";
  const char *mid = "";
  const char *tail = "";
  int number_from = 1;
  Number number = Number::I3Left;
};

// The curve point pairs after b scalar CONs: G point i at b + 2i - 1, GC point i at b + 2i.
constexpr Series g_points(int b, int n) { return {b + 1, 2, n, "G", "   [pu] Punto G"}; }
constexpr Series gc_points(int b, int n) { return {b + 2, 2, n, "GC", " [pu] Punto GC"}; }

struct Descriptions {
  std::span<const char *const> cons{};  // k-th text into CON_DSCRPT(k)
  std::span<const char *const> icons{}; // k-th text into ICON_DSCRPT(k)
  std::span<const Series> con_series{}; // loop-built CON texts, written after `cons`
  std::span<const Series> icon_series{};
};

// ---------------------------------------------------------------------------------------------
// Data record (MODE 6)

enum class Field : char { Cons, Icons, Text, Empty };

// A row of the record: lines of ICON values (Iw) or CON values (G13.5), each line starting with
// `lead`; or one line holding `lead` alone (Text); or an empty line. Values are taken in order,
// ICONs from ICON 1 and CONs from CON 1. `lines` = 0: as many lines as the remaining values need,
// the last holding the rest. `tail` is appended to the last line of the row ("/", "   /").
struct RecordRow {
  Field field = Field::Cons;
  int per_line = 5;
  Form form = kG13_5;
  const char *lead = "";
  int lines = 0;
  const char *tail = "";
};
constexpr RecordRow icon_row(int n, int w, const char *lead = "") {
  return {Field::Icons, n, Iw(w), lead, 1, ""};
}
constexpr RecordRow con_rows(int per_line, const char *lead = "", const char *tail = "") {
  return {Field::Cons, per_line, kG13_5, lead, 0, tail};
}
constexpr RecordRow text_row(const char *text) { return {Field::Text, 0, kG13_5, text, 1, ""}; }
constexpr RecordRow empty_row() { return {Field::Empty, 0, kG13_5, "", 1, ""}; }

// First line: bus I7, keyword, MACHID A2, the fixed text, and with `counts` NI NC NS NV in 4I4.
struct RecordLayout {
  const char *keyword = " 'USRMDL' ";
  const char *fixed = "";
  bool counts = false;
  std::span<const RecordRow> rows{};
  const char *end = "/"; // the closing line; null when the last row carries the "/"
  // A record of the model's own (the plant's "USRMSC"), written instead of the layout.
  void (*custom)(const Slot &, const Site &) = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Parameter report (MODE 5)

enum class Ranges : char {
  IconsFirst, // ICONs, CONs, STATEs, VARs
  NoIcons,    // CONs, STATEs, VARs
  IconsLast,  // CONs, STATEs, VARs, ICONs
};

// Header: two empty lines, the dashes (optional), the title line, then the data line: bus_blanks
// blanks, the bus number in I(bus_width), name_blanks blanks, BUSNAM A12, a blank, the base-
// voltage text A6, a blank, MACHID A2 and the index ranges (first I7, "-", last as ADINTN's
// 6-character text). Without bus fields (plant): 16 blanks and the four ranges.
struct ReportHeader {
  const char *title = nullptr; // the title line as it stands; null: the common title of the name
  bool dashes = true;          // a line of 100 "-" before the title
  int bus_blanks = 0;
  int bus_width = 21;
  int name_blanks = 1;
  Ranges ranges = Ranges::IconsFirst;
  bool bus_fields = true;
};

// Values of a group: `count` CONs or ICONs from number `first`, `per_line` to a line, each line
// starting with `lead` blanks; or, with `numbers`, the CONs of those numbers in that order (a
// table that prints its parameters out of CON order).
struct Values {
  Field field = Field::Cons;
  int first = 1;
  int count = 0;
  Form form = Fw(10, 3);
  int per_line = 10;
  int lead = 0;
  std::span<const int> numbers{};
};
constexpr Values cons(int first, int count, Form form = Fw(10, 3), int per_line = 10,
                      int lead = 0) {
  return {Field::Cons, first, count, form, per_line, lead, {}};
}
constexpr Values icons(int first, int count, Form form = Iw(10), int per_line = 10, int lead = 0) {
  return {Field::Icons, first, count, form, per_line, lead, {}};
}
// The CONs numbered in `numbers` (counted from 1), in the order listed.
constexpr Values con_list(std::span<const int> numbers, Form form = Fw(10, 3), int per_line = 10,
                          int lead = 0) {
  return {Field::Cons, 1, static_cast<int>(numbers.size()), form, per_line, lead, numbers};
}

// A group of the table: section title line, a second literal line under it (a point list's
// underline), the column titles after `indent` blanks, the value lines, then an empty line.
// Every part is optional (null text, zero count).
struct Group {
  const char *section = nullptr;
  const char *rule = nullptr;
  const char *titles = nullptr;
  Values values{};
  bool empty_after = true;
  int indent = 3;
};

struct Report {
  ReportHeader header{};
  bool empty_first = true; // the table starts with an empty line
  std::span<const Group> groups{};
  int dashes = 100; // closing line of dashes: 100, 80 or 0 for none
  // A table of the model's own (the plant): written after the header and the empty first line
  // instead of the groups; the closing dashes follow it.
  void (*table)(const Slot &, const Site &) = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Data check

// A value of a rule: the tested value or a bound.
struct Operand {
  enum Kind : char {
    Value,      // a constant
    Delt,       // DELT
    TwoDelt,    // DELT + DELT
    Con,        // CON a
    Difference, // CON a - CON b
    Offset,     // CON a + v (a loaded value)
    Rating,     // CON a, or MBASE(MC) when CON a is exactly 0
    OnLine,     // CON a, or 0 while the machine is off line (NUMTRM(MC) <= 0): the value in use
  } kind = Value;
  float v = 0.0f;
  int a = 0;
  int b = 0;
};
constexpr Operand value(float v) { return {Operand::Value, v, 0, 0}; }
constexpr Operand delt() { return {Operand::Delt, 0.0f, 0, 0}; }
constexpr Operand two_delt_bound() { return {Operand::TwoDelt, 0.0f, 0, 0}; }
constexpr Operand con(int a) { return {Operand::Con, 0.0f, a, 0}; }
constexpr Operand difference(int a, int b) { return {Operand::Difference, 0.0f, a, b}; }
constexpr Operand loaded(int a, float offset) { return {Operand::Offset, offset, a, 0}; }
constexpr Operand rating(int a) { return {Operand::Rating, 0.0f, a, 0}; }
constexpr Operand on_line(int a) { return {Operand::OnLine, 0.0f, a, 0}; }

enum class Cmp : char { None, LT, LE, GT, GE, EQ, NE };

// One comparison of the tested value with a bound: value cmp bound.
struct Test {
  Cmp cmp = Cmp::None;
  Operand bound{};
};
constexpr Test lt(Operand b) { return {Cmp::LT, b}; }
constexpr Test le(Operand b) { return {Cmp::LE, b}; }
constexpr Test gt(Operand b) { return {Cmp::GT, b}; }
constexpr Test ge(Operand b) { return {Cmp::GE, b}; }
constexpr Test eq(Operand b) { return {Cmp::EQ, b}; }
constexpr Test ne(Operand b) { return {Cmp::NE, b}; }
constexpr Test lt(float b) { return lt(value(b)); }
constexpr Test le(float b) { return le(value(b)); }
constexpr Test gt(float b) { return gt(value(b)); }
constexpr Test ge(float b) { return ge(value(b)); }
constexpr Test eq(float b) { return eq(value(b)); }
constexpr Test ne(float b) { return ne(value(b)); }

// PassesWhen: the rule fails unless every test holds (a NaN fails it).
// FailsWhen: the rule fails when any test holds (a NaN passes it, as every comparison is false).
enum class Verdict : char { PassesWhen, FailsWhen };

// A rule: its check line is `label` and the tested value in F12.4; a second check line
// (label2, value2) follows when label2 is set. A unit rule's label is label, the unit number as
// I3 left-adjusted, label_tail.
struct Rule {
  const char *label = "";
  Operand value{};
  Verdict verdict = Verdict::PassesWhen;
  Test tests[2]{};
  const char *label2 = nullptr;
  Operand value2{};
  const char *label_tail = nullptr;
};
constexpr Rule passes(const char *label, Operand v, Test t1, Test t2 = {}) {
  return {label, v, Verdict::PassesWhen, {t1, t2}, nullptr, {}, nullptr};
}
constexpr Rule fails(const char *label, Operand v, Test t1, Test t2 = {}) {
  return {label, v, Verdict::FailsWhen, {t1, t2}, nullptr, {}, nullptr};
}
// The same rule with a second check line.
constexpr Rule also(Rule r, const char *label2, Operand v2) {
  r.label2 = label2;
  r.value2 = v2;
  return r;
}

// The same rule as a unit rule: its label is label, the unit number (I3 left-adjusted), tail.
constexpr Rule per_unit(Rule r, const char *tail) {
  r.label_tail = tail;
  return r;
}

// Per-unit rules (plant): evaluated after the rules for unit i = 1..N, N being ICON count_icon;
// the CON numbers written are those of unit 1, unit i adds stride*(i-1); labels carry the unit
// number i + number_offset.
struct UnitRules {
  std::span<const Rule> rules{};
  int count_icon = 1;
  int stride = 4;
  int number_offset = 0;
};

enum class CheckHeader : char {
  Machine, // two empty lines, " BUS", bus I7, "  MACHINE ", MACHID, ":"
  Slot,    // two empty lines, "SLOT = ", instance I3, ", MODELO ", name, ":"
};
enum class CheckEnd : char {
  AllClear,       // report after a failure, else: empty line, " NAME en la barra ... máquina ..."
  AllClearUnidad, // the same with "] unidad " for "] máquina "
  AllClearPlain,  // report after a failure, else " NAME no se detectaron parámetros sospechosos."
  Silent,         // report after a failure, else nothing
  ReportAlways,   // the report (without DOCUHD) after the check lines or alone
};

struct Check {
  std::span<const Rule> rules{};
  UnitRules units{};
  CheckHeader header = CheckHeader::Machine;
  CheckEnd end = CheckEnd::AllClear;
  // A data check of the model's own, written instead of the rules (with a CheckRun, and
  // report_body after a failure).
  void (*custom)(const Model &, const Slot &, const Site &) = nullptr;
};

// ---------------------------------------------------------------------------------------------

struct Texts {
  Descriptions descriptions{};
  RecordLayout record{};
  Report report{};
  Check check{};
};

// The bus fields of a machine-bound model's texts, fetched once per call: the external bus number
// of the terminal bus, its internal index and the machine identifier.
struct Site {
  int bus = 0;  // NUMBUS(|NUMTRM(MC)|); a plant model: its instance number
  int ibus = 0; // |NUMTRM(MC)|; 0 for a plant model
  Text<2> id{{' ', ' '}};
};

// Takes the bus fields of a machine-bound model once: MACHID(MC) and NUMBUS(|NUMTRM(MC)|).
Site site_of(const Slot &slot);

// The frame's renderers, one per text kind (dispatch calls them).
void describe(const Model &model);                                   // MODE 8
void record(const Model &model, const Slot &slot, const Site &site); // MODE 6
void report(const Model &model, const Slot &slot, const Site &site); // MODE 5
void check(const Model &model, const Slot &slot, const Site &site);  // data check

// The report without its DOCUHD call: header, then the table.
void report_body(const Model &model, const Slot &slot, const Site &site);
// The report header alone (for a model's own table).
void report_header(const Model &model, const Slot &slot, const Site &site);
// One description cell: the text blank-padded to 144 bytes.
void set_description(Text<144> &cell, const char *text);

// A data check in progress, for a model that walks rules of its own: fail() writes DOCUHD's
// call and the header at the first failure, then the check line. When DOCUHD returns 1 it
// returns false and the check must end at once (silenced() stays true).
class CheckRun {
public:
  CheckRun(const Model &model, const Slot &slot, const Site &site, CheckHeader header)
      : model_(model), slot_(slot), site_(site), header_(header) {}
  bool fail(const Line &line); // the check line as built; false: silenced, end the check
  bool fail(const char *label, float value);
  bool failed() const { return failed_; }
  bool silenced() const { return silenced_; }

private:
  const Model &model_;
  const Slot &slot_;
  const Site &site_;
  CheckHeader header_;
  bool failed_ = false;
  bool silenced_ = false;
};

// Evaluates a rule for the slot (unit_offset added to its CON numbers): true when it fails;
// `tested` receives the tested value.
bool rule_fails(const Rule &rule, const Slot &slot, int unit_offset, float &tested);
float operand_value(const Operand &op, const Slot &slot, int unit_offset);

// ---------------------------------------------------------------------------------------------
// Run-time messages on LPDEV. Each writes an empty line, then the message line.

// The common prefix: lead (" ", or "*** "), the model name, " en la barra ", the bus number I7,
// " [", BUSNAM A12, the base-voltage text A6, "] unidad ", MACHID A2. The caller appends the
// rest and writes it with message_write.
Line message_line(const Slot &slot, const char *name, const char *lead = " ");
void message_write(Line &line); // an empty line, then the line, on LPDEV

// The prefix followed by `text`.
void message(const Slot &slot, const char *name, const char *text);
// Initialisation error: the prefix, " error de inicialización: " and `text` ("VB = 0.").
void init_error(const Slot &slot, const char *name, const char *text);
// Initialisation error of a parameter that must be positive: "*** " prefix,
// " error de inicialización: ", param ("KA = "), the value F8.3 and `words`.
void init_error_positive(const Slot &slot, const char *name, const char *param, float value,
                         const char *words);
// Event message: the prefix, `lead` (the text between the identifier and the status word:
// " PSS ", " modo disturbio ", ", estabilizador ", ", reset no lineal "), the status word
// ("activado", "desactivado", "bloqueado", "restablecido", "reconectado"), " a los ",
// TIME F7.3 and " s.".
void event(const Slot &slot, const char *name, const char *lead, const char *status);

// A table of a family's texts or rules followed by a model's own entries (or a model's own
// entries followed by the family's): the two arrays in one, in order.
template <typename T, std::size_t N, std::size_t M>
constexpr std::array<T, N + M> join(const std::array<T, N> &first, const std::array<T, M> &then) {
  std::array<T, N + M> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = first[i];
  for (std::size_t i = 0; i < M; ++i) all[N + i] = then[i];
  return all;
}

} // namespace zov
