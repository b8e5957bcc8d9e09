// The hot-key dialogs: TSetHotkeyDlg ("设置快捷键"), where the user binds a key to each of the 83 commands, and the
// help window Thotkeydlg ("快捷键说明"), which lists the built-in keys.
#pragma once

#include <functional>

#include "core/hot_keys.h"
#include "vcl/form.h"

class TPanel;
class TXPButton;
class TXPMemo;
class TXPStringGrid;
class TXPTabControl;

class TSetHotkeyDlg : public TForm {
  public:
    // The grid shows the keys in force, one row per entry at its position.
    explicit TSetHotkeyDlg(TComponent* owner);

    void XPTabControl1Change(TObject* Sender);
    // Reads every row; a text that is not in the normal form asks first. A key given to a command while another
    // has it is refused. The keys take effect only once the whole table is saved; a No, a refused key or a save
    // that fails leaves the dialog open and the keys in force unchanged.
    void XPButton1Click(TObject* Sender);

    TXPTabControl* XPTabControl1 = nullptr;
    TPanel* Panel1 = nullptr;
    TXPStringGrid* XPStringGrid1 = nullptr;
    TXPMemo* XPMemo1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* XPButton2 = nullptr;

  private:
    // The rows are read into this copy, so the table in force changes only when the copy is saved whole.
    HotKeyEntry edited_[kHotKeySlots] = {};
};

class Thotkeydlg : public TForm {
  public:
    // customise runs "热键定义(&H)" for "自定义快捷键".
    Thotkeydlg(TComponent* owner, std::function<void()> customise);

    // "确定" hides the window; it is kept for the next time.
    void Button1Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);

    TXPMemo* XPMemo1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* Button1 = nullptr;

  private:
    std::function<void()> customise_;
};
