// The exciter back end: the power stage that turns a regulator's output VR into field voltage.
//
// Three stages exist. The static exciter is a thyristor bridge fed by a compound source built from
// the machine's terminal voltage and current. The brushless exciter with a permanent-magnet pilot
// feeds the main exciter's field from the pilot; the self-excited brushless exciter feeds it from
// the machine terminals. An exciter selects its stage with its exciter type TIPO (0 static,
// 1 pilot, any other value self-excited); static-only exciters use the rules one by one.
//
// The rules work on the engine's arrays of one machine MC and on the state cells an exciter names
// in its BackEnd description; every product and sum is single precision in the order written,
// except the magnitudes of complex quantities, which are formed in double and rounded once.
#pragma once

#include "engine/engine.h"

namespace zov::exciter {

enum class Stage { Static, PermanentMagnetPilot, SelfExcited };

// TIPO 0 is the static stage, 1 the pilot-fed brushless stage, every other value self-excited.
inline Stage stage_of(int tipo) {
  if (tipo == 0) return Stage::Static;
  if (tipo == 1) return Stage::PermanentMagnetPilot;
  return Stage::SelfExcited;
}

// Terminal voltage and current of the machine, pu on the machine base.
struct Phasors {
  Complex vt{0.0f, 0.0f};
  Complex it{0.0f, 0.0f};
};

// The terminal phasors as the engine gives them. With MSTATE 2 the source is the machine's
// Norton equivalent: VT = (SBASE/MBASE)*ZSORCE*ISORCE and no current; otherwise TRMVNI.
Phasors terminal_phasors(int mc);

// |z| formed in double (both parts widened, squared and added, the root taken) and rounded.
float magnitude(Complex z);
double magnitude_double(Complex z);

// Compound source of a static bridge: a voltage source KP at the angle THETAP (degrees) and a
// current source KI with the compensation reactance XL.
struct CompoundSource {
  float KP = 0.0f, KI = 0.0f, XL = 0.0f, THETAP = 0.0f;
};

// VE = |Kc*VT + j*(KI + Kc*XL)*IT| with Kc = KP*(cos + j sin)(THETAP).
float source_voltage(const Phasors &p, const CompoundSource &src);

// Rectifier loading factor FEX of a bridge with commutating reactance factor KC, carrying the
// field current ifd (always the generator's XADIFD) from the supply VE.
float loading_factor(float KC, float ifd, float VE);

// The inverse of the loading factor for a field current equal to the field voltage: the ratio
// g = VE/EFD that a brushless stage starts its main exciter with.
float inverse_loading(float KC);

// The lower bound of VR: the regulator's own lower limit, raised to -100*IFB so that the bridge
// never drives a negative field current below its normalised feedback.
float field_current_floor(float lower, float IFB);

// Two-point exponential saturation of the main exciter at the voltage x.
struct Saturation {
  float E1 = 0.0f, SE1 = 0.0f, E2 = 0.0f, SE2 = 0.0f;
};
float saturation(float x, const Saturation &s);

// What an exciter hands its back end: stage, parameters, the regulator's limits and the cells.
struct BackEnd {
  Stage stage = Stage::Static;
  CompoundSource source;
  float KA = 0.0f; // pilot exciter constant (brushless)
  float KB = 0.0f; // field-current normalisation
  float KC = 0.0f; // commutating voltage drop factor
  float KD = 0.0f; // armature reaction factor (brushless)
  float KE = 0.0f; // main-exciter self-excitation factor (brushless)
  float KF = 0.0f; // main-exciter magnetisation factor (brushless)
  float TE = 0.0f; // main-exciter time constant, s (brushless)
  Saturation sat;
  float TIF = 0.0f;   // field-current measurement lag, s
  float VRmax = 0.0f; // regulator output limits
  float VRmin = 0.0f;
  int kVR = 0; // state index of the regulator output VR
  int kVE = 0; // state index of the main-exciter voltage VE (brushless)
  int kIF = 0; // state index of the field-current measurement
  // How the static output step forms its negative field current floor: -100*IFB on the feedback
  // IFB = KB*XADIFD, as the derivative step does, or (-100*KB)*XADIFD, the gain first.
  enum class OutputFloor { OnFeedback, GainFirst };
  OutputFloor output_floor = OutputFloor::OnFeedback;
};

// Initialisation failures the exciter reports in its own name.
enum class InitFault {
  None,
  BridgeSupplyZero, // static stage: VB = FEX*VE is 0
  PilotNotPositive, // brushless stage: KA <= 0
};

struct InitResult {
  float VR0 = 0.0f;
  InitFault fault = InitFault::None;
};

// MODE 1: sets the main-exciter voltage (brushless) and the field-current measurement, and gives
// the regulator output VR0 that holds the machine's present EFD. The caller sets its VR state
// to VR0 and reports a fault.
InitResult initialise(const BackEnd &b, int mc);

// MODE 2, after the regulator has written the derivative of its VR state: clamps VR, writes the
// main-exciter derivative (brushless), EFD(MC) and the field-current measurement. Returns the
// unfiltered field-current feedback IFB of this call.
float derivative(const BackEnd &b, int mc);

// MODE 3: EFD(MC) from the states; no state is written.
void output(const BackEnd &b, int mc);

// The brushless stages' pieces, for an exciter that bounds VR in its own way before the main
// exciter (the sequence above uses them in this order).
// The main exciter's field current VFE = KD*XADIFD + (KE + SE)*VE at its voltage VE.
float field_current(const BackEnd &b, int mc, float VE);
// The derivative of the main-exciter voltage for the bridge output VR and the field current VFE:
// the pilot (1 + SPEED)*KA*VR or the self-excited supply times VR, less KF and VFE, over TE
// (0 unless TE > 0).
void main_exciter_derivative(const BackEnd &b, int mc, float VR, float VFE);
// EFD of a brushless stage from its main-exciter voltage state.
float brushless_field_voltage(const BackEnd &b, int mc);

} // namespace zov::exciter
