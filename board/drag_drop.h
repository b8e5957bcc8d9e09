// OLE drag and drop of contracts between quote boards: the process's one drop source, the data object that carries
// one drag's "market folder,code" text, and each board's drop target, which hands a dropped text to its board
// through a numbered file and WM_DROP_STOCK.
#pragma once

#include <cstddef>

#include "views/contract_drag.h"
#include "win32/ole2.h"

// The text of a drag, its terminating zero included.
constexpr size_t kDragTextSize = 64;

class CReportViewDropSource : public IDropSource {
  public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;

    int references = 1;
};

class CDragDropStringObject : public IDataObject {
  public:
    // Copies the text with its zero, cut to 63 bytes; the rest of the 64 bytes stays zero.
    explicit CDragDropStringObject(const char* source);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override;

    int references = 1;
    char text[kDragTextSize] = {};
};

class CReportViewDropTarget : public ContractDropTarget {
  public:
    explicit CReportViewDropTarget(HWND target);
};

// The process's drop source, from after OLE is up to the end of the message loop.
extern CReportViewDropSource* ReportDropSource;
void CreateReportDropSource();
void ReleaseReportDropSource();

// The plain-text format every board serves and asks for.
FORMATETC DragTextFormat();

// Runs a drag of "folder,code" with the process's drop source (made when missing); the effect is not used.
void DragContractText(const char* text);
