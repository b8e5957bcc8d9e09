// The chart's drop target.
#include "charts/drop_target.h"

#include "charts/draw_view.h"
#include "views/contract_drag.h"
#include "win32/win32.h"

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
    return ContractDrop(data, point, effect, window, kChartDropLimit);
}
