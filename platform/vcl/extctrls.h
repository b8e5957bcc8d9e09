// The graphic controls without a window: TImage (a picture), TShape, TPaintBox (painted by OnPaint), TBevel,
// and TSplitter (resizes the control it is aligned against).
#pragma once

#include "vcl/customcontrol.h"
#include "vcl/graphic.h"

// Shows the bitmap of a picture it owns. Changes to the picture arrive through its OnChange, which
// may resize the control and requests a repaint.
class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* GetPicture() const { return picture_; }
    // Assigns into the owned picture and keeps the object itself, so the OnChange handler set in
    // the constructor stays attached.
    void SetPicture(TPicture* p) { picture_->Assign(p); }
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);
    bool GetCenter() const { return center_; }
    void SetCenter(bool v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

    Property<TImage, TPicture*, &TImage::GetPicture, &TImage::SetPicture> Picture{this};
    Property<TImage, bool, &TImage::GetStretch, &TImage::SetStretch> Stretch{this};
    Property<TImage, bool, &TImage::GetCenter, &TImage::SetCenter> Center{this};
    Property<TImage, bool, &TImage::GetTransparent, &TImage::SetTransparent> Transparent{this};
    Property<TImage, bool, &TImage::GetAutoSize, &TImage::SetAutoSize> AutoSize{this};

  protected:
    void Paint() override;

  private:
    void PictureChanged();
    TPicture* picture_;
    bool stretch_ = false, center_ = false, transparent_ = false, autoSize_ = false;
};

// The square, round square and circle use the shorter side for both dimensions and are centred;
// the other three fill the control.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
  public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType GetShape() const { return shape_; }
    void SetShape(TShapeType s);
    TPen* GetPen() const { return pen_; }
    TBrush* GetBrush() const { return brush_; }
    Property<TShape, TShapeType, &TShape::GetShape, &TShape::SetShape> Shape{this};
    // Read-only because the shape owns the pen and brush for its whole life. Changing their
    // settings through the pointer repaints the shape.
    ReadProperty<TShape, TPen*, &TShape::GetPen> Pen{this};
    ReadProperty<TShape, TBrush*, &TShape::GetBrush> Brush{this};

  protected:
    void Paint() override;

  private:
    TShapeType shape_ = stRectangle;
    TPen* pen_;
    TBrush* brush_;
};

class TPaintBox : public TGraphicControl {
  public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;

  protected:
    void Paint() override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
  public:
    explicit TBevel(TComponent* owner);
    // Plain fields, so setting one requests no repaint by itself; Paint reads both when it next
    // runs.
    TBevelShape Shape = bsBox;
    TBevelStyle Style = bsLowered;

  protected:
    void Paint() override;
};

// Called on each drag step. NewSize and Accept are references, so the handler can alter the size
// or set Accept to false to keep the current one.
typedef std::function<void(TObject* Sender, int& NewSize, bool& Accept)> TCanMoveEvent;

class TSplitter : public TGraphicControl {
  public:
    explicit TSplitter(TComponent* owner);
    // Serves as the smallest size of the control and as the space the drag leaves free in the
    // parent.
    int MinSize = 30;
    TNotifyEvent OnMoved;
    TCanMoveEvent OnCanResize;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  private:
    TControl* FindControl() const;
    // Set only from a left press that finds a neighbour until the button is released.
    TControl* control_ = nullptr;
    bool dragging_ = false;
    TPoint downAt_;
    // Size at the press. Each move computes from it and the total pointer travel, so clamped or
    // refused steps add up to no drift.
    int startSize_ = 0;
    // Worked out once at the press, so it reflects the parent's layout at that moment.
    int maxSize_ = 0;
};
