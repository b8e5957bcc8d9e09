// What every contract drop target (quote boards, charts) answers while a drag passes over it: a text of the
// dragged contract is taken as a copy, anything else is refused.
#pragma once

#include <cstddef>

#include "win32/win32.h"

// The format of a dragged contract: ANSI text in global memory.
FORMATETC ContractDragFormat();
HRESULT ContractDragEnter(IDataObject* data, DWORD* effect);
// Goes on as the drag's entry was answered.
HRESULT ContractDragOver(const DWORD* effect);
// A drop: the dragged text, read within its memory block, goes into a hand-over file of at most limit bytes, and
// WM_DROP_STOCK with the file's number and the drop point is posted to window.
HRESULT ContractDrop(IDataObject* data, POINTL point, DWORD* effect, HWND window, size_t limit);
