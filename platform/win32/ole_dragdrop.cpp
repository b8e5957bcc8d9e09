// OLE drag and drop: registered drop targets per window; the drag loop inside the process, which takes the
// pointer and the keys (real or injected, through the layer's one input path) until the source drops or cancels;
// and text dragged in from other programs (Qt's drag and drop), handed to the targets as CF_TEXT in GBK.
#include <QGuiApplication>
#include <QtGui/QCursor>
#include <cstring>
#include <map>
#include <string>

#include "win32/layer.h"
#include "win32/memoryapi.h"
#include "win32/ole2.h"
#include "win32/window_internal.h"
#include "win32/winuser.h"

// Runs drags over registered windows along two separate paths. For a drag begun here, DoDragDrop
// puts a DragState on its stack, publishes it through gDrag and spins a modal loop; mouse and key
// input then reach Step, which asks the source and either moves the drag on or finishes it. For
// text from another program, the VxForeignDrag functions carry the state in gForeign and offer the
// text as a copy. Both paths find their target in gTargets and hold their own reference to it
// while it is in use.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// Counted per thread, so initialising one thread does not let another call RegisterDragDrop.
thread_local int tOleInits = 0;
// An entry owns one reference to its target, given back by RevokeDragDrop or when a dead window is
// swept out.
std::map<HWND, IDropTarget*> gTargets;  // GUI thread only

// State of one running drag. A set overWindow with a null target means the window there refused
// the data. The starting result and finalEffect describe a cancelled drag.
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
// Points into DoDragDrop's stack frame, and null means no drag is running; the input hooks use it
// to decide whether input belongs to a drag.
DragState* gDrag = nullptr;

// Only the three mouse button bits are taken from the argument; Shift, Ctrl and Alt come from the
// current key state, where a negative value means the key is down.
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

// Lets the source show the effect, and picks a cursor only when the source asks for the default
// ones. If several effect bits are set, copy wins over move and move over link, so 3 shows the
// copy cursor.
void Feedback(DragState& d) {
    if (d.source->GiveFeedback(d.effect) != DRAGDROP_S_USEDEFAULTCURSORS || !VxHasApplication()) return;
    QCursor cursor(d.effect & DROPEFFECT_COPY   ? Qt::DragCopyCursor
                   : d.effect & DROPEFFECT_MOVE ? Qt::DragMoveCursor
                   : d.effect & DROPEFFECT_LINK ? Qt::DragLinkCursor
                                                : Qt::ForbiddenCursor);
    // Qt stacks override cursors. The first call pushes one and later calls change it, so the
    // single restore in DoDragDrop is enough.
    if (d.cursorSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        d.cursorSet = true;
    }
}

// Ends the visit to the current window and gives back the drag's reference. It also does its
// resetting when no target had accepted, which clears a window that refused.
void LeaveTarget(DragState& d) {
    if (d.target) {
        d.target->DragLeave();
        d.target->Release();
    }
    d.target = nullptr;
    d.overWindow = nullptr;
    d.effect = DROPEFFECT_NONE;
}

// Brings the target up to date with the pointer: a new window means leaving the old one and
// entering the new, the same window means DragOver. The source's feedback follows in either case,
// even over no window.
void MoveTo(DragState& d, POINTL p, DWORD keys) {
    d.point = p;
    HWND over = RegisteredWindowAt(p);
    if (over != d.overWindow) {
        LeaveTarget(d);
        // Set after LeaveTarget, which clears it, and before the target answers, so a refusal is
        // remembered as well.
        d.overWindow = over;
        if (over) {
            IDropTarget* t = gTargets[over];
            // The drag's own reference keeps the target alive even if its window is revoked while
            // the drag is over it.
            t->AddRef();
            DWORD effect = d.okEffects;
            // A target that refuses the data at once is not asked again until the pointer comes back.
            if (SUCCEEDED(t->DragEnter(d.data, keys, p, &effect))) {
                d.target = t;
                // Effects the source did not offer are masked out: with okEffects 3 (copy and
                // move), an answer of 4 (link) becomes 0, DROPEFFECT_NONE.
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

// Settles the result once the source stops the drag. A drop goes through only if a target is held
// and its last effect was not none; otherwise the target gets DragLeave.
void Finish(DragState& d, HRESULT asked, DWORD keys) {
    if (asked == DRAGDROP_S_DROP && d.target && d.effect != DROPEFFECT_NONE) {
        DWORD effect = d.effect;
        HRESULT r = d.target->Drop(d.data, keys, d.point, &effect);
        d.target->Release();
        d.target = nullptr;
        d.result = DRAGDROP_S_DROP;
        // A failing Drop still reports DRAGDROP_S_DROP as the result, but with no effect, so the
        // source sees that nothing was taken.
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
    // Input can still arrive between the end of the drag and the modal loop noticing it; the
    // source and target must not be called again then.
    if (d.done) return;
    HRESULT r = d.source->QueryContinueDrag(escape, keys);
    if (r == S_OK) {
        MoveTo(d, moved ? *moved : d.point, keys);
    } else {
        // The drop point is updated without another DragOver, so Drop gets the final position
        // while the effect is the one from the last move.
        if (moved) d.point = *moved;
        Finish(d, r, keys);
    }
}

// Text dropped from another program, served as the system's own text: CF_TEXT, GBK, in global memory.
class ForeignText : public IDataObject {
  public:
    // The count starts at 1, so the creator owns a reference and has to Release it; EndForeign
    // does so.
    explicit ForeignText(std::string gbk) : text_(std::move(gbk)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        LONG left = --refs_;
        if (left <= 0) delete this;
        return static_cast<ULONG>(left);
    }
    // Hands out a fresh copy of the text, which the caller frees through ReleaseStgMedium. The
    // medium is cleared first, so a refused format or failed allocation leaves it empty.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        *medium = STGMEDIUM{};
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        // One byte more than the text, for the terminating zero that CF_TEXT readers look for.
        HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, text_.size() + 1);
        if (!block) return E_OUTOFMEMORY;
        memcpy(GlobalLock(block), text_.c_str(), text_.size() + 1);
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        // The tymed test is a bit test, since a caller may list several media it can take.
        return format->cfFormat == CF_TEXT && format->dwAspect == DVASPECT_CONTENT && (format->tymed & TYMED_HGLOBAL)
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  private:
    // Private, so outside code cannot put the object on the stack or delete it as a ForeignText;
    // its life ends in Release.
    ~ForeignText() override = default;
    std::string text_;
    LONG refs_ = 1;
};

// The one drag coming in from another program: its data and the registered window it is over.
struct ForeignDrag {
    IDataObject* data = nullptr;
    HWND over = nullptr;
    IDropTarget* target = nullptr;
} gForeign;

// Gives back both references and resets the state, without telling the target. Callers that need
// DragLeave or Drop call it first.
void EndForeign() {
    if (gForeign.target) gForeign.target->Release();
    if (gForeign.data) gForeign.data->Release();
    gForeign = ForeignDrag{};
}

HWND RegisteredAncestor(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (gTargets.count(h)) return h;
    return nullptr;
}

}  // namespace

bool VxAcceptsDrops(HWND hwnd) {
    return RegisteredAncestor(hwnd) != nullptr;
}

DWORD VxForeignDragEnter(HWND hwnd, const std::string& textGbk, DWORD keys, POINT screen) {
    // Releases what an earlier drag may have left before its pointers are overwritten.
    EndForeign();
    HWND over = RegisteredAncestor(hwnd);
    if (!over) return DROPEFFECT_NONE;
    gForeign.data = new ForeignText(textGbk);
    gForeign.over = over;
    IDropTarget* t = gTargets[over];
    t->AddRef();
    DWORD effect = DROPEFFECT_COPY;
    if (FAILED(t->DragEnter(gForeign.data, keys, POINTL{screen.x, screen.y}, &effect))) {
        t->Release();
        return DROPEFFECT_NONE;
    }
    gForeign.target = t;
    return effect & DROPEFFECT_COPY;
}

DWORD VxForeignDragOver(DWORD keys, POINT screen) {
    if (!gForeign.target) return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_COPY;
    if (FAILED(gForeign.target->DragOver(keys, POINTL{screen.x, screen.y}, &effect))) return DROPEFFECT_NONE;
    return effect & DROPEFFECT_COPY;
}

void VxForeignDragLeave() {
    if (gForeign.target) gForeign.target->DragLeave();
    EndForeign();
}

// Drop takes the place of DragLeave, so EndForeign follows directly. With no accepting target, the
// effect stays none.
DWORD VxForeignDrop(DWORD keys, POINT screen) {
    DWORD effect = DROPEFFECT_NONE;
    if (gForeign.target) {
        effect = DROPEFFECT_COPY;
        if (FAILED(gForeign.target->Drop(gForeign.data, keys, POINTL{screen.x, screen.y}, &effect)))
            effect = DROPEFFECT_NONE;
    }
    EndForeign();
    return effect & DROPEFFECT_COPY;
}

// Returning true tells the caller that a drag took the input; false means none is running.
bool VxDragMouseInput(POINT screen, UINT keys) {
    if (!gDrag) return false;
    POINTL p{screen.x, screen.y};
    Step(*gDrag, FALSE, KeyStateWith(keys), &p);
    return true;
}

// Modifier keys step the drag too, so a target can change its effect without the pointer moving.
// Escape counts on the press alone; its release is passed on as an ordinary change.
bool VxDragKeyInput(int virtualKey, bool down) {
    if (!gDrag) return false;
    Step(*gDrag, down && virtualKey == VK_ESCAPE, KeyStateWith(ButtonsDown()), nullptr);
    return true;
}

// The first call on a thread gives S_OK and later ones S_FALSE, which is still a success code.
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

// Stops drops for the window, even in the middle of a drag.
HRESULT RevokeDragDrop(HWND hwnd) {
    auto it = gTargets.find(hwnd);
    if (it == gTargets.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    IDropTarget* target = it->second;
    gTargets.erase(it);
    // DragLeave goes out while the registration's reference is still held; that one is released
    // last.
    if (gDrag && gDrag->overWindow == hwnd) LeaveTarget(*gDrag);
    target->Release();
    return S_OK;
}

// Runs one drag to its end and returns how it ended, with the effect stored for the source. The
// extra references keep data and source alive while the loop runs other code.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    if (!data || !source || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    // There is one gDrag, so a drag started from within another is turned away.
    if (gDrag) return E_UNEXPECTED;
    DragState d{data, source, okEffects};
    data->AddRef();
    source->AddRef();
    gDrag = &d;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    POINTL start{cursor.x, cursor.y};
    // Steps once at the current pointer position, so a target already under it is entered without
    // waiting for movement. The source may end the drag here, in which case done is set before the
    // loop starts.
    Step(d, FALSE, KeyStateWith(ButtonsDown()), &start);
    VxRunModalLoop([&d] { return d.done; });
    if (!d.done) Finish(d, DRAGDROP_S_CANCEL, KeyStateWith(ButtonsDown()));  // the loop ended on WM_QUIT
    // Cleared before the final releases, as d is about to go out of scope and input must go to the
    // windows again.
    gDrag = nullptr;
    if (d.cursorSet) QGuiApplication::restoreOverrideCursor();
    source->Release();
    data->Release();
    *effect = d.finalEffect;
    return d.result;
}

// Frees the medium by whichever owner it names, then empties it, so that a second call on the same
// medium frees nothing.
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
