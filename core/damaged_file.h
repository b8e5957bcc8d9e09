// A damaged user file (store, drawings, parameters, pages) is set aside, never deleted, so the system can start
// from its default and what the file held can still be looked at.
#pragma once

#include <string>

// The name a damaged file is kept under: its extension, if any, replaced by ".old" (vxpage3.ppg → vxpage3.old).
std::string DamagedFileAsideName(const std::string& path);

// Renames the file to its aside name (an older aside file gives way) and tells the user, once per file in a
// run; false when the file could not be moved (it is then left as it is).
bool MoveDamagedFileAside(const char* path);
