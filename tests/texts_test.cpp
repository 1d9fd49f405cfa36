// The frame's texts through the stand-in engine and the text test models: descriptions, data
// record, parameter report, data check and run-time messages, byte for byte (Windows-1252).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "frame/texts.h"
#include "standin/standin.h"

using namespace zov::sim;

namespace {

// Five records, one for each text model, laid out as four counts, then the ICONs, then the CONs.
// TEXT_GOV's "2 12 2 3" means 2 ICONs (1 3), 12 CONs, 2 states and 3 VARs. TEXT_PLANT has 6 common
// CONs followed by 4 for each of its two units, so the second unit starts at CON 11. The expected
// texts below quote these values, so a change here must be carried into them.
std::string records() {
  return "101 'USRMDL' 1  'TEXT_GOV' 5 0 2 12 2 3  1 3  0 0.5 -0.1 -0.1 1.0 0.2  0 0 0.5 0.5 1 1 "
         "/\n"
         "101 'USRMDL' 1  'TEXT_EXC' 4 0 1 3 1 1  1  2.5 0.1 0.02 /\n"
         "101 'USRMDL' 1  'TEXT_PSS' 3 0 0 2 1 1  0.5 0.2 /\n"
         "101 'USRMDL' 1  'TEXT_WALK' 9 0 0 2 1 1  0.5 0.2 /\n"
         "7 'USRMSC' 'TEXT_PLANT' 512 0 9 14 4 5 2  101 '1' 3 -1  101 '1' 3 -1\n"
         "  1.0 2.0 0 1 1 0  1.5 0.1 1 0  1.6 0.1 1 0 /\n";
}

// Loads all five models into one engine and collects what they print. The callbacks hold this, so
// a Bench must stay where it was built. CON, NUMTRM, TIME and the like are global arrays and
// values shared by every Bench, so when a test builds a second one, the first should no longer be
// used.
struct Bench {
  // Declared before the engine so that it is destroyed after it.
  Library lib{ZOV_TEST_MODELS};
  Engine e;
  std::vector<std::string> out, prog;
  Bench() {
    DELT = 0.01f; // the check rules that compare with 2*DELT take this step, whatever ran before
    Case c;
    c.sbase = 100;
    // The order matters: NUMTRM holds a position in this list, not a bus number. Position 2 is bus
    // 5, which the record test relies on.
    c.buses = {{101, "UNO", 13.8f, 2}, {5, "CINCO", 220.0f, 2}};
    Machine m;
    m.bus = 101;
    m.id = "1";
    m.p = 50;
    c.machines = {m};
    c.records = parse_records(records(), "test");
    e.report = [this](const std::string &l) { out.push_back(l); };
    e.progress = [this](const std::string &l) { prog.push_back(l); };
    e.load(c, lib);
  }
  Instance &model(const std::string &name) { return e.instance(name); }
  // CON n of a model (counted from 1).
  float &con(const std::string &name, int n) { return CON(model(name).J + n - 1); }
  // Both lists are cleared first, so they hold the lines of this call alone. Only the report lines
  // are returned, as a copy that later runs leave intact; progress lines have to be read from
  // prog.
  std::vector<std::string> run(const std::string &name, int mode) {
    out.clear();
    prog.clear();
    e.call(model(name), mode);
    return out;
  }
};

// Pads to the 144 bytes of a description cell. The text may have at most 144 bytes: the
// subtraction is unsigned, so a longer one would ask for a huge string and throw. Trailing blanks
// in an expected text make no difference, since the padding is blank too.
std::string pad144(const std::string &s) { return s + std::string(144 - s.size(), ' '); }
std::string dashes(int n) { return std::string(static_cast<size_t>(n), '-'); }
// An index range as the report writes it: I7, "-", the last index left-adjusted in 6 columns.
std::string range(int first, int last) {
  // Large enough for any two ints: 11 characters each, the dash and the terminator make 24.
  char b[32];
  // For example, 5 and 16 give six blanks, "5-16" and four blanks, 14 columns in all.
  std::snprintf(b, sizeof b, "%7d-%-6d", first, last);
  return b;
}
// Appends the further lists to a copy of the first. Only the first argument can be a bare braced
// list, because the types of the others are deduced; at least one other is required, since an
// empty list gives the loop no type.
template <class... T> std::vector<std::string> join(std::vector<std::string> a, T... more) {
  for (const std::vector<std::string> &m : {more...}) a.insert(a.end(), m.begin(), m.end());
  return a;
}

// The bracket stays open because each expected message supplies the "]" itself.
const std::string kBus = "     101 [UNO         13.800";

} // namespace

// Descriptions are asked of the bound model, without an instance, so the number of texts cannot
// come from a record.
TEST(Descriptions, PaddedTextsAndLoopBuiltPoints) {
  Bench b;
  std::vector<std::string> cons, icons;
  Engine::describe(b.lib.bind("TEXT_GOV"), cons, icons);
  ASSERT_EQ(cons.size(), 12u); // cells beyond NC stay untouched
  EXPECT_EQ(cons[0], pad144("TRATE [MW] Potencia base control."));
  EXPECT_EQ(cons[3], pad144("TON [s] Retardo de conexión"));
  // Comparing with the literal above would also succeed if both sides shared some other encoding;
  // the explicit byte pins it. In a two-byte encoding the 28 bytes would end at the "n", without
  // the blank.
  EXPECT_EQ(cons[3].substr(0, 28), std::string("TON [s] Retardo de conexi\xF3n ")); // one byte
  // The points are interleaved pairs starting at CON 7: point k takes CONs 5+2k and 6+2k, so point
  // 3 is CONs 11 and 12, which are cells 10 and 11 here.
  EXPECT_EQ(cons[6], pad144("G1     [pu] Punto G1  "));
  EXPECT_EQ(cons[7], pad144("GC1   [pu] Punto GC1  "));
  EXPECT_EQ(cons[10], pad144("G3     [pu] Punto G3  "));
  EXPECT_EQ(cons[11], pad144("GC3   [pu] Punto GC3  "));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[1], pad144("NP Cantidad de puntos G vs GC."));

  // The same texts whatever the slot; a plant entry's series at absolute positions, stride 4,
  // with its own unit numbers.
  std::vector<std::string> again, again_i;
  b.e.call(b.model("TEXT_GOV"), 1);
  Engine::describe(b.lib.bind("TEXT_GOV"), again, again_i);
  EXPECT_EQ(again, cons);
  Engine::describe(b.lib.bind("TEXT_PLANT"), cons, icons);
  // Eight texts, although the plant's record holds 14 CONs. The vectors still held TEXT_GOV's 12
  // and 2 texts, so the sizes also show that describe replaces earlier contents.
  ASSERT_EQ(cons.size(), 8u);
  EXPECT_EQ(cons[6], pad144("Tw3   [s] Constante de tiempo del agua de la turbina 3  "));
  EXPECT_EQ(cons[7], pad144("qNL3   [pu] Caudal sin carga de la turbina 3  "));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[1], pad144("IBUS3   Numero de barra de la turbina 3  "));
  Engine::describe(b.lib.bind("TEXT_PSS"), cons, icons);
  EXPECT_EQ(cons, (std::vector<std::string>{pad144("T1 [s] Valor 1 del filtro."),
                                            pad144("T2 [s] Valor 2 del filtro.")}));
  EXPECT_TRUE(icons.empty());
}

TEST(Descriptions, FamilyTablesJoinInOrder) {
  constexpr std::array<const char *, 2> family = {"RP", "TP"};
  // This is the constexpr join of arrays, qualified to tell it from the vector join in this file.
  // Being constexpr, the joined table has its size checked at compile time.
  constexpr auto own_first = zov::join(std::array<const char *, 1>{"TRATE"}, family);
  static_assert(own_first.size() == 3);
  // Converted to strings so that the characters are compared and not the pointers.
  EXPECT_EQ(std::vector<std::string>(own_first.begin(), own_first.end()),
            (std::vector<std::string>{"TRATE", "RP", "TP"}));
  constexpr auto family_first = zov::join(family, std::array<const char *, 2>{"A", "B"});
  EXPECT_EQ(std::vector<std::string>(family_first.begin(), family_first.end()),
            (std::vector<std::string>{"RP", "TP", "A", "B"}));
}

TEST(Record, LayoutsOfTheTable) {
  Bench b;
  // Five CONs to a line, so the 12 take lines of 5, 5 and 2, with the "/" on a line of its own.
  EXPECT_EQ(b.run("TEXT_GOV", 6),
            (std::vector<std::string>{
                "    101 'USRMDL' 1  'TEXT_GOV' 5 0      2 12 2 3",
                "        1        3",
                "   0.0000      0.50000     -0.10000     -0.10000       1.0000    ",
                "  0.20000       0.0000       0.0000      0.50000      0.50000    ",
                "   1.0000       1.0000    ",
                "/",
            }));
  // Counts as 4I4 after the fixed text, leading blanks, "/" ending the last CON line; an
  // off-line machine names the bus |NUMTRM|.
  NUMTRM(b.model("TEXT_EXC").mc) = -2;
  // NUMTRM is now -2, whose absolute value selects the second bus, hence bus 5 where the record
  // above named 101. Two CONs go to a line here.
  EXPECT_EQ(b.run("TEXT_EXC", 6), (std::vector<std::string>{
                                      "      5 'USRMDL'  1  'TEXT_EXC' 4 0      1   3   1   1",
                                      "               1",
                                      "          2.5000      0.10000    ",
                                      "         0.20000E-01/",
                                  }));
  // TEXT_PSS is on the same machine, so the -2 still applies and it names bus 5 as well. Having no
  // ICONs, it is expected to write an empty line and a 0 ahead of the CONs.
  EXPECT_EQ(b.run("TEXT_PSS", 6), (std::vector<std::string>{
                                      "      5 'USRMDL' 1  'TEXT_PSS' 3 0    0 2 1 1",
                                      "",
                                      "       0",
                                      "      0.50000      0.20000       /",
                                  }));
  // The plant's record ends with its header line; no ICON or CON lines are expected.
  EXPECT_EQ(b.run("TEXT_PLANT", 6), (std::vector<std::string>{
                                        "",
                                        "      7 'USRMSC' 'TEXT_PLANT' 512 0       2",
                                    }));
}

namespace {

std::vector<std::string> gov_report(Bench &b) {
  const Instance &i = b.model("TEXT_GOV");
  return {"",
          "",
          dashes(100),
          " ** TEXT_GOV **  BUS X-- NAME --X BASEKV MC     ICONS          CONS         STATES    "
          "     VARS",
          "                  101 UNO          13.800 1 " + range(i.M, i.M + 1) +
              range(i.J, i.J + 11) + range(i.K, i.K + 1) + range(i.L, i.L + 2),
          "",
          "- REGULADOR DE VELOCIDAD",
          "     TRATE     TP        VCL       TON       PMAX      PMIN",
          "     0.000     0.500    -0.100    -0.100     1.000     0.200",
          "",
          "-  PUNTOS G vs GC  -",
          "-------------------",
          "     0.000     0.000",
          "     0.500     0.500",
          "     1.000     1.000",
          "",
          "     MODO      NP",
          "         1         3",
          "",
          dashes(100)};
}

} // namespace

TEST(Report, HeaderVariantsAndGroups) {
  Bench b;
  EXPECT_EQ(b.run("TEXT_GOV", 5), gov_report(b));

  const Instance &x = b.model("TEXT_EXC");
  // This header lists CONs, states, VARs and then ICONs, whereas TEXT_GOV puts the ICONs first. TB
  // and KA are printed a second time in another order, so a group may repeat CONs that an earlier
  // one showed.
  EXPECT_EQ(b.run("TEXT_EXC", 5),
            (std::vector<std::string>{
                "",
                "",
                " ** TEXT_EXC **  BUS X-- NAME --X BASEKV MC    I C O N S     C O N S     S T A T "
                "E S     V A R S",
                "                      101 UNO          13.800 1 " + range(x.J, x.J + 2) +
                    range(x.K, x.K) + range(x.L, x.L) + range(x.M, x.M),
                "",
                "- EXCITATRIZ ESTÁTICA",
                "     KA        TA        TB",
                "    2.5000    0.1000    0.0200",
                "",
                "     TIPO",
                "     1",
                "",
                "     TB        KA",
                "    0.0200    2.5000",
                "",
                dashes(80),
            }));

  // A header without an ICONS column, and no closing line of dashes.
  const Instance &p = b.model("TEXT_PSS");
  EXPECT_EQ(b.run("TEXT_PSS", 5),
            (std::vector<std::string>{
                "", "", dashes(100),
                " ** TEXT_PSS **  BUS X-- NAME --X BASEKV MC     CONS         STATES         VARS",
                "                     101 UNO          13.800 1 " + range(p.J, p.J + 1) +
                    range(p.K, p.K) + range(p.L, p.L),
                "", "     T1        T2", "     0.500     0.200"}));

  // With DOCUHD at 1, mode 5 prints nothing for any of these four models.
  b.e.docuhd = 1;
  for (const char *m : {"TEXT_GOV", "TEXT_EXC", "TEXT_PSS", "TEXT_PLANT"})
    EXPECT_TRUE(b.run(m, 5).empty()) << m;
}

TEST(Check, AllClearWithoutDocuhd) {
  Bench b;
  b.e.docuhd = 1; // an all-clear check never asks DOCUHD, so it prints whatever DOCUHD says
  // The loaded values pass every rule, including a TRATE of 0. The three models are called with
  // different modes (7, 100 and 9), and each is expected to run its check.
  const std::vector<std::string> gov = b.run("TEXT_GOV", 7);
  ASSERT_EQ(gov, (std::vector<std::string>{
                     "", " TEXT_GOV en la barra" + kBus +
                             "] máquina 1  no se detectaron parámetros sospechosos."}));
  EXPECT_NE(gov[1].find("m\xE1quina"), std::string::npos);
  EXPECT_EQ(
      b.run("TEXT_EXC", 100),
      (std::vector<std::string>{"", " TEXT_EXC en la barra" + kBus +
                                        "] unidad 1  no se detectaron parámetros sospechosos."}));
  EXPECT_EQ(b.run("TEXT_PLANT", 9),
            (std::vector<std::string>{" TEXT_PLANT no se detectaron parámetros sospechosos."}));
}

TEST(Check, FailuresHeaderOnceThenReport) {
  Bench b;
  // 0.02f is exactly twice 0.01f in float, so this tests that the comparison is strict. It depends
  // on the DELT that Bench sets.
  b.con("TEXT_GOV", 2) = 0.02f; // TP equal to 2*DELT fails "TP > 2*DELT"
  b.con("TEXT_GOV", 6) = 2.0f;  // PMIN above PMAX fails two rules, one with two check lines
  b.con("TEXT_GOV", 4) = -0.3f; // loaded value -0.1 fails
  std::vector<std::string> report = gov_report(b);
  // gov_report writes the loaded values whatever the CONs hold now, so the line with the three
  // changed ones is put in by hand.
  report[8] = "     0.000     0.020    -0.100    -0.300     1.000     2.000";
  EXPECT_EQ(b.run("TEXT_GOV", 7),
            join({"", "", " BUS    101  MACHINE 1 :", " TP =      0.0200", " TON =     -0.1000",
                  " PMAX =      1.0000", " PMIN  =      2.0000", " PMAX  =      1.0000"},
                 report));
  // A NaN fails a rule that asks for a bound and passes one that names the failing values.
  Bench n;
  n.con("TEXT_GOV", 2) = std::numeric_limits<float>::quiet_NaN();
  n.con("TEXT_GOV", 3) = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::string> out = n.run("TEXT_GOV", 7);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[3], " TP =         NaN");
  EXPECT_EQ(out[4], "");
  // A TRATE of 0 is tested as MBASE; a negative one is tested and printed as it stands.
  Bench r;
  r.con("TEXT_GOV", 1) = -5.0f;
  const std::vector<std::string> rated = r.run("TEXT_GOV", 7);
  ASSERT_GE(rated.size(), 4u);
  EXPECT_EQ(rated[3], " TRATE =     -5.0000");
}

TEST(Check, OperandInUseWhileOnLine) {
  Bench b;
  const Instance &g = b.model("TEXT_GOV");
  // Only MC and J are filled in: MC finds the machine's NUMTRM and J the first CON.
  zov::Slot s;
  s.MC = g.mc;
  s.J = g.J;
  b.con("TEXT_GOV", 5) = 2.5f;
  const zov::Operand op = zov::on_line(5);
  // The first pair is spelled out to give the list its type. Only a positive NUMTRM yields the
  // CON; 0 and -1 both yield 0.
  for (const auto &[numtrm, value] : {std::pair{1, 2.5f}, {0, 0.0f}, {-1, 0.0f}}) {
    NUMTRM(g.mc) = numtrm;
    EXPECT_EQ(zov::operand_value(op, s, 0), value) << numtrm;
  }
  // The loop leaves NUMTRM at -1, which would make the operand 0 whatever the offset. With offset
  // 4, operand 5 reads CON 9.
  NUMTRM(g.mc) = 1;
  EXPECT_EQ(zov::operand_value(op, s, 4), b.con("TEXT_GOV", 9)); // a unit's offset applies
}

TEST(Check, DocuhdOneSilencesEverything) {
  Bench b;
  b.e.docuhd = 1;
  // Each of these three values breaks a rule, so the silence comes from DOCUHD. The all-clear
  // line, by contrast, is printed even with DOCUHD at 1.
  b.con("TEXT_GOV", 2) = 0.0f;
  b.con("TEXT_PSS", 1) = 0.1f;
  b.con("TEXT_PLANT", 1) = 0.4f;
  for (const char *m : {"TEXT_GOV", "TEXT_PSS", "TEXT_PLANT"})
    EXPECT_TRUE(b.run(m, 7).empty()) << m;
}

TEST(Check, ReportAlwaysEnding) {
  Bench b;
  b.e.docuhd = 1; // a passing check prints the report without asking DOCUHD
  // Mode 7, the check, taken while DOCUHD is 1, which would silence the same report in mode 5.
  const std::vector<std::string> report = b.run("TEXT_PSS", 5 + 2);
  ASSERT_EQ(report.size(), 8u);
  EXPECT_EQ(report[3].substr(0, 16), " ** TEXT_PSS ** ");
  b.e.docuhd = 0;
  b.con("TEXT_PSS", 1) = 0.1f;
  std::vector<std::string> failed = report;
  failed[7] = "     0.100     0.200";
  EXPECT_EQ(b.run("TEXT_PSS", 7),
            join({"", "", " BUS    101  MACHINE 1 :", " T1  =      0.1000", " T2  =      0.2000"},
                 failed));
}

TEST(Check, AWalkOfTheModelsOwn) {
  Bench b;
  b.e.docuhd = 1; // a walk that finds nothing asks no DOCUHD and prints nothing
  // Unlike the table-driven checks above, this one prints no all-clear line.
  EXPECT_TRUE(b.run("TEXT_WALK", 7).empty());
  EXPECT_TRUE(b.run("TEXT_WALK", 9).empty());
  b.con("TEXT_WALK", 1) = -2.0f;
  b.con("TEXT_WALK", 2) = -0.5f;
  EXPECT_TRUE(b.run("TEXT_WALK", 7).empty()); // silenced at the first failure
  b.e.docuhd = 0;
  // The model has no ICONs, so its range is expected to run from M to M-1, the last index one
  // below the first.
  const Instance &x = b.model("TEXT_WALK");
  EXPECT_EQ(b.run("TEXT_WALK", 7),
            (std::vector<std::string>{
                "", "", " BUS    101  MACHINE 1 :", " T1=        -2.0000     *** FATAL ERROR ***",
                " T2=        -0.5000", "", "", " ** TEXT_WALK **",
                "                  101 UNO          13.800 1 " + range(x.M, x.M - 1) +
                    range(x.J, x.J + 1) + range(x.K, x.K) + range(x.L, x.L),
                "", "   T1       T2", "     -2.000   -0.500"}));
}

TEST(Check, PlantHeaderUnitRulesAndGuard) {
  Bench b;
  const Instance &p = b.model("TEXT_PLANT");
  b.con("TEXT_PLANT", 1) = 0.5f;                                    // H0 must exceed 0.5
  b.con("TEXT_PLANT", 11) = 0.0f;                                   // Tw of the second unit
  b.con("TEXT_PLANT", 8) = std::numeric_limits<float>::quiet_NaN(); // qNL of the first unit
  // Unit 3 is the first unit (CONs 7 to 10) and unit 4 the second (CONs 11 to 14). The NaN in CON
  // 8 is therefore reported as qNL3 and the zero in CON 11 as Tw4, and both return in the report's
  // rows for units 3 and 4.
  EXPECT_EQ(b.run("TEXT_PLANT", 7),
            (std::vector<std::string>{
                "", "", "SLOT =   7, MODELO TEXT_PLANT:", " H0   =      0.5000",
                " qNL3   =         NaN", " Tw4    =      0.0000", "", "", dashes(100),
                " ** TEXT_PLANT **  ICONS          CONS         STATES         VARS",
                std::string(16, ' ') + range(p.M, p.M + 8) + range(p.J, p.J + 13) +
                    range(p.K, p.K + 3) + range(p.L, p.L + 4),
                "", "     3     1.500       NaN", "     4     0.000     0.100", dashes(100)}));
  // The failing CONs are still in place, so the check has something to print. Mode 0 must stay
  // silent while MIDTRM is 1, mode 9 must not, and mode 0 prints again once the flag is cleared.
  // The flag is global, so leaving it set would reach later tests.
  MIDTRM = 1;
  EXPECT_TRUE(b.run("TEXT_PLANT", 0).empty());
  EXPECT_FALSE(b.run("TEXT_PLANT", 9).empty());
  MIDTRM = 0;
  EXPECT_FALSE(b.run("TEXT_PLANT", 0).empty());
}

TEST(Messages, CommonFormInitialisationErrorsAndEvents) {
  Bench b;
  b.run("TEXT_GOV", 1);
  // These messages arrive through the progress callback, so the test reads prog and ignores what
  // run returns.
  EXPECT_EQ(b.prog,
            (std::vector<std::string>{
                "",
                "*** TEXT_GOV en la barra" + kBus +
                    "] unidad 1  error de inicialización: TP =    0.500  debe ser positivo!.",
                "",
                " TEXT_GOV en la barra" + kBus + "] unidad 1  error de inicialización: VB = 0.",
            }));
  // The model prints the global TIME, so it is set before the call. 12.5 and -1.25 are exact in
  // float, and three decimals show them without rounding.
  TIME = 12.5f;
  b.run("TEXT_GOV", 2);
  EXPECT_EQ(b.prog,
            (std::vector<std::string>{"", " TEXT_GOV en la barra" + kBus +
                                              "] unidad 1  PSS bloqueado a los  12.500 s."}));
  TIME = -1.25f;
  b.run("TEXT_GOV", 3);
  EXPECT_EQ(b.prog,
            (std::vector<std::string>{"", " TEXT_GOV en la barra" + kBus +
                                              "] unidad 1  se inicializo activado en  -1.250"}));
  // TIME outlives the Bench, so it is put back for the tests that follow.
  TIME = 0.0f;
}
