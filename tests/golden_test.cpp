// The models' texts byte for byte: zovsim's output of every model's descriptions and of every
// test case's parameter report, data record and data check, against the files in tests/golden/,
// each read once against the model's own texts when it was written.
//
// tests/golden/MODEL.describe       zovsim describe MODEL
// tests/golden/CASE.docu|dyda|check zovsim docu|dyda|check tests/cases/CASE.case
// and beside any of them a .progress file when the command writes to the progress channel.
//
// ZOV_GOLDEN_UPDATE=1 writes the files anew (and the missing ones) from the present build instead
// of comparing; read every changed file before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shipped.h"

namespace fs = std::filesystem;
using zov::test::exported_models;
using zov::test::slurp;

namespace {

const fs::path kRoot = ZOV_SOURCE_DIR;
const fs::path kGolden = kRoot / "tests" / "golden";
const fs::path kCases = kRoot / "tests" / "cases";
const char *const kCaseCommands[] = {"docu", "dyda", "check"};

bool updating() {
  const char *u = std::getenv("ZOV_GOLDEN_UPDATE");
  return u != nullptr && std::string(u) == "1";
}

void spill(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Output {
  int status;
  std::string out, err;
};

// zovsim ARGS run from the source folder, so that a case is named as in the golden file's name.
Output zovsim(const std::string &args, const std::string &tag) {
  const fs::path out = fs::path(testing::TempDir()) / ("golden_" + tag + ".out");
  const fs::path err = fs::path(testing::TempDir()) / ("golden_" + tag + ".err");
  const std::string cmd = "cd '" + kRoot.string() + "' && '" + ZOV_ZOVSIM + "' --lib '" +
                          ZOV_LIBRARY + "' " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

std::vector<std::string> case_stems() {
  std::vector<std::string> stems;
  for (const auto &e : fs::directory_iterator(kCases))
    if (e.path().extension() == ".case") stems.push_back(e.path().stem().string());
  std::sort(stems.begin(), stems.end());
  return stems;
}

// One golden comparison: the file's name says the command.
struct Golden {
  std::string file; // NAME.command
  std::string args;
};

std::vector<Golden> expected_goldens() {
  std::vector<Golden> g;
  for (const std::string &m : exported_models()) g.push_back({m + ".describe", "describe " + m});
  for (const std::string &c : case_stems())
    for (const char *cmd : kCaseCommands)
      g.push_back({c + "." + cmd, std::string(cmd) + " tests/cases/" + c + ".case"});
  return g;
}

// The quoted model names of a text of dynamic data: every 'NAME' in upper case followed by a
// model type code and 0, as the records write them (the name may touch the machine identifier
// before it: 1'FUJI_OEL1').
void quoted_models(const std::string &text, std::set<std::string> &found) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  for (size_t i = 0; i + 2 < words.size(); ++i) {
    const std::string &q = words[i];
    const size_t open = q.find('\'');
    if (open == std::string::npos || q.size() < open + 3 || q.back() != '\'') continue;
    const std::string name = q.substr(open + 1, q.size() - open - 2);
    const bool upper = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    const std::string &type = words[i + 1];
    const bool code =
        type == "3" || type == "4" || type == "5" || type == "9" || type == "10" || type == "512";
    if (upper && code && words[i + 2] == "0") found.insert(name);
  }
}

// The exported models that a test case names in its records, or in a dyr file beside it.
std::set<std::string> models_in_cases() {
  std::set<std::string> found;
  for (const std::string &c : case_stems()) {
    const std::string text = slurp(kCases / (c + ".case"));
    quoted_models(text, found);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream l(line);
      std::string word, file;
      if (l >> word >> file && word == "dyr" && file.size() > 2)
        quoted_models(slurp(kCases / file.substr(1, file.size() - 2)), found);
    }
  }
  return found;
}

} // namespace

TEST(Golden, TextsByteForByte) {
  const bool update = updating();
  if (update) fs::create_directories(kGolden);
  int n = 0;
  for (const Golden &g : expected_goldens()) {
    SCOPED_TRACE(g.file);
    const Output o = zovsim(g.args, std::to_string(n++));
    EXPECT_EQ(o.status, 0) << "zovsim " << g.args << "\n" << o.err;
    const fs::path file = kGolden / g.file;
    const fs::path progress = kGolden / (g.file + ".progress");
    if (update) {
      spill(file, o.out);
      if (o.err.empty())
        fs::remove(progress);
      else
        spill(progress, o.err);
      continue;
    }
    ASSERT_TRUE(fs::exists(file)) << "no golden file " << file
                                  << " (ZOV_GOLDEN_UPDATE=1 writes it)";
    EXPECT_EQ(o.out, slurp(file)) << "zovsim " << g.args << " differs from " << file;
    EXPECT_EQ(o.err, fs::exists(progress) ? slurp(progress) : std::string())
        << "zovsim " << g.args << ": progress channel";
  }
}

TEST(Golden, NoStaleFiles) {
  std::set<std::string> wanted;
  for (const Golden &g : expected_goldens()) {
    wanted.insert(g.file);
    wanted.insert(g.file + ".progress");
  }
  for (const auto &e : fs::directory_iterator(kGolden))
    EXPECT_TRUE(wanted.count(e.path().filename().string()))
        << e.path() << " belongs to no exported model or test case";
}

TEST(Golden, EveryModelRunsInATestCase) {
  const std::set<std::string> in_cases = models_in_cases();
  for (const std::string &m : exported_models())
    EXPECT_TRUE(in_cases.count(m)) << m << " is in no case under tests/cases/";
}
