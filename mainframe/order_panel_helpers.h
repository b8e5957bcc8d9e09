// Small helpers the order panels' handler files share: a control written with one handler held aside and a
// control's text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "trading/order_entry.h"
#include "vcl/ansistring.h"

// Writes a control with one of its handlers held aside, so the write does not run it.
template <class Handler, class Write>
void Detached(Handler& handler, Write&& write) {
    Handler held = std::move(handler);
    handler = nullptr;
    write();
    handler = std::move(held);
}

inline std::string TextOf(const AnsiString& text) {
    return text.c_str();
}
