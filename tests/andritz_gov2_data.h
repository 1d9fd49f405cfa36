// The data of a loaded unit of the ANDRITZ_GOV2 family (its CONs, index 0 unused) as
// ANDRITZ_GOV2 numbers them; ANDRITZ_GOV2_FN numbers the same values with its four notch CONs
// after TMF (CON 8).
#pragma once

#include <algorithm>
#include <iterator>

namespace zov::test::andritz_gov2 {

inline constexpr float kCons[57] = {
    0.0f,    100.0f,   0.05f,  0.5f,     0.0f,    0.5f,
    2.0f,    6.25f,    0.1f,   0.0002f,                     // TRATE..BMF
    2.0f,    4.0f,     0.25f,  0.05f,    0.1f,              // KPN..RGREF
    0.0625f, 0.03125f, 0.125f, 0.09375f, 0.25f,   0.21875f, // LX0 LY0 .. LX2 LY2
    0.375f,  0.34375f, 0.5f,   0.46875f, 0.625f,  0.59375f, // LX3 LY3 .. LX5 LY5
    0.75f,   0.71875f, 0.875f, 0.84375f, 0.9375f, 0.90625f, // LX6 LY6 .. LX8 LY8
    1.0f,    1.0f,                                          // LX9 LY9
    1.0f,    0.0f,     4.0f,   0.02f,    8.0f,    0.01f,    // APMAX..TDSV
    0.125f,  -0.125f,  1.0f,   0.0f,                        // VOP..GMIN
    0.125f,  0.0625f,  0.25f,  0.1875f,  0.5f,    0.4375f,  // G0 GC0 .. G2 GC2
    0.75f,   0.6875f,  0.875f, 0.8125f,  1.0f,    1.0f};    // G3 GC3 .. G5 GC5

// The CONs up to TMF, which both models number alike.
inline constexpr int kUpToTmf = 9;

// ANDRITZ_GOV2_FN's CONs: the family's, with the notch CONs W01^2, WB1, W02^2, WB2 after TMF.
inline void notch_cons(float (&con)[61], const float (&notch)[4]) {
  std::copy(kCons, kCons + kUpToTmf, con);
  std::copy(std::begin(notch), std::end(notch), con + kUpToTmf);
  std::copy(kCons + kUpToTmf, std::end(kCons), con + kUpToTmf + 4);
}

} // namespace zov::test::andritz_gov2
