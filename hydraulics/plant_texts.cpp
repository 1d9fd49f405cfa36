// The plant's texts: the tables every entry shares (descriptions, check rules), the "USRMSC"
// record and the report's table.
#include "frame/forms.h"
#include "hydraulics/entry.h"

namespace zov::hydraulics {

// ---- Texts ------------------------------------------------------------------------------------

const char *const kPlantConTexts[6] = {
    "H0 [pu] Cota de embalse",
    "Twt [s] Constante de tiempo del agua de la tuberia",
    "fpt [pu] Factor de perdidas de la tuberia",
    "Cch [s] Capacidad de la chimenea de equilibrio",
    "Twp [s] Constante de tiempo del agua del penstock",
    "fpp [pu] Factor de perdidas del penstock",
};
const char *const kPlantIconTexts[1] = {"N - Cantidad de turbinas"};

const Rule kPlantRules[6] = {
    passes(" H0   =", con(1), gt(0.5f)), passes(" Twt  =", con(2), gt(0.0f)),
    passes(" fpt  =", con(3), ge(0.0f)), passes(" Cch  =", con(4), gt(0.0f)),
    passes(" Twp  =", con(5), gt(0.0f)), passes(" fpp  =", con(6), ge(0.0f)),
};

namespace {
// A unit rule: its label is the head, the unit number and the end.
constexpr Rule unit_rule(const char *head, int con_number, Test test, const char *end) {
  Rule r = passes(head, con(con_number), test);
  r.label_tail = end;
  return r;
}
} // namespace

// The rules of unit 1, in CON order (unit i adds 4(i-1) to the CON numbers).
const Rule kUnitRules[4] = {
    unit_rule(" Tw", 7, gt(0.0f), "  ="),
    unit_rule(" qNL", 8, ge(0.0f), " ="),
    unit_rule(" At", 9, gt(0.0f), "  ="),
    unit_rule(" Dt", 10, ge(0.0f), "  ="),
};

// The "USRMSC" record: the keyword line with the counts, N, one line per unit (bus, quoted
// identifier, gate and deflector offsets), the plant CONs, four CONs per unit, "/".
void record(const Entry &e, const Slot &s, const Site &site) {
  const Plant p(s);
  const Counts n = unit_counts(s);
  write_empty(IPRT);
  Line line;
  line.i(site.bus, 7).a(" 'USRMSC' '").a(e.name).a("' 512 0    ");
  line.i(n.ni, 4).i(n.nc, 4).i(n.ns, 4).i(n.nv, 4).write(IPRT);
  line.i(p.N, 7).write(IPRT);
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    line.i(u.IBUS(), 7).x(2).a("'").a(u.ID(), 2).a("'").i(u.X(), 3).i(u.Y(), 3).write(IPRT);
  }
  for (int k = 0; k < 6; ++k) line.g(s.con(k));
  line.write(IPRT);
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    line.g(u.Tw()).g(u.qNL()).g(u.At()).g(u.Dt()).write(IPRT);
  }
  line.a("/").write(IPRT);
}

// The report's table after its header: N, the plant parameters, a row per unit, the dashes.
void table(const Entry &e, const Slot &s, const Site &) {
  const Plant p(s);
  Line line;
  write_empty(IPRT);
  line.x(3).a("  N - Cantidad de turbinas").write(IPRT);
  line.i(p.N, 6).write(IPRT);
  write_empty(IPRT);
  line.a("- SISTEMA HIDRAULICO").write(IPRT);
  line.x(3).a("  H0        Twt       fpt       Cch       Twp       fpp").write(IPRT);
  for (int k = 0; k < 6; ++k) line.f(s.con(k), 10, 3);
  line.write(IPRT);
  write_empty(IPRT);
  line.a("- TURBINAS").write(IPRT);
  line.x(3).a("  #         IBUS      ID        Twi      qNLi       Ati       Dti").write(IPRT);
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    line.i(i + e.first_unit - 1, 6).i(u.IBUS(), 13).x(7).a(u.ID(), 2);
    line.f(u.Tw(), 10, 3).f(u.qNL(), 10, 3).f(u.At(), 10, 3).f(u.Dt(), 10, 3).write(IPRT);
    write_empty(IPRT);
  }
  write_dashes(IPRT, 100);
}

} // namespace zov::hydraulics
