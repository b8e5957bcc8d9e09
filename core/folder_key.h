// Lookup of a market's entry in a table keyed by folder name: the exact key first, then the first key in key order
// that matches without regard to letter case (folder names are compared case-insensitively).
#pragma once

#include <string>

#include "core/text_case.h"

template <typename Map>
typename Map::const_iterator FindFolderKey(const Map& map, const std::string& key) {
    auto exact = map.find(key);
    if (exact != map.end()) return exact;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (EqualsNoCase(it->first, key)) return it;
    }
    return map.end();
}
