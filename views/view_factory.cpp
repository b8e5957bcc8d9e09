// The table of view classes by kind.
#include "views/view_factory.h"

#include <map>

namespace {

// Keeps one program-wide map from a view kind's number to the function that builds it, created on
// first use so that registering also works from another unit's static initialisers, whatever their
// order.
std::map<uint16_t, ViewConstructor>& Classes() {
    static std::map<uint16_t, ViewConstructor> classes;
    return classes;
}

}  // namespace

void RegisterViewClass(ViewKind kind, ViewConstructor make) {
    if (make)
        Classes()[static_cast<uint16_t>(kind)] = make;
    else
        Classes().erase(static_cast<uint16_t>(kind));
}

ViewConstructor ViewClassOf(ViewKind kind) {
    auto it = Classes().find(static_cast<uint16_t>(kind));
    // Null stands for a kind never registered or since removed, so a caller has to test the result
    // before calling it.
    return it == Classes().end() ? nullptr : it->second;
}

bool KindHasOwnClass(ViewKind kind) {
    switch (kind) {
        case ViewKind::Trend:
        case ViewKind::KLine:
        case ViewKind::RankBoard:
        case ViewKind::QuoteBoard:
        case ViewKind::News:
        case ViewKind::F10Text:
        case ViewKind::OptionTBoard:
            return true;
        default:
            return false;
    }
}

bool KindSteps(ViewKind kind) {
    return kind == ViewKind::Trend || kind == ViewKind::KLine || kind == ViewKind::F10Text;
}
