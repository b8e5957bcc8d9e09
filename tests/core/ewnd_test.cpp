// The window wrapper and the handle map: binding at creation, unbinding at destruction, the map's buckets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/emap.h"
#include "core/ewnd.h"

namespace {

// Creates real windows to check how a window handle is tied to its EWnd object, when that tie
// ends, and how the EMap behind it stores its entries. RecordingWnd notes each message before
// handing it to the base class, so a test can read the order from seen. It also copies width and
// height at WM_SIZE before the base runs, so correct values there must have been stored before the
// object got the message. The map tests use made-up pointers as keys, which are never
// dereferenced.
class RecordingWnd : public EWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        if (message == WM_SIZE) sizeAtSize = {width, height};
        return EWnd::WindowProc(message, wParam, lParam);
    }
    ~RecordingWnd() override {
        if (deleted) *deleted = true;
    }
    std::vector<UINT> seen;
    std::pair<int, int> sizeAtSize{-1, -1};
    // Points to a flag outside the object, because the object cannot be asked once it is gone.
    bool* deleted = nullptr;
};

}  // namespace

TEST(EMap, HandlesDifferingInTheLowFourBitsShareABucketAndAreBothFound) {
    EMap<void*, int> map(10);
    map.InitHashTable(131, true);
    // Without their low four bits both keys are 0x1234, so they meet in one bucket and the lookup
    // has to compare the full key.
    void* a = reinterpret_cast<void*>(0x12340);
    void* b = reinterpret_cast<void*>(0x1234F);
    *map.GetOrAdd(a) = 1;
    *map.GetOrAdd(b) = 2;
    int value = 0;
    EXPECT_EQ(map.Lookup(a, value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map.Lookup(b, value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.Remove(a), 1);
    EXPECT_EQ(map.Lookup(a, value), 0);
    // Removing one entry must leave the other in the same bucket reachable.
    EXPECT_EQ(map.Lookup(b, value), 1);
}

TEST(EMap, EmptiedMapFreesItsMemoryAndGrowsAgainAtTheSameSize) {
    EMap<void*, int> map(10);
    // No table exists yet; removing must report 0 rather than fail.
    EXPECT_EQ(map.Remove(reinterpret_cast<void*>(0x10)), 0);
    map.InitHashTable(131, true);
    std::vector<void*> keys;
    // The shift puts the counter above the low four bits, which do not help to choose a bucket.
    for (int i = 1; i <= 25; ++i) keys.push_back(reinterpret_cast<void*>(uintptr_t(i) << 4));
    for (void* k : keys) *map.GetOrAdd(k) = 7;
    EXPECT_EQ(*map.GetOrAdd(keys[3]), 7);  // an existing key keeps its slot
    EXPECT_EQ(map.GetCount(), 25);
    for (void* k : keys) EXPECT_EQ(map.Remove(k), 1);
    // Removing the last entry releases the memory but keeps the table size, so the next GetOrAdd
    // can build the table again with 131 buckets.
    EXPECT_FALSE(map.HoldsMemory());
    EXPECT_EQ(map.Remove(keys[0]), 0);
    *map.GetOrAdd(keys[0]) = 9;
    int value = 0;
    EXPECT_EQ(map.Lookup(keys[0], value), 1);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(map.GetHashTableSize(), 131u);
}

TEST(EWnd, SizeIsStoredBeforeTheObjectSeesWmSize) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(0, 0, 0, 0, 120, 45, nullptr));
    EXPECT_EQ(w.sizeAtSize, std::make_pair(120, 45));
    // This goes straight to the window procedure and does not resize the window, so 300 by 200 can
    // only come from the message itself.
    SendMessageA(w.hwnd, WM_SIZE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(w.sizeAtSize, std::make_pair(300, 200));
    // Messages before WM_CREATE never reach the object.
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.front(), static_cast<UINT>(WM_CREATE));
}

TEST(EWnd, AfterNcDestroyTheHandleNoLongerResolves) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(0, 0, 0, 0, 10, 10, nullptr));
    // Destroy clears w.hwnd, so the handle is copied first for the lookup afterwards.
    HWND h = w.hwnd;
    EXPECT_EQ(EWnd::FromHandle(h), &w);
    w.Destroy();
    // The object still receives WM_NCDESTROY as its last message; the tie is undone after that.
    EXPECT_EQ(w.seen.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(EWnd::FromHandle(h), nullptr);
    EXPECT_EQ(w.hwnd, nullptr);
    size_t count = w.seen.size();
    // With no window left, a second Destroy sends nothing.
    w.Destroy();
    EXPECT_EQ(w.seen.size(), count);
    EXPECT_EQ(EWnd::HandleMap().GetCount(), 0);
}

TEST(EWnd, AutoDeleteObjectGoesWithItsWindow) {
    bool deleted = false;
    auto* w = new RecordingWnd;
    w->deleted = &deleted;
    ASSERT_TRUE(w->Create(0, 0, 0, 0, 10, 10, nullptr));
    w->autoDelete = 1;
    // This deletes the object along with its window, so w must not be used until it is assigned
    // again.
    DestroyWindow(w->hwnd);
    EXPECT_TRUE(deleted);
    // Deleted by its owner while the window exists, it goes once.
    deleted = false;
    w = new RecordingWnd;
    w->deleted = &deleted;
    ASSERT_TRUE(w->Create(0, 0, 0, 0, 10, 10, nullptr));
    w->autoDelete = 1;
    // The handle has to be saved before the delete; afterwards it shows that the window went with
    // its object.
    HWND h = w->hwnd;
    delete w;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

TEST(EWnd, LaterObjectsReuseTheClassAndTheMap) {
    RecordingWnd first;
    ATOM atom = EWnd::ClassAtom();
    ASSERT_NE(atom, 0);
    EXPECT_EQ(EWnd::HandleMap().GetHashTableSize(), 131u);
    RecordingWnd second;
    // The second object finds the class registered and gets the same atom.
    EXPECT_EQ(EWnd::ClassAtom(), atom);
    EXPECT_EQ(EWnd::HandleMap().GetHashTableSize(), 131u);
    ASSERT_TRUE(first.Create(0, 0, 0, 0, 1, 1, nullptr));
    ASSERT_TRUE(second.Create(0, 0, 0, 0, 1, 1, nullptr));
    EXPECT_EQ(EWnd::FromHandle(first.hwnd), &first);
    EXPECT_EQ(EWnd::FromHandle(second.hwnd), &second);
    char name[16] = {};
    GetClassNameA(first.hwnd, name, sizeof name);
    // Windows treats class names without regard to case, and so does this comparison.
    EXPECT_STRCASEEQ(name, "EWnd");
}

TEST(EWnd, RedrawPaintsAtOnce) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(0, WS_VISIBLE, 0, 0, 50, 20, nullptr));
    // Drops the messages from creation, so a WM_PAINT found below stems from Redraw. No message
    // loop runs here, so it has to arrive during the call.
    w.seen.clear();
    w.Redraw();
    EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), static_cast<UINT>(WM_PAINT)), w.seen.end());
}

TEST(EWnd, TextExtentSelectsTheFontOnlyForTheMeasurement) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(0, 0, 0, 0, 50, 20, nullptr));
    HFONT small = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    HFONT large = CreateFontA(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    HDC dc = w.GetDC();
    ASSERT_NE(dc, nullptr);
    HGDIOBJ original = SelectObject(dc, small);
    // A null font measures with the one already selected, here the small one.
    SIZE narrow = w.GetTextExtent("衡舟 IF2601", dc, nullptr);
    SIZE wide = w.GetTextExtent("衡舟 IF2601", dc, large);
    EXPECT_GT(wide.cx, narrow.cx);
    EXPECT_GT(wide.cy, narrow.cy);
    // SelectObject returns what was selected before; getting small shows that the measurement put
    // it back. It also takes the font out of the DC, which must happen before the font is deleted.
    EXPECT_EQ(SelectObject(dc, original), static_cast<HGDIOBJ>(small));
    w.ReleaseDC(dc);
    // Without a DC the window's own is taken and given back.
    SIZE own = w.GetTextExtent("衡舟 IF2601", nullptr, large);
    EXPECT_EQ(own.cx, wide.cx);
    DeleteObject(small);
    DeleteObject(large);
}
