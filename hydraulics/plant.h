// The hydraulic plant: a reservoir, a headrace conduit, a surge chamber, one penstock shared by
// every unit, and N turbine units, each with its own water branch, machine and gate-output
// governor. One body runs under every plant entry; an entry states only its name and how its
// texts number its units (hydraulics/entry.h).
//
// Slot of a plant with N units (n counted from 0, unit i from 1):
//   CON(J+0..5)      H0, Twt, fpt, Cch, Twp, fpp
//   CON(J+4i+2..5)   Tw, qNL, At, Dt of unit i
//   ICON(M)          N
//   ICON(M+4i-3)     IBUS, the external bus number of the unit's machine
//   CHRICN(M+4i-2)   the machine identifier of unit i
//   ICON(M+4i-1..0)  X, Y: the gate and deflector cells in the unit governor's VAR block (Y -1:
//                    no deflector)
//   INTICN(M+4i-3)   machine index of the unit; 0 marks a unit whose set-up found no machine,
//                    governor or usable cells (an unresolved unit, never touched)
//   INTICN(M+4i-2)   unit status: 1 generating, 0 stopped, -1 held at its initial negative power
//   INTICN(M+4i-1)   absolute VAR index of the unit's gate
//   INTICN(M+4i)     absolute VAR index of the unit's deflector (when Y is not -1)
//   STATE(K)         Qt, conduit flow;  STATE(K+1) hch, surge-chamber head;  STATE(K+1+i) unit flow
//   VAR(L)           A, junction head;  VAR(L+1) Qp, penstock flow;  VAR(L+2) c, junction factor
//   VAR(L+2+i)       D, branch head of unit i
#pragma once

#include "engine/slot.h"
#include "frame/model.h"

namespace zov {
struct Site;
}

namespace zov::hydraulics {

// What tells the plant entries apart.
struct Entry {
  const char *name;  // the model name, as exported
  const char *title; // the report's title line
  int described;     // the number of units its parameter descriptions cover
  int first_unit;    // the number its texts give the slot's first unit (3: a plant's second pair)
};

// The plant parameters of a slot.
struct Plant {
  const float H0;  // reservoir head [pu]
  const float Twt; // water time constant of the headrace conduit [s]
  const float fpt; // head-loss factor of the conduit [pu]
  const float Cch; // capacity of the surge chamber [s]
  const float Twp; // water time constant of the penstock [s]
  const float fpp; // head-loss factor of the penstock [pu]
  const int N;     // number of units

  explicit Plant(const Slot &s)
      : H0(s.con(0)), Twt(s.con(1)), fpt(s.con(2)), Cch(s.con(3)), Twp(s.con(4)), fpp(s.con(5)),
        N(s.icon(0)) {}
};

// Unit i of a slot: its parameters, data and working cells.
struct Unit {
  const Slot &s;
  const int i;

  float Tw() const { return s.con(4 * i + 2); }  // water time constant of the branch [s]
  float qNL() const { return s.con(4 * i + 3); } // no-load flow [pu]
  float At() const { return s.con(4 * i + 4); }  // turbine gain [pu]
  float Dt() const { return s.con(4 * i + 5); }  // turbine damping [pu]
  int IBUS() const { return s.icon(4 * i - 3); }
  const Text<12> &ID() const { return CHRICN(s.M + 4 * i - 2); }
  int X() const { return s.icon(4 * i - 1); }
  int Y() const { return s.icon(4 * i); }

  int &IM() const { return s.inticn(4 * i - 3); }
  int &status() const { return s.inticn(4 * i - 2); }
  int &gate_index() const { return s.inticn(4 * i - 1); }
  int &deflector_index() const { return s.inticn(4 * i); }

  float &q() const { return s.state(1 + i); } // unit flow
  int kq() const { return s.k(1 + i); }
  float &D() const { return s.var(2 + i); } // branch head
};

// The counts of a plant of N = ICON(M) units: NI 4N+1, NC 4N+6, NS N+2, NV N+3.
Counts unit_counts(const Slot &s);

void set_up(const Entry &e, const Slot &s); // MODE 4, after the state count
void initialise(const Slot &s);             // MODE 1
void water_column(const Slot &s);           // MODE 2
void unit_power(const Slot &s);             // MODE 3

void record(const Entry &e, const Slot &s, const Site &site); // MODE 6, the "USRMSC" record
void table(const Entry &e, const Slot &s, const Site &site);  // the report's table

template <const Entry &E> void set_up(const Slot &s) { set_up(E, s); }
template <const Entry &E> void record(const Slot &s, const Site &site) { record(E, s, site); }
template <const Entry &E> void table(const Slot &s, const Site &site) { table(E, s, site); }

} // namespace zov::hydraulics
