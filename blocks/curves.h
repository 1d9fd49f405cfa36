// Piecewise-linear curves through points (X_i, Y_i), i = 1..n, with ascending abscissae, read
// from the model's CON cells. Three forms (clamped table, fixed table with clamped ends, origin
// table); the inverse lookup is the same curve with the columns exchanged: inverse(c).
//
// A zero-width segment (two equal abscissae) that the search selects yields its right ordinate,
// the value the tie-break x == X_i gives every segment, instead of dividing 0 by 0.
#pragma once

namespace zov {

// The points of a curve: X_i at x[(i-1)*stride], Y_i at y[(i-1)*stride].
struct Curve {
  const float *x;
  const float *y;
  int stride;
  float X(int i) const { return x[(i - 1) * stride]; }
  float Y(int i) const { return y[(i - 1) * stride]; }
};

// Points stored as X1, Y1, X2, Y2, ... from `first` on (e.g. &CON(J + 48)).
inline Curve pairs(const float *first) { return Curve{first, first + 1, 2}; }
// Points stored as X1..Xn, then Y1..Yn elsewhere.
inline Curve columns(const float *xs, const float *ys) { return Curve{xs, ys, 1}; }
// The curve read with abscissa and ordinate exchanged.
inline Curve inverse(Curve c) { return Curve{c.y, c.x, c.stride}; }

// Clamped table of np points (np from an ICON), of which `stored` pairs exist: np < 2 is the
// identity; x <= X1 gives Y1; x >= X_np gives Y_np; otherwise the segment ending at the first
// i >= 2 with X_i >= x, y = (Y_i - Y_(i-1))/(X_i - X_(i-1))*(x - X_(i-1)) + Y_(i-1); no such i
// gives 0. An np above `stored` is taken as `stored`.
float clamped_table(Curve c, int np, int stored, float x);

// Fixed table of n points with clamped ends: x <= X1 gives Y1; then the first i = 2..n with
// x <= X_i interpolates as the clamped table; above X_n, Y_n.
float fixed_table(Curve c, int n, float x);

// How the origin segment is evaluated: (x/X1)*Y1 or (x*Y1)/X1.
enum class OriginSegment { QuotientFirst, ProductFirst };

// Origin table of n points: lo <= x < X1 gives the segment from the origin; then the first
// i = 2..n with X_(i-1) <= x <= X_i gives (Y_i - Y_(i-1))*(x - X_(i-1))/(X_i - X_(i-1)) + Y_(i-1);
// then x >= X_n gives Y_n; any other x gives `fallback`.
float origin_table(Curve c, int n, float x, float lo, float fallback,
                   OriginSegment s = OriginSegment::QuotientFirst);

} // namespace zov
