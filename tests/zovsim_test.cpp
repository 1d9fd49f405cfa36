// The zovsim command: its activities on a case and its answers to bad input (a message naming the
// file and line, a non-zero exit, no crash).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
  int status;
  std::string out, err;
};

std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string temp(const std::string &name) {
  return testing::TempDir() + "zovsim_" +
         std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()) + "_" +
         name;
}

Result zovsim(const std::string &args) {
  const std::string out = temp("out"), err = temp("err");
  const std::string cmd =
      std::string(ZOV_ZOVSIM) + " --lib " + ZOV_LIBRARY + " " + args + " >" + out + " 2>" + err;
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

std::string write_case(const std::string &name, const std::string &text) {
  const std::string path = temp(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const std::string kNetwork = "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 q 20\n";

} // namespace

TEST(Zovsim, BadInputNamesFileAndLineAndExitsNonZero) {
  struct Row {
    std::string args;
    std::string message;
  } rows[] = {
      {"describe NO_SUCH_MODEL", "zovsim: unknown model NO_SUCH_MODEL\n"},
      {"docu /nonexistent/none.case", "zovsim: /nonexistent/none.case: cannot open the file\n"},
      {"docu " + testing::TempDir(),
       "zovsim: " + testing::TempDir() + ": cannot read the file: it is a folder\n"},
      {"run " +
           write_case("unknown.case", kNetwork + "records\n101 'USRMDL' 1 'NO_SUCH' 4 0 0 0 0 0 /\n"
                                                 "end\n"),
       ":4: model NO_SUCH is not in "},
      {"dyda " +
           write_case("short.case", kNetwork + "records\n"
                                               "101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 13 10\n"
                                               "1 2 3 /\nend\n"),
       ":5: the record holds 3 CON values for its 31 CONs\n"},
      {"run " + write_case("event.case", kNetwork + "event 1.0 vref 101 '1'\n"),
       ":3: event 'vref' needs its step\n"},
      {"run " + write_case("line.case", kNetwork + "generator 1\n"),
       ":3: unknown line 'generator'\n"},
  };
  for (const Row &r : rows) {
    const Result res = zovsim(r.args);
    EXPECT_EQ(res.status, 1) << r.args;
    EXPECT_NE(res.err.find(r.message), std::string::npos) << r.args << "\n" << res.err;
    EXPECT_TRUE(res.out.empty()) << r.args;
  }
  const Result usage = zovsim("frobnicate");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: zovsim"), std::string::npos);
  // The usage asked for: on standard output, exit 0.
  for (const char *help : {"--help", "-h"}) {
    const Result asked = zovsim(help);
    EXPECT_EQ(asked.status, 0) << help;
    EXPECT_EQ(asked.out.rfind("usage: zovsim", 0), 0u) << help;
    EXPECT_TRUE(asked.err.empty()) << help;
  }
}

namespace {

// REIVAX_PSS2B's 31 CONs, ended by the record's "/".
const std::string kPss = "0 3 0 5 0.1 0.2 0.05 0.3 0.1 0.1 0.4 10 5 0 0 1 -1 0 0.9 -0.9 0 1\n"
                         "0 2 1.9 0.1 0.2 0.95 1 5 5 /\n";
const std::string kPssHead = "101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 13 10\n";

std::string records(const std::string &text) { return kNetwork + "records\n" + text + "end\n"; }

} // namespace

// Each input a user can write that the models cannot take: refused with exit 1 before any model
// runs, the message naming the file and line (of the case, or "zovsim:" for an option), what is
// wrong and what was expected.
TEST(Zovsim, RefusesEveryRecordNumberAndOptionTheModelsCannotTake) {
  struct Row {
    const char *name;
    std::string args; // "CASE" stands for the case file written from `text`
    std::string text;
    std::string message;
  } rows[] = {
      // Counts that disagree with the model's own: too few CONs, STATEs, VARs, too many CONs.
      {"fewer CONs", "dyda CASE",
       records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 30 13 10\n" + kPss.substr(0, kPss.rfind('5')) +
               "/\n"),
       ":4: the record gives 0 ICONs, 30 CONs, 13 STATEs, 10 VARs; REIVAX_PSS2B has 0 ICONs, "
       "31 CONs, 13 STATEs, 10 VARs\n"},
      {"fewer STATEs", "run CASE", records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 2 10\n" + kPss),
       ":4: the record gives 0 ICONs, 31 CONs, 2 STATEs, 10 VARs; REIVAX_PSS2B has "},
      {"fewer VARs", "run CASE", records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 13 1\n" + kPss),
       ":4: the record gives 0 ICONs, 31 CONs, 13 STATEs, 1 VARs; REIVAX_PSS2B has "},
      {"more CONs", "dyda CASE", records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 32 13 10\n0 " + kPss),
       ":4: the record gives 0 ICONs, 32 CONs, 13 STATEs, 10 VARs; REIVAX_PSS2B has "},
      {"plant counts", "dyda CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 5 10 4 4\n1\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"),
       ":4: the record gives 5 ICONs, 10 CONs, 4 STATEs, 4 VARs; CH_RODUZ_U34 with 1 unit has "
       "5 ICONs, 10 CONs, 3 STATEs, 4 VARs\n"},
      {"plant units", "dyda CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 5 10 3 4\n2\n101 '1' 3 4\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"),
       ":4: the record gives 5 ICONs, 10 CONs, 3 STATEs, 4 VARs; CH_RODUZ_U34 with 2 units has "
       "9 ICONs, 14 CONs, 4 STATEs, 5 VARs\n"},
      // Names that are no model of the library: an output entry, what the library links against
      // (the C runtime, the engine's run variables).
      {"output entry", "run CASE", records("101 'USRMDL' 1 'TSS2A' 3 0 0 31 13 10\n" + kPss),
       ":4: TSS2A is not a model: it is the output entry of PSS2B_GME\n"},
      {"abort", "run CASE", records("101 'USRMDL' 1 'abort' 3 0 0 31 13 10\n" + kPss),
       ":4: model abort is not in "},
      {"puts", "check CASE", records("101 'USRMDL' 1 'puts' 3 0 0 31 13 10\n" + kPss),
       ":4: model puts is not in "},
      {"engine variable", "run CASE", records("101 'USRMDL' 1 'MODE' 3 0 0 31 13 10\n" + kPss),
       ":4: model MODE is not in "},
      // Counts compared before the values: a record of 31 values counting 30 or 32.
      {"counts 30 for 31 values", "dyda CASE",
       records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 30 13 10\n" + kPss),
       ":4: the record gives 0 ICONs, 30 CONs, 13 STATEs, 10 VARs; REIVAX_PSS2B has 0 ICONs, "
       "31 CONs, 13 STATEs, 10 VARs\n"},
      {"counts 32 for 31 values", "dyda CASE",
       records("101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 32 13 10\n" + kPss),
       ":4: the record gives 0 ICONs, 32 CONs, 13 STATEs, 10 VARs; REIVAX_PSS2B has "},
      // A value missing or one too many: where the record runs out or overflows.
      {"value missing", "dyda CASE",
       records(kPssHead + kPss.substr(0, kPss.rfind(" 5 /")) + "\n/\n"),
       ":6: the record holds 30 CON values for its 31 CONs\n"},
      {"value too many", "dyda CASE", records(kPssHead + "0 " + kPss + "\n"),
       ":6: the record holds 32 CON values for its 31 CONs\n"},
      {"values too many on two lines", "dyda CASE",
       records(kPssHead + kPss.substr(0, kPss.size() - 2) + "\n0\n0 /\n"),
       ":7: the record holds 33 CON values for its 31 CONs\n"},
      {"unit lines fewer", "dyda CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 9 14 4 5\n2\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5\n1.2 0.1 1 0.5 /\n"),
       ":6: the record holds 1 unit line for its 2 units\n"},
      {"unit lines more", "dyda CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 5 10 3 4\n1\n101 '1' 3 4\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"),
       ":7: the record holds 2 unit lines for its 1 unit\n"},
      {"unit identifier beyond its cell", "check CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 5 10 3 4\n1\n101 '1           X' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"),
       ":6: unit machine identifier longer than 12 characters\n"},
      // One line a bus and a machine; one plant a machine.
      {"bus twice", "dyda CASE", kNetwork + "bus 101 'OTRA' 13.8\n",
       ":3: a second line for bus 101 (the first is line 1)\n"},
      {"machine twice", "dyda CASE", kNetwork + "machine 101 '1 ' mbase 100 p 50\n",
       ":3: a second line for machine '1 ' at bus 101 (the first is line 2)\n"},
      {"machine of two plants", "dyda CASE",
       records("1 'USRMSC' 'CH_RODUZ_U34' 512 0 5 10 3 4\n1\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"
               "2 'USRMSC' 'CH_RODUZ_U12' 512 0 5 10 3 4\n1\n101 '1' 3 4\n"
               "1 3 0.02 200 0.8 0.03\n1.2 0.1 1 0.5 /\n"),
       ":11: unit 1 of CH_RODUZ_U12 (plant 2) names machine '1' at bus 101, which unit 1 of "
       "CH_RODUZ_U34 (plant 1) drives already ("},
      // Type code and form not the model's; two of a kind on one machine.
      {"type code", "dyda CASE", records("101 'USRMDL' 1 'REIVAX_PSS2B' 4 0 0 31 13 10\n" + kPss),
       ":4: the record gives model type 4; REIVAX_PSS2B is of type 3\n"},
      {"plant in machine form", "dyda CASE",
       records("101 'USRMDL' 1 'CH_RODUZ_U34' 512 0 0 31 13 10\n" + kPss),
       ":4: CH_RODUZ_U34 is a plant model: its record is 'USRMSC', not 'USRMDL'\n"},
      {"two stabilizers", "run CASE", records(kPssHead + kPss + kPssHead + kPss),
       ":7: a second stabilizer (type 3) on machine '1' at bus 101: REIVAX_PSS2B, beside "
       "REIVAX_PSS2B of "},
      // Records whose lines only look like their closing "end": a longer word, a comment, a word
      // after it.
      {"records without their end", "run CASE",
       kNetwork + "records\n" + kPssHead + kPss + "endx\n# end\n\tend x # the records\n",
       ":9: 'records' without its closing 'end'\n"},
      // Numbers: every non-finite spelling alike, and beyond single precision.
      {"nan", "dyda CASE", records(kPssHead + "nan " + kPss.substr(2)),
       ":5: 'nan' is not a finite number (CON value)\n"},
      {"-nan", "dyda CASE", records(kPssHead + "-nan " + kPss.substr(2)),
       ":5: '-nan' is not a finite number (CON value)\n"},
      {"+inf", "dyda CASE", records(kPssHead + "+inf " + kPss.substr(2)),
       ":5: '+inf' is not a finite number (CON value)\n"},
      {"-inf", "dyda CASE", records(kPssHead + "-inf " + kPss.substr(2)),
       ":5: '-inf' is not a finite number (CON value)\n"},
      {"-infinity", "dyda CASE", records(kPssHead + "-infinity " + kPss.substr(2)),
       ":5: '-infinity' is not a finite number (CON value)\n"},
      {"1e50", "dyda CASE", records(kPssHead + "1e50 " + kPss.substr(2)),
       ":5: '1e50' is out of the single-precision range (CON value)\n"},
      {"inf in the network", "run CASE",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p inf q 20\n",
       ":2: 'inf' is not a finite number\n"},
      {"missing dyr", "dyda CASE", kNetwork + "\ndyr 'no_such.dyr'\n",
       ":4: cannot open the dynamic data file "},
      // Options: a step TIME cannot take, numbers out of range.
      {"TIME frozen", "run CASE --dt 1e-4 --end 9998", kNetwork,
       "zovsim: TIME is single precision: from 2048 s a step of 1e-04 s leaves it unchanged, so "
       "the run cannot reach 9998 s; take a longer --dt or a shorter --end\n"},
      {"TIME frozen after a change of step", "run CASE --dt 0.5 --end 2200",
       kNetwork + "midterm\nevent 2100 delt 1e-4\n",
       ":4: TIME is single precision: from 2100 s a step of 1e-04 s leaves it unchanged, so the "
       "run cannot reach 2200 s; take a longer time step or a shorter --end\n"},
      {"delt in an ordinary run", "run CASE", kNetwork + "event 1 delt 0.005\n",
       ":3: event 'delt' changes the time step of a mid-term run only (add the line 'midterm' or "
       "--midterm)\n"},
      {"--dt 1e50", "run CASE --dt 1e50", kNetwork,
       "zovsim: '1e50' is out of the single-precision range (--dt)\n"},
      {"--end nan", "run CASE --end nan", kNetwork,
       "zovsim: 'nan' is not a finite number (--end)\n"},
      {"--every", "run CASE --every 99999999999", kNetwork,
       "zovsim: '99999999999' is out of the integer range (--every)\n"},
      // The network lines: dynamic data without the word, bases and frequency, a start the
      // machine cannot take, a machine without its bus; a dyr that is no file; empty options.
      {"dynamic data without 'dynamic'", "run CASE",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 H 3 D 0 Xd 1\n",
       ":2: 'H' is dynamic data: the line needs the word 'dynamic'\n"},
      {"sbase 0", "run CASE", kNetwork + "sbase 0\n", ":3: sbase must be positive\n"},
      {"sbase -1", "run CASE", kNetwork + "sbase -1\n", ":3: sbase must be positive\n"},
      {"sbase subnormal", "run CASE", kNetwork + "sbase 1e-45\n",
       ":2: p and q must be finite on the machine base (mbase) and the system base (sbase)\n"},
      {"freq 0", "run CASE", kNetwork + "freq 0\n", ":3: freq must be positive\n"},
      {"freq 1e38", "run CASE", kNetwork + "freq 1e38\n",
       ":3: freq gives no finite base angular frequency\n"},
      {"a value after sbase", "run CASE", kNetwork + "sbase 100 50\n",
       ":3: 'sbase' takes one value\n"},
      {"dyr naming a folder", "run CASE", kNetwork + "dyr '.'\n",
       ":3: cannot read the dynamic data file " + testing::TempDir() + ".: it is a folder\n"},
      {"subnormal Xe", "run CASE",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 v 1.02 dynamic Xe 1e-45 vinf 1\n",
       ":2: the machine's start is not finite in single precision or does not solve back to its "
       "v, p and q (with vinf, an Xe this small makes q too large)\n"},
      {"held machine at v -1", "run CASE",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 q 20 v -1\n",
       ":2: v must be positive\n"},
      // A machine that leaves single precision in the run stops it at its line: a subnormal T'do
      // (its first step), an infinite-bus step of 1e38 (at the event).
      {"subnormal Tdop", "run CASE --end 0.05",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 q 20 dynamic Tdop 1e-45\n",
       ":2: at 0.01 s the machine's values are no longer finite in single precision; its dynamic "
       "data or an event's step are too large for the time step\n"},
      {"vinf stepped by 1e38", "run CASE --end 0.05",
       "bus 101 'PLANTA U1' 13.8\nmachine 101 '1' mbase 120 p 90 q 20 dynamic\n"
       "event 0.02 vinf 101 '1' 1e38\n",
       ":2: at 0.02 s the machine's values are no longer finite"},
      {"machine without its bus", "run CASE",
       "bus 102 'PLANTA U2' 13.8\nmachine 101 '1' mbase 120 p 90 q 20\n",
       ":2: machine '1' at bus 101 has no bus line\n"},
      {"--dt ''", "run CASE --dt ''", kNetwork, "zovsim: expected a number (--dt), found ''\n"},
      {"--end ''", "run CASE --end ''", kNetwork, "zovsim: expected a number (--end), found ''\n"},
      {"--every ''", "run CASE --every ''", kNetwork,
       "zovsim: expected an integer (--every), found ''\n"},
  };
  for (const Row &r : rows) {
    std::string args = r.args;
    const size_t at = args.find("CASE");
    std::string file = r.name;
    for (char &ch : file)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    args.replace(at, 4, write_case(file + ".case", r.text));
    const Result res = zovsim(args);
    EXPECT_EQ(res.status, 1) << r.name << "\n" << res.err;
    EXPECT_NE(res.err.find(r.message), std::string::npos) << r.name << "\n" << res.err;
    EXPECT_TRUE(res.out.empty()) << r.name << "\n" << res.out;
  }
}

// A step and an end time that TIME reaches, however far from a multiple of the step in single
// precision: the run ends at the end time.
TEST(Zovsim, RunEndsAtTheEndTimeFarFromZero) {
  const std::string csv = temp("far.csv");
  const Result r = zovsim("run " + write_case("far.case", kNetwork) +
                          " --end 9998.99 --every 1000000 --out " + csv);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = slurp(csv);
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_NEAR(std::stof(last.substr(0, last.find(','))), 9998.99f, 0.01f) << last;
}

TEST(Zovsim, ReportTextIsWindows1252UnlessAskedForUtf8) {
  const std::string c = write_case(
      "check.case", kNetwork + "records\n101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 13 10\n"
                               "0 3 0 5 0.1 0.2 0.05 0.3 0.1 0.1 0.4 10 5 0 0 1 -1 0 0.9 -0.9 0 1\n"
                               "0 2 1.9 0.1 0.2 0.95 1 5 5 /\nend\n");
  const std::string line = "\n REIVAX_PSS2B en la barra     101 [PLANTA U1   13.800] m\xE1quina 1 "
                           " no se detectaron par\xE1metros sospechosos.\n";
  const Result raw = zovsim("check " + c);
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, line);
  const Result utf8 = zovsim("--utf8 check " + c);
  EXPECT_EQ(utf8.out, "\n REIVAX_PSS2B en la barra     101 [PLANTA U1   13.800] m\xC3\xA1quina 1 "
                      " no se detectaron par\xC3\xA1metros sospechosos.\n");
}

TEST(Zovsim, RunWritesTimeAndChannels) {
  const std::string c = write_case("run.case", kNetwork);
  const std::string csv = temp("run.csv");
  const Result r = zovsim("run " + c + " --dt 0.01 --end 0.05 --out " + csv + " --confine");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = slurp(csv);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "time,101_1.SPEED,101_1.PELEC,101_1.QELEC,101_1.ETERM,101_1.EFD,101_1.PMECH,"
            "101_1.VREF,101_1.VOTHSG");
  int rows = 0;
  for (char ch : text) rows += ch == '\n';
  EXPECT_EQ(rows, 1 + 6); // the header, the initial state and five steps
}

TEST(Zovsim, DescribesNoOutputEntry) {
  const Result r = zovsim("describe TSS2A");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("PSS2B_GME"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// Line ends CR LF and CR alone read as LF, in the case, its records and a dyr file: the same run,
// the same line named in a refusal.
TEST(Zovsim, ReadsEveryLineEndAlike) {
  auto with = [](std::string t, const std::string &end) {
    for (size_t at = t.find('\n'); at != std::string::npos; at = t.find('\n', at + end.size()))
      t.replace(at, 1, end);
    return t;
  };
  const std::string text = records(kPssHead + kPss) + "event 0.02 vref 101 '1' 0.01\n";
  const std::string bad_dyr = kPssHead + kPss + kPssHead + "1 2 3 /\n"; // line 5 short
  std::string csv_lf;
  for (const auto &[tag, end] :
       {std::pair<std::string, std::string>{"lf", "\n"}, {"crlf", "\r\n"}, {"cr", "\r"}}) {
    const std::string csv = temp(tag + ".csv");
    const Result r =
        zovsim("run " + write_case(tag + ".case", with(text, end)) + " --end 0.05 --out " + csv);
    EXPECT_EQ(r.status, 0) << tag << "\n" << r.err;
    if (tag == "lf") csv_lf = slurp(csv);
    EXPECT_EQ(slurp(csv), csv_lf) << tag;
    const std::string dyr = write_case(tag + ".dyr", with(bad_dyr, end));
    const std::string dyr_case = kNetwork + "dyr '" + dyr.substr(dyr.rfind('/') + 1) + "'\n";
    const Result bad = zovsim("dyda " + write_case(tag + "_dyr.case", with(dyr_case, end)));
    EXPECT_EQ(bad.status, 1) << tag;
    EXPECT_EQ(bad.err, "zovsim: " + dyr + ":5: the record holds 3 CON values for its 31 CONs\n")
        << tag;
  }
  EXPECT_NE(csv_lf.find("REIVAX_PSS2B@101_1.S0"), std::string::npos);
}

// An event the run does not reach is named on the progress channel; the run goes on to its end.
// The last step starts at 0.04 s and takes the events due before its middle, 0.045 s.
TEST(Zovsim, NamesTheEventsAfterTheEnd) {
  const std::string c = write_case("late.case", kNetwork + "event 0.044 vref 101 '1' 0.01\n"
                                                           "event 0.046 vref 101 '1' 0.01\n"
                                                           "event 25 trip 101 '1'\n");
  const Result r = zovsim("run " + c + " --end 0.05");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, c +
                       ":4: event 'vref' at 0.046 s comes after the end of the run (0.05 s); not "
                       "applied\n" +
                       c +
                       ":5: event 'trip' at 25 s comes after the end of the run (0.05 s); not "
                       "applied\n");
}

// Plant units that name what the case does not hold are warned of, with their lines, by check
// and run (the plant leaves them stopped); a blank-padded identifier names its machine alike for
// the plant and for the confinement check.
TEST(Zovsim, WarnsOfPlantUnitsTheCaseDoesNotHold) {
  const std::string gov = "'ALSTOM_HPC640' 5 0 2 66 9 6 1 9\n"
                          "100 0.5 1 4 0.05 0.02 0.1 1 0.0002 1 0.5 0.5 2 0.25 0.5 4 1 1 1 0 5 0 "
                          "10 0 0.1 -0.125 1 0 0 0\n0.125 0.09375 0.25 0.21875 0.375 0.34375 0.5 "
                          "0.46875 0.625 0.59375 0.75 0.71875 0.875 0.84375 1 0.96875 1.125 "
                          "1.0625\n0 0 0.125 0.0625 0.25 0.1875 0.375 0.3125 0.5 0.4375 0.625 "
                          "0.5625 0.75 0.6875 0.875 0.8125 1 1 /\n";
  const std::string c = write_case(
      "units.case", "bus 101 'UNO' 13.8\nbus 102 'DOS' 13.8\nbus 103 'TRES' 13.8\n"
                    "machine 101 '1' mbase 120 p 90 q 20\nmachine 102 '2' mbase 120 p 90 q 20\n"
                    "machine 103 '3' mbase 120 p 90 q 20\nrecords\n101 'USRMDL' 1 " +
                        gov + "102 'USRMDL' 2 " + gov +
                        "1 'USRMSC' 'CH_RODUZ_U12' 512 0 17 22 6 7\n4\n101 '1 ' 3 -1\n"
                        "102 '2' 3 6\n103 '3' 3 -1\n209 '2' 3 -1\n1 10 0.02 300 0.8 0.03\n"
                        "1 0.08 1.4 0.5\n1 0.08 1.4 0.5\n1 0.08 1.4 0.5\n1 0.08 1.4 0.5 /\nend\n");
  const std::string warnings =
      c +
      ":19: warning: unit 2 of CH_RODUZ_U12 (plant 1) names VAR 6 of its governor "
      "ALSTOM_HPC640 as its deflector, which has 6 VARs; its PMECH stays as it starts\n" +
      c +
      ":20: warning: unit 3 of CH_RODUZ_U12 (plant 1) names machine '3' at bus 103, which "
      "has no governor; its PMECH stays as it starts\n" +
      c +
      ":21: warning: unit 4 of CH_RODUZ_U12 (plant 1) names machine '2' at bus 209, which "
      "the case does not have; its PMECH stays as it starts\n";
  const Result check = zovsim("check " + c);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err, warnings);
  const Result run = zovsim("run " + c + " --end 0.05 --confine");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.substr(0, warnings.size()), warnings);
  EXPECT_EQ(run.err.find("confinement"), std::string::npos) << run.err;
}

// What a case may hold: a '#' inside a quoted name is part of the name, not a comment; the records'
// closing "end" may have blanks and a comment beside it; a mid-term run whose first step TIME
// could not count up to the end runs when a change of step comes first.
TEST(Zovsim, TakesAHashInANameAnEndWithACommentAndAStepChangedInTime) {
  const std::string named = write_case("hash.case", "bus 101 'PLANTA #1' 13.8 # the unit's bus\n"
                                                    "machine 101 '1' mbase 120 p 90 q 20\n" +
                                                        std::string("records\n") + kPssHead + kPss +
                                                        "  end  # the records\n");
  const Result check = zovsim("check " + named);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("[PLANTA #1   13.800]"), std::string::npos) << check.out;
  const Result late =
      zovsim("run " + write_case("step.case", kNetwork + "midterm\nevent 1 delt 0.01\n") +
             " --dt 1e-4 --end 3000 --every 1000000");
  EXPECT_EQ(late.status, 0) << late.err;
}
