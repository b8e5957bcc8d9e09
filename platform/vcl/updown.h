// TUpDown: a pair of arrow buttons that step a position between Min and Max by Increment, wrapping or stopping at
// the ends, repeating while held; with an Associate edit it sits at the edit's right edge, shows the position in
// it (with thousands separators when asked), reads the edit before each step and takes its up and down keys.
#pragma once

#include "vcl/customcontrol.h"

enum TUDOrientation { udHorizontal, udVertical };
enum TUDAlignButton { udLeft, udRight };
enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };

typedef std::function<void(TObject* Sender, TUDBtnType Button)> TUDClickEvent;
typedef std::function<void(TObject* Sender, bool& AllowChange)> TUDChangingEvent;
typedef std::function<void(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction)>
    TUDChangingEventEx;

class TUpDown : public TCustomControl {
  public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const;
    void SetPosition(int v);
    int GetIncrement() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool GetWrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    bool GetThousands() const { return thousands_; }
    void SetThousands(bool v);
    bool GetArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool v) { arrowKeys_ = v; }
    TUDOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o);
    TUDAlignButton GetAlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton a);
    TWinControl* GetAssociate() const { return associate_; }
    void SetAssociate(TWinControl* c);

    Property<TUpDown, int, &TUpDown::GetMin, &TUpDown::SetMin> Min{this};
    Property<TUpDown, int, &TUpDown::GetMax, &TUpDown::SetMax> Max{this};
    Property<TUpDown, int, &TUpDown::GetPosition, &TUpDown::SetPosition> Position{this};
    Property<TUpDown, int, &TUpDown::GetIncrement, &TUpDown::SetIncrement> Increment{this};
    Property<TUpDown, bool, &TUpDown::GetWrap, &TUpDown::SetWrap> Wrap{this};
    Property<TUpDown, bool, &TUpDown::GetThousands, &TUpDown::SetThousands> Thousands{this};
    Property<TUpDown, bool, &TUpDown::GetArrowKeys, &TUpDown::SetArrowKeys> ArrowKeys{this};
    Property<TUpDown, TUDOrientation, &TUpDown::GetOrientation, &TUpDown::SetOrientation> Orientation{this};
    Property<TUpDown, TUDAlignButton, &TUpDown::GetAlignButton, &TUpDown::SetAlignButton> AlignButton{this};
    Property<TUpDown, TWinControl*, &TUpDown::GetAssociate, &TUpDown::SetAssociate> Associate{this};

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;

    // One step as a press of a button makes it; false when the position stayed.
    bool Step(TUDBtnType button);

  protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

  private:
    int ButtonAt(int x, int y) const;  // 0 next, 1 prev, -1 none
    void ReadBuddy();
    void WriteBuddy();
    void PlaceBesideBuddy();
    void HookBuddy(bool hook);
    static LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false, thousands_ = true, arrowKeys_ = true;
    TUDOrientation orientation_ = udVertical;
    TUDAlignButton alignButton_ = udRight;
    TWinControl* associate_ = nullptr;
    HWND hookedBuddy_ = nullptr;
    WNDPROC buddyOldProc_ = nullptr;
    int pressed_ = -1;
    bool repeating_ = false;
};
