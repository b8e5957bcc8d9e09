// Holds the main window's dialog flags while a dialog is up and gives back what it found, so a dialog opened from
// within another leaves the outer one's flags set when it closes.
#pragma once

#include <cstdint>

#include "core/util_globals.h"

class DialogHold {
  public:
    enum Flags { HotKeysAndModal, ModalOnly };

    explicit DialogHold(Flags flags = HotKeysAndModal)
        : holdsHotKeys_(flags == HotKeysAndModal), hotKeys_(HotKeysBlocked), modal_(ModalDialogActive) {
        if (holdsHotKeys_) HotKeysBlocked = 1;
        ModalDialogActive = 1;
    }
    ~DialogHold() {
        ModalDialogActive = modal_;
        if (holdsHotKeys_) HotKeysBlocked = hotKeys_;
    }
    DialogHold(const DialogHold&) = delete;
    DialogHold& operator=(const DialogHold&) = delete;

  private:
    bool holdsHotKeys_;
    uint8_t hotKeys_;
    uint8_t modal_;
};
