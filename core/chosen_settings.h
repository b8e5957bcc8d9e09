// What the terminal chose for itself (the web news server it reached) is kept in a copy of its own in the user
// folder, which the configuration store reads after the user's copy and before the shipped default: the user's own
// value keeps precedence, and the shipped files are never written.
#pragma once

#include <string>

#include "core/config_manager.h"

// An empty value removes the key.
void WriteChosenSetting(ConfigFileId id, const std::string& section, const std::string& key, const std::string& value);
std::string ChosenSettingsPath(ConfigFileId id);
