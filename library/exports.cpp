// The library's exported model routines, one per line of models.inc: each hands the engine's call
// to the frame with the model's table; a model's second entry point (ZOV_ENTRY) hands it to the
// entry's own function.
#include "library/export.h"

namespace zov::models {
#define ZOV_MODEL(name) extern const Model name;
#define ZOV_ENTRY(name, model) void name(int mc, int islot);
#include "library/models.inc"
#undef ZOV_ENTRY
#undef ZOV_MODEL
} // namespace zov::models

#define ZOV_MODEL(name) ZOV_ROUTINE(name, zov::models::name)
#define ZOV_ENTRY(name, model) ZOV_ENTRY_ROUTINE(name, zov::models::name)
#include "library/models.inc"
#undef ZOV_ENTRY
#undef ZOV_MODEL
