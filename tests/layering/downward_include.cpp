// Compiled with the include roots of the framework runtime: its own headers and the engine's
// below it are there.
#include "engine/core/Engine.h"
#include "framework/runtime/KScheduler.h"
