// What the stand-in engine's routines need of the current engine.
#pragma once

#include <string>

#include "standin/standin.h"

namespace zov::sim {

int bus_number(int ibus);
void terminal_phasors(int mc, Complex &vt, Complex &it);
void set_terminal_phasors(int mc, const Complex &vt, const Complex &it);
// The instance of the model of a type ("EXC", "GOV", ...) at a machine; null when none.
const Instance *model_of(int bus, const std::string &id, const std::string &type);
bool lookup_fails(const char *routine);
void write_line(int unit, const std::string &text);

} // namespace zov::sim
