/*
 * Reloads a chart's display property and detail items into its attributes and reports the
 * difference, keeping the old values aside first because the reload overwrites them in place.
 */
#include "charts/display_property.h"

#include <cstring>

#include "marketdata/detail_kind.h"
#include "views/view_attr.h"

DisplayPropertyChange ReloadDisplayProperty(VIEW_ATTR_15& attr) {
    const uint32_t old = attr.property;
    uint8_t keptItems[sizeof attr.detailItems];
    memcpy(keptItems, attr.detailItems, sizeof keptItems);
    attr.LoadProperty();
    // Zeroed so that no old item survives the reload.
    memset(attr.detailItems, 0, sizeof attr.detailItems);
    LoadDetailItemsOf(attr.contract.Get(), attr.detailItems, false);
    DisplayPropertyChange change;
    change.changed = old ^ attr.property;
    change.detailItemsChanged = memcmp(keptItems, attr.detailItems, sizeof keptItems) != 0;
    return change;
}
