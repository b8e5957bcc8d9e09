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

// The drop target of a view that takes dragged contracts: the answers above, a drop handed to window through a
// hand-over file of at most limit bytes. It frees itself with its last Release.
class ContractDropTarget : public IDropTarget {
  public:
    ContractDropTarget(HWND target, size_t dropLimit) : window(target), limit(dropLimit) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    HWND window;
    size_t limit;
    int references = 1;
};
