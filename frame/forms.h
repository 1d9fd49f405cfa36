// Edit forms and the line builder: every number and text the library writes goes through these.
//
// The forms behave as Fortran formatted output does:
//   Iw     an integer right-aligned in w columns; w asterisks when it does not fit.
//   Fw.d   a real rounded to d decimals (the float's exact binary value, ties to even), right-
//          aligned in w columns; a 0 before the decimal point when it fits; "-" kept for a
//          negative value that rounds to zero (-0.000); w asterisks when too wide; Infinity/Inf
//          and NaN right-aligned.
//   Gw.d   d significant digits: fixed form in w-4 columns and 4 blanks when the value rounded to
//          d digits lies in [0.1, 10^d) or is 0, else exponent form 0.ddddE+xx in w columns.
//   Aw     the first w bytes of a text, or the text right-aligned in w columns when shorter.
//   A      the whole text; nX n blanks; a literal as it stands.
// Fixed-width engine texts (Text<N>) are copied by length, never up to a NUL. No form writes
// outside its field; a line that would grow past the builder's capacity is cut there.
#pragma once

#include "engine/engine.h"

namespace zov {

// A numeric edit form of a table: Iw, Fw.d or Gw.d.
struct Form {
  enum Kind : char { I, F, G } kind;
  int w;
  int d;
};
constexpr Form Iw(int w) { return {Form::I, w, 0}; }
constexpr Form Fw(int w, int d) { return {Form::F, w, d}; }
constexpr Form Gw(int w, int d) { return {Form::G, w, d}; }
constexpr Form kG13_5 = Gw(13, 5);

// The field editors: each writes exactly w bytes at out[0..w) (nothing when w <= 0).
void edit_i(char *out, int w, int value);
void edit_f(char *out, int w, int d, float value);
void edit_g(char *out, int w, int d, float value);

// Length of a NUL-terminated literal of the model's tables (null counts as empty).
int text_length(const char *text);

// One output line, built left to right from forms, then written to a unit (IPRT or LPDEV).
class Line {
public:
  static constexpr int kCapacity = 320;

  Line &a(const char *text);                 // A: a literal (NUL-terminated)
  Line &a(const char *text, int len);        // A: a text of len bytes
  Line &a(const char *text, int len, int w); // Aw: a text of len bytes in w columns
  template <int N> Line &a(const Text<N> &t) { return a(t.c, N); }
  template <int N> Line &a(const Text<N> &t, int w) { return a(t.c, N, w); }
  Line &x(int n);                              // nX
  Line &i(int value, int w);                   // Iw
  Line &f(float value, int w, int d);          // Fw.d
  Line &g(float value, int w = 13, int d = 5); // Gw.d (G13.5 by default)
  Line &put(Form form, float value);           // F or G form; an I form takes the value truncated
  Line &put(Form form, int value);             // I form; an F or G form takes the value as a real
  // A point or unit number: I3 with its leading blanks moved behind the digits ("1  ", "12 ").
  Line &i3_left(int value);

  const char *data() const { return buf_; }
  int size() const { return n_; }
  void clear() { n_ = 0; }
  // WRLINE(unit, line), then the line starts empty again.
  void write(int unit);

private:
  void append(const char *bytes, int len); // as many of the bytes as still fit
  char buf_[kCapacity];
  int n_ = 0;
};

// An empty line on a unit.
void write_empty(int unit);
// A line of n dashes on a unit.
void write_dashes(int unit, int n);

} // namespace zov
