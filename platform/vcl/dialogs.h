// The standard dialogs: TOpenDialog and TSaveDialog (file names), TColorDialog, TFontDialog and TPrintDialog,
// each run by Execute, which is true when the user chose OK.
#pragma once

#include "vcl/component.h"
#include "vcl/gditools.h"

// Options of the file dialogs, as bits.
enum TOpenOption : unsigned {
    // These bits are numbered independently of Win32: ofPathMustExist is 16 here, while
    // OFN_PATHMUSTEXIST is 0x800. OfnFlags translates them one by one, so a new option needs its
    // own line there or it has no effect.
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofPathMustExist = 1u << 4,
    ofFileMustExist = 1u << 5,
    ofNoReadOnlyReturn = 1u << 6,
};

// Holds the settings of a file dialog between runs. The setters only store values; Run reads them
// when the dialog opens, so a change made earlier needs no further call.
class TOpenDialog : public TComponent {
  public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
    // Virtual so that a TSaveDialog run through a TOpenDialog pointer still opens the save dialog.
    virtual bool Execute();

    AnsiString GetFileName() const { return fileName_; }
    void SetFileName(AnsiString v) { fileName_ = v; }
    // "Text files|*.txt|All files|*.*"
    AnsiString GetFilter() const { return filter_; }
    void SetFilter(AnsiString v) { filter_ = v; }
    int GetFilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    AnsiString GetInitialDir() const { return initialDir_; }
    void SetInitialDir(AnsiString v) { initialDir_ = v; }
    AnsiString GetTitle() const { return title_; }
    void SetTitle(AnsiString v) { title_ = v; }
    AnsiString GetDefaultExt() const { return defaultExt_; }
    void SetDefaultExt(AnsiString v) { defaultExt_ = v; }
    unsigned GetOptions() const { return options_; }
    void SetOptions(unsigned v) { options_ = v; }

    Property<TOpenDialog, AnsiString, &TOpenDialog::GetFileName, &TOpenDialog::SetFileName> FileName{this};
    Property<TOpenDialog, AnsiString, &TOpenDialog::GetFilter, &TOpenDialog::SetFilter> Filter{this};
    Property<TOpenDialog, int, &TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex> FilterIndex{this};
    Property<TOpenDialog, AnsiString, &TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir> InitialDir{this};
    Property<TOpenDialog, AnsiString, &TOpenDialog::GetTitle, &TOpenDialog::SetTitle> Title{this};
    Property<TOpenDialog, AnsiString, &TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt> DefaultExt{this};
    Property<TOpenDialog, unsigned, &TOpenDialog::GetOptions, &TOpenDialog::SetOptions> Options{this};

  protected:
    // Common body of both Execute methods; save picks the Win32 call and nothing else differs.
    bool Run(bool save);

  private:
    AnsiString fileName_, filter_, initialDir_, title_, defaultExt_;
    // Counts from 1, as Win32 does: with "Text files|*.txt|All files|*.*", 2 selects "All files".
    int filterIndex_ = 1;
    unsigned options_ = ofHideReadOnly;
};

// Inherits every setting and default from TOpenDialog, so the overwrite prompt has to be switched
// on through Options.
class TSaveDialog : public TOpenDialog {
  public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    bool Execute() override;
};

class TColorDialog : public TComponent {
  public:
    explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
    bool Execute();
    TColor GetColor() const { return color_; }
    // Accepts system colours as well as RGB values; Execute resolves them.
    void SetColor(TColor c) { color_ = c; }
    Property<TColorDialog, TColor, &TColorDialog::GetColor, &TColorDialog::SetColor> Color{this};

  private:
    TColor color_ = clBlack;
};

class TFontDialog : public TComponent {
  public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    bool Execute();
    // The dialog keeps ownership: callers change this font in place and must not delete it. After
    // OK the same object carries the choice, so a held pointer stays valid.
    TFont* GetFont() const { return font_; }
    ReadProperty<TFontDialog, TFont*, &TFontDialog::GetFont> Font{this};

  private:
    // Created in the constructor and deleted in the destructor.
    TFont* font_;
};

// Chooses the printer, or a PDF file to print to, for Printer().
class TPrintDialog : public TComponent {
  public:
    // Keeps no fields of its own, since the outcome goes to Printer().
    explicit TPrintDialog(TComponent* owner) : TComponent(owner) {}
    bool Execute();
};
