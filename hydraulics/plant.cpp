// The hydraulic plant model: unit set-up, gate presets and initial steady state (MODE 4 and 1),
// the water column (MODE 2), and the units' mechanical power and status (MODE 3).
#include "hydraulics/plant.h"

#include "blocks/forcing.h"
#include "blocks/linear.h"
#include "frame/fmath.h"
#include "frame/forms.h"

namespace zov::hydraulics {
namespace {

// Unit status.
constexpr int kGenerating = 1;
constexpr int kStopped = 0;
constexpr int kHeldNegative = -1;

// A gate at or below the floor counts as closed; the effective gate never falls below it.
constexpr float kGateFloor = 0.001f;
// A machine below this power (MW) at start is held at its negative power.
constexpr float kNegativePower = -0.0001f;
// A state that one step would change by more than this share makes the call sub-step.
constexpr float kStepShare = 0.01f;
constexpr int kSubSteps = 10; // each advancing the states by a tenth of the step
constexpr float kTwoPi = 6.28318530718f;

// The turbine head at which a gate of 1 passes a flow of 1, from the declared number of units.
float reference_head(const Plant &p) {
  const float n = static_cast<float>(p.N);
  return 1.0f - ((p.fpt + p.fpp) * n) * n;
}

bool resolved(const Unit &u) { return u.IM() != 0; }
bool generating(const Unit &u) { return u.status() == kGenerating; }
bool has_deflector(const Unit &u) { return u.Y() != -1; }

float gate(const Unit &u) { return VAR(u.gate_index()); }
// The gate, floored: a gate at or below the floor (or not a number) counts as the floor.
float effective_gate(const Unit &u) {
  const float g = gate(u);
  return g > kGateFloor ? g : kGateFloor;
}
// The flow that carries the machine's mechanical power at head h in steady state.
float steady_flow(const Unit &u, float h) { return (PMECH(u.IM()) / u.At() + u.qNL()) / h; }

bool finite_number(float x) { return __builtin_isfinite(x); }

// x/Tw, or 0 for a branch with no water time constant (the zero-guarded form of a branch that
// holds its flow).
float per_Tw(float x, float Tw) { return Tw == 0.0f ? 0.0f : x / Tw; }

// ---- Initial steady state ---------------------------------------------------------------------

// The steady head: the largest root of h^3 - H0 h^2 + (fpt+fpp) W^2 = 0 for the head-flow sum W.
// An arccosine argument above 1 (a load the water column cannot carry) is taken as 1, which gives
// the column's limit, the head 2 H0/3 of its largest head-flow product; below -1 (negative losses)
// as -1, which gives H0.
float steady_head(const Plant &p, float W) {
  const float H3 = p.H0 * p.H0 * p.H0;
  float arg = ((27.0f * W) * W) * (p.fpt + p.fpp) / (H3 + H3) - 1.0f;
  if (arg > 1.0f)
    arg = 1.0f;
  else if (arg < -1.0f)
    arg = -1.0f;
  const float theta = (facos(arg) + kTwoPi) / 3.0f;
  const float c = fcos(theta);
  return (p.H0 / 3.0f) * ((1.0f - c) - c);
}

// Sets the unit flows, the conduit flow and the surge-chamber head of the steady state for the
// head-flow sum W of the generating units; returns the steady head. When the water column has no
// such state (no positive head: H0 not positive, or a head-flow sum that is not a number, as an
// At of 0 makes it) the plant starts at rest: every flow 0, the heads H0.
float steady_state(const Slot &s, const Plant &p, float W) {
  float h0 = steady_head(p, W);
  float Qt = 0.0f;
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    u.q() = resolved(u) && generating(u) ? steady_flow(u, h0) : 0.0f;
    Qt = Qt + u.q();
  }
  float hch = p.H0 - (p.fpt * Qt) * Qt;
  if (!(h0 > 0.0f && finite_number(h0) && finite_number(Qt) && finite_number(hch))) {
    for (int i = 1; i <= p.N; ++i) Unit{s, i}.q() = 0.0f;
    h0 = p.H0;
    Qt = 0.0f;
    hch = p.H0;
  }
  s.state(0) = Qt;
  s.state(1) = hch;
  return h0;
}

void lookup_message(const Entry &e, const Unit &u, int code) {
  Line line;
  line.a(" INICIALIZACION ").a(e.name);
  if (code == 1)
    line.a(", BUS ").i(u.IBUS(), 6).a(" NO ENCONTRADO.");
  else
    line.a(", MAQUINA EN BUS ").i(u.IBUS(), 6).a(", ID = ").a(u.ID(), 2).a(" NO ENCONTRADA.");
  write_empty(LPDEV);
  line.write(LPDEV);
}

// The VAR count of each gate-output governor that can drive a unit: its gate and deflector cells
// lie inside that block. A governor that drives its own turbine holds no gate (kNoGate): no unit
// may name its machine.
struct GovernorBlock {
  const char *name;
  int nv;
};
constexpr int kNoGate = -1;
constexpr GovernorBlock kGovernorBlocks[] = {
    {"ALSTOM_HPC640", 6},   {"ALSTOM_TSLG", 6},     {"ANDRITZ_GOV1", 8}, {"ANDRITZ_GOV1_FN", 10},
    {"ANDRITZ_GOV2", 6},    {"ANDRITZ_GOV2_FN", 8}, {"ANDRITZ_GOV3", 8}, {"CJNGOV", 6},
    {"FUJI_GOV1", 2},       {"GOV_REIVAX_RTVX", 6}, {"TOSHIBA_GBII", 4}, {"TOSHIBA_GOV", 5},
    {"PENSA_GOV", kNoGate},
};

// True when the blank-padded name is the model name `model`.
bool names(const Text<16> &name, const char *model) {
  int k = 0;
  for (; k < 16 && model[k] != '\0'; ++k)
    if (name.c[k] != model[k]) return false;
  if (model[k] != '\0') return false;
  for (; k < 16; ++k)
    if (name.c[k] != ' ') return false;
  return true;
}

// The VAR count of the unit's governor when the engine names a governor of the table above (or
// kNoGate); 0 when it names none or another (its cells are then bounded by the engine's VAR array
// alone).
int governor_var_count(int bus, const Text<12> &id) {
  Text<16> name;
  int err = -1;
  MDLNAM(bus, id.c, 12, "GOV", 3, name.c, 16, err);
  if (err != 0) return 0;
  for (const GovernorBlock &g : kGovernorBlocks)
    if (names(name, g.name)) return g.nv;
  return 0;
}

// A VAR cell of the unit's governor at offset `off` from its block start, or 0 when the offset
// cannot name one: a governor without a gate, a negative offset, one past the governor's block of
// nv cells (nv 0: not known), or beyond the engine's VAR array.
int governor_cell(int Lgov, int off, int nv) {
  if (nv == kNoGate || off < 0 || Lgov < 1 || off > VAR.size - Lgov) return 0;
  if (nv > 0 && off >= nv) return 0;
  return Lgov + off;
}

// ---- Water column -----------------------------------------------------------------------------

// One evaluation of the plant equations from the current states: derivatives of all N+2 states,
// and the penstock flow, junction head and branch heads in the plant's VAR cells.
void evaluate(const Slot &s, const Plant &p) {
  const float hr = reference_head(p);
  const float c = s.var(2); // junction factor

  // Penstock: the flows of all units, whatever their status.
  float Qp = 0.0f;
  for (int i = 1; i <= p.N; ++i) Qp = Qp + Unit{s, i}.q();
  s.var(1) = Qp;

  const float Qt = s.state(0);
  const float hch = s.state(1);
  const float A = hch - (p.fpp * Qp) * Qp;
  s.var(0) = A;

  // Headrace conduit, its loss changing sign with the flow; surge chamber.
  integrate(s.k(0), (p.H0 - hch) - (fabs(Qt) * p.fpt) * Qt, p.Twt);
  integrate(s.k(1), Qt - Qp, p.Cch);

  // Branches of the generating units: the head left over by the turbine, into S; the stopped
  // branches into T.
  float S = 0.0f;
  float T = 0.0f;
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (generating(u)) {
      const float r = u.q() / effective_gate(u);
      const float h = (hr * r) * r;
      u.D() = A - h;
      S = S + per_Tw(u.D(), u.Tw());
    } else {
      T = T + per_Tw(1.0f, u.Tw());
    }
  }

  // Junction drop: the penstock's inertia drop for the flow change of the generating branches.
  const float Y = (c / (1.0f - T * c)) * S;
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (generating(u)) continue;
    u.D() = Y;
    S = S + per_Tw(Y, u.Tw());
  }

  // Unit flows: a generating unit with an open gate follows its branch; one with a closed gate
  // empties its branch in one full step; a stopped unit holds its flow.
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (!generating(u))
      DSTATE(u.kq()) = 0.0f;
    else if (gate(u) > kGateFloor)
      integrate(u.kq(), u.D() - c * S, u.Tw());
    else
      DSTATE(u.kq()) = u.q() / (-DELT);
  }
}

// True when one step would change some state by more than its share.
// A state of 0 with a derivative gives an infinite ratio and counts; 0 with none gives no number
// and does not.
bool too_fast(const Slot &s, const Plant &p) {
  for (int k = s.K; k <= s.K + p.N + 1; ++k) {
    const float ratio = (DELT * DSTATE(k)) / STATE(k);
    if (fabs(ratio) > kStepShare) return true;
  }
  return false;
}

} // namespace

Counts unit_counts(const Slot &s) {
  const int n = s.icon(0);
  return {4 * n + 1, 4 * n + 6, n + 2, n + 3};
}

// ---- MODE 4: unit lookup, status at start, initial power, steady state and gate presets ------

void set_up(const Entry &e, const Slot &s) {
  const Plant p(s);
  float W = 0.0f;        // head-flow sum of the generating units
  float sum_1_Tw = 0.0f; // sum of 1/Tw over all units

  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    const int bus = u.IBUS();
    const Text<12> &id = u.ID();

    int mc = 0;
    int mc_err = -1;
    MACIND(bus, id.c, 12, mc, mc_err);
    int Lgov = 0;
    int gov_err = -1;
    MDLIND(bus, id.c, 12, "GOV", 3, "VAR", 3, Lgov, gov_err);
    float P = 0.0f;
    int dat_err = -1;
    MACDAT(bus, id.c, 12, "P", 1, P, dat_err);

    const int nv = gov_err == 0 ? governor_var_count(bus, id) : 0;

    const int gate_cell = governor_cell(Lgov, u.X(), nv);
    const int deflector_cell = has_deflector(u) ? governor_cell(Lgov, u.Y(), nv) : 0;
    const bool cells = gate_cell != 0 && (!has_deflector(u) || deflector_cell != 0);

    if (mc_err == 0 && gov_err == 0 && dat_err == 0 && mc != 0 && cells) {
      u.IM() = mc;
      u.gate_index() = gate_cell;
      if (has_deflector(u)) u.deflector_index() = deflector_cell;
      if (P < kNegativePower) {
        PMECH(mc) = P / MBASE(mc);
        u.status() = kHeldNegative;
      } else if (P >= 0.0f) {
        PMECH(mc) = P / MBASE(mc);
        u.status() = kGenerating;
        W = W + PMECH(mc) / u.At() + u.qNL();
      } else {
        u.status() = kStopped;
      }
    } else {
      // An unresolved unit: stopped, and its machine and governor cells never used.
      u.IM() = 0;
      u.gate_index() = 0;
      if (has_deflector(u)) u.deflector_index() = 0;
      u.status() = kStopped;
      if (dat_err == 1 || dat_err == 2) lookup_message(e, u, dat_err);
    }
    sum_1_Tw = sum_1_Tw + per_Tw(1.0f, u.Tw());
  }

  // Junction factor.
  s.var(2) = p.Twp / (p.Twp * sum_1_Tw + 1.0f);

  // Steady head, flows, and each unit's initial gate: the turbine relation h = hr (q/G)^2 solved
  // at the steady head, so that the units start with no branch head. A preset that is not a
  // number (hr < 0) is taken as a closed gate.
  const float h0 = steady_state(s, p, W);
  s.var(0) = h0;
  s.var(1) = s.state(0);
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (!resolved(u)) continue;
    float G0 = fsqrt(reference_head(p) / h0) * u.q();
    if (!finite_number(G0)) G0 = 0.0f;
    VAR(u.gate_index()) = G0;
    if (has_deflector(u)) VAR(u.deflector_index()) = 1.0f;
  }
}

// ---- MODE 1: the steady state again, from the machines' mechanical power now -------------------

void initialise(const Slot &s) {
  const Plant p(s);
  float W = 0.0f;
  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (resolved(u) && generating(u)) W = W + PMECH(u.IM()) / u.At() + u.qNL();
  }
  steady_state(s, p, W);
}

// ---- MODE 2: water column, with ten sub-steps of its own when a step is too large -------------

void water_column(const Slot &s) {
  const Plant p(s);
  evaluate(s, p);
  if (!too_fast(s, p)) return;

  for (int n = 0; n < kSubSteps; ++n) {
    for (int k = s.K; k <= s.K + p.N + 1; ++k) STATE(k) = (DELT * DSTATE(k)) / 10.0f + STATE(k);
    evaluate(s, p);
  }
  // The sub-stepped states enter the engine's next step unchanged.
  for (int k = s.K; k <= s.K + p.N + 1; ++k) force(k, STATE(k));
}

// ---- MODE 3: each unit's mechanical power, and its start and stop ------------------------------

void unit_power(const Slot &s) {
  const Plant p(s);
  if (p.N <= 0) return;
  const float hr = reference_head(p);

  for (int i = 1; i <= p.N; ++i) {
    const Unit u{s, i};
    if (!resolved(u) || u.status() == kHeldNegative) continue;
    const float GATE = gate(u);
    const float q = u.q();
    const int mc = u.IM();
    const float At = u.At();
    const float qNL = u.qNL();

    // Start when the gate opens; stop once gate and flow have both closed.
    if (u.status() == kStopped) {
      if (GATE > kGateFloor) {
        u.status() = kGenerating;
      } else {
        PMECH(mc) = -(qNL * At);
        continue;
      }
    } else if (u.status() == kGenerating) {
      if (!(GATE > kGateFloor) && !(q > kGateFloor)) {
        u.status() = kStopped;
        PMECH(mc) = -(qNL * At);
        continue;
      }
    } else {
      continue;
    }

    // Running unit: turbine gain times (unit head times flow times deflector, minus no-load
    // flow), minus damping times speed deviation times effective gate.
    const float G = GATE > kGateFloor ? GATE : kGateFloor; // effective gate
    const float D = has_deflector(u) ? VAR(u.deflector_index()) : 1.0f;
    const float r = q / G;
    PMECH(mc) = At * ((((q * hr) * r) * r) * D - qNL) - (u.Dt() * SPEED(mc)) * G;
  }
}

} // namespace zov::hydraulics
