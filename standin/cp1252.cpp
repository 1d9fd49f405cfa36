// Windows-1252 bytes and UTF-8 text: the library writes the former, terminals and case files use
// the latter.
#include "standin/standin.h"

namespace zov::sim {

namespace {

// Code points of the bytes 0x80..0x9F (0 where Windows-1252 has no character).
const unsigned short kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; bytes, kHigh entries and 0xFFFD all
// do. For example 0x20AC takes the last branch and becomes E2 82 AC.
void put_utf8(std::string &out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace

std::string cp1252_to_utf8(const std::string &bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Iterating as unsigned char keeps bytes from 0x80 up positive where plain char is signed; the
  // range test and table index below depend on it.
  for (unsigned char b : bytes) {
    unsigned cp = b;
    // Bytes from 0xA0 up equal their code points and pass unchanged. A byte with no character,
    // such as 0x81, becomes U+FFFD, which utf8_to_cp1252 later turns into '?', so it does not
    // survive a round trip.
    if (b >= 0x80 && b < 0xA0) cp = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
    put_utf8(out, cp);
  }
  return out;
}

std::string utf8_to_cp1252(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      len = 3;
    } else {
      // Reached by four-byte leads, stray continuation bytes and sequences cut off by the end of
      // the text. Taking the continuation bytes that follow makes F0 9F 98 80 yield one '?'
      // instead of four.
      cp = '?';
      len = 1;
      while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
        ++len;
    }
    i += len;
    // Code points 0x80 to 0x9F are left out because Windows-1252 gives those bytes other
    // characters; they fall through to the table search, match nothing and become '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char c = '?';
    // Here cp is at least 0x80, so the zero entries of kHigh cannot match. U+20AC matches k = 0
    // and gives byte 0x80.
    for (unsigned k = 0; k < 32; ++k)
      if (kHigh[k] == cp) c = static_cast<char>(0x80 + k);
    out += c;
  }
  return out;
}

} // namespace zov::sim
