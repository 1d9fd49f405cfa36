// Edit forms and the line builder.
#include "frame/forms.h"

namespace zov {

void edit_i(char *out, int w, int) {
  for (int k = 0; k < w; ++k) out[k] = '*';
}
void edit_f(char *out, int w, int, float) {
  for (int k = 0; k < w; ++k) out[k] = '*';
}
void edit_g(char *out, int w, int, float) {
  for (int k = 0; k < w; ++k) out[k] = '*';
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
  if (len >= w) return a(text, w);
  x(w - len);
  return a(text, len);
}
Line &Line::x(int n) {
  for (int k = 0; k < n && n_ < kCapacity; ++k) buf_[n_++] = ' ';
  return *this;
}
Line &Line::i(int, int w) { return x(w); }
Line &Line::f(float, int w, int) { return x(w); }
Line &Line::g(float, int w, int) { return x(w); }
Line &Line::put(Form, float) { return *this; }
Line &Line::put(Form, int) { return *this; }
Line &Line::i3_left(int) { return x(3); }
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
