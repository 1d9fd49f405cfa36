// The zovsim command: its activities on a case and its answers to bad input (a message naming the
// file and line, a non-zero exit, no crash).
#include <gtest/gtest.h>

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
      {"run " +
           write_case("unknown.case", kNetwork + "records\n101 'USRMDL' 1 'NO_SUCH' 4 0 0 0 0 0 /\n"
                                                 "end\n"),
       ":4: model NO_SUCH is not in "},
      {"dyda " +
           write_case("short.case", kNetwork + "records\n"
                                               "101 'USRMDL' 1 'REIVAX_PSS2B' 3 0 0 31 13 10\n"
                                               "1 2 3 /\nend\n"),
       ":5: expected a number (CON value), found '/'\n"},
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
