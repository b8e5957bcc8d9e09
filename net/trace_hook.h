// The entry that receives the network clients' diagnostic trace texts.
#pragma once

void TraceHook(const char* text);
