// CDrawViewDropTarget: the OLE drop target of a chart view. A dropped "market folder,code" text goes into a
// hand-over file whose number is posted to the view as WM_DROP_STOCK; the view changes later, from its queue.
#pragma once

#include "win32/ole2.h"

class CDrawViewDropTarget : public IDropTarget {
  public:
    explicit CDrawViewDropTarget(HWND window);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    HWND window;
    int references = 1;
};
