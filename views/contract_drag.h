// What every contract drop target (quote boards, charts) answers while a drag passes over it: a text of the
// dragged contract is taken as a copy, anything else is refused.
#pragma once

#include "win32/win32.h"

// The format of a dragged contract: ANSI text in global memory.
FORMATETC ContractDragFormat();
HRESULT ContractDragEnter(IDataObject* data, DWORD* effect);
// Goes on as the drag's entry was answered.
HRESULT ContractDragOver(const DWORD* effect);
