// The slot view: the first CON, STATE, VAR and ICON index of a model's slot (J, K, L, M), the last
// index of each block, and accessors that address the slot's cells from them.
#pragma once

#include "engine/engine.h"

namespace zov {

struct Slot {
  int MC = 0;    // machine index (a plant model: its instance number)
  int ISLOT = 0; // slot number
  int J = 0, K = 0, L = 0, M = 0;
  int lastJ = 0, lastK = 0, lastL = 0, lastM = 0; // J+NC-1, K+NS-1, L+NV-1, M+NI-1

  // CON(J+n), STATE(K+n), ... with n counted from 0.
  float &con(int n) const { return CON(J + n); }
  int &icon(int n) const { return ICON(M + n); }
  int &inticn(int n) const { return INTICN(M + n); }
  float &state(int n) const { return STATE(K + n); }
  float &dstate(int n) const { return DSTATE(K + n); }
  float &store(int n) const { return STORE(K + n); }
  float &var(int n) const { return VAR(L + n); }
  // Absolute state index of the slot's n-th state, as the blocks take it.
  int k(int n) const { return K + n; }
};

} // namespace zov
