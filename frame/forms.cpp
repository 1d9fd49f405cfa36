// Edit forms and the line builder.
//
// A real is edited from the exact decimal expansion of its 32-bit value (every float is a finite
// binary fraction, so the expansion ends), rounded to nearest with ties to even, as Fortran's
// formatted output rounds. The expansion is computed here with small fixed-size integers, so the
// result does not depend on the host C library.
#include "frame/forms.h"

#include <cstdint>
#include <cstring>

namespace zov {
namespace {

// ---- Exact decimal expansion -----------------------------------------------------------------

// An unsigned integer of up to 192 bits, little-endian 32-bit words.
struct Big {
  static constexpr int kWords = 6;
  uint32_t w[kWords] = {};

  bool zero() const {
    for (uint32_t x : w)
      if (x) return false;
    return true;
  }
  void mul_add(uint32_t m, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t &x : w) {
      const uint64_t t = static_cast<uint64_t>(x) * m + carry;
      x = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  uint32_t div_small(uint32_t d) { // returns the remainder
    uint64_t rem = 0;
    for (int k = kWords - 1; k >= 0; --k) {
      const uint64_t t = (rem << 32) | w[k];
      w[k] = static_cast<uint32_t>(t / d);
      rem = t % d;
    }
    return static_cast<uint32_t>(rem);
  }
  void set_shifted(uint32_t m, int shift) { // m << shift
    for (uint32_t &x : w) x = 0;
    const int word = shift / 32, bit = shift % 32;
    const uint64_t v = static_cast<uint64_t>(m) << bit;
    if (word < kWords) w[word] = static_cast<uint32_t>(v);
    if (word + 1 < kWords) w[word + 1] = static_cast<uint32_t>(v >> 32);
  }
  // The bits from position s upward (at most 32 of them), and clears them.
  uint32_t take_above(int s) {
    const int word = s / 32, bit = s % 32;
    uint64_t hi = 0;
    if (word < kWords) hi = w[word] >> bit;
    if (word + 1 < kWords && bit) hi |= static_cast<uint64_t>(w[word + 1]) << (32 - bit);
    if (word < kWords) w[word] &= bit ? (1u << bit) - 1u : 0u;
    for (int k = word + 1; k < kWords; ++k) w[k] = 0;
    return static_cast<uint32_t>(hi);
  }
};

// A non-negative decimal: value = 0.d[0]d[1]...d[n-1] x 10^e, d[0] != 0 unless n == 0 (zero).
struct Decimal {
  static constexpr int kDigits = 200;
  char d[kDigits];
  int n = 0;
  int e = 0;
};

// The exact decimal expansion of |x| (x finite).
Decimal expand(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  uint32_t m = bits & 0x7FFFFFu;
  int exp2; // |x| = m * 2^exp2
  if (biased == 0) {
    exp2 = -149;
  } else {
    m |= 0x800000u;
    exp2 = biased - 150;
  }
  Decimal r;
  if (m == 0) return r;

  // Integer part.
  char ip[48];
  int ni = 0;
  Big b;
  if (exp2 >= 0) {
    b.set_shifted(m, exp2);
  } else if (-exp2 < 32) {
    b.set_shifted(m >> -exp2, 0);
  }
  while (!b.zero()) ip[ni++] = static_cast<char>('0' + b.div_small(10));
  for (int k = ni - 1; k >= 0; --k) r.d[r.n++] = ip[k];
  r.e = ni;

  // Fraction: numerator f over 2^s, one digit per multiplication by 10.
  if (exp2 < 0) {
    const int s = -exp2;
    Big f;
    f.set_shifted(m, 0);
    f.take_above(s); // keep the fraction bits only
    while (!f.zero() && r.n < Decimal::kDigits) {
      f.mul_add(10, 0);
      const char digit = static_cast<char>('0' + f.take_above(s));
      if (r.n == 0 && digit == '0') {
        --r.e; // a leading zero of a value below 1
        continue;
      }
      r.d[r.n++] = digit;
    }
  }
  return r;
}

// Rounds to the first `keep` digits (ties to even); keep may be <= 0 or beyond the digits.
void round_to(Decimal &v, int keep) {
  if (keep >= v.n) return;
  if (keep < 0) {
    v.n = 0; // below half a unit of the kept place
    return;
  }
  bool up;
  const char next = v.d[keep];
  if (next != '5') {
    up = next > '5';
  } else {
    bool beyond = false;
    for (int k = keep + 1; k < v.n; ++k)
      if (v.d[k] != '0') beyond = true;
    up = beyond || (keep > 0 && ((v.d[keep - 1] - '0') & 1));
  }
  v.n = keep;
  if (up) {
    int k = keep - 1;
    while (k >= 0 && v.d[k] == '9') v.d[k--] = '0';
    if (k >= 0) {
      ++v.d[k];
    } else { // all nines (or no digit kept): 10^e
      v.d[0] = '1';
      v.n = 1;
      ++v.e;
      return;
    }
  }
  while (v.n > 0 && v.d[v.n - 1] == '0') --v.n;
  if (v.n == 0) v.e = 0;
}

// The digit of place 10^p of a decimal (0 outside its digits).
char digit_at(const Decimal &v, int p) {
  const int k = v.e - 1 - p;
  return (k >= 0 && k < v.n) ? v.d[k] : '0';
}

void fill(char *out, int w, char c) {
  for (int k = 0; k < w; ++k) out[k] = c;
}

// Right-aligns text[0..len) in out[0..w); asterisks when it does not fit.
void place(char *out, int w, const char *text, int len) {
  if (len > w) return fill(out, w, '*');
  fill(out, w - len, ' ');
  std::memcpy(out + (w - len), text, static_cast<size_t>(len));
}

bool is_negative(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits >> 31) != 0;
}

// Infinity and NaN, as Fortran writes them in a real field.
void edit_special(char *out, int w, float x) {
  if (w < 3) return fill(out, w, '*');
  if (x != x) return place(out, w, "NaN", 3);
  if (!is_negative(x)) return place(out, w, w >= 8 ? "Infinity" : "Inf", w >= 8 ? 8 : 3);
  if (w == 3) return fill(out, w, '*');
  if (w >= 9) return place(out, w, "-Infinity", 9);
  place(out, w, "-Inf", 4);
}

bool is_special(float x) { return x != x || x - x != x - x; }

// Fixed form of a rounded decimal with d decimals, sign given.
void fixed(char *out, int w, int d, const Decimal &v, bool negative) {
  char t[Decimal::kDigits + 8];
  int n = 0;
  if (negative) t[n++] = '-';
  const int lead = n;
  for (int p = v.e - 1; p >= 0; --p) t[n++] = digit_at(v, p);
  if (n == lead) t[n++] = '0'; // the optional leading zero
  t[n++] = '.';
  for (int p = -1; p >= -d; --p) t[n++] = digit_at(v, p);
  if (n > w && v.e <= 0) { // drop the optional zero before the point when it does not fit
    std::memmove(t + lead, t + lead + 1, static_cast<size_t>(n - lead - 1));
    --n;
  }
  place(out, w, t, n);
}

} // namespace

void edit_i(char *out, int w, int value) {
  if (w <= 0) return;
  char t[16];
  int n = 0;
  int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  char rev[16];
  int nr = 0;
  do {
    rev[nr++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) t[n++] = '-';
  while (nr) t[n++] = rev[--nr];
  place(out, w, t, n);
}

void edit_f(char *out, int w, int d, float value) {
  if (w <= 0) return;
  if (is_special(value)) return edit_special(out, w, value);
  Decimal v = expand(value);
  round_to(v, v.e + d);
  fixed(out, w, d, v, is_negative(value));
}

void edit_g(char *out, int w, int d, float value) {
  if (w <= 0) return;
  if (is_special(value)) return edit_special(out, w, value);
  const bool negative = is_negative(value);
  Decimal v = expand(value);
  if (v.n == 0) { // zero: F(w-4).(d-1) and 4 blanks
    fixed(out, w - 4, d - 1, v, negative);
    return fill(out + (w - 4 > 0 ? w - 4 : 0), w < 4 ? w : 4, ' ');
  }
  round_to(v, d);
  if (v.e >= 0 && v.e <= d) { // 0.1 <= rounded magnitude < 10^d: F(w-4).(d-e) and 4 blanks
    if (w < 4) return fill(out, w, '*');
    fixed(out, w - 4, d - v.e, v, negative);
    return fill(out + w - 4, 4, ' ');
  }
  // Exponent form: [-]0.ddddd E+xx (three exponent digits without the E beyond 99).
  char t[Decimal::kDigits + 16];
  int n = 0;
  if (negative) t[n++] = '-';
  t[n++] = '0';
  t[n++] = '.';
  for (int k = 0; k < d; ++k) t[n++] = k < v.n ? v.d[k] : '0';
  const int ex = v.e < 0 ? -v.e : v.e;
  if (ex <= 99) t[n++] = 'E';
  t[n++] = v.e < 0 ? '-' : '+';
  if (ex > 99) t[n++] = static_cast<char>('0' + ex / 100);
  t[n++] = static_cast<char>('0' + ex / 10 % 10);
  t[n++] = static_cast<char>('0' + ex % 10);
  if (n > w && !negative) { // the optional zero before the point
    std::memmove(t, t + 1, static_cast<size_t>(n - 1));
    --n;
  } else if (n > w && negative) {
    std::memmove(t + 1, t + 2, static_cast<size_t>(n - 2));
    --n;
  }
  place(out, w, t, n);
}

int text_length(const char *text) {
  int n = 0;
  if (text)
    while (text[n] != '\0') ++n;
  return n;
}

void Line::append(const char *bytes, int len) {
  for (int k = 0; k < len && n_ < kCapacity; ++k) buf_[n_++] = bytes[k];
}

Line &Line::a(const char *text) { return a(text, text_length(text)); }

Line &Line::a(const char *text, int len) {
  append(text, len);
  return *this;
}

Line &Line::a(const char *text, int len, int w) {
  if (w <= 0) return *this;
  if (len >= w) return a(text, w);
  x(w - len);
  return a(text, len);
}

Line &Line::x(int n) {
  for (int k = 0; k < n && n_ < kCapacity; ++k) buf_[n_++] = ' ';
  return *this;
}

Line &Line::i(int value, int w) {
  char t[kCapacity];
  if (w > kCapacity) w = kCapacity;
  edit_i(t, w, value);
  append(t, w);
  return *this;
}

Line &Line::f(float value, int w, int d) {
  char t[kCapacity];
  if (w > kCapacity) w = kCapacity;
  edit_f(t, w, d, value);
  append(t, w);
  return *this;
}

Line &Line::g(float value, int w, int d) {
  char t[kCapacity];
  if (w > kCapacity) w = kCapacity;
  edit_g(t, w, d, value);
  append(t, w);
  return *this;
}

Line &Line::put(Form form, float value) {
  switch (form.kind) {
  case Form::I:
    if (!(value > -2147483648.0f && value < 2147483648.0f)) { // NaN or no 32-bit integer
      for (int k = 0; k < form.w; ++k) append("*", 1);
      return *this;
    }
    return i(static_cast<int>(value), form.w);
  case Form::F:
    return f(value, form.w, form.d);
  case Form::G:
    return g(value, form.w, form.d);
  }
  return *this;
}

Line &Line::put(Form form, int value) {
  if (form.kind == Form::I) return i(value, form.w);
  return put(form, static_cast<float>(value));
}

Line &Line::i3_left(int value) {
  char t[3];
  edit_i(t, 3, value);
  int b = 0;
  while (b < 3 && t[b] == ' ') ++b;
  append(t + b, 3 - b);
  return x(b);
}

void Line::write(int unit) {
  WRLINE(unit, buf_, n_);
  n_ = 0;
}

void write_empty(int unit) { WRLINE(unit, "", 0); }

void write_dashes(int unit, int n) {
  Line l;
  for (int k = 0; k < n; ++k) l.a("-", 1);
  l.write(unit);
}

} // namespace zov
