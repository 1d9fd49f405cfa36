// The library's exported model routines, one per line of models.inc: each hands the engine's call
// to the frame with the model's table.
#include "library/export.h"

namespace zov::models {
#define ZOV_MODEL(name) extern const Model name;
#include "library/models.inc"
#undef ZOV_MODEL
} // namespace zov::models

#define ZOV_MODEL(name) ZOV_ROUTINE(name, zov::models::name)
#include "library/models.inc"
#undef ZOV_MODEL
