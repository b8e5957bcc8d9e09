// Text entry controls.
#include "vcl/edit.h"

#include "vcl/native_controls.h"

namespace {

// The memo's lines are its text, split at line breaks.
class TMemoStrings : public TStrings {
  public:
    explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
    int GetCount() const override {
        // The text is split afresh on each call, so the count follows what the user has typed. A
        // loop over Count and Get therefore splits the whole text at every step.
        TStringList l;
        l.SetText(memo_->GetText());
        return l.GetCount();
    }
    AnsiString Get(int index) const override {
        TStringList l;
        l.SetText(memo_->GetText());
        return l.Get(index);
    }
    void Put(int index, AnsiString s) override {
        Edit([&](TStringList& l) {
            // An index out of range leaves the lines as they are, though Edit still writes the
            // text back.
            if (index >= 0 && index < l.GetCount()) {
                l.Delete(index);
                l.Insert(index, s);
            }
        });
    }
    void Insert(int index, const AnsiString& s) override {
        Edit([&](TStringList& l) { l.Insert(index, s); });
    }
    void Delete(int index) override {
        Edit([&](TStringList& l) { l.Delete(index); });
    }
    void Clear() override { memo_->SetText(""); }

  private:
    // Runs one change as a round trip: split the memo's text into a list, let f alter it, join it
    // and set the whole text again.
    template <class F>
    void Edit(F f) {
        TStringList l;
        l.SetText(memo_->GetText());
        f(l);
        AnsiString text = l.GetText();
        // The joined text ends each line with a two-byte break: lines "a" and "b" give
        // "a\r\nb\r\n", 6 bytes, cut to 4. An empty list gives no text, hence the length test.
        if (text.Length() >= 2) text.SetLength(text.Length() - 2);  // no break after the last line
        memo_->SetText(text);
    }
    TMemo* memo_;
};

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    width_ = 121;
    height_ = 21;
    tabStop_ = true;
    color_ = clWindow;
    // color_ was written directly, so the brush has to be given the same colour here.
    brush_->SetColor(color_);
    controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks;
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    // Lets a single line scroll sideways past the window's width; TMemo takes this bit out again
    // when it wraps.
    params.Style |= ES_AUTOHSCROLL;
    if (readOnly_) params.Style |= ES_READONLY;
    if (charCase_ == ecUpperCase) params.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) params.Style |= ES_LOWERCASE;
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Sends the settings that are not window styles. A new window starts without them, so this also
// restores them after RecreateWnd.
void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    if (!handle_) return;
    SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
    SendMessageA(handle_, EM_SETMODIFY, modifiedCache_, 0);
}

void TCustomEdit::Dispatch(TMessage& message) {
    // The window's notification, reflected back to the control as CN_COMMAND; it ends here and
    // does not reach the inherited Dispatch.
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == EN_CHANGE) {
        Change();
        return;
    }
    if (message.Msg == WM_SETFOCUS) {
        TWinControl::Dispatch(message);
        // A negative key state means the button is down. Focus gained by a click skips the
        // selection, so that the click can place the caret.
        if (autoSelect_ && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
        return;
    }
    if (message.Msg == WM_GETDLGCODE) {
        TWinControl::Dispatch(message);
        // A multi-line edit wants Enter, but Tab only when it wants tabs.
        if (wantTabs_) {
            message.Result |= DLGC_WANTTAB;
        } else {
            message.Result &= ~LRESULT(DLGC_WANTTAB);
            // WParam holds the key being asked about. DLGC_WANTALLKEYS would claim Tab too, so it
            // is dropped for that key alone and stays for Enter and the rest.
            if (message.WParam == VK_TAB) message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        }
        return;
    }
    TWinControl::Dispatch(message);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::SelectAll() {
    // From 0 to -1 is the EDIT convention for the whole text.
    if (handle_) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::Clear() {
    SetText("");
}

void TCustomEdit::ClearSelection() {
    // Replaces the selection with nothing; the 0 asks for a change that cannot be undone.
    if (handle_) SendMessageA(handle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
}

// The limit counts bytes, so a GBK character takes two of it.
void TCustomEdit::SetMaxLength(int n) {
    maxLength_ = n < 0 ? 0 : n;
    if (handle_) SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    // The cast stops a byte above 127 from being sign-extended: 0xB7 is sent as 0xB7, not as a
    // huge value.
    if (handle_) SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(c), 0);
}

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (handle_) SendMessageA(handle_, EM_SETREADONLY, v, 0);
}

int TCustomEdit::GetSelStart() const {
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int start) {
    HandleNeeded();
    // Both ends are equal, so this places the caret and drops any selection. Set SelStart before
    // SelLength, not after.
    if (handle_) SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(start), start);
}

int TCustomEdit::GetSelLength() const {
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int length) {
    HandleNeeded();
    if (!handle_) return;
    // The start is kept and only the end moves: start 4 with length 3 selects 4 to 7.
    int start = GetSelStart();
    SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(start), start + length);
}

AnsiString TCustomEdit::GetSelText() const {
    return DoGetSelText();
}

AnsiString TCustomEdit::DoGetSelText() const {
    // Selection offsets count from 0 and SubString from 1: start 2 with length 3 reads
    // SubString(3, 3).
    return GetText().SubString(GetSelStart() + 1, GetSelLength());
}

void TCustomEdit::CopyToClipboard() {
    if (handle_) SendMessageA(handle_, WM_COPY, 0, 0);
}

void TCustomEdit::CutToClipboard() {
    if (handle_) SendMessageA(handle_, WM_CUT, 0, 0);
}

void TCustomEdit::PasteFromClipboard() {
    if (handle_) SendMessageA(handle_, WM_PASTE, 0, 0);
}

void TCustomEdit::Undo() {
    if (handle_) SendMessageA(handle_, WM_UNDO, 0, 0);
}

bool TCustomEdit::CanUndo() const {
    return handle_ && SendMessageA(handle_, EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::ClearUndo() {
    if (handle_) SendMessageA(handle_, EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::SetSelText(AnsiString text) {
    // Creates the window if need be, since the selection exists only there.
    HandleNeeded();
    if (handle_) SendMessageA(handle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool TCustomEdit::GetModified() const {
    // While a window exists its flag is the true one; the cache answers when there is none.
    if (handle_) modifiedCache_ = SendMessageA(handle_, EM_GETMODIFY, 0, 0) != 0;
    return modifiedCache_;
}

void TCustomEdit::SetModified(bool v) {
    modifiedCache_ = v;
    if (handle_) SendMessageA(handle_, EM_SETMODIFY, v, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    // The border is an extended style read in CreateParams, so a new window is made. The equality
    // test above avoids that cost when nothing changes.
    RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
    if (charCase_ == c) return;
    charCase_ = c;
    RecreateWnd();
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(new TMemoStrings(this)) {
    width_ = 185;
    height_ = 89;
    autoSelect_ = false;
}

TMemo::~TMemo() {
    delete lines_;
}

void TMemo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    // The base class set this bit, which turns wrapping off in a multi-line edit; it goes back in
    // only when WordWrap is false.
    params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (!wordWrap_) params.Style |= ES_AUTOHSCROLL;
    if (wantReturns_) params.Style |= ES_WANTRETURN;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
}

void TMemo::SetScrollBars(TScrollStyle s) {
    if (scrollBars_ == s) return;
    scrollBars_ = s;
    RecreateWnd();
}

void TMemo::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    RecreateWnd();
}

bool TMemo::DoKeyPress(TMessage& message) {
    // The inherited handling runs first, and a key it has dealt with goes no further.
    if (TCustomEdit::DoKeyPress(message)) return true;
    if (message.WParam == '\r' && !wantReturns_) {
        message.Result = 0;
        return true;
    }
    return false;
}

void TMemo::SetWantReturns(bool v) {
    if (wantReturns_ == v) return;
    wantReturns_ = v;
    RecreateWnd();
}
