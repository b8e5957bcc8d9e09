// The display property read again after the options dialog changed it, for the charts that follow it.
#pragma once

#include <cstdint>

struct VIEW_ATTR_15;

struct DisplayPropertyChange {
    uint32_t changed = 0;             // property bits that differ from before
    bool detailItemsChanged = false;  // the side panel's detail items of the chart's contract
};

// Reads the property and the contract's detail items again into attr and tells what changed.
DisplayPropertyChange ReloadDisplayProperty(VIEW_ATTR_15& attr);
