// The event timer with its sentinel and its three elapsed tests, and the hysteresis flag.
#include <gtest/gtest.h>

#include "blocks/timers.h"
#include "tests/blocks_bench.h"

using namespace zov;
using zov::test::BlockBench;

TEST(BlocksTimers, EventTimer) {
  // DELT = 0.25 and T = 0.5: exact times, so that the tests differ only in strictness.
  BlockBench b(0.25f);
  const float T = 0.5f;
  float cell = kTimerOff;
  struct Call {
    bool condition;
    float cell, strict, inclusive, reached; // the cell after the update, then the three tests
  } calls[] = {
      {true, 0.0f, 0, 0, 0},       // TIME 0: started
      {true, 0.0f, 0, 0, 0},       // 0.25
      {true, 0.0f, 0, 1, 1},       // 0.5: exactly T elapsed; the strict form waits
      {true, 0.0f, 1, 1, 1},       // 0.75
      {false, kTimerOff, 0, 0, 0}, // 1.0: the condition drops for one call
      {true, 1.25f, 0, 0, 0},      // 1.25: restarts from this call
      {true, 1.25f, 0, 0, 0},      // 1.5
      {true, 1.25f, 0, 1, 1},      // 1.75
      {true, 1.25f, 1, 1, 1},      // 2.0
  };
  for (const Call &c : calls) {
    timer_update(cell, c.condition);
    EXPECT_EQ(cell, c.cell) << "TIME " << TIME;
    EXPECT_EQ(timer_elapsed_strict(cell, T), c.strict != 0) << "TIME " << TIME;
    EXPECT_EQ(timer_elapsed(cell, T), c.inclusive != 0) << "TIME " << TIME;
    EXPECT_EQ(timer_reached(cell, T), c.reached != 0) << "TIME " << TIME;
    TIME = TIME + DELT;
  }
  // Only the exact sentinel means not running; a value next to it is a start time.
  TIME = 100.0f;
  cell = 9998.999f;
  timer_update(cell, true);
  EXPECT_EQ(cell, 9998.999f);
  cell = kTimerOff;
  EXPECT_FALSE(timer_elapsed_strict(cell, T));
  EXPECT_FALSE(timer_elapsed(cell, T));
  EXPECT_FALSE(timer_reached(cell, T));
  // TIME - c >= T and TIME >= c + T are different tests in single precision.
  TIME = 0.5f;
  EXPECT_FALSE(timer_elapsed(0.3f, 0.2f));
  EXPECT_TRUE(timer_reached(0.3f, 0.2f));
}

TEST(BlocksTimers, HysteresisFlag) {
  struct Row {
    int order; // 0: set then clear, 1: clear then set, 2: only the test that can change it
    float before;
    bool set, clear;
    float after;
  } rows[] = {
      {0, 0.0f, true, false, 1.0f},  {0, 0.0f, true, true, 0.0f},  {0, 1.0f, true, true, 0.0f},
      {0, 1.0f, false, false, 1.0f}, {0, 1.0f, false, true, 0.0f}, {0, 0.0f, false, false, 0.0f},
      {1, 1.0f, true, true, 1.0f},   {1, 0.0f, true, true, 1.0f},  {1, 1.0f, false, true, 0.0f},
      {2, 0.0f, true, true, 1.0f},   {2, 1.0f, true, true, 0.0f},  {2, 1.0f, true, false, 1.0f},
      {2, 0.0f, false, true, 0.0f},
  };
  for (const Row &r : rows) {
    float f = r.before;
    int i = static_cast<int>(r.before);
    bool changed = false, changed_i = false;
    if (r.order == 0) {
      changed = flag_set_then_clear(f, r.set, r.clear);
      changed_i = flag_set_then_clear(i, r.set, r.clear);
    } else if (r.order == 1) {
      changed = flag_clear_then_set(f, r.clear, r.set);
      changed_i = flag_clear_then_set(i, r.clear, r.set);
    } else {
      changed = flag_toggle(f, r.set, r.clear);
      changed_i = flag_toggle(i, r.set, r.clear);
    }
    EXPECT_EQ(f, r.after) << r.order << " " << r.before << r.set << r.clear;
    EXPECT_EQ(i, static_cast<int>(r.after));
    EXPECT_EQ(changed, r.after != r.before);
    EXPECT_EQ(changed_i, r.after != r.before);
  }
  // The band between the thresholds holds the flag: set at v >= 1, clear at v <= 0.5.
  float flag = 0.0f;
  const struct {
    float v, flag;
  } seq[] = {{0.7f, 0.0f}, {1.0f, 1.0f}, {0.7f, 1.0f}, {0.5f, 0.0f}, {0.7f, 0.0f}};
  for (const auto &s : seq) {
    flag_set_then_clear(flag, s.v >= 1.0f, s.v <= 0.5f);
    EXPECT_EQ(flag, s.flag) << s.v;
  }
}
