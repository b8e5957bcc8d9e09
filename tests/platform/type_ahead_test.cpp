// Type-ahead: keys typed right after a click that moves the focus reach the window the click gave the focus to, even
// when the toolkit hands the program the click and the keys before the queue has run the click's handler (a slow
// moment, a loaded machine).
#include <gtest/gtest.h>

#include <string>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/panel.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

// A form with a cell that opens its editor on a press, as a list's price cell does, and another edit holding the
// focus before the click.
struct CellForm {
    TForm* form = new TForm(nullptr);
    TEdit* before = new TEdit(form);
    TPanel* cell = new TPanel(form);
    TEdit* editor = new TEdit(form);
    CellForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, 320, 160);
        before->SetBounds(10, 10, 120, 24);
        before->Parent = form;
        cell->SetBounds(10, 60, 120, 24);
        cell->Parent = form;
        editor->SetBounds(150, 60, 120, 24);
        editor->Parent = form;
        editor->Visible = false;
        cell->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            editor->Visible = true;
            editor->SetFocus();
        };
        form->Show();
        before->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return before->Focused(); }));
        EXPECT_TRUE(vxtest::Drain(form->Handle));
    }
    ~CellForm() { delete form; }
};

}  // namespace

TEST(TypeAhead, KeysTypedBeforeTheClickIsHandledGoToTheEditorTheClickOpens) {
    CellForm f;
    // Nothing is pumped between the click and the keys: all of it waits in the queue together.
    vxtest::Click(f.cell->Handle, 20, 12);
    for (char c : std::string("65420")) vxtest::PressKey(f.before->Handle, c, std::string(1, c));
    ASSERT_TRUE(vxtest::Drain(f.form->Handle));
    EXPECT_TRUE(f.editor->Focused());
    EXPECT_EQ(std::string(AnsiString(f.editor->Text).c_str()), "65420");
    EXPECT_EQ(std::string(AnsiString(f.before->Text).c_str()), "");
}
