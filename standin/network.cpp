// The machines and network of a run. Machines without dynamic data hold their operating point.
#include "standin/standin.h"

namespace zov::sim {

void attach_network(Engine &e) {
  // Step events on the references of machines held at their operating point.
  e.network = [](Engine &eng, int stage) {
    if (stage != 2) return;
    for (const Event &ev : eng.case_data().events) {
      const int mc = eng.machine_index(ev.bus, ev.id);
      if (mc == 0) continue;
      const float t0 = TIME, t1 = TIME + DELT;
      if (!(ev.time >= t0 && ev.time < t1)) continue;
      if (ev.kind == Event::StepVref) VREF(mc) += ev.value;
      if (ev.kind == Event::StepGref) GREF(mc) += ev.value;
    }
  };
}

} // namespace zov::sim
