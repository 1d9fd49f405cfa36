// The stand-in's machines: a one-axis (flux-decay) synchronous machine with its swing equation,
// behind an external reactance to an infinite bus. Per unit on the machine's own base. Computed in
// double precision from arithmetic and square roots alone, so that every platform gives the same
// bits (no library sine or cosine: the rotor angle is kept as a unit phasor).
#pragma once

#include <initializer_list>

#include "standin/standin.h"

namespace zov::sim {

// A complex value in double precision, with the little arithmetic the machines need.
struct Cx {
  double re = 0, im = 0;
};
inline Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cx operator*(double k, Cx a) { return {k * a.re, k * a.im}; }
inline Cx conj(Cx a) { return {a.re, -a.im}; }
inline Cx times_j(Cx a) { return {-a.im, a.re}; }
double magnitude(Cx a);

// Sine and cosine of an angle in radians by a series, the same bits on every platform.
void sin_cos(double x, double &s, double &c);

// The operating point of a machine of the case: terminal voltage and current on the machine
// base, the current flowing out of the machine. With an infinite-bus voltage given (vinf > 0),
// Q follows from P, V, Xe and vinf.
struct OperatingPoint {
  Cx v, i;
};
OperatingPoint operating_point(const Machine &m);
// Whether the infinite-bus voltage vinf can carry the machine's P at its terminal voltage.
bool vinf_reachable(const Machine &m);

// The network seen from a machine's terminal: a source behind a reactance, or an open circuit.
struct Thevenin {
  bool open = false;
  Cx v;
  double x = 0;
};

// What the machine gives its terminal.
struct Terminal {
  Cx v, i;             // terminal voltage and current (out of the machine)
  Cx e;                // voltage behind the transient reactance, v + j X'd i
  double ifd = 0;      // field current on the air-gap-line base (XADIFD)
  double p = 0, q = 0; // electrical power
};

// The one-axis machine: E'q, the voltage behind X'd on the q axis (its flux decays with T'do),
// the direction of the q axis in the network frame, and the speed deviation.
struct OneAxis {
  double H = 3, D = 0, Xd = 1, Xq = 0.6, Xdp = 0.3, Tdop = 5;
  double eqp = 0;          // E'q
  Cx axis{1, 0};           // unit phasor of the q axis
  double w = 0;            // speed deviation, pu
  double deqp = 0, dw = 0; // derivatives of the current step

  OneAxis() = default;
  explicit OneAxis(const Machine &m);
  // Sets the states at rest at a terminal point; the field voltage that holds it is then the
  // field current of solve().
  void settle(const OperatingPoint &op);
  // Terminal quantities of the states on the network.
  Terminal solve(const Thevenin &net) const;
  // Derivatives from the current terminal quantities, field voltage and mechanical power.
  void derive(const Terminal &t, double efd, double pmech);
  // One step: E'q and the speed by their derivatives, then the rotor advances at the new speed
  // (semi-implicit, so an undamped swing keeps its amplitude).
  void advance(double dt, double w0);
};

// Whether every value fits single precision (finite once rounded to float).
bool fits_single(std::initializer_list<double> values);

// Whether a machine with dynamic data starts where its case puts it: its start, computed as the
// run computes it, is finite in single precision (on the machine base and on the system base
// `sbase`) and solves back to its terminal voltage and power.
bool start_holds(const Machine &m, double sbase);

} // namespace zov::sim
