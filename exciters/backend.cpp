// The exciter back end: terminal phasors, compound source, rectifier loading, saturation and the
// three power stages' initialisation, derivative and output steps.
#include "exciters/backend.h"

#include "blocks/blocks.h"
#include "frame/fmath.h"

namespace zov::exciter {

Phasors terminal_phasors(int mc) {
  Phasors p;
  if (MSTATE == 2) {
    // The Norton source on the machine base as the terminal voltage, with no current.
    const float s = SBASE / MBASE(mc);
    const Complex z{s * ZSORCE(mc).re, s * ZSORCE(mc).im};
    const Complex i = ISORCE(mc);
    p.vt = {z.re * i.re - z.im * i.im, z.re * i.im + z.im * i.re};
    p.it = {0.0f, 0.0f};
  } else {
    TRMVNI(mc, NUMTRM(mc), p.vt, p.it);
  }
  return p;
}

double magnitude_double(Complex z) {
  const double re = z.re, im = z.im;
  return dsqrt(re * re + im * im);
}

float magnitude(Complex z) { return static_cast<float>(magnitude_double(z)); }

float source_voltage(const Phasors &p, const CompoundSource &src) {
  const float theta = (src.THETAP / 180.0f) * 3.1415927f;
  float s = 0.0f, c = 0.0f;
  fsincos(theta, s, c);
  const Complex kc{src.KP * c, src.KP * s};
  // Kc*VT
  const Complex a{kc.re * p.vt.re - kc.im * p.vt.im, kc.re * p.vt.im + kc.im * p.vt.re};
  // j*(KI + Kc*XL)
  const Complex b{src.KI + kc.re * src.XL, kc.im * src.XL};
  const Complex jb{-b.im, b.re};
  // j*(KI + Kc*XL)*IT
  const Complex d{jb.re * p.it.re - jb.im * p.it.im, jb.re * p.it.im + jb.im * p.it.re};
  return magnitude(Complex{a.re + d.re, a.im + d.im});
}

float loading_factor(float KC, float ifd, float VE) {
  const float in = VE != 0.0f ? (ifd * KC) / VE : 1.0f;
  if (in >= 1.0f) return 0.0f;
  if (in >= 0.75f) return (1.0f - in) * 1.732f;
  if (in <= 0.0f) return 1.0f;
  if (in <= 0.433f) return 1.0f - 0.577f * in;
  return fsqrt(0.75f - in * in);
}

// Each branch inverts the matching branch of loading_factor at a field current equal to the field
// voltage: the low-load branch 1 - 0.577*IN gives g = 1 + 0.577*KC, the high-load branch
// 1.732*(1 - IN) gives g = KC + 1/1.732 and the middle branch its square root.
float inverse_loading(float KC) {
  if (KC < 0.57721096f) return 1.0f + 0.577f * KC;
  if (KC > 1.7324688f) return KC + 0.577367f;
  return fsqrt((1.0f + KC * KC) / 0.75f);
}

float field_current_floor(float lower, float IFB) { return fmax2(lower, -100.0f * IFB); }

float saturation(float x, const Saturation &s) {
  if (s.E1 == s.E2 || s.SE1 <= 0.0f || s.SE2 <= 0.0f) return 0.0f;
  return s.SE1 * fpow(s.SE2 / s.SE1, (x - s.E1) / (s.E2 - s.E1));
}

namespace {

// The supply of a self-excited stage's field bridge: the compound source at the terminals through
// its rectifier and the pilot constant, FEX_s*KA*VE_s. The same term serves the initialisation
// and the derivative step, so that a unit in steady state stays there.
float self_supply(const BackEnd &b, int mc) {
  const float VEs = source_voltage(terminal_phasors(mc), b.source);
  const float FEXs = loading_factor(b.KC, XADIFD(mc), VEs);
  return FEXs * b.KA * VEs;
}

// The field-current measurement of IFB (a lag with bypass), where the exciter has one.
void measure_field_current(const BackEnd &b, float IFB) {
  if (b.kIF > 0) lag(b.kIF, IFB, b.TIF);
}

} // namespace

float field_current(const BackEnd &b, int mc, float VE) {
  const float SE = saturation(VE, b.sat);
  return b.KD * XADIFD(mc) + (b.KE + SE) * VE;
}

void main_exciter_derivative(const BackEnd &b, int mc, float VR, float VFE) {
  float x;
  if (b.stage == Stage::PermanentMagnetPilot)
    x = (1.0f + SPEED(mc)) * b.KA * VR - b.KF - VFE;
  else
    x = self_supply(b, mc) * VR - b.KF - VFE;
  integrate_if_positive(b.kVE, x, b.TE);
}

float brushless_field_voltage(const BackEnd &b, int mc) {
  const float VE = fmax2(0.0f, STATE(b.kVE));
  const float FEX = loading_factor(b.KC, XADIFD(mc), VE);
  if (b.stage == Stage::PermanentMagnetPilot) return FEX * VE * (1.0f + SPEED(mc));
  return FEX * VE;
}

InitResult initialise(const BackEnd &b, int mc) {
  InitResult r;
  if (b.stage == Stage::Static) {
    const float VE = source_voltage(terminal_phasors(mc), b.source);
    const float FEX = loading_factor(b.KC, XADIFD(mc), VE);
    const float VB = FEX * VE;
    if (VB == 0.0f) {
      r.fault = InitFault::BridgeSupplyZero;
      r.VR0 = EFD(mc);
    } else {
      r.VR0 = EFD(mc) / VB;
    }
    STATE(b.kVR) = r.VR0;
    if (b.kIF > 0) STATE(b.kIF) = b.KB * XADIFD(mc);
    return r;
  }

  STATE(b.kVE) = inverse_loading(b.KC) * EFD(mc);
  const float VFE = field_current(b, mc, STATE(b.kVE));
  if (b.kIF > 0) STATE(b.kIF) = b.KB * VFE;
  if (b.KA <= 0.0f) {
    r.fault = InitFault::PilotNotPositive;
    r.VR0 = 9999.0f;
  } else if (b.stage == Stage::PermanentMagnetPilot) {
    r.VR0 = (VFE + b.KF) / b.KA;
  } else {
    const float S0 = self_supply(b, mc);
    r.VR0 = S0 == 0.0f ? b.VRmax : (VFE + b.KF) / S0;
  }
  STATE(b.kVR) = r.VR0;
  return r;
}

float derivative(const BackEnd &b, int mc) {
  if (b.stage == Stage::Static) {
    const float IFB = b.KB * XADIFD(mc);
    const float VR = clamp_state(b.kVR, field_current_floor(b.VRmin, IFB), b.VRmax);
    const float VE = source_voltage(terminal_phasors(mc), b.source);
    const float FEX = loading_factor(b.KC, XADIFD(mc), VE);
    EFD(mc) = FEX * VR * VE;
    measure_field_current(b, IFB);
    return IFB;
  }

  const float VE = STATE(b.kVE);
  const float VFE = field_current(b, mc, VE);
  const float IFB = b.KB * VFE;
  const float VR = clamp_state(b.kVR, field_current_floor(b.VRmin, IFB), b.VRmax);
  main_exciter_derivative(b, mc, VR, VFE);
  EFD(mc) = brushless_field_voltage(b, mc);
  measure_field_current(b, IFB);
  return IFB;
}

void output(const BackEnd &b, int mc) {
  if (b.stage == Stage::Static) {
    const float VE = source_voltage(terminal_phasors(mc), b.source);
    const float FEX = loading_factor(b.KC, XADIFD(mc), VE);
    const float floor = b.output_floor == BackEnd::OutputFloor::GainFirst
                            ? fmax2(b.VRmin, (-100.0f * b.KB) * XADIFD(mc))
                            : field_current_floor(b.VRmin, b.KB * XADIFD(mc));
    const float VR = clamp_low_wins(STATE(b.kVR), floor, b.VRmax);
    EFD(mc) = FEX * VE * VR;
    return;
  }
  EFD(mc) = brushless_field_voltage(b, mc);
}

} // namespace zov::exciter
