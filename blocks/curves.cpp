// The piecewise-linear curves.
#include "blocks/curves.h"

namespace zov {
namespace {

// Segment i (from point i-1 to point i) at x, slope first. A zero-width segment yields Y_i.
float slope_segment(const Curve &c, int i, float x) {
  const float x0 = c.X(i - 1), x1 = c.X(i);
  if (x1 == x0) return c.Y(i);
  return (c.Y(i) - c.Y(i - 1)) / (x1 - x0) * (x - x0) + c.Y(i - 1);
}

// Segment i at x, product first, then the division. A zero-width segment yields Y_i.
float product_segment(const Curve &c, int i, float x) {
  const float x0 = c.X(i - 1), x1 = c.X(i);
  if (x1 == x0) return c.Y(i);
  return (c.Y(i) - c.Y(i - 1)) * (x - x0) / (x1 - x0) + c.Y(i - 1);
}

} // namespace

float clamped_table(Curve c, int np, int stored, float x) {
  if (np < 2) return x;
  const int n = np < stored ? np : stored;
  if (n < 2) return x; // fewer than two stored pairs: nothing to interpolate
  if (x <= c.X(1)) return c.Y(1);
  if (x >= c.X(n)) return c.Y(n);
  for (int i = 2; i <= n; ++i)
    if (c.X(i) >= x) return slope_segment(c, i, x);
  return 0.0f;
}

float fixed_table(Curve c, int n, float x) {
  if (x <= c.X(1)) return c.Y(1);
  for (int i = 2; i <= n; ++i)
    if (x <= c.X(i)) return slope_segment(c, i, x);
  return c.Y(n);
}

float origin_table(Curve c, int n, float x, float lo, float fallback, OriginSegment s) {
  const float x1 = c.X(1);
  if (x1 > x && x >= lo) {
    if (x1 == 0.0f) return c.Y(1); // a zero-width first segment (only with lo < 0)
    return s == OriginSegment::QuotientFirst ? x / x1 * c.Y(1) : x * c.Y(1) / x1;
  }
  for (int i = 2; i <= n; ++i)
    if (c.X(i - 1) <= x && x <= c.X(i)) return product_segment(c, i, x);
  if (x >= c.X(n)) return c.Y(n);
  return fallback;
}

} // namespace zov
