// The main frame's keyboard wizard: the one wizard made with the frame and freed at exit, the application hook
// that opens it on a character typed anywhere in the main window, and what the frame does with the chosen hit.
#pragma once

#include "marketdata/stkptr.h"

struct MSG;
class TMFrame;
class TSmartKB;

// The frame's create step makes the wizard; its close (or its end) frees it.
void CreateKeyboardWizard(TMFrame& frame);
void DestroyKeyboardWizard();
// Sets the charts' contract picker service: the picker shown modally, registered as the open one meanwhile.
void UseContractPicker();
// The frame's wizard, or null before it is made.
TSmartKB* KeyboardWizard();
// The open contract picker takes the instrument and is confirmed; false when none is open.
bool TakeIntoOpenContractPicker(const STKPTR& instrument);
// A market reload renumbers the blocks: the open picker lists them anew.
void RefreshOpenPickerMarketTree();

// Opens the wizard when the message is a character that should; true when it did (the message is then taken).
bool OpenKeyboardWizard(TMFrame& frame, const MSG& msg);
// Acts on the wizard's choice after it closed.
void ActOnWizardChoice(TMFrame& frame, TSmartKB& wizard);
// Shows an instrument as a chosen hit does: to the active chart or F10 view, else a linked chart of the preferred
// kind, else a new one in the active cell.
void ShowChosenInstrument(TMFrame& frame, const STKPTR& instrument);
