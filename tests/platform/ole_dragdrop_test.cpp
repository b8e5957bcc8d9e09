// OLE drag and drop between windows of the process: a drag run by DoDragDrop and driven by the pointer and the
// keys through the real input path delivers the dragged GBK text to the registered target under the pointer,
// byte for byte; Escape cancels; a window nobody registered, or a target that refuses the data, takes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

const FORMATETC kText{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

template <class Interface>
struct Counted : Interface {
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        return iid == IID_IUnknown ? (AddRef(), *out = this, S_OK) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }  // owned by the test
};

// A drag's text in a 64-byte block, served as CF_TEXT in global memory.
struct TextData : Counted<IDataObject> {
    char text[64] = {};
    explicit TextData(const std::string& t) { memcpy(text, t.data(), std::min(t.size(), sizeof text - 1)); }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof text);
        memcpy(GlobalLock(h), text, sizeof text);
        GlobalUnlock(h);
        *m = STGMEDIUM{};
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        return f && f->cfFormat == CF_TEXT && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// The quote board's source: Escape cancels, letting go of the left button drops.
struct Source : Counted<IDropSource> {
    std::vector<DWORD> keyStates;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        keyStates.push_back(keys);
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Records what it was told and, on a drop, the bytes of the text.
struct Target : Counted<IDropTarget> {
    bool refuse = false;
    std::vector<std::string> calls;
    std::string dropped;
    POINTL dropPoint{-1, -1};
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("enter");
        FORMATETC f = kText;
        *effect = !refuse && data->QueryGetData(&f) == S_OK ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return *effect ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        if (calls.back() != "over") calls.push_back("over");
        return *effect ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        calls.push_back("drop");
        dropPoint = point;
        FORMATETC f = kText;
        STGMEDIUM m{};
        *effect = DROPEFFECT_NONE;
        if (data->GetData(&f, &m) != S_OK) return E_INVALIDARG;
        const char* p = static_cast<const char*>(GlobalLock(m.hGlobal));
        dropped.assign(p, GlobalSize(m.hGlobal));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

// Steps of input run one per timer tick, so they arrive while the drag loop runs.
std::deque<std::function<void()>>* gSteps = nullptr;
HWND gDragSource = nullptr;
void CALLBACK NextStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (!gSteps || gSteps->empty()) {
        // Out of steps with the drag still running: Escape ends it rather than leaving the test waiting.
        KillTimer(nullptr, id);
        if (gDragSource) vxtest::PressKey(gDragSource, VK_ESCAPE);
        return;
    }
    auto step = std::move(gSteps->front());
    gSteps->pop_front();
    step();
}

struct DragDesk : ::testing::Test {
    HWND source = nullptr, board = nullptr, other = nullptr;
    Target target;
    std::deque<std::function<void()>> steps;
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxDragTestWindow";
        RegisterClassExA(&wc);
        auto make = [](int x) {
            return CreateWindowExA(0, "VxDragTestWindow", "", WS_POPUP | WS_VISIBLE, x, 100, 200, 120, nullptr, nullptr,
                                   nullptr, nullptr);
        };
        source = make(0);
        board = make(300);
        other = make(600);
        ASSERT_EQ(RegisterDragDrop(board, &target), S_OK);
        gSteps = &steps;
        gDragSource = source;
    }
    void TearDown() override {
        gSteps = nullptr;
        gDragSource = nullptr;
        RevokeDragDrop(board);
        for (HWND h : {source, board, other}) DestroyWindow(h);
        OleUninitialize();
    }
    // Presses the left button on the source and drags with the steps given, as a board's mouse handler does.
    HRESULT Drag(TextData& data, Source& src, DWORD& effect) {
        vxtest::MouseDown(source, 20, 20);
        SetTimer(nullptr, 0, 10, NextStep);
        HRESULT r = DoDragDrop(&data, &src, DROPEFFECT_COPY, &effect);
        gSteps->clear();
        vxtest::MouseUp(source, 20, 20);  // the button is let go whatever the steps did
        return r;
    }
};

}  // namespace

TEST_F(DragDesk, DropOnARegisteredWindowDeliversTheTextByteForByte) {
    const std::string text = "郑商所,SR401";  // GBK bytes
    TextData data(text);
    Source src;
    steps = {[&] { vxtest::MouseMove(source, 150, 30); }, [&] { vxtest::MouseMove(board, 40, 50); },
             [&] { vxtest::MouseMove(board, 60, 70); }, [&] { vxtest::MouseUp(board, 60, 70); }};
    DWORD effect = 99;
    EXPECT_EQ(Drag(data, src, effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "drop"}));
    std::string expected(64, '\0');
    memcpy(expected.data(), text.data(), text.size());
    EXPECT_EQ(target.dropped, expected);
    POINT screen{60, 70};
    ClientToScreen(board, &screen);
    EXPECT_EQ(target.dropPoint.x, screen.x);
    EXPECT_EQ(target.dropPoint.y, screen.y);
    EXPECT_EQ(src.keyStates.back() & MK_LBUTTON, 0u);
    EXPECT_EQ(data.refs, 1);  // the drag let go of what it held
}

TEST_F(DragDesk, EscapeCancelsTheDragOverATarget) {
    TextData data("SHFE,cu2401");
    Source src;
    steps = {[&] { vxtest::MouseMove(board, 40, 50); }, [&] { vxtest::PressKey(board, VK_ESCAPE); },
             [&] { vxtest::MouseUp(board, 40, 50); }};
    DWORD effect = 99;
    EXPECT_EQ(Drag(data, src, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_TRUE(target.dropped.empty());
}

TEST_F(DragDesk, WindowsThatDoNotTakeTheDataRefuseTheDrop) {
    struct Case {
        const char* what;
        bool overOther, revoke, refuse;
    };
    for (auto c : {Case{"unregistered window", true, false, false}, Case{"revoked window", false, true, false},
                   Case{"target refuses the data", false, false, true}}) {
        target.calls.clear();
        target.refuse = c.refuse;
        if (c.revoke) {
            ASSERT_EQ(RevokeDragDrop(board), S_OK);
        }
        HWND over = c.overOther ? other : board;
        TextData data("SHFE,cu2401");
        Source src;
        steps = {[&] { vxtest::MouseMove(over, 40, 50); }, [&] { vxtest::MouseUp(over, 40, 50); }};
        DWORD effect = 99;
        EXPECT_EQ(Drag(data, src, effect), DRAGDROP_S_CANCEL) << c.what;
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        EXPECT_TRUE(target.dropped.empty()) << c.what;
        EXPECT_EQ(target.calls, c.refuse ? std::vector<std::string>{"enter"} : std::vector<std::string>{}) << c.what;
        if (c.revoke) {
            ASSERT_EQ(RegisterDragDrop(board, &target), S_OK);
        }
    }
}

TEST_F(DragDesk, RegistrationHoldsTheTargetAndRefusesMisuse) {
    EXPECT_EQ(target.refs, 2);
    EXPECT_EQ(RegisterDragDrop(board, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(other), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x7fffffff), &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragDrop(board), S_OK);
    EXPECT_EQ(target.refs, 1);
    ASSERT_EQ(RegisterDragDrop(board, &target), S_OK);
    // Without the left button down the source drops at once, over nothing: the call never waits on input.
    TextData data("SHFE,cu2401");
    Source src;
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(&data, &src, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(DragDesk, TextDroppedFromAnotherProgramReachesTheTargetAsGbkText) {
    const std::string text = "大商所,m2405";  // GBK bytes
    EXPECT_TRUE(VxInjectTextDrop(board, 40, 50, text));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(target.dropped, text + std::string(1, '\0'));
    POINT screen{40, 50};
    ClientToScreen(board, &screen);
    EXPECT_EQ(target.dropPoint.x, screen.x);
    EXPECT_EQ(target.dropPoint.y, screen.y);

    target.calls.clear();
    EXPECT_FALSE(VxInjectTextDrop(other, 40, 50, text));
    target.refuse = true;
    EXPECT_FALSE(VxInjectTextDrop(board, 40, 50, text));
    EXPECT_EQ(target.calls, std::vector<std::string>{"enter"});
    EXPECT_EQ(target.refs, 2);  // the drags let go of what they held
}
