// The piecewise-linear curves in their three forms and the inverse lookup: values at and between
// the abscissae, the clamped ends, degenerate tables, and reads confined to the stored points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blocks/curves.h"

using namespace zov;

namespace {

// Slope first, as the clamped and fixed tables interpolate.
float slope_first(float x0, float y0, float x1, float y1, float x) {
  return (y1 - y0) / (x1 - x0) * (x - x0) + y0;
}
// Product first, as the origin table interpolates.
float product_first(float x0, float y0, float x1, float y1, float x) {
  return (y1 - y0) * (x - x0) / (x1 - x0) + y0;
}

struct Case {
  float x, y;
};

} // namespace

TEST(BlocksCurves, ClampedTable) {
  // Four stored pairs X1, Y1, ... exactly: a read past them is caught by the address sanitizer.
  const std::vector<float> p = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.875f, 1.0f, 1.0f};
  const Curve c = pairs(p.data());
  const int stored = 4;
  for (int np : {-3, 0, 1}) // fewer than two points: the identity
    for (float x : {-2.0f, 0.3f, 5.0f}) EXPECT_EQ(clamped_table(c, np, stored, x), x);
  const Case at4[] = {
      {-1.0f, 0.125f},
      {0.0f, 0.125f},  // at or below X1: Y1
      {0.25f, 0.375f}, // an inner abscissa gives its ordinate (left segment)
      {0.5f, 0.875f},
      {0.3f, slope_first(0.25f, 0.375f, 0.5f, 0.875f, 0.3f)},
      {0.1f, slope_first(0.0f, 0.125f, 0.25f, 0.375f, 0.1f)},
      {0.7f, slope_first(0.5f, 0.875f, 1.0f, 1.0f, 0.7f)},
      {1.0f, 1.0f},
      {2.0f, 1.0f}, // at or above X_NP: Y_NP
  };
  for (const Case &t : at4) EXPECT_EQ(clamped_table(c, 4, stored, t.x), t.y) << t.x;
  // NP = 3 holds Y3 from X3 on; NP above the stored pairs reads the stored ones only.
  EXPECT_EQ(clamped_table(c, 3, stored, 0.7f), 0.875f);
  EXPECT_EQ(clamped_table(c, 2, stored, 0.7f), 0.375f);
  for (const Case &t : at4) EXPECT_EQ(clamped_table(c, 9, stored, t.x), t.y) << t.x;
  // The inverse lookup exchanges the columns.
  const Curve inv = inverse(c);
  EXPECT_EQ(clamped_table(inv, 4, stored, 0.375f), 0.25f);
  EXPECT_EQ(clamped_table(inv, 4, stored, 0.0f), 0.0f);
  EXPECT_EQ(clamped_table(inv, 4, stored, 0.5f), slope_first(0.375f, 0.25f, 0.875f, 0.5f, 0.5f));
  EXPECT_EQ(clamped_table(inv, 4, stored, 3.0f), 1.0f);
  EXPECT_EQ(clamped_table(inv, 1, stored, 3.0f), 3.0f);
  // Non-dyadic data: the value is the slope-first formula bit for bit.
  const std::vector<float> q = {0.1f, 0.3f, 0.7f, 0.2f, 1.3f, 0.9f};
  EXPECT_EQ(clamped_table(pairs(q.data()), 3, 3, 0.45f),
            slope_first(0.1f, 0.3f, 0.7f, 0.2f, 0.45f));
  // Equal abscissae: the search never selects the zero-width segment, no 0/0.
  const std::vector<float> e = {0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f, 1.0f};
  EXPECT_EQ(clamped_table(pairs(e.data()), 4, 4, 0.5f), 0.5f);
  EXPECT_EQ(clamped_table(pairs(e.data()), 4, 4, 0.75f),
            slope_first(0.5f, 0.75f, 1.0f, 1.0f, 0.75f));
}

TEST(BlocksCurves, FixedTable) {
  const std::vector<float> p = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.875f, 1.0f, 1.0f};
  const Curve c = pairs(p.data());
  const Case cases[] = {
      {-1.0f, 0.125f},
      {0.0f, 0.125f},
      {0.25f, 0.375f},
      {0.5f, 0.875f},
      {1.0f, 1.0f},
      {1.5f, 1.0f},
      {0.3f, slope_first(0.25f, 0.375f, 0.5f, 0.875f, 0.3f)},
  };
  for (const Case &t : cases) EXPECT_EQ(fixed_table(c, 4, t.x), t.y) << t.x;
  EXPECT_EQ(fixed_table(c, 3, 0.7f), 0.875f); // above the last of n points: its ordinate
  EXPECT_EQ(fixed_table(inverse(c), 4, 0.375f), 0.25f);
  EXPECT_EQ(fixed_table(inverse(c), 4, 0.9f), slope_first(0.875f, 0.5f, 1.0f, 1.0f, 0.9f));
  EXPECT_EQ(fixed_table(inverse(c), 4, 0.0f), 0.0f);
}

TEST(BlocksCurves, OriginTable) {
  // Columns layout (X1..X4, then Y1..Y4), as some models store their characteristics.
  const std::vector<float> xs = {0.25f, 0.5f, 0.75f, 1.0f}, ys = {0.125f, 0.5f, 0.625f, 1.0f};
  const Curve c = columns(xs.data(), ys.data());
  const float fallback = -7.0f;
  const Case cases[] = {
      {0.1f, 0.1f / 0.25f * 0.125f}, // the segment from the origin
      {0.0f, 0.0f},
      {0.25f, 0.125f}, // x = X1 skips the origin segment: Y1 from the first segment
      {0.5f, 0.5f},    // on a point: the lower segment
      {0.6f, product_first(0.5f, 0.5f, 0.75f, 0.625f, 0.6f)},
      {1.0f, 1.0f},
      {3.0f, 1.0f},
      {-0.1f, fallback}, // below the lower bound
  };
  for (const Case &t : cases) EXPECT_EQ(origin_table(c, 4, t.x, 0.0f, fallback), t.y) << t.x;
  EXPECT_EQ(origin_table(c, 4, 0.1f, 0.0f, fallback, OriginSegment::ProductFirst),
            0.1f * 0.125f / 0.25f);
  EXPECT_EQ(origin_table(c, 4, -0.1f, -1.0f, fallback), -0.1f / 0.25f * 0.125f); // lower bound
  // The same points as pairs give the same values.
  const std::vector<float> p = {0.25f, 0.125f, 0.5f, 0.5f, 0.75f, 0.625f, 1.0f, 1.0f};
  for (const Case &t : cases)
    EXPECT_EQ(origin_table(pairs(p.data()), 4, t.x, 0.0f, fallback), t.y) << t.x;
  // Inverse lookup with its own bound and fallback, origin segment product first.
  const Curve inv = inverse(c);
  EXPECT_EQ(origin_table(inv, 4, 0.1f, 0.0f, 0.3f, OriginSegment::ProductFirst),
            0.1f * 0.25f / 0.125f);
  EXPECT_EQ(origin_table(inv, 4, 0.5f, 0.0f, 0.3f), 0.5f);
  EXPECT_EQ(origin_table(inv, 4, 0.7f, 0.0f, 0.3f), product_first(0.625f, 0.75f, 1.0f, 1.0f, 0.7f));
  EXPECT_EQ(origin_table(inv, 4, 2.0f, 0.0f, 0.3f), 1.0f);
  EXPECT_EQ(origin_table(inv, 4, -2.0f, 0.0f, 0.3f), 0.3f);
}

TEST(BlocksCurves, ZeroWidthSegmentsGiveTheirRightOrdinate) {
  // Equal neighbouring abscissae, with x on them: Y_i of the selected segment, not 0/0.
  const std::vector<float> xs = {0.25f, 0.25f, 0.75f, 1.0f}, ys = {0.125f, 0.5f, 0.625f, 1.0f};
  const float y = origin_table(columns(xs.data(), ys.data()), 4, 0.25f, 0.0f, -7.0f);
  EXPECT_FALSE(std::isnan(y));
  EXPECT_EQ(y, 0.5f);
  // A first abscissa at 0 with a negative lower bound: the origin segment has no width.
  const std::vector<float> x0 = {0.0f, 0.5f, 0.75f, 1.0f};
  const std::vector<float> y0 = {0.0f, 0.5f, 0.625f, 1.0f};
  EXPECT_EQ(origin_table(columns(x0.data(), y0.data()), 4, -0.5f, -1.0f, -7.0f), 0.0f);
  const std::vector<float> y1 = {0.2f, 0.5f, 0.625f, 1.0f};
  EXPECT_EQ(origin_table(columns(x0.data(), y1.data()), 4, -0.5f, -1.0f, -7.0f), 0.2f);
  // Well-formed tables are not affected: x at the first abscissa 0 uses the first segment.
  EXPECT_EQ(origin_table(columns(x0.data(), y1.data()), 4, 0.0f, -1.0f, -7.0f), 0.2f);
}
