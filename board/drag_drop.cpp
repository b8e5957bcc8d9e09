// Drag and drop of contracts between boards.
#include "board/drag_drop.h"

#include <cstring>
#include <string>

#include "core/gui_thread.h"
#include "core/window_messages.h"
#include "views/contract_drag.h"
#include "views/drop_handover.h"
#include "win32/win32.h"

// Lets a contract's text be dragged out as plain text through OLE. DragContractText runs a whole
// drag: it makes sure the shared drop source exists, wraps the text in a new data object, and
// DoDragDrop then calls back into both until the drop or the cancel. Both objects count their
// references, starting at 1 for their creator, and delete themselves at 0. The drop source stays
// in ReportDropSource between drags until ReleaseReportDropSource; creating and releasing it
// belong to the GUI thread.
CReportViewDropSource* ReportDropSource = nullptr;

namespace {

// A reference-counted COM object answers for IUnknown and its own interface only.
template <typename Object>
HRESULT AnswerInterface(Object* self, REFIID riid, REFIID own, void** object) {
    if (!object) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, own)) {
        // The caller receives a reference of its own and has to release it.
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

template <typename Object>
ULONG ReleaseObject(Object* self) {
    // The count is kept in a local because the object may be gone by the return.
    const int left = --self->references;
    if (left <= 0) delete self;
    return static_cast<ULONG>(left);
}

// tymed is a bit set, so a request that lists other media too is served as long as it allows
// global memory.
bool IsTextFormat(const FORMATETC* format) {
    return format->cfFormat == CF_TEXT && format->dwAspect == DVASPECT_CONTENT && (format->tymed & TYMED_HGLOBAL);
}

}  // namespace

FORMATETC DragTextFormat() {
    return ContractDragFormat();
}

void CreateReportDropSource() {
    AssertGuiThread();
    if (!ReportDropSource) ReportDropSource = new CReportViewDropSource;
}

void ReleaseReportDropSource() {
    AssertGuiThread();
    // Gives up only the reference held here; if OLE still has one, the object lives until that is
    // released.
    if (ReportDropSource) ReportDropSource->Release();
    ReportDropSource = nullptr;
}

void DragContractText(const char* text) {
    CreateReportDropSource();
    CDragDropStringObject* data = new CDragDropStringObject(text);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, ReportDropSource, DROPEFFECT_COPY, &effect);
    // Gives up the creator's reference; a target that still holds the object keeps it alive.
    data->Release();
}

HRESULT CReportViewDropSource::QueryInterface(REFIID riid, void** object) {
    return AnswerInterface(this, riid, IID_IDropSource, object);
}

ULONG CReportViewDropSource::AddRef() {
    return static_cast<ULONG>(++references);
}

ULONG CReportViewDropSource::Release() {
    return ReleaseObject(this);
}

HRESULT CReportViewDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    // Tested first, so Escape cancels even when the button is let go at the same moment.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CReportViewDropSource::GiveFeedback(DWORD) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

CDragDropStringObject::CDragDropStringObject(const char* source) {
    // At most 63 bytes are copied into the zeroed array, so its last byte still ends a text that
    // was cut.
    if (source) memcpy(text, source, strnlen(source, kDragTextSize - 1));
}

HRESULT CDragDropStringObject::QueryInterface(REFIID riid, void** object) {
    return AnswerInterface(this, riid, IID_IDataObject, object);
}

ULONG CDragDropStringObject::AddRef() {
    return static_cast<ULONG>(++references);
}

ULONG CDragDropStringObject::Release() {
    return ReleaseObject(this);
}

HRESULT CDragDropStringObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // Emptied before the format test, so a refused request leaves the caller nothing to free.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
    if (!IsTextFormat(format)) return DV_E_FORMATETC;
    HGLOBAL block = GlobalAlloc(GPTR, kDragTextSize);
    if (!block) return E_OUTOFMEMORY;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    memcpy(bytes, text, kDragTextSize);
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    // With pUnkForRelease null the receiver owns the block and frees it, which is why each call
    // allocates a new one.
    medium->hGlobal = block;
    return S_OK;
}

HRESULT CDragDropStringObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    return format && medium ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT CDragDropStringObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    return IsTextFormat(format) ? S_OK : DV_E_FORMATETC;
}

HRESULT CDragDropStringObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
    if (!in || !out) return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CDragDropStringObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}

HRESULT CDragDropStringObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
    // Formats cannot be listed here; a target has to ask for text through QueryGetData or GetData.
    return out ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT CDragDropStringObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDragDropStringObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDragDropStringObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

// The size handed to the base matches the block that GetData fills.
CReportViewDropTarget::CReportViewDropTarget(HWND target) : ContractDropTarget(target, kDragTextSize) {}
