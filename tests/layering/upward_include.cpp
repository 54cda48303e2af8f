// Compiled with the include roots of the engine core alone: reaching a header of the framework
// above it must fail.
#include "framework/runtime/KScheduler.h"
