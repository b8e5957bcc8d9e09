// OLE drag and drop: the COM interface shapes a drag source, its data object and a drop target implement, the
// formats and media they exchange, and the calls that register targets and run a drag.
#pragma once

#include <cstring>

#include "win32/wintypes.h"

// Declares the COM vocabulary of a drag: result codes, effect bits, the format and medium records,
// and the interfaces of the two sides. A source passes an IDataObject and an IDropSource to
// DoDragDrop, and a window receives drops through the IDropTarget given to RegisterDragDrop. The
// target asks the data object for a FORMATETC and gets a STGMEDIUM back, which ReleaseStgMedium
// disposes of. OleInitialize has to come before RegisterDragDrop on the same thread. Object
// lifetime rests on AddRef and Release throughout.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;
// Comparing raw bytes works because the fields, 4 + 2 + 2 + 8 bytes, fill the 16-byte struct
// without padding.
inline bool IsEqualGUID(const GUID& a, const GUID& b) {
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline bool operator==(const GUID& a, const GUID& b) {
    return IsEqualGUID(a, b);
}

extern "C" VX_API const IID IID_IUnknown;
extern "C" VX_API const IID IID_IDataObject;
extern "C" VX_API const IID IID_IDropSource;
extern "C" VX_API const IID IID_IDropTarget;

// The sign bit marks failure, so S_FALSE (1) counts as success while 0x80004005 turns negative in
// the cast and counts as failed.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002)
#define E_FAIL static_cast<HRESULT>(0x80004005)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFF)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000E)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057)
#define OLE_E_ADVISENOTSUPPORTED static_cast<HRESULT>(0x80040003)
#define DV_E_FORMATETC static_cast<HRESULT>(0x80040064)
#define DATA_S_SAMEFORMATETC static_cast<HRESULT>(0x00040130)
// Drop and cancel are both success codes, so SUCCEEDED cannot tell them apart; compare the result
// with the code itself.
#define DRAGDROP_S_DROP static_cast<HRESULT>(0x00040100)
#define DRAGDROP_S_CANCEL static_cast<HRESULT>(0x00040101)
#define DRAGDROP_S_USEDEFAULTCURSORS static_cast<HRESULT>(0x00040102)
#define DRAGDROP_E_NOTREGISTERED static_cast<HRESULT>(0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED static_cast<HRESULT>(0x80040101)
#define DRAGDROP_E_INVALIDHWND static_cast<HRESULT>(0x80040102)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0)

// The effects are bits that can be combined: a source allowing copy and move passes 1 | 2 = 3, and
// masking a target's answer with that removes what was not offered.
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

#define MK_ALT 0x0020

typedef uint16_t CLIPFORMAT;
#define DVASPECT_CONTENT 1
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1

struct DVTARGETDEVICE;
// Describes the data wanted. Here tymed is a mask of the media the caller can take, whereas in
// STGMEDIUM it names the one medium actually used.
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

struct IUnknown;
// The value of tymed says which union member is valid. With pUnkForRelease set, ReleaseStgMedium
// releases that object and leaves the memory handle to it; when it is null, the global block is
// freed directly.
struct STGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        void* pData;
    };
    IUnknown* pUnkForRelease;
};
typedef STGMEDIUM* LPSTGMEDIUM;

struct POINTL {
    LONG x;
    LONG y;
};

#define STDMETHODCALLTYPE

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
    // Objects free themselves in Release; a virtual destructor lets them do it through any of their bases.
    virtual ~IUnknown() = default;
};

struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) = 0;
};

// QueryContinueDrag steers the drag: S_OK keeps it going, DRAGDROP_S_DROP asks for the drop, and
// another code ends it as the result. GiveFeedback returns DRAGDROP_S_USEDEFAULTCURSORS to have
// the cursor chosen for it.
struct IDropSource : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) = 0;
};

// A visit opens with DragEnter, continues with DragOver and closes with either DragLeave or Drop,
// not both. A target that fails DragEnter gets none of the later calls for that visit. The effect
// argument comes in holding what is allowed and goes out holding the target's choice.
struct IDropTarget : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

WINAPI_EXPORT HRESULT OleInitialize(LPVOID reserved);
WINAPI_EXPORT void OleUninitialize();
// The window takes drops through the target, which it holds a reference to until RevokeDragDrop.
WINAPI_EXPORT HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
WINAPI_EXPORT HRESULT RevokeDragDrop(HWND hwnd);
// Runs the drag until the source drops or cancels it: the pointer and keys go to the drag, not to the windows.
WINAPI_EXPORT HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
WINAPI_EXPORT void ReleaseStgMedium(STGMEDIUM* medium);
