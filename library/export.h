// How a model routine is exported: under the model's name in the native library, as the stdcall
// _NAME@8 in the Windows library (two 32-bit integers by reference, nothing returned).
#pragma once

#include "frame/model.h"

#if defined(_WIN32)
#define ZOV_EXPORT
#define ZOV_CALL __stdcall
#else
#define ZOV_EXPORT __attribute__((visibility("default")))
#define ZOV_CALL
#endif

// Defines the exported routine `name` that hands the engine's call to the frame with `model`.
#define ZOV_ROUTINE(name, model)                                                                   \
  extern "C" ZOV_EXPORT void ZOV_CALL name(const int *mc, const int *islot) {                      \
    zov::run(model, *mc, *islot);                                                                  \
  }

// Defines the exported routine `name` of a model's second entry point: it hands the call to
// `entry`, a function of the two arguments.
#define ZOV_ENTRY_ROUTINE(name, entry)                                                             \
  extern "C" ZOV_EXPORT void ZOV_CALL name(const int *mc, const int *islot) { entry(*mc, *islot); }
