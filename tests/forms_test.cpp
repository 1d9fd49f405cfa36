// The edit forms against Fortran's own output (tests/data/forms.txt, written by
// tests/data/forms.f90 with gfortran) and the line builder's field discipline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/forms.h"

namespace {

float from_bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// One case: the form text "(F10.3)" parsed into kind, width and decimals.
void parse_form(const std::string &form, char &kind, int &w, int &d) {
  // The letter follows the parenthesis, and stoi stops at the first character that is no digit:
  // "(F10.3)" gives F, 10 and 3. A form without a point gets d = 0.
  kind = form[1];
  w = std::stoi(form.substr(2));
  const size_t dot = form.find('.');
  d = dot == std::string::npos ? 0 : std::stoi(form.substr(dot + 1));
}

TEST(Forms, MatchFortranTable) {
  std::ifstream in(std::string(ZOV_SOURCE_DIR) + "/tests/data/forms.txt");
  ASSERT_TRUE(in) << "tests/data/forms.txt";
  std::string line;
  int cases = 0, failures = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string type, input, form;
    is >> type >> input >> form;
    // The expected field is cut from the raw line, between the first [ and the last ], because its
    // blanks count and >> would drop them.
    const size_t open = line.find('['), close = line.rfind(']');
    const std::string expected = line.substr(open + 1, close - open - 1);
    char kind;
    int w, d;
    parse_form(form, kind, w, d);
    zov::Line l;
    // Integers are read as decimal, reals as the hexadecimal bit pattern of the float, so no
    // decimal conversion can alter the input.
    if (type == "I")
      l.i(std::stoi(input), w);
    else if (kind == 'G')
      l.g(from_bits(static_cast<uint32_t>(std::stoul(input, nullptr, 16))), w, d);
    else
      l.f(from_bits(static_cast<uint32_t>(std::stoul(input, nullptr, 16))), w, d);
    const std::string got(l.data(), static_cast<size_t>(l.size()));
    ++cases;
    if (got != expected && ++failures <= 20)
      ADD_FAILURE() << type << " " << input << " " << form << ": got [" << got << "] expected ["
                    << expected << "]";
  }
  EXPECT_EQ(failures, 0);
  // Without this, an empty or cut table would pass with no failures.
  EXPECT_GT(cases, 20000);
}

std::string text(const zov::Line &l) {
  return std::string(l.data(), static_cast<size_t>(l.size()));
}

TEST(Forms, TextsByLengthAndWidth) {
  const zov::Text<12> name{{'B', 'U', 'S', ' ', 'N', 'O', 'R', 'T', 'E', ' ', ' ', ' '}};
  const zov::Text<2> id{{'1', '\0'}}; // a NUL inside a fixed-width text is copied, not an end
  zov::Line l;
  l.a("[").a(name).a("|").a(id).a("|").a(name, 3).a("|").a("ab", 2, 5).x(2).a("]");
  // The length 29 is given because a string built from the bare literal would end at the NUL.
  EXPECT_EQ(text(l), std::string("[BUS NORTE   |1\0|BUS|   ab  ]", 29));
  zov::Line m;
  m.i3_left(1).a("|").i3_left(12).a("|").i3_left(123).a("|").i3_left(1000);
  EXPECT_EQ(text(m), "1  |12 |123|***");
  zov::Line n;
  // 7.9 is truncated to 7, a NaN fills its integer field with asterisks, and the integer 3 is
  // edited as a real.
  n.put(zov::Iw(4), 7.9f).put(zov::Iw(3), from_bits(0x7FC00000u)).put(zov::Fw(6, 2), 3);
  EXPECT_EQ(text(n), "   7***  3.00");
}

TEST(Forms, LineNeverGrowsPastItsCapacity) {
  zov::Line l;
  for (int k = 0; k < 40; ++k) l.g(1.5f);
  EXPECT_EQ(l.size(), zov::Line::kCapacity);
  l.f(1.0f, 1000, 3).i(5, 1000).a("xyz").x(1000);
  EXPECT_EQ(l.size(), zov::Line::kCapacity);
  char field[8];
  std::memset(field, '#', sizeof field);
  // 123456.000 needs ten characters, so the six-wide field becomes asterisks; the # at each end
  // shows any write outside it, a terminating NUL included.
  zov::edit_f(field + 1, 6, 3, 123456.0f);
  // Width 0 must write nothing, or the first asterisk would change.
  zov::edit_g(field + 1, 0, 5, 1.0f);
  EXPECT_EQ(std::string(field, 8), "#******#");
}

} // namespace
