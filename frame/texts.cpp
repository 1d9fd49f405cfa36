// The frame's texts: one renderer per text kind, driven by the model's tables.
#include "frame/texts.h"

namespace zov {
namespace {

// Starts with a blank because it follows a machine id or a model name directly.
constexpr const char *kAllClear = " no se detectaron parámetros sospechosos.";

// Both ends are inclusive: first 10 and last 12 give 3. An empty range has last = first - 1 and
// gives 0.
int counted(int first, int last) { return last - first + 1; }

// The base-voltage text of an internal bus.
Text<6> kv_text(int ibus) {
  Text<6> kv;
  VLTFR6(kv.c, 6, BASVLT(ibus));
  return kv;
}

// A line holding one literal, written to the report channel.
void write_text(const char *text) {
  Line l;
  l.a(text).write(IPRT);
}

// ---- Descriptions ----------------------------------------------------------------------------

void set_cell(Text<144> &cell, const char *bytes, int len) {
  // Blanks fill the cell beyond the text, so nothing of its former content remains; bytes past 144
  // are dropped.
  for (int k = 0; k < 144; ++k) cell.c[k] = k < len ? bytes[k] : ' ';
}

// The digits of n alone.
void put_plain(Line &l, int n) {
  char t[12];
  // 11 columns hold the longest int, "-2147483648", so the field never turns into asterisks. The
  // loop below then skips the leading blanks of shorter numbers.
  edit_i(t, 11, n);
  int b = 0;
  while (b < 11 && t[b] == ' ') ++b;
  l.a(t + b, 11 - b);
}

// Each series repeats one wording over cells that lie stride apart, with the running number set
// twice, after head and after mid. With first = 5, stride = 3, count = 2 and number_from = 1, cell
// 5 is written with number 1 and cell 8 with number 2.
void describe_series(const Array<Text<144>> &cells, std::span<const Series> series) {
  for (const Series &s : series) {
    for (int i = 0; i < s.count; ++i) {
      const int n = s.number_from + i;
      Line l;
      l.a(s.head);
      // The cast to void is needed because i3_left returns the line while put_plain returns
      // nothing, and both branches of ?: must have the same type.
      s.number == Number::I3Left ? (void)l.i3_left(n) : put_plain(l, n);
      l.a(s.mid);
      s.number == Number::I3Left ? (void)l.i3_left(n) : put_plain(l, n);
      l.a(s.tail);
      set_cell(cells(s.first + s.stride * i), l.data(), l.size());
    }
  }
}

// ---- Record ----------------------------------------------------------------------------------

void record_rows(const RecordLayout &r, const Slot &slot) {
  // These positions carry over from row to row, so a row goes on with the first ICON or CON that
  // the earlier rows of its kind left unwritten. Reordering rows of one kind therefore changes
  // which values they print.
  int next_icon = 0, next_con = 0;
  const int ni = counted(slot.M, slot.lastM), nc = counted(slot.J, slot.lastJ);
  for (const RecordRow &row : r.rows) {
    if (row.field == Field::Empty) {
      write_empty(IPRT);
      continue;
    }
    if (row.field == Field::Text) {
      Line l;
      l.a(row.lead).a(row.tail).write(IPRT);
      continue;
    }
    const bool is_icon = row.field == Field::Icons;
    int &next = is_icon ? next_icon : next_con;
    const int per = row.per_line > 0 ? row.per_line : 1;
    const int remaining = (is_icon ? ni : nc) - next;
    // Without a stated line count, the rest of the range is spread over as many lines as it needs,
    // rounded up: 7 values at 3 per line give (7 + 2) / 3 = 3 lines. With nothing left the result
    // is 0, and neither lead nor tail is written.
    const int lines = row.lines > 0 ? row.lines : (remaining + per - 1) / per;
    for (int ln = 0; ln < lines; ++ln) {
      Line l;
      l.a(row.lead);
      const int total = is_icon ? ni : nc;
      // Bounded by the slot's own range as well as by the line, so a row with a fixed line count
      // never reads into a neighbouring slot. Its surplus lines still appear, with the lead but no
      // values.
      for (int k = 0; k < per && next < total; ++k, ++next) {
        if (is_icon)
          l.put(row.form, ICON(slot.M + next));
        else
          l.put(row.form, CON(slot.J + next));
      }
      if (ln == lines - 1) l.a(row.tail);
      l.write(IPRT);
    }
  }
}

// ---- Report ----------------------------------------------------------------------------------

// An index range: the first index I7, "-" and the last index as ADINTN's 6-character text.
void put_range(Line &l, int first, int last) {
  Text<6> t;
  int n = 0;
  ADINTN(last, t.c, 6, n);
  l.i(first, 7).a("-").a(t);
}

// A table function of the model replaces only the groups; the empty line before and the dashes
// after are still governed by the report's own fields.
void report_table(const Report &rep, const Slot &slot, const Site &site) {
  if (rep.empty_first) write_empty(IPRT);
  if (rep.table) {
    rep.table(slot, site);
  } else {
    for (const Group &g : rep.groups) {
      if (g.section) write_text(g.section);
      if (g.rule) write_text(g.rule);
      if (g.titles) {
        Line l;
        l.x(g.indent).a(g.titles).write(IPRT);
      }
      const Values &v = g.values;
      const int per = v.per_line > 0 ? v.per_line : 1;
      // k is advanced by the inner loop alone. This ends because per is at least 1, so each line
      // takes at least one value.
      for (int k = 0; k < v.count;) {
        Line l;
        l.x(v.lead);
        for (int c = 0; c < per && k < v.count; ++c, ++k) {
          // Numbers in the tables count from 1, hence the - 1: first = 3 begins at ICON(M + 2) or
          // CON(J + 2). A numbers list picks CONs in any order, but count still drives the loop,
          // so the list must have at least count entries.
          if (v.field == Field::Icons)
            l.put(v.form, ICON(slot.M + v.first - 1 + k));
          else if (!v.numbers.empty())
            l.put(v.form, CON(slot.J + v.numbers[static_cast<size_t>(k)] - 1));
          else
            l.put(v.form, CON(slot.J + v.first - 1 + k));
        }
        l.write(IPRT);
      }
      if (g.empty_after) write_empty(IPRT);
    }
  }
  if (rep.dashes > 0) write_dashes(IPRT, rep.dashes);
}

// ---- Check -----------------------------------------------------------------------------------

bool compare(Cmp cmp, float a, float b) {
  // With a NaN on either side, every comparison here is false except NE, which is true.
  switch (cmp) {
  case Cmp::None:
    return true;
  case Cmp::LT:
    return a < b;
  case Cmp::LE:
    return a <= b;
  case Cmp::GT:
    return a > b;
  case Cmp::GE:
    return a >= b;
  case Cmp::EQ:
    return a == b;
  case Cmp::NE:
    return a != b;
  }
  return true;
}

// One rule; false when the check must end (DOCUHD said nothing is to be printed).
bool run_rule(CheckRun &run, const Rule &rule, const Slot &slot, int offset, int number) {
  float v = 0.0f;
  if (!rule_fails(rule, slot, offset, v)) return true;
  Line l;
  l.a(rule.label);
  if (rule.label_tail) l.i3_left(number).a(rule.label_tail);
  // Only the printed value is rounded to four decimals; the test used the full one. A value of
  // 0.00004 that breaks a rule shows as 0.0000.
  l.f(v, 12, 4);
  if (!run.fail(l)) return false;
  // Written directly rather than through run.fail: the first line has already been let through, so
  // any header stands above it.
  if (rule.label2) {
    Line l2;
    l2.a(rule.label2).f(operand_value(rule.value2, slot, offset), 12, 4).write(IPRT);
  }
  return true;
}

// word must begin with the "]" that closes the bracket opened before the bus name.
void all_clear(const Model &model, const Site &site, const char *word) {
  write_empty(IPRT);
  Line l;
  l.a(" ").a(model.name).a(" en la barra ").i(site.bus, 7).a(" [").a(BUSNAM(site.ibus));
  l.a(kv_text(site.ibus)).a(word).a(site.id).a(kAllClear).write(IPRT);
}

} // namespace

// NUMTRM may be negative, so its magnitude is taken as the bus index; the sign is read elsewhere
// as machine status.
Site site_of(const Slot &slot) {
  Site s;
  s.ibus = NUMTRM(slot.MC) < 0 ? -NUMTRM(slot.MC) : NUMTRM(slot.MC);
  s.bus = NUMBUS(s.ibus);
  s.id = MACHID(slot.MC);
  return s;
}

// A null text leaves the cell blank, since text_length gives 0 for it.
void set_description(Text<144> &cell, const char *text) { set_cell(cell, text, text_length(text)); }

// The plain lists fill cells from 1 upward and the series come after them, so a series wins where
// both name the same cell.
void describe(const Model &model) {
  if (!model.texts) return;
  const Descriptions &d = model.texts->descriptions;
  for (size_t k = 0; k < d.cons.size(); ++k)
    set_description(CON_DSCRPT(static_cast<int>(k) + 1), d.cons[k]);
  describe_series(CON_DSCRPT, d.con_series);
  for (size_t k = 0; k < d.icons.size(); ++k)
    set_description(ICON_DSCRPT(static_cast<int>(k) + 1), d.icons[k]);
  describe_series(ICON_DSCRPT, d.icon_series);
}

void record(const Model &model, const Slot &slot, const Site &site) {
  if (!model.texts) return;
  const RecordLayout &r = model.texts->record;
  if (r.custom) return r.custom(slot, site);
  Line l;
  l.i(site.bus, 7).a(r.keyword).a(site.id).a(r.fixed);
  if (r.counts) {
    l.i(counted(slot.M, slot.lastM), 4).i(counted(slot.J, slot.lastJ), 4);
    l.i(counted(slot.K, slot.lastK), 4).i(counted(slot.L, slot.lastL), 4);
  }
  l.write(IPRT);
  record_rows(r, slot);
  if (r.end) write_text(r.end);
}

// Reads model.texts without testing it; the caller must have done so, as report_body does.
void report_header(const Model &model, const Slot &slot, const Site &site) {
  const ReportHeader &h = model.texts->report.header;
  write_empty(IPRT);
  write_empty(IPRT);
  if (h.dashes) write_dashes(IPRT, 100);
  Line t;
  if (h.title)
    t.a(h.title);
  else
    t.a(" ** ")
        .a(model.name)
        .a(" **  BUS X-- NAME --X BASEKV MC     ICONS          CONS         "
           "STATES         VARS");
  t.write(IPRT);
  Line l;
  if (h.bus_fields) {
    l.x(h.bus_blanks).i(site.bus, h.bus_width).x(h.name_blanks).a(BUSNAM(site.ibus)).x(1);
    l.a(kv_text(site.ibus)).x(1).a(site.id);
  } else {
    l.x(16);
  }
  // The ICON range stands before the CON range or after the VAR range, never both; the other three
  // keep their order.
  if (h.ranges == Ranges::IconsFirst) put_range(l, slot.M, slot.lastM);
  put_range(l, slot.J, slot.lastJ);
  put_range(l, slot.K, slot.lastK);
  put_range(l, slot.L, slot.lastL);
  if (h.ranges == Ranges::IconsLast) put_range(l, slot.M, slot.lastM);
  l.write(IPRT);
}

void report_body(const Model &model, const Slot &slot, const Site &site) {
  if (!model.texts) return;
  report_header(model, slot, site);
  report_table(model.texts->report, slot, site);
}

// Asks DOCUHD first and prints nothing on 1. The check calls report_body instead, because after a
// failed rule CheckRun has already asked.
void report(const Model &model, const Slot &slot, const Site &site) {
  if (!model.texts) return;
  if (DOCUHD() == 1) return;
  report_body(model, slot, site);
}

// The CON number counts from 1 within the slot, and unit_offset moves it to a later unit's block:
// J = 100, a = 3 and offset 20 read CON(122). Kinds that use no CON ignore the index.
float operand_value(const Operand &op, const Slot &slot, int unit_offset) {
  const int a = slot.J + op.a - 1 + unit_offset;
  switch (op.kind) {
  case Operand::Value:
    return op.v;
  case Operand::Delt:
    return DELT;
  case Operand::TwoDelt:
    return DELT + DELT;
  case Operand::Con:
    return CON(a);
  case Operand::Difference:
    return CON(a) - CON(slot.J + op.b - 1 + unit_offset);
  case Operand::Offset:
    return CON(a) + op.v;
  case Operand::Rating:
    // A CON of 0 stands for the machine base, so a rule is tested against the rating in effect.
    return CON(a) == 0.0f ? MBASE(slot.MC) : CON(a);
  case Operand::OnLine:
    return NUMTRM(slot.MC) <= 0 ? 0.0f : CON(a);
  }
  return 0.0f;
}

// Sets tested even when the rule passes. Under PassesWhen the rule fails unless all tests hold:
// with GT 0 and LT 10, a value of 12 fails. Otherwise one test that holds is enough: with LT 0 and
// GT 10, 12 fails as well. A rule without tests passes under both.
bool rule_fails(const Rule &rule, const Slot &slot, int unit_offset, float &tested) {
  tested = operand_value(rule.value, slot, unit_offset);
  bool all = true, any = false;
  for (const Test &t : rule.tests) {
    if (t.cmp == Cmp::None) continue;
    const bool holds = compare(t.cmp, tested, operand_value(t.bound, slot, unit_offset));
    all = all && holds;
    any = any || holds;
  }
  return rule.verdict == Verdict::PassesWhen ? !all : any;
}

// DOCUHD is asked once, at the first failure, and the header is written once with it. If the
// answer is 1, the run stays silent: this and later calls return false and the caller must stop.
// failed() is for callers that were not stopped.
bool CheckRun::fail(const Line &line) {
  if (silenced_) return false;
  if (!failed_) {
    failed_ = true;
    if (DOCUHD() == 1) {
      silenced_ = true;
      return false;
    }
    write_empty(IPRT);
    write_empty(IPRT);
    Line h;
    if (header_ == CheckHeader::Machine)
      h.a(" BUS").i(site_.bus, 7).a("  MACHINE ").a(site_.id).a(":");
    else
      h.a("SLOT = ").i(site_.bus, 3).a(", MODELO ").a(model_.name).a(":");
    h.write(IPRT);
  }
  // Works on a copy because Line::write empties the line it writes, and the caller's line is
  // const.
  Line l = line;
  l.write(IPRT);
  return true;
}

bool CheckRun::fail(const char *label, float value) {
  Line l;
  l.a(label).f(value, 12, 4);
  return fail(l);
}

void check(const Model &model, const Slot &slot, const Site &site) {
  if (!model.texts) return;
  const Check &c = model.texts->check;
  if (c.custom) return c.custom(model, slot, site);
  CheckRun run(model, slot, site, c.header);
  for (const Rule &rule : c.rules)
    if (!run_rule(run, rule, slot, 0, 0)) return;
  if (!c.units.rules.empty()) {
    // The number of units is read from an ICON, and a count of 0 or less tests none. With stride
    // 10, unit 3 has offset 20. number_offset changes only the number shown in the label, not the
    // CONs read.
    const int n = ICON(slot.M + c.units.count_icon - 1);
    for (int i = 1; i <= n; ++i)
      for (const Rule &rule : c.units.rules)
        if (!run_rule(run, rule, slot, c.units.stride * (i - 1), i + c.units.number_offset)) return;
  }
  // A silenced run has already returned above, so a failure seen here was printed and the full
  // report follows it.
  if (run.failed() || c.end == CheckEnd::ReportAlways) return report_body(model, slot, site);
  switch (c.end) {
  case CheckEnd::AllClear:
    return all_clear(model, site, "] máquina ");
  case CheckEnd::AllClearUnidad:
    return all_clear(model, site, "] unidad ");
  case CheckEnd::AllClearPlain: {
    Line l;
    l.a(" ").a(model.name).a(kAllClear).write(IPRT);
    return;
  }
  // ReportAlways has returned before the switch; only Silent gets here.
  case CheckEnd::Silent:
  case CheckEnd::ReportAlways:
    return;
  }
}

// ---- Run-time messages -------------------------------------------------------------------------

Line message_line(const Slot &slot, const char *name, const char *lead) {
  // The bus is found as in site_of, but from the slot alone, as the message callers hold no Site.
  // The line is returned open, for the caller to append to and pass to message_write.
  const int nt = NUMTRM(slot.MC);
  const int ibus = nt < 0 ? -nt : nt;
  Line l;
  l.a(lead).a(name).a(" en la barra ").i(NUMBUS(ibus), 7).a(" [").a(BUSNAM(ibus));
  l.a(kv_text(ibus)).a("] unidad ").a(MACHID(slot.MC));
  return l;
}

// Leaves the caller's line empty, so its text cannot be written a second time.
void message_write(Line &line) {
  write_empty(LPDEV);
  line.write(LPDEV);
}

void message(const Slot &slot, const char *name, const char *text) {
  Line l = message_line(slot, name);
  l.a(text);
  message_write(l);
}

void init_error(const Slot &slot, const char *name, const char *text) {
  Line l = message_line(slot, name);
  l.a(" error de inicialización: ").a(text);
  message_write(l);
}

void init_error_positive(const Slot &slot, const char *name, const char *param, float value,
                         const char *words) {
  Line l = message_line(slot, name, "*** ");
  // F8.3 holds values up to 9999.999, or -999.999 when negative; wider ones appear as asterisks.
  l.a(" error de inicialización: ").a(param).f(value, 8, 3).a(words);
  message_write(l);
}

void event(const Slot &slot, const char *name, const char *lead, const char *status) {
  Line l = message_line(slot, name);
  // The simulation time goes out in seconds with three decimals: 12.5 is written as " 12.500".
  l.a(lead).a(status).a(" a los ").f(TIME, 7, 3).a(" s.");
  message_write(l);
}

} // namespace zov
