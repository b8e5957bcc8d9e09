// Text entry on the layer's "EDIT" window: TEdit (MaxLength in bytes, PasswordChar, ReadOnly, selection,
// OnChange) and TMemo (several lines, Lines as a string list over the text).
#pragma once

#include "vcl/strings.h"
#include "vcl/wincontrol.h"

// Wraps the EDIT window in controls whose settings are kept in fields and, while a window exists,
// passed on to it. Border, case and the memo's layout are creation styles, so changing one
// recreates the window; length limit, password character and read-only change by message. The text
// is reached through the inherited GetText and SetText, and a memo's Lines is worked out from it
// on each access, not stored as a second copy. A change reported by the window passes through
// Dispatch to Change and then OnChange.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
  public:
    explicit TCustomEdit(TComponent* owner);

    void SelectAll();
    void Clear();
    void ClearSelection();
    // The clipboard and the one level of undo, through the window's own messages.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;
    void ClearUndo();

    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // The selection lives in the window alone: without one the getters give 0, while the setters
    // create it.
    int GetSelStart() const;
    void SetSelStart(int start);
    int GetSelLength() const;
    void SetSelLength(int length);
    AnsiString GetSelText() const;
    void SetSelText(AnsiString text);
    bool GetModified() const;
    void SetModified(bool v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    bool GetAutoSelect() const { return autoSelect_; }
    // Needs no message, as the flag is read each time focus arrives.
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);

    Property<TCustomEdit, int, &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength> MaxLength{this};
    Property<TCustomEdit, char, &TCustomEdit::GetPasswordChar, &TCustomEdit::SetPasswordChar> PasswordChar{this};
    Property<TCustomEdit, bool, &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly> ReadOnly{this};
    Property<TCustomEdit, int, &TCustomEdit::GetSelStart, &TCustomEdit::SetSelStart> SelStart{this};
    Property<TCustomEdit, int, &TCustomEdit::GetSelLength, &TCustomEdit::SetSelLength> SelLength{this};
    Property<TCustomEdit, AnsiString, &TCustomEdit::GetSelText, &TCustomEdit::SetSelText> SelText{this};
    Property<TCustomEdit, bool, &TCustomEdit::GetModified, &TCustomEdit::SetModified> Modified{this};
    Property<TCustomEdit, TBorderStyle, &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle> BorderStyle{this};
    Property<TCustomEdit, bool, &TCustomEdit::GetAutoSelect, &TCustomEdit::SetAutoSelect> AutoSelect{this};
    Property<TCustomEdit, TEditCharCase, &TCustomEdit::GetCharCase, &TCustomEdit::SetCharCase> CharCase{this};
    TNotifyEvent OnChange;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    // Fires OnChange; a derived class that overrides this must call it to keep the event working.
    virtual void Change();
    // GetSelText forwards here, so a derived class can supply the selected text differently
    // without touching the SelText property.
    virtual AnsiString DoGetSelText() const;

    // 0 asks the EDIT window for its largest limit, not for an empty field; SetMaxLength turns
    // negative values into 0.
    int maxLength_ = 0;
    // 0 shows the text as typed.
    char passwordChar_ = 0;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    bool autoSelect_ = true;
    TEditCharCase charCase_ = ecNormal;
    // Mutable because GetModified is const yet refreshes it from the window.
    mutable bool modifiedCache_ = false;
    // A multi-line edit that wants tabs types Tab as a character; every other edit lets Tab move the focus on.
    bool wantTabs_ = false;
};

class TEdit : public TCustomEdit {
  public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TMemo : public TCustomEdit {
  public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    TStrings* GetLines() const { return lines_; }
    // Copies the lines into the memo's own list object; the caller still owns the one passed in.
    void SetLines(TStrings* lines) { lines_->Assign(lines); }
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool GetWantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v);
    bool GetWantTabs() const { return wantTabs_; }
    // No window is recreated, because Dispatch consults the flag at each WM_GETDLGCODE.
    void SetWantTabs(bool v) { wantTabs_ = v; }

    Property<TMemo, TStrings*, &TMemo::GetLines, &TMemo::SetLines> Lines{this};
    Property<TMemo, TScrollStyle, &TMemo::GetScrollBars, &TMemo::SetScrollBars> ScrollBars{this};
    Property<TMemo, bool, &TMemo::GetWordWrap, &TMemo::SetWordWrap> WordWrap{this};
    Property<TMemo, bool, &TMemo::GetWantReturns, &TMemo::SetWantReturns> WantReturns{this};
    Property<TMemo, bool, &TMemo::GetWantTabs, &TMemo::SetWantTabs> WantTabs{this};

  protected:
    void CreateParams(TCreateParams& params) override;
    // Without WantReturns the Enter key's character never reaches the text.
    bool DoKeyPress(TMessage& message) override;

  private:
    // Owned by the memo and never replaced; it holds no text, only a way back to the memo.
    TStrings* lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    // Used twice: as a style when the window is created, and in DoKeyPress to swallow Enter when
    // false.
    bool wantReturns_ = true;
};
