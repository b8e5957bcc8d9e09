// The chart's drop target.
#include "charts/drop_target.h"

#include <cstring>
#include <string>

#include "charts/draw_view.h"
#include "core/window_messages.h"
#include "views/contract_drag.h"
#include "views/drop_handover.h"
#include "win32/win32.h"

namespace {}  // namespace

CDrawViewDropTarget::CDrawViewDropTarget(HWND target) : window(target) {}

HRESULT CDrawViewDropTarget::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IDropTarget) || IsEqualIID(riid, IID_IUnknown)) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CDrawViewDropTarget::AddRef() {
    return static_cast<ULONG>(++references);
}

ULONG CDrawViewDropTarget::Release() {
    const int left = --references;
    if (left <= 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CDrawViewDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    return ContractDragEnter(data, effect);
}

HRESULT CDrawViewDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    return ContractDragOver(effect);
}

HRESULT CDrawViewDropTarget::DragLeave() {
    return S_OK;
}

HRESULT CDrawViewDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    if (!data) return E_INVALIDARG;
    FORMATETC format = ContractDragFormat();
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return E_INVALIDARG;
    const char* text = static_cast<const char*>(GlobalLock(medium.hGlobal));
    if (!text) {
        ReleaseStgMedium(&medium);
        return E_INVALIDARG;
    }
    // The global block need not be terminated: the text is taken only within the block's size.
    const SIZE_T size = GlobalSize(medium.hGlobal);
    const std::string dropped(text, strnlen(text, size));
    uint32_t number = 0;
    const bool written = WriteDropHandover(dropped.c_str(), kChartDropLimit, number);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    if (!written) return E_INVALIDARG;
    PostMessageA(window, WM_DROP_STOCK, number, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
}
