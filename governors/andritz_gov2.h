// The body that ANDRITZ_GOV2 and its notch-filtered variant ANDRITZ_GOV2_FN share: their common
// parameters (the variant keeps its four notch parameters after TMF, which moves every later
// CON), the slot cells of their common chain, the linearisation and G vs GC curves, the gate and
// the loaded start, the power measurement with its reference ramp and deadbanded error, and the
// gate stage (gate speed limits and bounds, opening limiter, two-stage servo, plant gate). Each
// model's own source states its speed measurement, its speed PID, its power PI, its command and
// opening-reference ramps, its start decision and no-load start, and its texts.
#pragma once

#include "blocks/blocks.h"
#include "frame/model.h"

namespace zov::models::andritz_gov2 {

// States, from K.
constexpr int S0 = 0; // measured absolute speed, lag TMF of 1 + SPEED
constexpr int S1 = 1; // integral of the speed PID
constexpr int S2 = 2; // derivative filter, the fixed 0.09 s lag of the speed PID's error
constexpr int S3 = 3; // measured power [MW], lag TP
constexpr int S4 = 4; // power reference after its ramp RPREF, on the rating
constexpr int S5 = 5; // integral of the power PI
constexpr int S6 = 6; // P-G command after its ramp RGCMD
constexpr int S7 = 7; // opening reference Ey after its ramp RGREF
constexpr int S8 = 8; // servo valve: the gate speed demanded
constexpr int S9 = 9; // servo gate G, within [GMIN, GMAX]

// VAR cells, from L.
constexpr int V0 = 0; // speed reference (absolute speed)
constexpr int V1 = 1; // power reference [MW]
constexpr int V2 = 2; // opening set-point of the opening mode
constexpr int V3 = 3; // plant gate GC: the gate hand-over cell
constexpr int V4 = 4; // previous gate-regulator error
constexpr int V5 = 5; // previous servo-valve error

constexpr int kModo = 0; // ICON(M): 1 power, 3 opening, any other speed
constexpr int kLinPoints = 10, kGatePoints = 6;
constexpr float kDerivativeFilter = 0.09f; // s

// The common parameters and the values in use, read at the start of each operation. `after_tmf`
// is the number of the model's own CONs that stand after TMF (CON 8).
struct Common {
  const float TR, RPREF, TP, BMP, KPP, TNP, BP, TMF, BMF, KPN, TIN, TDN, RGCMD, RGREF;
  const float APMAX, APMIN, KPG, TDG, KPSV, TDSV, VOP, VCL, GMAX, GMIN;
  const Curve lin;  // LX_i, LY_i
  const Curve gate; // G_i, GC_i
  const int modo;

  explicit Common(const Slot &s, int after_tmf = 0)
      : TR(s.con(0) == 0.0f ? MBASE(s.MC) : s.con(0)), RPREF(s.con(1)), TP(s.con(2)), BMP(s.con(3)),
        KPP(s.con(4)), TNP(s.con(5)), BP(s.con(6)), TMF(s.con(7)), BMF(s.con(after_tmf + 8)),
        KPN(s.con(after_tmf + 9)), TIN(s.con(after_tmf + 10)), TDN(s.con(after_tmf + 11)),
        RGCMD(s.con(after_tmf + 12)), RGREF(s.con(after_tmf + 13)),
        // The opening limiter closes the gate while the machine is off line.
        APMAX(NUMTRM(s.MC) < 0 ? 0.0f : s.con(after_tmf + 34)), APMIN(s.con(after_tmf + 35)),
        KPG(s.con(after_tmf + 36)), TDG(s.con(after_tmf + 37)), KPSV(s.con(after_tmf + 38)),
        TDSV(s.con(after_tmf + 39)), VOP(s.con(after_tmf + 40)), VCL(s.con(after_tmf + 41)),
        GMAX(s.con(after_tmf + 42)), GMIN(s.con(after_tmf + 43)),
        lin(pairs(&s.con(after_tmf + 14))), gate(pairs(&s.con(after_tmf + 44))),
        modo(s.icon(kModo)) {}

  // Opening command of an opening reference, and the reference of an opening command.
  float linearised(float x) const { return origin_table(lin, kLinPoints, x, 0.0f, lin.Y(1)); }
  float linearised_inverse(float y) const {
    return origin_table(inverse(lin), kLinPoints, y, 0.0f, lin.X(1));
  }
  // Plant gate of a servo gate: the first segment from the origin down to GMIN; and the servo
  // gate of a plant gate, GMIN outside the curve.
  float gc(float g) const { return origin_table(gate, kGatePoints, g, GMIN, gate.Y(1)); }
  float g_of_gc(float gc) const {
    return origin_table(inverse(gate), kGatePoints, gc, 0.0f, GMIN, OriginSegment::ProductFirst);
  }
};

// Electrical power in MW.
inline float power_mw(const Slot &s) { return SBASE * PELEC(s.MC); }

// ---- MODE 1 -------------------------------------------------------------------------------

// The servo gate from the plant's preset gate, the servo valve at rest, no previous errors.
// Returns the servo gate.
inline float start_gate(const Slot &s, const Common &p) {
  const float G = p.g_of_gc(s.var(V3));
  s.state(S9) = G;
  s.state(S8) = 0.0f;
  s.var(V4) = 0.0f;
  s.var(V5) = 0.0f;
  return G;
}

// The opening reference R on its ramp and as the opening set-point, the speed and power lags at
// the machine's values, the derivative filter at 0.
inline void start_chain(const Slot &s, float R) {
  s.state(S7) = R;
  s.state(S0) = 1.0f + SPEED(s.MC);
  s.state(S2) = 0.0f;
  s.state(S3) = power_mw(s);
  s.var(V2) = R;
}

// A loaded start: the power PI and the P-G command hold R, the speed PID output is 0.
inline void start_loaded(const Slot &s, const Common &p, float R) {
  s.state(S5) = R;
  s.state(S6) = R;
  s.state(S4) = power_mw(s) / p.TR;
  s.state(S1) = 0.0f;
  s.var(V1) = power_mw(s);
  s.var(V0) = 1.0f;
}

// ---- MODE 2 -------------------------------------------------------------------------------

// The power measurement, the power reference ramp and the power error, biased by the speed PID
// output y, through the deadband BMP.
inline float power_error(const Slot &s, const Common &p, float y) {
  const float Pm = lag(s.k(S3), power_mw(s), p.TP);
  track(s.k(S4), s.var(V1) / p.TR, p.RPREF);
  return deadband((s.state(S4) - Pm / p.TR) + y, p.BMP);
}

// The gate stage for an opening demand a: the gate's speed limits and bounds, the opening
// limiter, the two-stage servo; then the plant gate, handed to the hydraulic plant model.
inline void gate_stage(const Slot &s, const Common &p, float a) {
  s.dstate(S9) = clamp_low_wins(s.state(S8), p.VCL, p.VOP);
  const float G = clamp_state(s.k(S9), p.GMIN, p.GMAX);
  const float limited = clamp_low_wins(a, p.APMIN, p.APMAX);
  two_stage_servo(s.k(S8), s.var(V4), s.var(V5), limited - G, p.KPG, p.TDG, p.KPSV, p.TDSV);
  s.var(V3) = p.gc(G);
}

// ---- MODE 3 -------------------------------------------------------------------------------

// The plant gate of the servo gate as the engine holds it.
inline void output_gate(const Slot &s, const Common &p) { s.var(V3) = p.gc(s.state(S9)); }

} // namespace zov::models::andritz_gov2
