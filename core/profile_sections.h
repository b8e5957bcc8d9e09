// Section names of a profile file, read whole with a buffer that grows until the list fits.
#pragma once

#include <string>
#include <vector>

// The section names in file order; empty for a missing file.
std::vector<std::string> ReadProfileSectionNames(const std::string& file);
