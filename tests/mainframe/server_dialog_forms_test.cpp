// The server dialogs' forms driven as a user drives them, through clicks and keys: the server form's refusals, the
// network dialog's list edits and proxy controls, and the speed-test dialog over three servers (one answers, one
// answers too late, one is a closed port) with its countdown on the OK button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "core/user_path.h"
#include "core/util_globals.h"
#include "mainframe/add_srv.h"
#include "mainframe/quote_network_dlg.h"
#include "mainframe/server_list.h"
#include "mainframe/srv_spd_test_dlg.h"
#include "net/esock_wnd.h"
#include "net/proxy_password.h"
#include "net/speed_test.h"
#include "tests/mainframe/server_tree_fixture.h"
#include "tests/shared/proxy_peers.h"
#include "testing/harness.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;

// A click in the middle of a control, and the wait until the form has handled it.
void ClickOn(TWinControl* control, const std::function<bool()>& done) {
    // The condition should be false before the click, or the wait proves nothing. A failed wait
    // ends only this helper: the test is marked failed, but the caller carries on.
    vxtest::Click(control->Handle, control->Width / 2, control->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil(done));
}

// Replaces an edit's text by keys: End, as many Backspaces as it holds, then the new text, typed key by key when
// it is ASCII and committed as an input method does otherwise.
void TypeInto(TEdit* edit, const std::string& text) {
    vxtest::Click(edit->Handle, 3, 3);
    // Keys reach the edit properly only once it has the focus, so the click is waited for.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    vxtest::PressKey(edit->Handle, VK_END);
    // The length counts bytes, so double-byte text gets more Backspaces than it has characters;
    // the extra ones find an empty edit and change nothing.
    for (int n = AnsiString(edit->Text).Length(); n > 0; --n) vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    // With a signed char the bytes of Chinese text are negative. An empty text counts as ASCII and
    // types nothing, which leaves the edit cleared.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
    if (!ascii) {
        vxtest::CommitText(edit->Handle, text);
    } else {
        for (char c : text) {
            // Virtual key codes of letters and digits equal their upper-case ASCII codes, so 'a'
            // is sent as 0x41. The full stop needs its own code, 0xBE; the character itself goes
            // along as text.
            const int key = c == '.' ? 0xBE : std::toupper(static_cast<unsigned char>(c));
            vxtest::PressKey(edit->Handle, key, std::string(1, c));
        }
    }
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(edit->Text) == text.c_str(); }))
        << AnsiString(edit->Name).c_str() << " holds [" << AnsiString(edit->Text).c_str() << "] for [" << text << "]";
}

class ServerForms : public ServerTreeTest {
  protected:
    void TearDown() override {
        // Responders refer to local variables of the finished test, so the default is put back
        // before the tree is torn down.
        vxtest::InstallDefaultModalFormResponder();
        ServerTreeTest::TearDown();
    }
};

TEST_F(ServerForms, ServerFormRefusesMissingFieldsAndBadPortsAndStaysOpen) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    auto* form = new TForm_AddSrv(nullptr);
    EXPECT_EQ(AnsiString(form->Caption), "新增服务器");
    EXPECT_EQ(form->ClientWidth, 252);
    EXPECT_EQ(form->ClientHeight, 224);
    // Runs while the form is modal. Returning mrNone leaves the result to the form's own buttons,
    // so ShowModal gives what the clicks brought about.
    SetModalFormResponder([&](TCustomForm*) {
        struct Step {
            TEdit* edit;
            const char* text;
            const char* message;
        };
        // The steps build on each other: every row changes one field and keeps the earlier ones.
        // The address row has no message and so no click, because the form's initial port would
        // let it be accepted; 70000 is then refused for exceeding 65535.
        for (const Step& s : std::vector<Step>{{nullptr, "", "服务器名称不能为空。  "},
                                               {form->Edit_Co, "电信主站", "服务器地址不能为空。  "},
                                               {form->Edit_IP, "10.0.0.1", nullptr},
                                               {form->Edit1, "70000", "服务器端口不正确。  "},
                                               {form->Edit1, "", "服务器端口不正确。  "}}) {
            if (s.edit) TypeInto(s.edit, s.text);
            if (!s.message) continue;
            // Counted before the click, so the wait is for exactly one new message box.
            const size_t before = boxes.Count();
            ClickOn(form->Button1, [&] { return boxes.Count() == before + 1; });
            EXPECT_EQ(boxes.Asked().back().textGbk, s.message);
            EXPECT_EQ(boxes.Asked().back().captionGbk, "错误");
            // No result has been set, which is what keeps the form open for the next step.
            EXPECT_EQ(form->ModalResult, mrNone);
        }
        TypeInto(form->Edit1, "13800");
        ClickOn(form->RadioButton2, [&] { return form->RadioButton2->Checked; });
        ClickOn(form->Button1, [&] { return form->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // The entry is read from the form after it has closed, so the form may be deleted only after
    // these checks.
    EXPECT_EQ(form->Entry().name, "电信主站");
    EXPECT_EQ(form->Entry().address, "10.0.0.1");
    EXPECT_EQ(form->Entry().port, 13800);
    EXPECT_EQ(form->Entry().network, 2);
    EXPECT_EQ(form->Edit_IP->MaxLength, 63);
    delete form;
}

TEST_F(ServerForms, NetworkDialogEditsTheListAndTheProxy) {
    tree_.WriteFile("vexa/program/SERVER.INI",
                    "[RIGHT]\nsvraddr0=10.0.0.1\ncompany0=电信主站\nsvrport0=13792\nlogin0=10.9.9.9\nGC0=10.8.8.8\n"
                    "Speed0=30\nlastindex=0\n");
    vxtest::MessageBoxes boxes;
    // Answers are used in the order asked: Yes to the delete question, then OK to the refused
    // proxy port.
    boxes.Answer(IDYES).Answer(IDOK);
    auto* dialog = new TQuoteNetworkDlg(nullptr);
    dialog->SetServerIndex(0);
    int outerFlagSeen = -1;
    // Called for the network dialog and again for each server form opened from it. The inner call
    // runs while the outer one waits in ClickOn, so the type of the form decides which part to
    // play.
    SetModalFormResponder([&](TCustomForm* shown) {
        if (auto* add = dynamic_cast<TForm_AddSrv*>(shown)) {
            // Sampled while the inner form is up; the outer part checks that it was 1 then and is
            // 0 once that form has closed.
            outerFlagSeen = ModalDialogActive;
            if (AnsiString(add->Caption) == "修改服务器") {
                // Modify shows the row's own values.
                EXPECT_EQ(AnsiString(add->Edit_Co->Text), "电信主站");
                EXPECT_EQ(AnsiString(add->Edit_IP->Text), "10.0.0.1");
                EXPECT_EQ(AnsiString(add->Edit1->Text), "13792");
                EXPECT_TRUE(add->RadioButton1->Checked);
                TypeInto(add->Edit_Co, "电信一站");
                ClickOn(add->RadioButton2, [&] { return add->RadioButton2->Checked; });
                ClickOn(add->Button1, [&] { return add->ModalResult == mrOk; });
                return mrNone;
            }
            TypeInto(add->Edit_Co, "网通备站");
            // The port is left as the form offers it, and OK is accepted without typing one.
            TypeInto(add->Edit_IP, "10.0.0.2");
            ClickOn(add->Button1, [&] { return add->ModalResult == mrOk; });
            return mrNone;
        }
        EXPECT_EQ(AnsiString(shown->Caption), "网络设置");
        EXPECT_TRUE(dialog->XPCheckBox1->Visible);  // a row has a relay address
        EXPECT_EQ(dialog->ListBox1->ItemIndex, 0);
        // Add before the selected row: the new row takes its place.
        ClickOn(dialog->Button5, [&] { return dialog->ListBox1->Items->Count == 2; });
        EXPECT_EQ(outerFlagSeen, 1);
        EXPECT_EQ(ModalDialogActive, 0);
        EXPECT_EQ(dialog->ListBox1->Items->Get(0), "网通备站");
        EXPECT_EQ(dialog->ListBox1->ItemIndex, 0);
        // Delete it again, after the question.
        ClickOn(dialog->Button7, [&] { return dialog->ListBox1->Items->Count == 1; });
        EXPECT_EQ(boxes.Asked()[0].textGbk, "删除选中的服务器？  ");
        // After the deletion the first server is back in row 0 with its own speed, so the measured
        // 30 moved along with its row.
        EXPECT_EQ(dialog->ListBox1->Items->Get(0), "电信主站" + std::string(16, ' ') + "30ms  很快");
        // The modified row shows its name without a speed, although Speed0 is still 30 in the file
        // checked below.
        ClickOn(dialog->XPButton1, [&] { return dialog->ListBox1->Items->Get(0) == "电信一站"; });

        // The proxy: on gives HTTP with authentication; SOCKS 4 takes authentication away.
        EXPECT_FALSE(dialog->Edit_proxy_add->Enabled);
        ClickOn(dialog->CheckBox3, [&] { return dialog->CheckBox3->Checked; });
        EXPECT_TRUE(dialog->XPRadioButton2->Checked);
        EXPECT_TRUE(dialog->Edit_proxy_add->Enabled);
        EXPECT_TRUE(dialog->Edit_Proxy_user->Enabled);
        ClickOn(dialog->XPRadioButton4, [&] { return dialog->XPRadioButton4->Checked; });
        EXPECT_FALSE(dialog->CheckBox2->Checked);
        EXPECT_FALSE(dialog->CheckBox2->Enabled);
        EXPECT_FALSE(dialog->Edit_Proxy_user->Enabled);
        ClickOn(dialog->XPRadioButton3, [&] { return dialog->XPRadioButton3->Checked; });
        EXPECT_TRUE(dialog->CheckBox2->Enabled);
        // SOCKS 4 had cleared this box, and XPRadioButton3 only makes it available again, so it
        // has to be ticked before the user and password can be typed.
        ClickOn(dialog->CheckBox2, [&] { return dialog->CheckBox2->Checked; });
        EXPECT_TRUE(dialog->Edit_Proxy_Pass->Enabled);
        TypeInto(dialog->Edit_proxy_add, "127.0.0.1");
        TypeInto(dialog->Edit_Proxy_user, "trader");
        TypeInto(dialog->Edit_Proxy_Pass, "s3cret");
        TypeInto(dialog->Edit_proxy_port, "0");
        // A proxy port of 0 is refused, and the dialog stays.
        ClickOn(dialog->XPButton2, [&] { return boxes.Count() == 2; });
        EXPECT_EQ(boxes.Asked()[1].textGbk, "代理服务器端口不正确。  ");
        EXPECT_TRUE(dialog->Visible);
        // Only the port is typed again; the address, user and password entered before the refusal
        // are still in place.
        TypeInto(dialog->Edit_proxy_port, "1081");
        ClickOn(dialog->XPButton2, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->GetServerIndex(), 0);
    // Accepting the dialog removes lastindex from the program's file.
    EXPECT_EQ(Program("lastindex"), "<none>");
    EXPECT_EQ(Program("company0"), "电信一站");
    EXPECT_EQ(Program("Network0"), "2");
    // The relay address and the speed survive an edit that changed only the name and the network.
    EXPECT_EQ(Program("GC0"), "10.8.8.8");
    EXPECT_EQ(Program("Speed0"), "30");
    EXPECT_EQ(User("UseProxy"), "1");
    EXPECT_EQ(User("Port"), "1081");
    EXPECT_EQ(User("CertUser"), "1");
    // The password must not stand in the user's file as typed, yet reading it back below has to
    // give the same text.
    EXPECT_EQ(tree_.ReadFile("VexaUser/SERVER.INI").find("s3cret"), std::string::npos);
    char password[32];
    ReadProxyPassword(password, sizeof password);
    EXPECT_STREQ(password, "s3cret");
    delete dialog;
}

TEST_F(ServerForms, NetworkDialogCancelStoresNothing) {
    tree_.WriteFile("vexa/program/SERVER.INI", "[RIGHT]\nsvraddr0=10.0.0.1\ncompany0=电信主站\nlastindex=0\n");
    auto* dialog = new TQuoteNetworkDlg(nullptr);
    EXPECT_FALSE(dialog->XPCheckBox1->Visible);
    SetModalFormResponder([&](TCustomForm*) {
        // Changes a setting first, so the cancel has something to throw away.
        ClickOn(dialog->CheckBox3, [&] { return dialog->CheckBox3->Checked; });
        ClickOn(dialog->XPButton3, [&] { return dialog->ModalResult == mrCancel; });
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // Still present here, whereas OK removes it, so its survival shows that the program's file was
    // not rewritten.
    EXPECT_EQ(Program("lastindex"), "0");
    EXPECT_EQ(User("UseProxy"), "<none>");
    delete dialog;
}

TEST_F(ServerForms, SpeedTestDialogOverThreeServers) {
    quotesim::QuoteSim served, slow;
    ASSERT_TRUE(served.Start());
    ASSERT_TRUE(slow.Start());
    // Far longer than the test's timeout, so this server accepts the connection but its echo does
    // not arrive in time.
    slow.SetEchoDelay(600000);
    // The ports come from the running servers, and the third from one nobody listens on.
    // TestTimeout=2 is where the button's countdown starts.
    tree_.WriteFile(
        "vexa/program/SERVER.INI",
        "[RIGHT]\nsvraddr0=127.0.0.1\ncompany0=电信主站\nsvrport0=" + std::to_string(served.Port(Channel::Info)) +
            "\nsvraddr1=127.0.0.1\ncompany1=网通主站\nsvrport1=" + std::to_string(slow.Port(Channel::Info)) +
            "\nsvraddr2=127.0.0.1\ncompany2=备用站点\nsvrport2=" + std::to_string(peers::UnusedPort()) +
            "\nSpeed0=500\n[SpeedTest]\nTestTimeout=2\nTestInterval=0\nSpeedTestCount=2\n");
    auto* dialog = new TSrvSpdTestDlg(nullptr);
    EXPECT_EQ(AnsiString(dialog->Caption), "服务器测速");
    // The speed is right-aligned to end at column 35: 8 bytes of name, 24 spaces and the 3 digits
    // of 500.
    EXPECT_EQ(dialog->ListBox1->Items->Get(0), "电信主站" + std::string(35 - 8 - 3, ' ') + "500ms    较慢");
    // Starts on the last row, so finding row 0 selected later shows that the test itself moved the
    // selection to the server that answered.
    dialog->SetServerIndex(2);
    auto line = [&](int i) { return std::string(dialog->ListBox1->Items->Get(i).c_str()); };
    int measured = 0;
    SetModalFormResponder([&](TCustomForm*) {
        // The test starts as the dialog shows: every row is being tested and OK counts down.
        EXPECT_EQ(line(1), "网通主站" + std::string(27, ' ') + "  正在测试");
        EXPECT_EQ(AnsiString(dialog->XPButton1->Caption), "确定(2)");
        EXPECT_FALSE(dialog->XPButton1->Enabled);
        EXPECT_FALSE(dialog->XPButton2->Enabled);
        EXPECT_TRUE(dialog->Timer1->Enabled);
        // Kept to compare with the button after the countdown, because a changed caption alone
        // does not prove that the button was repainted.
        const vxtest::WindowImage counting = vxtest::GrabWindow(dialog->XPButton1->Handle);
        // One awaited answer means that the first server has replied and the closed port has
        // failed, while the slow one is still open.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->Test().Awaited() == 1; }));
        // A loopback echo takes a millisecond or a few on a loaded machine; the line shows what was measured.
        measured = dialog->Test().Row(0).speed;
        EXPECT_GE(measured, 1);
        EXPECT_EQ(line(0), FormatSpeedRow("电信主站", measured, 3, SpeedLineStyle::SpeedTest));
        // The closed port reads as failed while the countdown is still running; it does not wait
        // for the timeout.
        EXPECT_EQ(line(2), "备用站点" + std::string(27, ' ') + "  测试失败");
        EXPECT_EQ(dialog->ListBox1->ItemIndex, 0);
        EXPECT_EQ(line(1), "网通主站" + std::string(27, ' ') + "  正在测试");
        // The countdown runs out: the slow server reads failed and OK can be pressed.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->XPButton1->Enabled; }));
        EXPECT_EQ(AnsiString(dialog->XPButton1->Caption), "确定");
        // The button the user sees changed from its disabled countdown face.
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            const vxtest::WindowImage now = vxtest::GrabWindow(dialog->XPButton1->Handle);
            return now.Valid() && counting.Valid() && now.pixels != counting.pixels;
        }));
        EXPECT_EQ(line(1), "网通主站" + std::string(27, ' ') + "  测试失败");
        EXPECT_TRUE(dialog->XPButton2->Enabled);
        ClickOn(dialog->XPButton1, [&] { return dialog->ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->GetServerIndex(), 0);
    // The measured time replaces the 500 the file started with.
    EXPECT_EQ(Program("Speed0"), std::to_string(measured));
    // Both failures are stored as the timeout in milliseconds, 2 * 1000, whether the answer was
    // late or the port closed.
    EXPECT_EQ(Program("Speed1"), "2000");
    EXPECT_EQ(Program("Speed2"), "2000");
    delete dialog;
}

}  // namespace
