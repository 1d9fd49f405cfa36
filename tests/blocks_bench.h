// A bench for the control blocks: the engine's state arrays and run variables pointed at local
// storage, and the engine's integration step around a derivative step.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace zov::test {

class BlockBench {
public:
  explicit BlockBench(float delt = 0.01f, int n = 16)
      : n_(n), state_(n + 1), dstate_(n + 1), store_(n + 1),
        var_(n + 1), saved_{STATE, DSTATE, STORE, VAR}, delt_(DELT), time_(TIME) {
    STATE = zov::Array<float>{state_.data(), n};
    DSTATE = zov::Array<float>{dstate_.data(), n};
    STORE = zov::Array<float>{store_.data(), n};
    VAR = zov::Array<float>{var_.data(), n};
    DELT = delt;
    TIME = 0.0f;
  }
  ~BlockBench() {
    STATE = saved_[0];
    DSTATE = saved_[1];
    STORE = saved_[2];
    VAR = saved_[3];
    DELT = delt_;
    TIME = time_;
  }
  BlockBench(const BlockBench &) = delete;
  BlockBench &operator=(const BlockBench &) = delete;

  // Sets a state cell's three values.
  void set(int k, float state, float store, float dstate) {
    STATE(k) = state;
    STORE(k) = store;
    DSTATE(k) = dstate;
  }
  // Before the derivative step: STORE := STATE.
  void begin() {
    for (int i = 1; i <= n_; ++i) STORE(i) = STATE(i);
  }
  // After it: STATE := STORE + DELT*DSTATE, TIME := TIME + DELT.
  void advance() {
    for (int i = 1; i <= n_; ++i) STATE(i) = STORE(i) + DELT * DSTATE(i);
    TIME = TIME + DELT;
  }

private:
  int n_;
  std::vector<float> state_, dstate_, store_, var_;
  zov::Array<float> saved_[4];
  float delt_, time_;
};

} // namespace zov::test
