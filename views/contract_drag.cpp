// The drag answers every contract drop target shares.
#include "views/contract_drag.h"

#include <cstring>
#include <string>

#include "core/window_messages.h"
#include "views/drop_handover.h"

// Accepts a contract dragged as plain text and passes it to a window as a posted message. The free
// functions hold the logic and ContractDropTarget is the COM object that forwards to them with its
// own window and limit. Entering only asks whether text is offered; the drop fetches it, stores it
// through WriteDropHandover and posts the resulting number. A refusal on entry or drop leaves the
// effect at DROPEFFECT_NONE.
FORMATETC ContractDragFormat() {
    return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

HRESULT ContractDragEnter(IDataObject* data, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    FORMATETC format = ContractDragFormat();
    // Asks only whether the format is available, so the source need not produce the text while the
    // mouse is still moving.
    if (!data || data->QueryGetData(&format) != S_OK) return E_INVALIDARG;
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT ContractDragOver(const DWORD* effect) {
    // No data object comes with this call, so the answer rests on the effect value alone, which is
    // left as it was.
    return effect && *effect != DROPEFFECT_NONE ? S_OK : E_INVALIDARG;
}

HRESULT ContractDrop(IDataObject* data, POINTL point, DWORD* effect, HWND window, size_t limit) {
    if (effect) *effect = DROPEFFECT_NONE;
    if (!data) return E_INVALIDARG;
    FORMATETC format = ContractDragFormat();
    STGMEDIUM medium{};
    // On failure there is no medium to release; from here on each way out must release it.
    if (data->GetData(&format, &medium) != S_OK) return E_INVALIDARG;
    const char* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
    if (!bytes) {
        ReleaseStgMedium(&medium);
        return E_INVALIDARG;
    }
    // Another program's block need not end in a zero: the text is measured within the block.
    const std::string dropped(bytes, strnlen(bytes, GlobalSize(medium.hGlobal)));
    // The text has been copied by now, so the block can be unlocked and then released; bytes must
    // not be used after this.
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    uint32_t number = 0;
    if (!WriteDropHandover(dropped.c_str(), limit, number)) return E_INVALIDARG;
    // Posted rather than sent, so the drop returns to the source before the window acts on it. The
    // point is in screen coordinates cut to 16 bits each: x = -5 travels as 0xFFFB, so the
    // receiver must read the halves as signed to be right on a monitor left of or above the main
    // one.
    PostMessageA(window, WM_DROP_STOCK, number, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT ContractDropTarget::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IDropTarget) || IsEqualIID(riid, IID_IUnknown)) {
        // The caller receives a counted reference and must end it with Release.
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ContractDropTarget::AddRef() {
    return static_cast<ULONG>(++references);
}

ULONG ContractDropTarget::Release() {
    // The count is kept in a local because the object, and its member with it, is gone after the
    // delete.
    const int left = --references;
    if (left <= 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT ContractDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    return ContractDragEnter(data, effect);
}

HRESULT ContractDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    return ContractDragOver(effect);
}

HRESULT ContractDropTarget::DragLeave() {
    // Entering stores nothing in the object, so there is nothing to undo.
    return S_OK;
}

HRESULT ContractDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    return ContractDrop(data, point, effect, window, limit);
}
