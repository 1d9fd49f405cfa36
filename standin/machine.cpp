// The one-axis machine of the stand-in engine, its operating point and its network solution.
//
// Per unit on the machine base, stator resistance neglected, no q-axis transient:
//   stator    vd = Xq iq,  vq = E'q - X'd id
//   field     T'do dE'q/dt = EFD - XADIFD,  XADIFD = E'q + (Xd - X'd) id
//   rotor     2H dw/dt = PMECH - Pe - D w,  d(angle)/dt = W0 w
// where a phasor F of the network frame and its axis components are F = (Fd + j Fq) e^(j(d-90°)),
// d the angle of the q axis. With the machine at rest, XADIFD equals EFD.
#include <cmath>
#include <limits>

#include "standin/machine.h"

namespace zov::sim {

double magnitude(Cx a) { return std::sqrt(a.re * a.re + a.im * a.im); }

void sin_cos(double x, double &s, double &c) {
  // An angle this large never occurs in a run; it gives 0 rather than undefined conversions.
  if (!(x > -1.0e9 && x < 1.0e9)) {
    s = 0.0;
    c = 1.0;
    return;
  }
  // Quarter turns k nearest to x, and the rest r in [-pi/4, pi/4] (pi/2 in two parts).
  const double q = x * 0.63661977236758134;
  const long long k = static_cast<long long>(q < 0.0 ? q - 0.5 : q + 0.5);
  const double kd = static_cast<double>(k);
  const double r = (x - kd * 1.5707963267948966) - kd * 6.123233995736766e-17;
  const double r2 = r * r;
  const double sr =
      r * (1.0 +
           r2 * (-1.0 / 6.0 +
                 r2 * (1.0 / 120.0 +
                       r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0 +
                                                   r2 * (-1.0 / 39916800.0 +
                                                         r2 * (1.0 / 6227020800.0 +
                                                               r2 * (-1.0 / 1307674368000.0))))))));
  const double cr =
      1.0 +
      r2 * (-1.0 / 2.0 +
            r2 * (1.0 / 24.0 +
                  r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0 +
                                             r2 * (-1.0 / 3628800.0 +
                                                   r2 * (1.0 / 479001600.0 +
                                                         r2 * (-1.0 / 87178291200.0 +
                                                               r2 * (1.0 / 20922789888000.0))))))));
  switch (((k % 4) + 4) % 4) {
  case 0:
    s = sr;
    c = cr;
    break;
  case 1:
    s = cr;
    c = -sr;
    break;
  case 2:
    s = -sr;
    c = -cr;
    break;
  default:
    s = -cr;
    c = sr;
    break;
  }
}

namespace {

const double kDegree = 3.14159265358979323846 / 180.0;

// Network-frame phasor to its (d, q) components as (re, im), and back.
Cx to_axes(Cx f, Cx axis) { return times_j(f * conj(axis)); }
Cx from_axes(Cx f, Cx axis) {
  const Cx p = f * axis;
  return {p.im, -p.re}; // -j p
}

// The machine's P on its own base.
double p_machine(const Machine &m) {
  return static_cast<double>(m.p) / static_cast<double>(m.mbase);
}

} // namespace

bool vinf_reachable(const Machine &m) {
  if (!(m.Xe > 0.0f) || !(m.v > 0.0f) || !(m.vinf > 0.0f)) return false;
  const double sphi = p_machine(m) * m.Xe / (static_cast<double>(m.v) * m.vinf);
  return sphi > -1.0 && sphi < 1.0;
}

OperatingPoint operating_point(const Machine &m) {
  double s = 0, c = 1;
  sin_cos(m.angle * kDegree, s, c);
  const double vmag = m.v;
  const Cx v{vmag * c, vmag * s};
  const double p = p_machine(m);
  double q = static_cast<double>(m.q) / static_cast<double>(m.mbase);
  if (m.dynamic && m.vinf > 0.0f && vinf_reachable(m)) {
    // P = V vinf sin(phi)/Xe, Q = (V^2 - V vinf cos(phi))/Xe, phi the angle across Xe.
    const double sphi = p * m.Xe / (vmag * m.vinf);
    const double cphi = std::sqrt(1.0 - sphi * sphi);
    q = (vmag * vmag - vmag * m.vinf * cphi) / m.Xe;
  }
  // S = V conj(I), so I = conj(S) V / |V|^2.
  const double v2 = v.re * v.re + v.im * v.im;
  if (v2 == 0.0) return {v, {0, 0}};
  const Cx i = (1.0 / v2) * (Cx{p, -q} * v);
  return {v, i};
}

OneAxis::OneAxis(const Machine &m) : H(m.H), D(m.D), Xd(m.Xd), Xq(m.Xq), Xdp(m.Xdp), Tdop(m.Tdop) {}

void OneAxis::settle(const OperatingPoint &op) {
  // The q axis lies along the voltage behind Xq.
  const Cx eq = op.v + times_j(Xq * op.i);
  const double mag = magnitude(eq);
  axis = mag > 0.0 ? (1.0 / mag) * eq : Cx{1, 0};
  const Cx vdq = to_axes(op.v, axis), idq = to_axes(op.i, axis);
  eqp = vdq.im + Xdp * idq.re;
  w = 0.0;
  deqp = 0.0;
  dw = 0.0;
}

Terminal OneAxis::solve(const Thevenin &net) const {
  double id = 0.0, iq = 0.0;
  if (!net.open) {
    // vd = Vth,d - x iq = Xq iq and vq = Vth,q + x id = E'q - X'd id.
    const Cx vth = to_axes(net.v, axis);
    iq = vth.re / (Xq + net.x);
    id = (eqp - vth.im) / (Xdp + net.x);
  }
  const double vd = Xq * iq, vq = eqp - Xdp * id;
  Terminal t;
  t.v = from_axes({vd, vq}, axis);
  t.i = from_axes({id, iq}, axis);
  t.e = t.v + times_j(Xdp * t.i);
  t.ifd = eqp + (Xd - Xdp) * id;
  t.p = vd * id + vq * iq;
  t.q = vq * id - vd * iq;
  return t;
}

void OneAxis::derive(const Terminal &t, double efd, double pmech) {
  deqp = (efd - t.ifd) / Tdop;
  dw = (pmech - t.p - D * w) / (2.0 * H);
}

void OneAxis::advance(double dt, double w0) {
  eqp += dt * deqp;
  w += dt * dw;
  double s = 0, c = 1;
  sin_cos(dt * w0 * w, s, c);
  const Cx turned = axis * Cx{c, s};
  axis = (1.0 / magnitude(turned)) * turned;
}

bool fits_single(std::initializer_list<double> values) {
  for (double v : values)
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  return true;
}

bool start_holds(const Machine &m, double sbase) {
  const OperatingPoint op = operating_point(m);
  OneAxis machine(m);
  machine.settle(op);
  const double xe = m.Xe;
  const Terminal t = machine.solve({false, op.v - times_j(xe * op.i), xe});
  // What the run hands the models in single precision: the field and terminal quantities on the
  // machine base, the power and the Norton source on the system base.
  const double k = m.mbase / sbase;
  if (!fits_single({machine.eqp, t.ifd, t.p, t.q, t.v.re, t.v.im, t.i.re, t.i.im, k * t.p, k * t.q,
                    k / m.Xdp * magnitude(t.e)}))
    return false;
  // The terminal voltage and power it solves to, against the operating point's. In double
  // precision they agree to rounding; they part only where the start's values are so large that
  // the case's operating point is lost in them.
  const double s = 1.0 + magnitude(op.v) * magnitude(op.i);
  const Cx so = op.v * conj(op.i);
  return magnitude(t.v - op.v) <= 1e-6 * magnitude(op.v) && std::fabs(t.p - so.re) <= 1e-6 * s &&
         std::fabs(t.q - so.im) <= 1e-6 * s;
}

} // namespace zov::sim
