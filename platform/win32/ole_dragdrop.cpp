// OLE drag and drop inside the process: registered drop targets per window and the drag loop, which takes the
// pointer and the keys (real or injected, through the layer's one input path) until the source drops or cancels.
#include <QGuiApplication>
#include <QtGui/QCursor>
#include <map>

#include "win32/layer.h"
#include "win32/memoryapi.h"
#include "win32/ole2.h"
#include "win32/window_internal.h"
#include "win32/winuser.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

thread_local int tOleInits = 0;
std::map<HWND, IDropTarget*> gTargets;  // GUI thread only

struct DragState {
    IDataObject* data;
    IDropSource* source;
    DWORD okEffects;
    HWND overWindow = nullptr;  // the registered window under the pointer, whether or not it accepted
    IDropTarget* target = nullptr;
    DWORD effect = DROPEFFECT_NONE;
    POINTL point{0, 0};
    bool done = false;
    bool cursorSet = false;
    HRESULT result = DRAGDROP_S_CANCEL;
    DWORD finalEffect = DROPEFFECT_NONE;
};
DragState* gDrag = nullptr;

DWORD KeyStateWith(UINT buttons) {
    DWORD k = buttons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    if (GetKeyState(VK_SHIFT) < 0) k |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) k |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0) k |= MK_ALT;
    return k;
}

UINT ButtonsDown() {
    UINT b = 0;
    if (GetKeyState(VK_LBUTTON) < 0) b |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) b |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) b |= MK_MBUTTON;
    return b;
}

// The registered window a point is over: the deepest window there, or the nearest registered parent of it.
HWND RegisteredWindowAt(POINTL p) {
    for (HWND h = WindowFromPoint(POINT{p.x, p.y}); h; h = GetParent(h))
        if (gTargets.count(h)) return h;
    return nullptr;
}

void Feedback(DragState& d) {
    if (d.source->GiveFeedback(d.effect) != DRAGDROP_S_USEDEFAULTCURSORS || !VxHasApplication()) return;
    QCursor cursor(d.effect & DROPEFFECT_COPY   ? Qt::DragCopyCursor
                   : d.effect & DROPEFFECT_MOVE ? Qt::DragMoveCursor
                   : d.effect & DROPEFFECT_LINK ? Qt::DragLinkCursor
                                                : Qt::ForbiddenCursor);
    if (d.cursorSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        d.cursorSet = true;
    }
}

void LeaveTarget(DragState& d) {
    if (d.target) {
        d.target->DragLeave();
        d.target->Release();
    }
    d.target = nullptr;
    d.overWindow = nullptr;
    d.effect = DROPEFFECT_NONE;
}

void MoveTo(DragState& d, POINTL p, DWORD keys) {
    d.point = p;
    HWND over = RegisteredWindowAt(p);
    if (over != d.overWindow) {
        LeaveTarget(d);
        d.overWindow = over;
        if (over) {
            IDropTarget* t = gTargets[over];
            t->AddRef();
            DWORD effect = d.okEffects;
            // A target that refuses the data at once is not asked again until the pointer comes back.
            if (SUCCEEDED(t->DragEnter(d.data, keys, p, &effect))) {
                d.target = t;
                d.effect = effect & d.okEffects;
            } else {
                t->Release();
            }
        }
    } else if (d.target) {
        DWORD effect = d.okEffects;
        d.effect = SUCCEEDED(d.target->DragOver(keys, p, &effect)) ? (effect & d.okEffects) : DROPEFFECT_NONE;
    }
    Feedback(d);
}

void Finish(DragState& d, HRESULT asked, DWORD keys) {
    if (asked == DRAGDROP_S_DROP && d.target && d.effect != DROPEFFECT_NONE) {
        DWORD effect = d.effect;
        HRESULT r = d.target->Drop(d.data, keys, d.point, &effect);
        d.target->Release();
        d.target = nullptr;
        d.result = DRAGDROP_S_DROP;
        d.finalEffect = SUCCEEDED(r) ? (effect & d.okEffects) : DROPEFFECT_NONE;
    } else {
        LeaveTarget(d);
        // Let go over nothing that takes the data: the drag was cancelled.
        d.result = asked == DRAGDROP_S_DROP ? DRAGDROP_S_CANCEL : asked;
        d.finalEffect = DROPEFFECT_NONE;
    }
    d.done = true;
}

// Every change of the pointer or the keys asks the source whether the drag goes on.
void Step(DragState& d, BOOL escape, DWORD keys, const POINTL* moved) {
    if (d.done) return;
    HRESULT r = d.source->QueryContinueDrag(escape, keys);
    if (r == S_OK) {
        MoveTo(d, moved ? *moved : d.point, keys);
    } else {
        if (moved) d.point = *moved;
        Finish(d, r, keys);
    }
}

}  // namespace

bool VxDragMouseInput(POINT screen, UINT keys) {
    if (!gDrag) return false;
    POINTL p{screen.x, screen.y};
    Step(*gDrag, FALSE, KeyStateWith(keys), &p);
    return true;
}

bool VxDragKeyInput(int virtualKey, bool down) {
    if (!gDrag) return false;
    Step(*gDrag, down && virtualKey == VK_ESCAPE, KeyStateWith(ButtonsDown()), nullptr);
    return true;
}

HRESULT OleInitialize(LPVOID) {
    return tOleInits++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
    if (tOleInits > 0) --tOleInits;
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
    if (tOleInits == 0) return CO_E_NOTINITIALIZED;
    if (!target) return E_INVALIDARG;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    // A window whose registration outlived it is forgotten when its handle is looked at again.
    for (auto it = gTargets.begin(); it != gTargets.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        it->second->Release();
        it = gTargets.erase(it);
    }
    if (gTargets.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    gTargets[hwnd] = target;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    auto it = gTargets.find(hwnd);
    if (it == gTargets.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    IDropTarget* target = it->second;
    gTargets.erase(it);
    if (gDrag && gDrag->overWindow == hwnd) LeaveTarget(*gDrag);
    target->Release();
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    if (!data || !source || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (gDrag) return E_UNEXPECTED;
    DragState d{data, source, okEffects};
    data->AddRef();
    source->AddRef();
    gDrag = &d;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    POINTL start{cursor.x, cursor.y};
    Step(d, FALSE, KeyStateWith(ButtonsDown()), &start);
    VxRunModalLoop([&d] { return d.done; });
    if (!d.done) Finish(d, DRAGDROP_S_CANCEL, KeyStateWith(ButtonsDown()));  // the loop ended on WM_QUIT
    gDrag = nullptr;
    if (d.cursorSet) QGuiApplication::restoreOverrideCursor();
    source->Release();
    data->Release();
    *effect = d.finalEffect;
    return d.result;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium) return;
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}
