// TVXPageTab: a one-row strip of page tabs drawn by itself: a scroll button at each end, between them up to 128
// tabs as sloped trapezoids (or rectangles when Slope is 0) laid out from a first visible title, the active tab
// in its own colours; the buttons and the arrow keys scroll by one title, a click on another tab activates it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "vcl/customcontrol.h"
#include "vcl/strings.h"

typedef std::function<void(TObject* Sender, int Index)> TTitleChangeEvent;

// A colour moved percent (clamped to 0..100) of the way toward white (lighten) or black, per channel.
COLORREF ShadeColor(COLORREF colour, int percent, bool lighten);

class TVXPageTab : public TCustomControl {
  public:
    static constexpr int kMaxTitles = 128;

    explicit TVXPageTab(TComponent* owner);
    ~TVXPageTab() override;
    void WndProc(TMessage& message) override;

    // Ignored for a null title or when 128 titles are held.
    void AddTitle(const char* title);
    void ClearTitle();
    // Activates a title, scrolls it into view and reports it; the current, a negative or a past-end index does
    // nothing.
    void SetActiveTabItem(int index);
    void SetFontColor(TColor colour);
    // The whole strip on dc, as Paint draws it.
    void PaintTo(HDC dc);

    TColor GetActiveFontColor() const { return activeFontColor_; }
    void SetActiveFontColor(TColor c);
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(TColor c);
    TColor GetArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor c);
    TColor GetButtonColor() const { return buttonColor_; }
    void SetButtonColor(TColor c);
    TColor GetActiveButtonColor() const { return activeButtonColor_; }
    void SetActiveButtonColor(TColor c);
    int GetSlope() const { return slope_; }
    void SetSlope(int s);
    TStrings* GetTitles() const { return titles_; }
    void SetTitles(TStrings* titles);

    Property<TVXPageTab, TColor, &TVXPageTab::GetActiveFontColor, &TVXPageTab::SetActiveFontColor> ActiveFontColor{
        this};
    Property<TVXPageTab, TColor, &TVXPageTab::GetBorderColor, &TVXPageTab::SetBorderColor> BorderColor{this};
    Property<TVXPageTab, TColor, &TVXPageTab::GetArrowColor, &TVXPageTab::SetArrowColor> ArrowColor{this};
    Property<TVXPageTab, TColor, &TVXPageTab::GetButtonColor, &TVXPageTab::SetButtonColor> ButtonColor{this};
    Property<TVXPageTab, TColor, &TVXPageTab::GetActiveButtonColor, &TVXPageTab::SetActiveButtonColor>
        ActiveButtonColor{this};
    Property<TVXPageTab, int, &TVXPageTab::GetSlope, &TVXPageTab::SetSlope> Slope{this};
    Property<TVXPageTab, TStrings*, &TVXPageTab::GetTitles, &TVXPageTab::SetTitles> Titles{this};
    TTitleChangeEvent OnTitleChange;

    // The layout as the last paint or scroll left it.
    int FirstIndex() const { return first_; }
    int EndIndex() const { return end_; }
    int ActiveIndex() const { return active_; }
    int TitleCount() const;
    TRect TabRect(int index) const { return tabRects_[static_cast<size_t>(index)]; }
    int TitleWidth(int index) const { return titleWidths_[static_cast<size_t>(index)]; }
    TRect LeftButton() const { return left_; }
    TRect RightButton() const { return right_; }
    int PressedButton() const { return pressed_; }

  protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift);
    void KeyUp(WORD&, TShiftState) {}

  private:
    void PaintSpinButtons();
    void CalculateTitlesWidth();
    // Measures the titles [from, to) in the strip's font.
    void MeasureTitles(int from, int to);
    void CalculateTabRects();
    void PaintTitles();
    void PaintActiveTitle();
    // The buttons and arrows for the current size and font.
    void Geometry();
    void BringActiveIntoView();
    // True when the last laid-out title is cut off by more than the given run past the right button.
    bool TitlesRemainRight(int extra) const;
    // Runs a drawing step on the paint DC, or at once on the window's DC outside a paint; nothing without a window.
    void Draw(void (TVXPageTab::*step)());
    int CharHeight() const { return charHeight_; }

    TRect left_, right_;
    std::array<std::array<TPoint, 3>, 4> arrows_{};  // left, right, left pressed, right pressed
    std::array<TRect, kMaxTitles> tabRects_{};
    std::array<int, kMaxTitles> titleWidths_{};
    int first_ = 0, end_ = 0, active_ = 0;
    uint8_t pressed_ = 0xFF;
    TColor activeFontColor_ = clBlue;
    TColor borderColor_ = clGray;
    TColor arrowColor_ = static_cast<TColor>(0x000000);
    TColor buttonColor_ = clSilver;
    TColor activeButtonColor_ = static_cast<TColor>(0x000000);
    int slope_ = 4;
    TStringList* titles_;
    int charHeight_ = 12;
    int measured_ = 0;  // titles [0, measured_) hold their widths in the current font
};
