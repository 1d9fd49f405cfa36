// What ships, for the tests that take a row per shipped case or per model: the cases (found by
// their names, so new cases and models join by themselves) and the export table's model names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zov::test {

inline std::string slurp(const std::filesystem::path &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every shipped case: cases/*.case and tests/cases/*.case, sorted by path.
inline std::vector<std::string> shipped_cases() {
  std::vector<std::string> out;
  for (const char *dir : {"/cases", "/tests/cases"})
    for (const auto &f : std::filesystem::directory_iterator(std::string(ZOV_SOURCE_DIR) + dir))
      if (f.path().extension() == ".case") out.push_back(f.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A case's name as a test name: its folder and stem, tests_cases_plant_reivax.
inline std::string case_name(const testing::TestParamInfo<std::string> &param) {
  const std::filesystem::path p(param.param);
  const bool tests = p.parent_path().parent_path().filename() == "tests";
  std::string n = tests ? "tests_cases_" : "cases_";
  for (char ch : p.stem().string()) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
}

// The model names of the export table (library/models.inc): the lines ZOV_MODEL(NAME), in the
// table's order. A model's second entry (ZOV_ENTRY) is not a model and is not among them.
inline std::vector<std::string> exported_models() {
  std::vector<std::string> names;
  std::istringstream in(slurp(std::filesystem::path(ZOV_SOURCE_DIR) / "library" / "models.inc"));
  const std::string head = "ZOV_MODEL(";
  std::string line;
  while (std::getline(in, line)) {
    const size_t close = line.find(')');
    if (line.rfind(head, 0) == 0 && close != std::string::npos)
      names.push_back(line.substr(head.size(), close - head.size()));
  }
  return names;
}

} // namespace zov::test
