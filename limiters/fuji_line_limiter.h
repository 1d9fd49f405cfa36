// The FUJI line limiters: a reactive-power limiter that keeps a unit on the right side of a
// straight limit line in the P-Q plane by stepping the machine's voltage reference. One body runs
// under both entries; an entry states only its side of the line (limiters/FUJI_OEL1.cpp,
// limiters/FUJI_UEL1.cpp).
//
// P and Q on the machine base are filtered (lags Tp, Tq). The limit line at the filtered power x0
// is QLIM = Offset - x0/tan(Alfa) for the over-excitation side, x0/tan(Alfa) - Offset for the
// under-excitation side. Once the filtered Q crosses the line a timer starts; T1 after the
// crossing a step sequencer runs, and every time it reaches T2 the output step moves VREF by Kv
// (down over the line, up under it) and restarts the sequencer. Q back inside the line by more
// than the dead band Kd resets timer and sequencer; the steps made remain. The limiter signal
// itself (VOEL or VUEL) is a constant that never limits.
//
// Slot: CON(J..J+7) Tp, Tq, Offset, Alfa, T1, T2, Kv, Kd; STATE(K) x0, STATE(K+1) x1 the filtered
// Q, STATE(K+2) x2 the sequencer (derivative 1 while stepping, 0 otherwise); VAR(L) the time of
// the crossing, 9999.0 while idle.
#pragma once

#include "blocks/forcing.h"
#include "blocks/linear.h"
#include "blocks/timers.h"
#include "frame/fmath.h"
#include "frame/machine.h"
#include "frame/model.h"
#include "frame/texts.h"

namespace zov::limiters {

// What sets one entry apart: its side of the line and its texts.
struct Side {
  const char *name;
  int type;
  bool over;           // over-excitation: Q above the line, VREF stepped down
  const char *t2_text; // description of T2
  const char *record;  // the record's fixed text after the identifier
  const char *title;   // the report's title line
  const char *section; // the table's section title
};

// States, from K, and the VAR cell.
enum : int { kP = 0, kQ = 1, kSequencer = 2 };
enum : int { kCrossing = 0 };

struct Data {
  explicit Data(const Slot &slot) : s(slot) {}
  const Slot &s;
  const float Tp = s.con(0);
  const float Tq = s.con(1);
  const float Offset = s.con(2);
  const float Alfa = s.con(3);
  const float T1 = s.con(4);
  const float T2 = s.con(5);
  const float Kv = s.con(6);
  const float Kd = s.con(7);
};

// Powers on the machine base, the product with SBASE taken first.
inline float power(const Slot &s) { return machine_p_product_first(s.MC); }
inline float reactive_power(const Slot &s) { return machine_q_product_first(s.MC); }

// The limit line at the filtered power x0.
template <const Side &S> float line_q(const Data &d, float x0) {
  const float t = ftan(d.Alfa * 0.017453292f);
  return S.over ? d.Offset - x0 / t : x0 / t - d.Offset;
}

template <const Side &S> void init(const Slot &s) {
  lag_init(s.k(kP), power(s));
  lag_init(s.k(kQ), reactive_power(s));
  s.state(kSequencer) = 0.0f;
  // The sequencer idles with derivative 0 until a crossing has lasted T1, whatever an earlier
  // run left in its derivative cell.
  s.dstate(kSequencer) = 0.0f;
  s.var(kCrossing) = kTimerOff;
}

template <const Side &S> void deriv(const Slot &s) {
  const Data d(s);
  const float x0 = lag(s.k(kP), power(s), d.Tp);
  const float x1 = lag(s.k(kQ), reactive_power(s), d.Tq);
  const float qlim = line_q<S>(d, x0);
  // A line with no slope to divide by (Alfa a multiple of 180 degrees) or beyond the range of a
  // real limits nothing: the limiter stays idle.
  const bool line = __builtin_isfinite(qlim);

  float &crossing = s.var(kCrossing);
  if (crossing != kTimerOff) {
    // Timing or stepping: the sequencer runs once T1 has passed; Q back inside the line by more
    // than the dead band resets both, and wins.
    if (timer_elapsed_strict(crossing, d.T1)) s.dstate(kSequencer) = 1.0f;
    const bool inside = S.over ? x1 < qlim - d.Kd : x1 > qlim + d.Kd;
    if (inside || !line) {
      crossing = kTimerOff;
      force_zero(s.k(kSequencer));
    }
  } else if (line && (S.over ? x1 > qlim : qlim > x1)) {
    crossing = TIME; // Q has crossed the line
  }
}

template <const Side &S> void output(const Slot &s) {
  const Data d(s);
  if (S.over)
    VOEL(s.MC) = 100000.0f;
  else
    VUEL(s.MC) = 0.0f;
  // A step each time the running sequencer reaches T2; then it restarts from 0 and, its
  // derivative still 1, reaches T2 again T2 later.
  const bool stepping = s.dstate(kSequencer) == 1.0f;
  if (stepping && s.state(kSequencer) >= d.T2) {
    VREF(s.MC) = S.over ? VREF(s.MC) - d.Kv : VREF(s.MC) + d.Kv;
    s.state(kSequencer) = 0.0f;
    s.store(kSequencer) = 0.0f;
  }
}

// ---- Texts ----------------------------------------------------------------------------------

template <const Side &S>
inline constexpr const char *kConTexts[] = {
    "Tp [s] Constante de tiempo - filtro de P",
    "Tq [s] Constante de tiempo - filtro de Q",
    "Offset [pu] Offset de la recta límite",
    "Alfa [º] Ángulo de la recta límite",
    "T1 [s] Retraso inicial",
    S.t2_text,
    "Kv [pu] Amplitud de los escalones",
    "Kd [pu] Ancho de banda muerta",
};

// 3 blanks and CONs 1 to 5, 3 blanks and CONs 6 to 8.
inline constexpr RecordRow kRecordRows[] = {con_rows(5, "   ")};

// The table lists Alfa before Offset.
inline constexpr int kTableOrder[] = {1, 2, 4, 3, 5, 6, 7, 8};

template <const Side &S>
inline constexpr Group kGroups[] = {
    {.section = S.section,
     .titles = "  Tp       Tq       Alfa       Offset     T1       T2        Kv        Kd",
     .values = con_list(kTableOrder, Fw(10, 4)),
     .indent = 5},
};

inline constexpr Rule kRules[] = {fails(" Tp =", con(1), lt(two_delt_bound()))};

template <const Side &S>
inline constexpr Texts kTexts{
    .descriptions = {.cons = kConTexts<S>},
    .record = {.fixed = S.record, .rows = kRecordRows},
    .report =
        {.header = {.title = S.title, .bus_blanks = 7, .bus_width = 18, .ranges = Ranges::NoIcons},
         .groups = kGroups<S>},
    .check = {.rules = kRules},
};

// The model of an entry.
template <const Side &S> constexpr Model model() {
  return machine_model(S.name, S.type, {0, 8, 3, 1}, Dispatch::DescriptionsFirst,
                       Guard::OffLineReturn, init<S>, deriv<S>, output<S>, &kTexts<S>);
}

} // namespace zov::limiters
