// Trace texts are accepted and kept nowhere.
#include "net/trace_hook.h"

void TraceHook(const char*) {}
