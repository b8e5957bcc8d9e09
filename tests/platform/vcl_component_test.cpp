// Components, timers and the application object: ownership and free notifications, TTimer on the layer's
// timers, and Application->OnMessage seeing queued messages first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/application.h"
#include "vcl/color.h"
#include "vcl/component.h"
#include "vcl/sysutils.h"
#include "vcl/timer.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Where Tracked destructors log their names, or null for no logging. It points at a test's local
// vector, so it must be reset before that vector goes out of scope.
std::vector<std::string>* gFreed = nullptr;

// A component that makes its own destruction visible and can hold a pointer to another component,
// dropped when that one is removed.
class Tracked : public TComponent {
  public:
    Tracked(TComponent* owner, const char* name) : TComponent(owner) { Name = name; }
    ~Tracked() override {
        if (gFreed) gFreed->push_back(GetName().Str());
    }
    // Not owned; Notification clears it when the component it points to is removed.
    TComponent* watched = nullptr;

  protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove && component == watched) watched = nullptr;
    }
};

}  // namespace

// Button1 is freed by hand and Edit1 through its owner; each name must appear once in the log, so
// a double free or a leak would show as a wrong list.
TEST(Component, OwnerFreesWhatItOwnsAndFindsByName) {
    std::vector<std::string> freed;
    gFreed = &freed;
    auto* form = new Tracked(nullptr, "Form1");
    auto* a = new Tracked(form, "Button1");
    // No pointer is kept, as the owner frees it.
    new Tracked(form, "Edit1");
    EXPECT_EQ(form->ComponentCount, 2);
    // The lookup ignores case: "button1" finds "Button1".
    EXPECT_EQ(form->FindComponent("button1"), a);
    EXPECT_EQ(form->Components[1]->Name, "Edit1");
    EXPECT_EQ(a->Owner, form);
    TComponent plain(nullptr);
    EXPECT_EQ(plain.ClassName(), "TComponent");
    delete a;  // a freed component leaves its owner's list
    EXPECT_EQ(form->ComponentCount, 1);
    delete form;
    // Sorted because the log follows destruction order: a derived destructor's body runs before
    // its base's, so Form1 is logged ahead of the Edit1 it owns.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"Button1", "Edit1", "Form1"}));
    gFreed = nullptr;
}

TEST(Component, FreeNotificationTellsTheWatcher) {
    Tracked watcher(nullptr, "Button");
    auto* images = new Tracked(nullptr, "ImageList1");
    watcher.watched = images;
    // Neither component owns the other, so this registration is what makes the deletion reach the
    // watcher.
    images->FreeNotification(&watcher);
    delete images;
    EXPECT_EQ(watcher.watched, nullptr);
    // The link goes both ways: freeing the watcher first leaves nothing dangling in the watched.
    auto* list = new Tracked(nullptr, "ImageList2");
    {
        // Destroyed at the end of the block, before list, whose later deletion must not notify it.
        Tracked shortLived(nullptr, "Short");
        list->FreeNotification(&shortLived);
    }
    delete list;
}

TEST(Component, TagHoldsAPointer) {
    TComponent c(nullptr);
    int value = 5;
    // Tag is an integer, so it has to be wide enough for a pointer to survive the round trip.
    c.Tag = reinterpret_cast<NativeInt>(&value);
    EXPECT_EQ(*reinterpret_cast<int*>(c.Tag), 5);
}

TEST(Color, SystemColoursResolve) {
    // Colours keep red in the lowest byte, so pure red is 0x0000FF. Plain values pass through
    // unchanged.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(0x444444), 0x444444u);
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    // The high bit marks a system colour and the low byte is its index: 0x0F is COLOR_BTNFACE.
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
}

// Enabled is not set before the first wait, so a new timer must run by default.
TEST(Timer, FiresWhileEnabledAndStopsWhenFreed) {
    auto* timer = new TTimer(nullptr);
    timer->Interval = 20;
    int fired = 0;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++fired;
    };
    ASSERT_TRUE(vxtest::PumpUntil([&] { return fired >= 3; }));
    timer->Enabled = false;
    int after = fired;
    // Four intervals long, so a timer still running would have raised the count.
    vxtest::PumpFor(80);
    EXPECT_EQ(fired, after);
    timer->Enabled = true;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return fired > after; }));
    delete timer;
    after = fired;
    vxtest::PumpFor(80);
    EXPECT_EQ(fired, after);
}

TEST(Timer, HandlerMayFreeItsTimer) {
    auto* timer = new TTimer(nullptr);
    timer->Interval = 10;
    bool done = false;
    timer->OnTimer = [&](TObject*) {
        // The line after the delete still uses a captured reference, so the running handler must
        // outlive the timer it frees.
        delete timer;
        done = true;
    };
    EXPECT_TRUE(vxtest::PumpUntil([&] { return done; }));
    // Keeps pumping for several intervals so that a tick still pending for the freed timer would
    // come up here.
    vxtest::PumpFor(40);
}

TEST(Application, OnMessageSeesPostedMessagesFirstAndHandledStopsThem) {
    Application->Initialize();
    HWND target = Application->Handle;
    ASSERT_NE(target, nullptr);
    std::vector<UINT> seen;
    Application->OnMessage = [&](MSG& msg, bool& handled) {
        // The handler is offered messages for other windows too; those are left out of the list
        // and stay unhandled.
        if (msg.hwnd != target) return;
        seen.push_back(msg.message);
        handled = msg.message == WM_USER + 1;
    };
    ASSERT_TRUE(PostMessageA(target, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(target, WM_USER + 2, 0, 0));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // Application outlives the test while the handler refers to its locals, so it must be detached
    // before returning.
    Application->OnMessage = nullptr;
}

TEST(Application, HintChangesRaiseOnHintAndExceptionsShowABox) {
    int hints = 0;
    Application->OnHint = [&](TObject*) { ++hints; };
    Application->Hint = "a";
    // Setting the same hint again raises nothing, so three assignments give two events.
    Application->Hint = "a";
    Application->Hint = "b";
    EXPECT_EQ(hints, 2);
    Application->OnHint = nullptr;
    vxtest::MessageBoxes boxes;
    // The answer is given beforehand because ShowException does not return until its box is
    // answered.
    boxes.Answer(IDOK);
    Exception e("Bad value");
    Application->Title = "T";
    Application->ShowException(&e);
    ASSERT_EQ(boxes.Count(), 1u);
    // The message gains a closing full stop: "Bad value" is shown as "Bad value."
    EXPECT_EQ(boxes.Asked()[0].textUtf8, "Bad value.");
    // The mask leaves only the icon bits, so the choice of buttons does not affect the check.
    EXPECT_EQ(boxes.Asked()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}
