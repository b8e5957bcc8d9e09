// One widget per window of the GUI thread: it shows the window's backing image and turns Qt's events into the
// window's messages. Painting (update regions, WM_NCPAINT, WM_PAINT), mouse and keyboard input through the
// thread's queue, the layer's own moves and resizes of frames, focus, capture, hover tracking and cursors.
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QEvent>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "win32/gdi_internal.h"
#include "win32/layer.h"
#include "win32/systime.h"
#include "win32/vxgui.h"
#include "win32/window_internal.h"

bool VxReadX11NumLock(bool& on);  // x11_keyboard.cpp

namespace {

constexpr QEvent::Type kPaintPass = static_cast<QEvent::Type>(QEvent::User + 884);

class VxWidget;

struct FrameDrag {
    int hit = 0;
    POINT start{};  // screen point where it began
    RECT startRect{};
    MINMAXINFO limits{};
};

struct WindowGui {
    QPointer<VxWidget> widget;
    std::shared_ptr<VxSurface> surface;
    QRegion update;  // window coordinates
    bool erase = false;
    bool frameDirty = true;
    bool paintQueued = false;
    QRegion shown;             // painted into the backing image, not yet handed to the screen (window coordinates)
    uint64_t shownPixels = 0;  // handed to the screen so far
    uint64_t paints = 0;       // WM_PAINT messages the window procedure was given
    bool showQueued = false;
    std::chrono::steady_clock::time_point lastPaint;  // the last WM_PAINT
    bool trackLeave = false;
    bool drag = false;
    bool shownActive = false;  // the window was last told it is active
    bool imageLetGo = false;   // the backing image went while the window was out of sight; none made since
    FrameDrag frame;
};

WindowGui* Gui(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w ? static_cast<WindowGui*>(w->native) : nullptr;
}

HWND gFocus = nullptr;
HWND gCapture = nullptr;
HWND gMouseWindow = nullptr;  // the window the pointer was last seen over
HWND gActive = nullptr;
POINT gCursor{0, 0};
bool gCursorKnown = false;
UINT gButtons = 0;                 // MK_ flags of buttons held
std::array<uint8_t, 256> gKeys{};  // bit 7 down, bit 0 toggled
// Keyboard messages posted and not yet taken, and the modifiers of the last one taken (or of the moment before the
// first of them was posted): while some wait, GetKeyState reads the modifiers as of the message being handled.
int gPendingInput = 0;
uint32_t gTakenModifiers = 0;

// A hover request (TME_HOVER) of the window under the pointer: the rest it asks for, when the pointer last came to
// rest and where (screen). One at a time, as only the window under the pointer can be hovered.
struct HoverTrack {
    HWND hwnd = nullptr;
    DWORD time = 0;
    DWORD since = 0;
    POINT at{};
};
HoverTrack gHover;
// Win32's defaults: 400 ms of rest within a 4 x 4 pixel square.
constexpr DWORD kHoverDefaultMs = 400;
constexpr int kHoverSlack = 2;
void CancelHover(HWND hwnd);

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool IsTopLevel(const WindowData& w) {
    return !(w.style & WS_CHILD) || !w.parent;
}

// Input reaches a window only while it and its top-level window are enabled.
bool AcceptsInput(HWND hwnd) {
    if (!IsWindowEnabled(hwnd)) return false;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return !root || IsWindowEnabled(root);
}

UINT Modifiers(Qt::KeyboardModifiers m) {
    UINT k = 0;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

UINT ButtonsFlags(Qt::MouseButtons b) {
    UINT k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    return k;
}

void NoteModifierKeys(Qt::KeyboardModifiers m) {
    auto set = [](int vk, bool down) { gKeys[vk] = static_cast<uint8_t>((gKeys[vk] & 1) | (down ? 0x80 : 0)); };
    set(VK_SHIFT, m & Qt::ShiftModifier);
    set(VK_CONTROL, m & Qt::ControlModifier);
    set(VK_MENU, m & Qt::AltModifier);
}

uint32_t ModifierBits() {
    return ((gKeys[VK_SHIFT] & 0x80) ? 1u : 0u) | ((gKeys[VK_CONTROL] & 0x80) ? 2u : 0u) |
           ((gKeys[VK_MENU] & 0x80) ? 4u : 0u);
}

void NoteButtons(UINT buttons) {
    gButtons = buttons;
    auto set = [](int vk, bool down) { gKeys[vk] = static_cast<uint8_t>((gKeys[vk] & 1) | (down ? 0x80 : 0)); };
    set(VK_LBUTTON, buttons & MK_LBUTTON);
    set(VK_RBUTTON, buttons & MK_RBUTTON);
    set(VK_MBUTTON, buttons & MK_MBUTTON);
}

void SchedulePaint(HWND hwnd);
void PaintNow(HWND hwnd);
std::shared_ptr<VxSurface> FittedSurface(HWND hwnd);
bool AwaitsRepaint(HWND hwnd);
void MouseInput(HWND hwnd, QEvent::Type type, Qt::MouseButton button, QPoint windowPos, UINT keys);
void KeyInput(HWND hwnd, QKeyEvent* e);
POINT ScreenOf(HWND hwnd, QPoint windowPos);
void TextInput(HWND hwnd, const QString& text, bool alt, TypedCharTarget to = TypedCharTarget::Window);

int VirtualKeyOf(int key, Qt::KeyboardModifiers mods);
void NoteActivation(HWND hwnd, bool active, WORD how, HWND other);

class VxWidget : public QWidget {
  public:
    VxWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(true);  // whether a drop is taken is the registered target's answer
    }
    HWND hwnd_;
    int busy_ = 0;
    bool deletePending_ = false;

  protected:
    bool event(QEvent* e) override {
        ++busy_;
        bool r;
        if (e->type() == kPaintPass) {
            if (auto* g = Gui(hwnd_)) g->paintQueued = false;
            if (hwnd_) PaintNow(hwnd_);
            r = true;
        } else if (!hwnd_) {
            r = QWidget::event(e);
        } else {
            switch (e->type()) {
                case QEvent::WindowActivate:
                case QEvent::WindowDeactivate: {
                    bool active = e->type() == QEvent::WindowActivate;
                    // Windows that never activate (popup menus) leave the active window and the focus alone.
                    if (auto w = VxFindWindowData(hwnd_); w && (w->exStyle & WS_EX_NOACTIVATE)) {
                        r = true;
                        break;
                    }
                    NoteActivation(hwnd_, active, WA_ACTIVE, gActive);
                    r = true;
                    break;
                }
                case QEvent::Leave:
                    if (auto* g = Gui(hwnd_); g && g->trackLeave && !g->drag) {
                        g->trackLeave = false;
                        PostMessageA(hwnd_, WM_MOUSELEAVE, 0, 0);
                    }
                    CancelHover(hwnd_);
                    if (gMouseWindow == hwnd_) gMouseWindow = nullptr;
                    r = true;
                    break;
                default:
                    r = QWidget::event(e);
                    break;
            }
        }
        --busy_;
        if (busy_ == 0 && deletePending_) deleteLater();
        return r;
    }
    void paintEvent(QPaintEvent* e) override {
        // A window shown again after its image went keeps what the screen showed there until its own paint, which
        // is on its way: a blank image in between would flash.
        if (AwaitsRepaint(hwnd_)) return;
        auto surface = FittedSurface(hwnd_);
        if (!surface) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Each rectangle is copied under a clip of its own: under the paint's whole region (rows apart, as a quote
        // feed leaves it) Qt copies span by span and hands the spans to its helper threads, waking them every frame.
        for (const QRect& r : e->region()) {
            p.setClipRect(r);
            p.drawImage(r, *surface->image, r);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        MouseInput(hwnd_, QEvent::MouseButtonPress, e->button(), e->position().toPoint(),
                   Modifiers(e->modifiers()) | ButtonsFlags(e->buttons()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        MouseInput(hwnd_, QEvent::MouseButtonRelease, e->button(), e->position().toPoint(),
                   Modifiers(e->modifiers()) | ButtonsFlags(e->buttons()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        MouseInput(hwnd_, QEvent::MouseButtonDblClick, e->button(), e->position().toPoint(),
                   Modifiers(e->modifiers()) | ButtonsFlags(e->buttons()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        MouseInput(hwnd_, QEvent::MouseMove, Qt::NoButton, e->position().toPoint(),
                   Modifiers(e->modifiers()) | ButtonsFlags(e->buttons()));
    }
    void wheelEvent(QWheelEvent* e) override {
        HWND target = gFocus && IsWindow(gFocus) ? gFocus : hwnd_;
        if (!AcceptsInput(target)) return;
        QPoint g = e->globalPosition().toPoint();
        int delta = e->angleDelta().y();
        if (delta == 0) return;
        UINT keys = Modifiers(e->modifiers()) | ButtonsFlags(e->buttons());
        PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<short>(delta)), MAKELPARAM(g.x(), g.y()));
    }
    // Text dragged in from another program goes to the drop target registered for this window or a parent.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (!hwnd_ || !e->mimeData() || !e->mimeData()->hasText() || !VxAcceptsDrops(hwnd_)) {
            e->ignore();
            return;
        }
        QString text = e->mimeData()->text();
        std::string gbk = VxUtf16ToGbk(
            std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
        AnswerDrag(e, VxForeignDragEnter(hwnd_, gbk, DropKeys(e), DropPoint(e)));
    }
    void dragMoveEvent(QDragMoveEvent* e) override { AnswerDrag(e, VxForeignDragOver(DropKeys(e), DropPoint(e))); }
    void dragLeaveEvent(QDragLeaveEvent*) override { VxForeignDragLeave(); }
    void dropEvent(QDropEvent* e) override { AnswerDrag(e, VxForeignDrop(DropKeys(e), DropPoint(e))); }
    void keyPressEvent(QKeyEvent* e) override { KeyInput(hwnd_, e); }
    void keyReleaseEvent(QKeyEvent* e) override { KeyInput(hwnd_, e); }
    void inputMethodEvent(QInputMethodEvent* e) override {
        if (!e->commitString().isEmpty()) TextInput(hwnd_, e->commitString(), false);
        e->accept();
    }
    void focusInEvent(QFocusEvent*) override {
        if (gFocus != hwnd_ && IsWindow(hwnd_) && AcceptsInput(hwnd_)) SetFocus(hwnd_);
    }
    void focusOutEvent(QFocusEvent*) override {}
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (IsWindow(hwnd_)) PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void moveEvent(QMoveEvent*) override { SyncFromQt(); }
    void resizeEvent(QResizeEvent*) override { SyncFromQt(); }

  private:
    static DWORD DropKeys(const QDropEvent* e) {
        DWORD keys = Modifiers(e->modifiers()) | ButtonsFlags(e->buttons());
        if (e->modifiers() & Qt::AltModifier) keys |= 0x20;  // MK_ALT
        return keys;
    }
    POINT DropPoint(const QDropEvent* e) const { return ScreenOf(hwnd_, e->position().toPoint()); }
    static void AnswerDrag(QDropEvent* e, DWORD effect) {
        if (effect) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    // A top-level window moved or sized by the window manager: the window takes the new rectangle.
    void SyncFromQt() {
        if (!isWindow() || !hwnd_) return;
        auto w = VxFindWindowData(hwnd_);
        if (!w) return;
        QRect g = geometry();
        RECT r = w->rect;
        if (g.x() == r.left && g.y() == r.top && g.width() == Width(r) && g.height() == Height(r)) return;
        SetWindowPos(hwnd_, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

// ---- widgets for windows ----

// The offscreen platform stacks nothing; asking it to raise a window only makes it complain.
bool Offscreen() {
    return QGuiApplication::platformName() == u"offscreen";
}

// ---- stacking of top-level windows ----
// On Windows a window that stays on top stays over every other, and a dialog stays over the window it was opened
// from; without a window manager nothing keeps them there, so the layer stacks them again itself each time it
// brings a top-level window up.

std::vector<HWND> gStacking;                   // top-level windows the layer stacked, bottom first
std::unordered_map<HWND, HWND> gModalOpeners;  // a modal form's window and the one it was opened from

// The window a top-level window stays over: a modal form's opener, else its owner; none for a window that stays on
// top owned by one that does not, which stays over them all instead.
HWND StackedOver(const WindowData& w, int depth = 0);
bool StaysOnTop(const WindowData& w, int depth = 0) {
    if (w.exStyle & WS_EX_TOPMOST) return true;
    if (depth > 16) return false;
    HWND over = StackedOver(w, depth);
    auto o = over ? VxFindWindowData(over) : nullptr;
    return o && StaysOnTop(*o, depth + 1);
}
HWND StackedOver(const WindowData& w, int depth) {
    HWND over = w.owner;
    if (auto it = gModalOpeners.find(w.hwnd); it != gModalOpeners.end()) over = it->second;
    auto o = over && over != w.hwnd ? VxFindWindowData(over) : nullptr;
    if (!o || !IsTopLevel(*o) || o->destroying) return nullptr;
    if ((w.exStyle & WS_EX_TOPMOST) && !StaysOnTop(*o, depth + 1)) return nullptr;
    return over;
}

// The order the top-level windows keep with hwnd brought up: the windows that stay on top over the others, each
// window under those stacked over it, and otherwise the order they were brought up in.
std::vector<HWND> StackingWith(HWND hwnd) {
    std::erase_if(gStacking, [](HWND h) {
        auto w = VxFindWindowData(h);
        return !w || !IsTopLevel(*w) || w->destroying;
    });
    std::erase(gStacking, hwnd);
    gStacking.push_back(hwnd);
    std::vector<HWND> order;
    std::vector<HWND> placed;
    std::function<void(HWND, int)> place = [&](HWND h, int depth) {
        if (depth > 16 || std::find(placed.begin(), placed.end(), h) != placed.end()) return;
        placed.push_back(h);
        order.push_back(h);
        for (HWND above : gStacking) {
            auto a = VxFindWindowData(above);
            if (a && StackedOver(*a) == h) place(above, depth + 1);
        }
    };
    for (bool onTop : {false, true})
        for (HWND h : gStacking) {
            auto w = VxFindWindowData(h);
            if (w && !StackedOver(*w) && StaysOnTop(*w) == onTop) place(h, 0);
        }
    // A window stacked over one caught in a loop of openers keeps its place at the top.
    for (HWND h : gStacking)
        if (std::find(placed.begin(), placed.end(), h) == placed.end()) order.push_back(h);
    return order;
}

// Brings a top-level window up, then those that stay over it back over it, in their order.
void RaiseTopLevel(HWND hwnd) {
    if (Offscreen()) return;
    std::vector<HWND> order = StackingWith(hwnd);
    gStacking = order;
    bool raising = false;
    for (HWND h : order) {
        raising = raising || h == hwnd;
        if (!raising) continue;
        auto w = VxFindWindowData(h);
        auto* g = w ? static_cast<WindowGui*>(w->native) : nullptr;
        if (!g || !g->widget || (h != hwnd && (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)))) continue;
        g->widget->raise();
    }
}

void LowerTopLevel(HWND hwnd) {
    std::erase(gStacking, hwnd);
    gStacking.insert(gStacking.begin(), hwnd);
}

Qt::WindowFlags TopLevelFlags(const WindowData& w) {
    Qt::WindowFlags f = Qt::Window;
    bool framed = (w.style & WS_CAPTION) == WS_CAPTION;
    if ((w.exStyle & WS_EX_TOOLWINDOW) && !Offscreen()) f = Qt::Tool;
    if (!framed) f |= Qt::FramelessWindowHint;
    if ((w.exStyle & WS_EX_TOPMOST) && !Offscreen()) f |= Qt::WindowStaysOnTopHint;
    if ((w.exStyle & WS_EX_NOACTIVATE) && !Offscreen()) f |= Qt::WindowDoesNotAcceptFocus;
    return f;
}

QWidget* ParentWidget(const WindowData& w) {
    if (IsTopLevel(w)) return nullptr;
    auto* g = Gui(w.parent);
    return g ? g->widget.data() : nullptr;
}

// Where the widget sits: a child inside its parent's widget (which covers the parent's whole window), a
// top-level window on the screen.
QRect WidgetGeometry(const WindowData& w) {
    QRect r = ToQRect(w.rect);
    if (!IsTopLevel(w))
        if (auto p = VxFindWindowData(w.parent)) r.translate(p->client.left, p->client.top);
    return r;
}

void ResizeSurface(WindowGui& g, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (g.surface && g.surface->width == width && g.surface->height == height) return;
    auto next = VxMakeSurface(width, height, 4, false);
    if (!next) return;
    QPainter p(next->image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    int keptWidth = 0, keptHeight = 0;
    if (g.surface) {
        // Keep what was painted where it still fits; the rest is painted on the next WM_PAINT.
        VxEndSurfacePainter(*g.surface);
        p.drawImage(0, 0, *g.surface->image);
        keptWidth = std::min(width, g.surface->width);
        keptHeight = std::min(height, g.surface->height);
    }
    p.fillRect(QRect(keptWidth, 0, width - keptWidth, keptHeight), Qt::white);
    p.fillRect(QRect(0, keptHeight, width, height - keptHeight), Qt::white);
    p.end();
    g.surface = next;
}

// The backing image takes the window's size when something paints on it or shows it, not at every move and size
// of a layout: a window sized many times before it paints makes one image.
std::shared_ptr<VxSurface> FittedSurface(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    auto* g = w ? static_cast<WindowGui*>(w->native) : nullptr;
    if (!g) return nullptr;
    ResizeSurface(*g, Width(w->rect), Height(w->rect));
    if (g->surface) g->imageLetGo = false;
    return g->surface;
}

// A window out of sight keeps no backing image: hidden dialogs, pages under another page and closed pop-ups each
// held one for the window's life. Showing a window paints it and its shown children whole, as at its first show.
void LetGoOfImages(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    if (auto* g = static_cast<WindowGui*>(w->native); g && g->surface) {
        VxEndSurfacePainter(*g->surface);
        g->surface.reset();
        g->imageLetGo = true;
    }
    for (HWND c : w->children) LetGoOfImages(c);
}

bool AwaitsRepaint(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    auto* g = w ? static_cast<WindowGui*>(w->native) : nullptr;
    return g && g->imageLetGo && !g->surface && w->redraw && !g->update.isEmpty();
}

void ApplyGeometry(WindowData& w) {
    auto* g = static_cast<WindowGui*>(w.native);
    if (!g || !g->widget) return;
    QRect r = WidgetGeometry(w);
    if (g->widget->geometry() != r) g->widget->setGeometry(r);
}

void ApplyVisibility(WindowData& w) {
    auto* g = static_cast<WindowGui*>(w.native);
    if (!g || !g->widget) return;
    bool visible = w.style & WS_VISIBLE;
    if (visible && (w.style & WS_MINIMIZE) && IsTopLevel(w)) {
        g->widget->showMinimized();
    } else if (visible) {
        if (g->widget->isMinimized()) g->widget->showNormal();
        const bool shown = g->widget->isVisible();
        g->widget->setVisible(true);
        // A window that comes up comes up in its place: under the windows that stay on top, over its opener.
        if (!shown && IsTopLevel(w)) RaiseTopLevel(w.hwnd);
    } else {
        g->widget->setVisible(false);
    }
}

class WidgetBackend : public VxWindowBackend {
  public:
    void WindowCreated(WindowData& w) override {
        if (!VxHasApplication() || !VxIsGuiThread()) return;  // windows of other threads are message-only
        auto* g = new WindowGui;
        w.native = g;
        auto* widget = new VxWidget(w.hwnd, ParentWidget(w));
        g->widget = widget;
        if (IsTopLevel(w)) widget->setWindowFlags(TopLevelFlags(w));
        // Qt shows a child with its parent unless it was hidden explicitly; a child made without WS_VISIBLE
        // stays hidden until it is shown.
        else if (!(w.style & WS_VISIBLE))
            widget->setVisible(false);
        ApplyGeometry(w);
    }
    void WindowDestroyed(WindowData& w) override {
        gModalOpeners.erase(w.hwnd);
        std::erase(gStacking, w.hwnd);
        auto* g = static_cast<WindowGui*>(w.native);
        if (!g) return;
        w.native = nullptr;
        if (VxWidget* widget = g->widget) {
            widget->hide();
            widget->hwnd_ = nullptr;
            // Child widgets of windows that were moved under this one by Qt stay alive on their own.
            for (QObject* o : widget->children())
                if (auto* cw = dynamic_cast<VxWidget*>(o); cw && cw->hwnd_) cw->setParent(nullptr);
            if (widget->busy_)
                widget->deletePending_ = true;
            else
                delete widget;
        }
        delete g;
    }
    void GeometryChanged(WindowData& w, bool sized) override {
        ApplyGeometry(w);
        if (sized)
            for (HWND c : w.children)
                if (auto cd = VxFindWindowData(c)) ApplyGeometry(*cd);
    }
    void VisibilityChanged(WindowData& w) override {
        ApplyVisibility(w);
        if (!(w.style & WS_VISIBLE)) LetGoOfImages(w.hwnd);
    }
    void ParentChanged(WindowData& w) override {
        auto* g = static_cast<WindowGui*>(w.native);
        if (!g || !g->widget) return;
        if (IsTopLevel(w))
            g->widget->setParent(nullptr, TopLevelFlags(w));
        else
            g->widget->setParent(ParentWidget(w), Qt::Widget);
        ApplyGeometry(w);
        ApplyVisibility(w);
    }
    void StyleChanged(WindowData& w) override {
        auto* g = static_cast<WindowGui*>(w.native);
        if (!g || !g->widget) return;
        // WS_CHILD set or cleared on a window that already has its parent moves it into or out of that parent.
        if (IsTopLevel(w) != g->widget->isWindow()) {
            ParentChanged(w);
            return;
        }
        if (!IsTopLevel(w)) return;
        Qt::WindowFlags f = TopLevelFlags(w);
        if (g->widget->windowFlags() != f) {
            g->widget->setWindowFlags(f);
            ApplyGeometry(w);
            ApplyVisibility(w);
        }
    }
    void ZOrderChanged(WindowData& w, HWND insertAfter) override {
        auto* g = static_cast<WindowGui*>(w.native);
        if (!g || !g->widget) return;
        if (insertAfter == HWND_BOTTOM) {
            g->widget->lower();
            if (IsTopLevel(w)) LowerTopLevel(w.hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            if (IsTopLevel(w)) {
                StyleChanged(w);
                RaiseTopLevel(w.hwnd);
            } else {
                g->widget->raise();
            }
        } else if (auto* other = Gui(insertAfter); other && other->widget) {
            g->widget->stackUnder(other->widget);
        }
    }
};

WidgetBackend gBackend;
struct Registrar {
    Registrar() { VxSetWindowBackend(&gBackend); }
} gRegistrar;

// ---- painting ----

// The frame tick: a window paints at most once a frame and what windows painted into their backing images reaches
// the screen at most once a frame, however often they change (a quote feed changes a row hundreds of times a
// second); one timer serves every window, so a busy frame costs one wake. A window that has been quiet for a frame
// paints and shows at once. Thirty frames a second: each frame's paint and hand-over to the display server cost
// more than the figures it shows are worth at sixty.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr QEvent::Type kShowPass = static_cast<QEvent::Type>(QEvent::User + 885);
using SteadyTime = std::chrono::steady_clock::time_point;

std::vector<HWND> gPaintWaiting;  // windows whose paint waits for the tick
std::vector<HWND> gShowing;       // windows with a shown area waiting for the tick
bool gShowWaiting = false;        // a tick or a show pass will hand gShowing to the screen
SteadyTime gLastFrame;

void ShowOnScreen() {
    gShowWaiting = false;
    gLastFrame = std::chrono::steady_clock::now();
    std::vector<HWND> windows;
    windows.swap(gShowing);
    for (HWND hwnd : windows) {
        auto* g = Gui(hwnd);
        if (!g) continue;
        g->showQueued = false;
        for (const QRect& r : g->shown) g->shownPixels += uint64_t(r.width()) * uint64_t(r.height());
        if (g->widget && !g->shown.isEmpty()) g->widget->update(g->shown);
        g->shown = QRegion();
    }
}

// Painting waits behind posted messages and input, as WM_PAINT does.
void PostPaintPass(HWND hwnd) {
    if (auto* g = Gui(hwnd); g && g->widget)
        QCoreApplication::postEvent(g->widget, new QEvent(kPaintPass), Qt::LowEventPriority);
}

void FrameTick();

class FrameClock : public QObject {
  public:
    FrameClock() : QObject(qApp) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            armed_ = false;
            FrameTick();
        });
    }
    // The next tick comes no later than due.
    void Arm(SteadyTime due) {
        if (armed_ && due_ <= due) return;
        armed_ = true;
        due_ = due;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        timer_.start(int(std::max<int64_t>(0, wait.count())));
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != kShowPass) return QObject::event(e);
        ShowOnScreen();
        return true;
    }

  private:
    QTimer timer_;
    bool armed_ = false;
    SteadyTime due_;
};

FrameClock* TheFrameClock() {
    static QPointer<FrameClock> clock;
    if (!clock) clock = new FrameClock();
    return clock;
}

void FrameTick() {
    const SteadyTime now = std::chrono::steady_clock::now();
    // A window due within a millisecond paints with this frame rather than waking the loop again.
    const SteadyTime ready = now + std::chrono::milliseconds(1);
    std::vector<HWND> waiting, later;
    waiting.swap(gPaintWaiting);
    bool posted = false;
    SteadyTime next = SteadyTime::max();
    for (HWND hwnd : waiting) {
        auto* g = Gui(hwnd);
        if (!g || !g->widget) continue;
        const SteadyTime due = g->lastPaint + kFrameInterval;
        if (due <= ready) {
            PostPaintPass(hwnd);
            posted = true;
        } else {
            later.push_back(hwnd);
            next = std::min(next, due);
        }
    }
    gPaintWaiting = std::move(later);
    if (!gPaintWaiting.empty()) TheFrameClock()->Arm(next);
    if (posted) {
        // The frame goes to the screen once the paints just queued have run.
        gShowWaiting = true;
        QCoreApplication::postEvent(TheFrameClock(), new QEvent(kShowPass), Qt::LowEventPriority);
    } else if (gShowWaiting) {
        ShowOnScreen();
    }
}

void SchedulePaint(HWND hwnd) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget || g->paintQueued) return;
    g->paintQueued = true;
    const SteadyTime due = g->lastPaint + kFrameInterval;
    if (std::chrono::steady_clock::now() >= due) {
        PostPaintPass(hwnd);
        return;
    }
    // What is invalidated until the tick joins the update region, so a burst of changes costs one paint.
    gPaintWaiting.push_back(hwnd);
    TheFrameClock()->Arm(due);
}

void PaintNow(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    auto* g = Gui(hwnd);
    if (!w || !g || !w->redraw || !IsWindowVisible(hwnd)) return;
    bool framed = w->client.left > 0 || w->client.top > 0 || w->client.right < Width(w->rect) ||
                  w->client.bottom < Height(w->rect);
    if (g->frameDirty) {
        g->frameDirty = false;
        if (framed) VxCallWindow(hwnd, WM_NCPAINT, 1, 0);
        if (auto* again = Gui(hwnd); again && again->widget) again->widget->update();
    }
    g = Gui(hwnd);
    if (!g || g->update.isEmpty()) return;
    g->lastPaint = std::chrono::steady_clock::now();
    ++g->paints;
    VxCallWindow(hwnd, WM_PAINT, 0, 0);
    // A window procedure that never called BeginPaint is not asked again for the same area.
    if (auto* after = Gui(hwnd)) {
        after->update = QRegion();
        after->erase = false;
    }
}

void AddUpdate(HWND hwnd, const QRegion& windowRegion, bool erase) {
    auto w = VxFindWindowData(hwnd);
    auto* g = Gui(hwnd);
    if (!w || !g) return;
    QRegion r = windowRegion & ToQRect(w->client);
    if (r.isEmpty()) return;
    g->update |= r;
    if (erase) g->erase = true;
    SchedulePaint(hwnd);
}

QRegion ClientRegion(HWND hwnd, const RECT* clientRect) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return QRegion();
    RECT r = clientRect ? *clientRect : RECT{0, 0, Width(w->client), Height(w->client)};
    return QRegion(ToQRect(r).translated(w->client.left, w->client.top));
}

// ---- frame drags ----

void StartDrag(HWND hwnd, int hit, POINT screen) {
    auto w = VxFindWindowData(hwnd);
    auto* g = Gui(hwnd);
    if (!w || !g || g->drag) return;
    g->drag = true;
    g->frame.hit = hit;
    g->frame.start = screen;
    g->frame.startRect = w->rect;
    VxQueryMinMax(hwnd, g->frame.limits);
    if (IsWindow(hwnd)) VxCallWindow(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

void EndDrag(HWND hwnd) {
    auto* g = Gui(hwnd);
    if (!g || !g->drag) return;
    g->drag = false;
    VxCallWindow(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Moves or sizes the window for the pointer at screen; the limits of WM_GETMINMAXINFO hold for sizes, and
// WM_WINDOWPOSCHANGING sees every step.
void DragTo(HWND hwnd, POINT screen) {
    auto* g = Gui(hwnd);
    if (!g || !g->drag) return;
    const FrameDrag& f = g->frame;
    int dx = screen.x - f.start.x, dy = screen.y - f.start.y;
    RECT r = f.startRect;
    if (f.hit == HTCAPTION) {
        OffsetRect(&r, dx, dy);
        SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    bool left = f.hit == HTLEFT || f.hit == HTTOPLEFT || f.hit == HTBOTTOMLEFT;
    bool right = f.hit == HTRIGHT || f.hit == HTTOPRIGHT || f.hit == HTBOTTOMRIGHT;
    bool top = f.hit == HTTOP || f.hit == HTTOPLEFT || f.hit == HTTOPRIGHT;
    bool bottom = f.hit == HTBOTTOM || f.hit == HTBOTTOMLEFT || f.hit == HTBOTTOMRIGHT;
    if (left) r.left += dx;
    if (right) r.right += dx;
    if (top) r.top += dy;
    if (bottom) r.bottom += dy;
    auto clampSize = [](LONG size, LONG lo, LONG hi) { return std::clamp(size, lo, std::max(lo, hi)); };
    int width = clampSize(Width(r), f.limits.ptMinTrackSize.x, f.limits.ptMaxTrackSize.x);
    int height = clampSize(Height(r), f.limits.ptMinTrackSize.y, f.limits.ptMaxTrackSize.y);
    if (left)
        r.left = r.right - width;
    else
        r.right = r.left + width;
    if (top)
        r.top = r.bottom - height;
    else
        r.bottom = r.top + height;
    SetWindowPos(hwnd, nullptr, r.left, r.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsMoveOrSizeHit(int hit) {
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT);
}

// ---- activation ----

// The window becomes the active one, or stops being it, and is told so once: a window the layer activated for
// a synthesized click is not told again when the window system's own notice of it follows.
void NoteActivation(HWND hwnd, bool active, WORD how, HWND other) {
    if (active)
        gActive = hwnd;
    else if (gActive == hwnd)
        gActive = nullptr;
    auto* g = Gui(hwnd);
    if (g && g->shownActive == active) return;
    if (g) g->shownActive = active;
    SendMessageA(hwnd, WM_NCACTIVATE, active, 0);
    if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_ACTIVATE, active ? how : WA_INACTIVE, reinterpret_cast<LPARAM>(active ? other : nullptr));
}

// ---- mouse ----

POINT ScreenOf(HWND hwnd, QPoint windowPos) {
    POINT o = VxWindowOriginOnScreen(hwnd);
    return POINT{o.x + windowPos.x(), o.y + windowPos.y()};
}

UINT HeldKeys() {
    return gButtons | ((gKeys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0) | ((gKeys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
}

// The rest is measured on the tick count, so a test that sets the clock decides when it is over; the check runs on
// a short real-time timer while a request waits.
QTimer& HoverTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setInterval(15);
        QObject::connect(t, &QTimer::timeout, [] {
            HWND hwnd = gHover.hwnd;
            if (!hwnd || !IsWindow(hwnd) || gMouseWindow != hwnd) {
                gHover.hwnd = nullptr;
                HoverTimer().stop();
                return;
            }
            if (GetTickCount() - gHover.since < gHover.time) return;
            // One notice per request, as Win32 ends hover tracking when it posts WM_MOUSEHOVER.
            gHover.hwnd = nullptr;
            HoverTimer().stop();
            POINT c = gCursor;
            ScreenToClient(hwnd, &c);
            PostMessageA(hwnd, WM_MOUSEHOVER, HeldKeys(), MAKELPARAM(c.x, c.y));
        });
        return t;
    }();
    return *timer;
}

void CancelHover(HWND hwnd) {
    if (gHover.hwnd != hwnd) return;
    gHover.hwnd = nullptr;
    HoverTimer().stop();
}

// A move beyond the hover square starts the rest again from there.
void RestartHoverOnMove(HWND hwnd) {
    if (gHover.hwnd != hwnd) return;
    if (std::abs(gCursor.x - gHover.at.x) <= kHoverSlack && std::abs(gCursor.y - gHover.at.y) <= kHoverSlack) return;
    gHover.at = gCursor;
    gHover.since = GetTickCount();
}

void TrackHover(HWND hwnd) {
    if (gMouseWindow == hwnd) {
        RestartHoverOnMove(hwnd);
        return;
    }
    HWND old = gMouseWindow;
    gMouseWindow = hwnd;
    CancelHover(old);
    if (auto* g = Gui(old); g && g->trackLeave) {
        g->trackLeave = false;
        PostMessageA(old, WM_MOUSELEAVE, 0, 0);
    }
}

UINT ClientMessage(QEvent::Type type, Qt::MouseButton button, bool dblclks) {
    int base = button == Qt::RightButton    ? WM_RBUTTONDOWN
               : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                            : WM_LBUTTONDOWN;
    switch (type) {
        case QEvent::MouseButtonPress:
            return base;
        case QEvent::MouseButtonRelease:
            return base + 1;
        case QEvent::MouseButtonDblClick:
            return dblclks ? base + 2 : base;
        default:
            return WM_MOUSEMOVE;
    }
}

void MouseInput(HWND hwnd, QEvent::Type type, Qt::MouseButton button, QPoint windowPos, UINT keys) {
    if (!hwnd || !IsWindow(hwnd)) return;
    POINT screen = ScreenOf(hwnd, windowPos);
    VxNoteUserInput();
    // A confined pointer that left its rectangle is put back, and the message reports where it now is.
    if (VxClampToCursorClip(screen)) {
        QCursor::setPos(screen.x, screen.y);
        POINT origin = ScreenOf(hwnd, QPoint(0, 0));
        windowPos = QPoint(screen.x - origin.x, screen.y - origin.y);
    }
    gCursor = screen;
    gCursorKnown = true;
    NoteButtons(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
    gKeys[VK_SHIFT] = static_cast<uint8_t>((gKeys[VK_SHIFT] & 1) | ((keys & MK_SHIFT) ? 0x80 : 0));
    gKeys[VK_CONTROL] = static_cast<uint8_t>((gKeys[VK_CONTROL] & 1) | ((keys & MK_CONTROL) ? 0x80 : 0));
    if (VxDragMouseInput(screen, keys)) return;
    auto* g = Gui(hwnd);
    // A frame the layer is moving or sizing takes the pointer until the button is let go.
    if (g && g->drag) {
        if (type == QEvent::MouseMove) DragTo(hwnd, screen);
        if (type == QEvent::MouseButtonRelease && button == Qt::LeftButton) EndDrag(hwnd);
        return;
    }
    // A scroll bar held with the left button takes the pointer until the button is let go.
    if (VxScrollTrackInput(ClientMessage(type, button, false), screen)) return;
    HWND target = hwnd;
    if (gCapture && IsWindow(gCapture)) target = gCapture;
    if (!AcceptsInput(target)) return;
    if (type == QEvent::MouseMove) TrackHover(target);
    if (target != hwnd || gCapture == hwnd) {
        // Captured input is client input of the capturing window, wherever the pointer is.
        POINT c = screen;
        ScreenToClient(target, &c);
        auto w = VxFindWindowData(target);
        UINT msg = ClientMessage(type, button, w && (w->cls->wc.style & CS_DBLCLKS));
        PostMessageA(target, msg, keys, MAKELPARAM(c.x, c.y));
        return;
    }
    int hit = static_cast<int>(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    if (!IsWindow(hwnd)) return;
    UINT clientMsg = ClientMessage(type, button, false);
    if (type != QEvent::MouseButtonRelease)
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, clientMsg));
    if (!IsWindow(hwnd)) return;
    auto w = VxFindWindowData(hwnd);
    // A press in a child window asks it (and through it its parents) whether the click activates and goes on;
    // an MDI child comes to the top of its client this way.
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseMove && !IsTopLevel(*w)) {
        LRESULT answer = SendMessageA(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(GetAncestor(hwnd, GA_ROOT)),
                                      MAKELPARAM(hit, clientMsg));
        if (!IsWindow(hwnd) || answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return;
    }
    if (hit == HTCLIENT) {
        POINT c = screen;
        ScreenToClient(hwnd, &c);
        UINT msg = ClientMessage(type, button, w->cls->wc.style & CS_DBLCLKS);
        PostMessageA(hwnd, msg, keys, MAKELPARAM(c.x, c.y));
        return;
    }
    if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return;
    UINT msg = ClientMessage(type, button, true) - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    if (type == QEvent::MouseButtonPress && button == Qt::LeftButton && IsMoveOrSizeHit(hit))
        StartDrag(hwnd, hit, screen);
    PostMessageA(hwnd, msg, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
}

// ---- keyboard ----

int VirtualKeyOf(int key, Qt::KeyboardModifiers mods) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Print:
            return VK_SNAPSHOT;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Help:
            return VK_HELP;
        case Qt::Key_Meta:
            return VK_LWIN;
        case Qt::Key_Menu:
            return VK_APPS;
        case Qt::Key_Asterisk:
            return (mods & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
        case Qt::Key_Plus:
            return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Minus:
            return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Period:
            return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
        case Qt::Key_Slash:
            return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return VK_OEM_1;
        case Qt::Key_Equal:
            return VK_OEM_PLUS;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return VK_OEM_COMMA;
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
        case Qt::Key_Greater:
            return VK_OEM_PERIOD;
        case Qt::Key_Question:
            return VK_OEM_2;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return VK_OEM_3;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return VK_OEM_4;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return VK_OEM_5;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return VK_OEM_6;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// Set-1 scan codes for the keys whose lParam the system reads.
int ScanCodeOf(int vk) {
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
        case VK_ESCAPE:
            return 0x01;
        case VK_BACK:
            return 0x0E;
        case VK_TAB:
            return 0x0F;
        case VK_RETURN:
            return 0x1C;
        case VK_CONTROL:
            return 0x1D;
        case VK_SHIFT:
            return 0x2A;
        case VK_MENU:
            return 0x38;
        case VK_SPACE:
            return 0x39;
        case VK_F11:
            return 0x57;
        case VK_F12:
            return 0x58;
        case VK_HOME:
            return 0x47;
        case VK_UP:
            return 0x48;
        case VK_PRIOR:
            return 0x49;
        case VK_LEFT:
            return 0x4B;
        case VK_RIGHT:
            return 0x4D;
        case VK_END:
            return 0x4F;
        case VK_DOWN:
            return 0x50;
        case VK_NEXT:
            return 0x51;
        case VK_INSERT:
            return 0x52;
        case VK_DELETE:
            return 0x53;
        default:
            return 0;
    }
}

// Keypad keys by their place: 0..9 the digit keys, 10 the point. Qt names them by what they typed (a digit with
// NumLock on, Home, End … with it off), so both spellings lead to the same place.
constexpr int kKeypadPoint = 10;
constexpr int kKeypadScanCodes[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};

int KeypadPosition(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    switch (key) {
        case Qt::Key_Insert:
            return 0;
        case Qt::Key_End:
            return 1;
        case Qt::Key_Down:
            return 2;
        case Qt::Key_PageDown:
            return 3;
        case Qt::Key_Left:
            return 4;
        case Qt::Key_Clear:
            return 5;
        case Qt::Key_Right:
            return 6;
        case Qt::Key_Home:
            return 7;
        case Qt::Key_Up:
            return 8;
        case Qt::Key_PageUp:
            return 9;
        case Qt::Key_Delete:
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return kKeypadPoint;
        default:
            return -1;
    }
}

int KeypadVirtualKey(int position, bool numLock) {
    static constexpr int kNavigation[11] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,  VK_CLEAR,
                                            VK_RIGHT,  VK_HOME, VK_UP,   VK_PRIOR, VK_DELETE};
    if (!numLock) return kNavigation[position];
    return position == kKeypadPoint ? VK_DECIMAL : VK_NUMPAD0 + position;
}

// Where a window system keeps the keyboard's lock state, NumLock's toggled bit follows it; offscreen it is the
// layer's own, flipped by each NumLock press. X is asked from the GUI thread only.
void RefreshNumLock() {
    bool on = false;
    if (!VxIsGuiThread() || !VxReadX11NumLock(on)) return;
    gKeys[VK_NUMLOCK] = static_cast<uint8_t>((gKeys[VK_NUMLOCK] & 0x80) | (on ? 1 : 0));
}

bool IsExtendedKey(int vk) {
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE ||
           vk == VK_NUMLOCK;
}

// Text reaches an ANSI window as GBK: a double-byte character is two WM_CHARs, lead byte first.
void TextInput(HWND hwnd, const QString& text, bool alt, TypedCharTarget to) {
    std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    std::string gbk = VxUtf16ToGbk(wide);
    for (unsigned char c : gbk) VxPostTypedChar(hwnd, alt ? WM_SYSCHAR : WM_CHAR, c, 1, to);
}

HWND KeyboardTarget(HWND hwnd) {
    HWND target = gFocus && IsWindow(gFocus) ? gFocus : hwnd;
    if (HWND menu = VxMenuKeyTarget()) target = menu;
    return target;
}

void KeyInput(HWND hwnd, QKeyEvent* e) {
    HWND target = KeyboardTarget(hwnd);
    if (!IsWindow(target) || !AcceptsInput(target)) return;
    bool down = e->type() == QEvent::KeyPress;
    VxNoteUserInput();
    const uint32_t modifiersBefore = ModifierBits();
    NoteModifierKeys(e->modifiers());
    int vk = VirtualKeyOf(e->key(), e->modifiers());
    bool alt = e->modifiers() & Qt::AltModifier;
    QString text = e->text();
    // A keypad key means a digit with NumLock on and a navigation key with it off, as the keyboard's state says.
    const int keypad = (e->modifiers() & Qt::KeypadModifier) ? KeypadPosition(e->key()) : -1;
    if (keypad >= 0) {
        RefreshNumLock();
        const bool numLock = gKeys[VK_NUMLOCK] & 1;
        vk = KeypadVirtualKey(keypad, numLock);
        text = numLock ? QString(QChar(keypad == kKeypadPoint ? u'.' : char16_t(u'0' + keypad))) : QString();
    }
    if (vk) {
        // X repeats a held key as a release and a press of one time. Windows sends neither the release nor a fresh
        // press, and an order key acts only on a fresh press: a release the toolkit knows for a repeat is dropped,
        // and a press at the very time of the key's last release is a repeat even when the toolkit read the
        // release before the press had arrived.
        if (!down && e->isAutoRepeat()) return;
        static uint64_t releasedAt[256];
        const uint64_t time = e->timestamp();
        const bool repeatedAfterRelease = down && time != 0 && releasedAt[vk & 0xFF] == time;
        if (!down) releasedAt[vk & 0xFF] = time;
        bool wasDown = (gKeys[vk] & 0x80) || repeatedAfterRelease;
        if (down) {
            gKeys[vk] = static_cast<uint8_t>(0x80 | ((gKeys[vk] & 1) ^ 1));
        } else {
            gKeys[vk] = static_cast<uint8_t>(gKeys[vk] & 1);
        }
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
            gKeys[vk] = static_cast<uint8_t>((gKeys[vk] & 1) | (down ? 0x80 : 0));
        if (VxDragKeyInput(vk, down)) return;
        int scan = keypad >= 0 ? kKeypadScanCodes[keypad] : ScanCodeOf(vk);
        if (!scan && e->nativeScanCode() > 8) scan = static_cast<int>(e->nativeScanCode() - 8) & 0xFF;
        LPARAM lp = 1 | (scan << 16);
        if (IsExtendedKey(vk) && keypad < 0) lp |= 1 << 24;  // the keypad's navigation keys are not extended
        bool sys = (alt && vk != VK_CONTROL) || vk == VK_F10 || vk == VK_MENU;
        if (alt) lp |= 1 << 29;
        if (down && (e->isAutoRepeat() || wasDown)) lp |= 1 << 30;
        if (!down) lp |= static_cast<LPARAM>(3u << 30);
        UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        if (VxPostInputMessage(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<DWORD>(lp)),
                               ModifierBits()) &&
            gPendingInput++ == 0)
            gTakenModifiers = modifiersBefore;
    }
    if (down && !text.isEmpty()) {
        if (text.size() == 1 && text[0].unicode() == 0x7F) return;  // Delete types nothing
        TextInput(target, text, alt, vk ? TypedCharTarget::ItsKey : TypedCharTarget::Focus);
    }
}

QPoint WindowPosOfClient(HWND hwnd, int x, int y) {
    auto w = VxFindWindowData(hwnd);
    return w ? QPoint(x + w->client.left, y + w->client.top) : QPoint(x, y);
}

Qt::CursorShape ShapeOf(uintptr_t id) {
    switch (id) {
        case 32513:
            return Qt::IBeamCursor;
        case 32514:
            return Qt::WaitCursor;
        case 32515:
            return Qt::CrossCursor;
        case 32516:
            return Qt::UpArrowCursor;
        case 32640:
        case 32646:
            return Qt::SizeAllCursor;
        case 32642:
            return Qt::SizeFDiagCursor;
        case 32643:
            return Qt::SizeBDiagCursor;
        case 32644:
            return Qt::SizeHorCursor;
        case 32645:
            return Qt::SizeVerCursor;
        case 32648:
            return Qt::ForbiddenCursor;
        case 32649:
            return Qt::PointingHandCursor;
        case 32650:
            return Qt::BusyCursor;
        case 32651:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
    }
}

HCURSOR gCursorHandle = nullptr;

}  // namespace

HWND VxKeyboardTargetNow(HWND posted) {
    if (!VxIsGuiThread()) return posted;
    HWND target = KeyboardTarget(posted);
    // A focus gone or shut off since the key was typed leaves the key where it was typed.
    return IsWindow(target) && AcceptsInput(target) ? target : posted;
}

// ---- the window table's calls into the GUI half ----

void VxInvalidateWindowAll(HWND hwnd, bool frame) {
    auto* g = Gui(hwnd);
    if (!g) return;
    if (frame) g->frameDirty = true;
    AddUpdate(hwnd, ClientRegion(hwnd, nullptr), true);
    SchedulePaint(hwnd);
}

void VxForgetWindowInput(HWND hwnd) {
    if (gFocus == hwnd) gFocus = nullptr;
    if (gCapture == hwnd) {
        gCapture = nullptr;
        if (auto* g = Gui(hwnd); g && g->widget && QWidget::mouseGrabber() == g->widget) g->widget->releaseMouse();
    }
    if (gMouseWindow == hwnd) gMouseWindow = nullptr;
    if (gActive == hwnd) gActive = nullptr;
}

void VxReleaseWindowWidgets() {
    for (HWND h : VxAllWindows())
        if (auto w = VxFindWindowData(h); w && w->native) gBackend.WindowDestroyed(*w);
}

QWidget* VxWindowWidget(HWND hwnd) {
    auto* g = Gui(hwnd);
    return g ? g->widget.data() : nullptr;
}

void VxBeginFrameDrag(HWND hwnd, int hit) {
    if (!(gButtons & MK_LBUTTON)) return;
    StartDrag(hwnd, hit, gCursor);
}

std::shared_ptr<VxSurface> VxWindowSurface(HWND hwnd) {
    return FittedSurface(hwnd);
}

void VxLetGoOfHiddenImage(HWND hwnd) {
    if (IsWindow(hwnd) && !IsWindowVisible(hwnd)) LetGoOfImages(hwnd);
}

std::shared_ptr<VxSurface> VxWindowSurfaceShown(HWND hwnd, RECT area) {
    auto base = FittedSurface(hwnd);
    auto* g = Gui(hwnd);
    if (!base || !base->image || !g || !g->widget || !VxIsGuiThread()) return base;
    bool children = false;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c && !children; c = GetWindow(c, GW_HWNDNEXT))
        children = IsWindowVisible(c) != FALSE;
    QRect r = QRect(area.left, area.top, area.right - area.left, area.bottom - area.top) &
              QRect(0, 0, base->width, base->height);
    if (!children || r.isEmpty()) return base;
    auto shown = VxMakeSurface(base->width, base->height, 4, false);
    if (!shown || !shown->image) return base;
    // The widgets compose the window's image with its children's, as the screen shows them.
    VxEndSurfacePainter(*base);
    QPainter p(shown->image);
    g->widget->render(&p, r.topLeft(), QRegion(r));
    return shown;
}

RECT VxClientInWindow(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w ? w->client : RECT{0, 0, 0, 0};
}

std::shared_ptr<QRegion> VxTakeUpdateRegion(HWND hwnd, bool* erase) {
    auto* g = Gui(hwnd);
    if (erase) *erase = g && g->erase;
    if (!g) return std::make_shared<QRegion>();
    auto r = std::make_shared<QRegion>(g->update);
    g->update = QRegion();
    g->erase = false;
    return r;
}

void VxShowPainted(HWND hwnd, const QRegion* area) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return;
    const QRegion painted = area ? *area : QRegion(g->widget->rect());
    if (!VxIsGuiThread()) {
        g->widget->update(painted);
        return;
    }
    g->shown |= painted;
    if (!g->showQueued) {
        g->showQueued = true;
        gShowing.push_back(hwnd);
    }
    if (gShowWaiting) return;
    if (std::chrono::steady_clock::now() - gLastFrame >= kFrameInterval) {
        ShowOnScreen();
        return;
    }
    gShowWaiting = true;
    TheFrameClock()->Arm(gLastFrame + kFrameInterval);
}

RECT VxScrollWindowPixels(HWND hwnd, int dx, int dy, const RECT& clientArea, bool invalidate, bool erase) {
    auto w = VxFindWindowData(hwnd);
    auto* g = Gui(hwnd);
    if (!w) return RECT{0, 0, 0, 0};
    QRect area = ToQRect(clientArea).translated(w->client.left, w->client.top);
    QRect dest = area.translated(dx, dy) & area;  // what the moved pixels still cover
    if (g) FittedSurface(hwnd);
    if (g && g->surface && !dest.isEmpty()) {
        VxSurface& s = *g->surface;
        VxEndSurfacePainter(s);
        dest &= QRect(0, 0, s.width, s.height);
        if (!dest.isEmpty() &&
            (dest.translated(-dx, -dy) & QRect(0, 0, s.width, s.height)) == dest.translated(-dx, -dy)) {
            size_t bytes = static_cast<size_t>(dest.width()) * s.bpp;
            auto row = [&](int y) { memmove(s.Pixel(dest.left(), y), s.Pixel(dest.left() - dx, y - dy), bytes); };
            if (dy > 0)
                for (int y = dest.bottom(); y >= dest.top(); --y) row(y);
            else
                for (int y = dest.top(); y <= dest.bottom(); ++y) row(y);
        }
    }
    QRegion uncovered = QRegion(area) - QRegion(dest);
    if (g) {
        // The part still to be painted moves with the contents it belongs to.
        QRegion pending = g->update & area;
        g->update = (g->update - area) | (pending.translated(dx, dy) & area);
        if (invalidate) AddUpdate(hwnd, uncovered, erase);
        if (g->widget) g->widget->update(area);
    }
    QRect b = uncovered.boundingRect().translated(-w->client.left, -w->client.top);
    return uncovered.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

// ---- Win32: painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (HWND h : VxAllWindows()) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    if (!IsWindow(hwnd)) return FALSE;
    AddUpdate(hwnd, ClientRegion(hwnd, rect), erase);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    auto r = VxFindGdiObject(region, GdiKind::Region);
    if (!r) return InvalidateRect(hwnd, nullptr, erase);
    auto w = VxFindWindowData(hwnd);
    if (!w) return FALSE;
    AddUpdate(hwnd, r->region->translated(w->client.left, w->client.top), erase);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto* g = Gui(hwnd);
    if (!IsWindow(hwnd)) return FALSE;
    if (!g) return TRUE;
    if (rect)
        g->update -= ClientRegion(hwnd, rect);
    else
        g->update = QRegion();
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    auto* g = Gui(hwnd);
    auto w = VxFindWindowData(hwnd);
    if (!w) return FALSE;
    if (!g || g->update.isEmpty()) {
        if (rect) *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    QRect b = g->update.boundingRect().translated(-w->client.left, -w->client.top);
    if (rect) *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    auto* g = Gui(hwnd);
    if (g && (!g->update.isEmpty() || g->frameDirty)) PaintNow(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    if (!hwnd) return FALSE;
    auto w = VxFindWindowData(hwnd);
    if (!w) return FALSE;
    auto* g = Gui(hwnd);
    if (g) {
        if (flags & RDW_FRAME) g->frameDirty = true;
        if (flags & RDW_INVALIDATE) {
            if (region)
                InvalidateRgn(hwnd, region, flags & RDW_ERASE);
            else
                InvalidateRect(hwnd, rect, flags & RDW_ERASE);
            if ((flags & RDW_FRAME) && !rect && !region) SchedulePaint(hwnd);
        }
        if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    }
    if (flags & RDW_ALLCHILDREN) {
        auto children = w->children;
        for (HWND c : children) RedrawWindow(c, nullptr, nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return TRUE;
}

// ---- Win32: focus, capture, keys, hover ----

HWND SetFocus(HWND hwnd) {
    HWND old = gFocus && IsWindow(gFocus) ? gFocus : nullptr;
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (hwnd == old) return old;
    gFocus = hwnd;
    if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && gFocus == hwnd && IsWindow(hwnd)) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        if (auto* g = Gui(hwnd); g && g->widget && gFocus == hwnd) g->widget->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

HWND GetFocus() {
    return gFocus && IsWindow(gFocus) ? gFocus : nullptr;
}

HWND SetCapture(HWND hwnd) {
    HWND old = gCapture && IsWindow(gCapture) ? gCapture : nullptr;
    if (!IsWindow(hwnd)) return old;
    gCapture = hwnd;
    if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    // Pointer grabs need a window system; offscreen the layer's own routing is all there is.
    if (auto* g = Gui(hwnd); g && g->widget && g->widget->isVisible() && !Offscreen()) g->widget->grabMouse();
    return old;
}

BOOL ReleaseCapture() {
    HWND old = gCapture && IsWindow(gCapture) ? gCapture : nullptr;
    gCapture = nullptr;
    if (old) {
        if (auto* g = Gui(old); g && g->widget && QWidget::mouseGrabber() == g->widget) g->widget->releaseMouse();
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    return gCapture && IsWindow(gCapture) ? gCapture : nullptr;
}

void VxInputMessageTaken(uint32_t modifiers) {
    if (gPendingInput > 0) --gPendingInput;
    gTakenModifiers = modifiers;
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    if (vk == VK_NUMLOCK) RefreshNumLock();
    uint8_t s = gKeys[vk];
    // Keys typed ahead are not yet the state of the message at hand (Ctrl released after Ctrl+1 was queued).
    if (gPendingInput > 0 && VxIsGuiThread()) {
        const uint32_t bit = vk == VK_SHIFT ? 1u : vk == VK_CONTROL ? 2u : vk == VK_MENU ? 4u : 0u;
        if (bit) s = static_cast<uint8_t>((s & 1) | ((gTakenModifiers & bit) ? 0x80 : 0));
    }
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) {
    // The keyboard as it is now, typed-ahead keys included.
    if (vk < 0 || vk > 255) return 0;
    return static_cast<SHORT>((gKeys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (track->dwFlags & TME_QUERY) {
        auto* g = Gui(gMouseWindow);
        const bool leave = g && g->trackLeave;
        const bool hover = gMouseWindow && gHover.hwnd == gMouseWindow;
        track->dwFlags = (leave ? TME_LEAVE : 0) | (hover ? TME_HOVER : 0);
        track->hwndTrack = leave || hover ? gMouseWindow : nullptr;
        track->dwHoverTime = hover ? gHover.time : 0;
        return TRUE;
    }
    auto* g = Gui(track->hwndTrack);
    if (!IsWindow(track->hwndTrack)) return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        if (g && (track->dwFlags & TME_LEAVE)) g->trackLeave = false;
        if (track->dwFlags & TME_HOVER) CancelHover(track->hwndTrack);
        return TRUE;
    }
    // Hover is timed only while the pointer is over the window; the rest starts now, where the pointer is.
    if ((track->dwFlags & TME_HOVER) && gMouseWindow == track->hwndTrack) {
        gHover.hwnd = track->hwndTrack;
        gHover.time = track->dwHoverTime == HOVER_DEFAULT ? kHoverDefaultMs : track->dwHoverTime;
        gHover.since = GetTickCount();
        gHover.at = gCursor;
        HoverTimer().start();
    }
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    // The pointer is already elsewhere: the leave notice comes at once, as Win32 sends it.
    if (gMouseWindow != track->hwndTrack) {
        PostMessageA(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    if (g) g->trackLeave = true;
    return TRUE;
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    return TrackMouseEvent(track);
}

// ---- Win32: cursors ----

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    if (!gCursorKnown && VxHasApplication()) {
        QPoint p = QCursor::pos();
        *point = POINT{p.x(), p.y()};
        return TRUE;
    }
    *point = gCursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    POINT p{x, y};
    VxClampToCursorClip(p);
    x = p.x;
    y = p.y;
    gCursor = POINT{x, y};
    gCursorKnown = true;
    if (VxHasApplication()) QCursor::setPos(x, y);
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;  // the layer has no cursor resources
    auto id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32651) return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = gCursorHandle;
    gCursorHandle = cursor;
    HWND over = gCapture ? gCapture : gMouseWindow;
    if (auto* g = Gui(over); g && g->widget) {
        if (cursor)
            g->widget->setCursor(QCursor(ShapeOf(reinterpret_cast<uintptr_t>(cursor))));
        else
            g->widget->setCursor(QCursor(Qt::BlankCursor));
    }
    return old;
}

HCURSOR GetCursor() {
    return gCursorHandle;
}

int ShowCursor(BOOL show) {
    static int count = 0;
    count += show ? 1 : -1;
    return count;
}

UINT GetDoubleClickTime() {
    return 500;
}

// ---- Win32: activation ----

void VxStackOverOpener(HWND modal, HWND opener) {
    if (!modal) return;
    if (opener && opener != modal && IsWindow(opener)) {
        gModalOpeners[modal] = GetAncestor(opener, GA_ROOT);
        if (IsWindowVisible(modal)) RaiseTopLevel(modal);
    } else {
        gModalOpeners.erase(modal);
    }
}

BOOL SetForegroundWindow(HWND hwnd) {
    auto* g = Gui(GetAncestor(hwnd, GA_ROOT));
    if (!g || !g->widget) return IsWindow(hwnd);
    RaiseTopLevel(GetAncestor(hwnd, GA_ROOT));
    g->widget->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow() {
    return gActive && IsWindow(gActive) ? gActive : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetForegroundWindow();
    SetForegroundWindow(hwnd);
    return old;
}

HWND GetActiveWindow() {
    return GetForegroundWindow();
}

// ---- layer entry points for tests ----

bool VxInjectMouse(HWND hwnd, VxMouseAction action, int button, int x, int y, UINT keys, int wheelDelta) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return false;
    QWidget* widget = g->widget;
    QPoint local = WindowPosOfClient(hwnd, x, y);
    POINT s = ScreenOf(hwnd, local);
    QPointF global(s.x, s.y);
    Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) mods |= Qt::ControlModifier;
    static Qt::MouseButtons held;
    switch (action) {
        case VxMouseAction::Wheel: {
            QWheelEvent e(QPointF(local), global, QPoint(), QPoint(0, wheelDelta), held, mods, Qt::NoScrollPhase,
                          false);
            QCoreApplication::sendEvent(widget, &e);
            return true;
        }
        case VxMouseAction::Leave: {
            QEvent e(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &e);
            return true;
        }
        default:
            break;
    }
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton which = Qt::NoButton;
    if (action == VxMouseAction::Press || action == VxMouseAction::DoubleClick) {
        type = action == VxMouseAction::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
        which = b;
        held |= b;
    } else if (action == VxMouseAction::Release) {
        type = QEvent::MouseButtonRelease;
        which = b;
        held &= ~Qt::MouseButtons(b);
    }
    QMouseEvent e(type, QPointF(local), QPointF(local), global, which, held, mods);
    QCoreApplication::sendEvent(widget, &e);
    return true;
}

bool VxInjectKey(HWND hwnd, bool down, int virtualKey, const std::string& textGbk, UINT keys, bool alt,
                 unsigned long long timestamp, bool autoRepeat) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return false;
    // The Qt key for a virtual key: the inverse of the mapping real keys take.
    int qtKey = 0;
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) mods |= Qt::ControlModifier;
    if (alt) mods |= Qt::AltModifier;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        qtKey = Qt::Key_0 + (virtualKey - VK_NUMPAD0);
        mods |= Qt::KeypadModifier;
    } else if (virtualKey == VK_DECIMAL) {
        qtKey = Qt::Key_Period;
        mods |= Qt::KeypadModifier;
    } else {
        static const int candidates[] = {
            Qt::Key_Backspace,  Qt::Key_Tab,       Qt::Key_Return,      Qt::Key_Shift,        Qt::Key_Control,
            Qt::Key_Alt,        Qt::Key_Pause,     Qt::Key_CapsLock,    Qt::Key_Escape,       Qt::Key_Space,
            Qt::Key_PageUp,     Qt::Key_PageDown,  Qt::Key_End,         Qt::Key_Home,         Qt::Key_Left,
            Qt::Key_Up,         Qt::Key_Right,     Qt::Key_Down,        Qt::Key_Insert,       Qt::Key_Delete,
            Qt::Key_Menu,       Qt::Key_Minus,     Qt::Key_Period,      Qt::Key_Comma,        Qt::Key_Equal,
            Qt::Key_Slash,      Qt::Key_Semicolon, Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Backslash,
            Qt::Key_Apostrophe, Qt::Key_QuoteLeft, Qt::Key_NumLock};
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            qtKey = Qt::Key_A + (virtualKey - 'A');
        else if (virtualKey >= '0' && virtualKey <= '9')
            qtKey = Qt::Key_0 + (virtualKey - '0');
        else if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 23)
            qtKey = Qt::Key_F1 + (virtualKey - VK_F1);
        else
            for (int c : candidates)
                if (VirtualKeyOf(c, Qt::NoModifier) == virtualKey) {
                    qtKey = c;
                    break;
                }
    }
    std::u16string wide = VxGbkToUtf16(textGbk);
    QString text = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, down ? text : QString(), autoRepeat);
    e.setTimestamp(timestamp);
    QCoreApplication::sendEvent(g->widget, &e);
    return true;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
    // A synthesized key goes where typed keys go: the focus window, through its widget when it has one.
    HWND target = GetFocus();
    if (!target) return;
    bool down = !(flags & KEYEVENTF_KEYUP);
    UINT keys =
        ((GetKeyState(VK_SHIFT) & 0x8000) ? MK_SHIFT : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? MK_CONTROL : 0);
    if (VxInjectKey(target, down, vk, "", keys, GetKeyState(VK_MENU) & 0x8000)) return;
    LPARAM lp = 1 | (ScanCodeOf(vk) << 16) | ((flags & KEYEVENTF_EXTENDEDKEY) ? 1 << 24 : 0);
    if (!down) lp |= static_cast<LPARAM>(3u << 30);
    PostMessageA(target, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(static_cast<DWORD>(lp)));
}

bool VxInjectTextDrop(HWND hwnd, int x, int y, const std::string& textGbk) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return false;
    QPointer<VxWidget> widget = g->widget;
    std::u16string wide = VxGbkToUtf16(textGbk);
    QMimeData data;
    data.setText(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
    QPoint at = WindowPosOfClient(hwnd, x, y);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    if (!widget || !enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    if (!widget) return false;
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(widget, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

bool VxInjectCommittedText(HWND hwnd, const std::string& textGbk) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return false;
    QInputMethodEvent e;
    std::u16string wide = VxGbkToUtf16(textGbk);
    e.setCommitString(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
    QCoreApplication::sendEvent(g->widget, &e);
    return true;
}

std::shared_ptr<VxSurface> VxScreenSnapshot() {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    auto s = VxMakeSurface(w, h, 4, false);
    if (!s || !s->image || !VxHasApplication()) return s;
    QPainter p(s->image);
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !Offscreen()) {
        p.drawPixmap(0, 0, screen->grabWindow(0, 0, 0, w, h));
        return s;
    }
    std::vector<HWND> normal, topmost;
    for (HWND hwnd : VxAllWindows()) {
        auto wd = VxFindWindowData(hwnd);
        if (!wd || !IsTopLevel(*wd) || !(wd->style & WS_VISIBLE) || (wd->style & WS_MINIMIZE)) continue;
        (wd->exStyle & WS_EX_TOPMOST ? topmost : normal).push_back(hwnd);
    }
    for (const auto* list : {&normal, &topmost})
        for (HWND hwnd : *list) {
            auto* g = Gui(hwnd);
            if (!g || !g->widget) continue;
            RECT r;
            GetWindowRect(hwnd, &r);
            p.drawPixmap(r.left, r.top, g->widget->grab());
        }
    return s;
}

uint64_t VxShownPixelCount(HWND hwnd) {
    auto* g = Gui(hwnd);
    return g ? g->shownPixels : 0;
}

uint64_t VxPaintCount(HWND hwnd) {
    auto* g = Gui(hwnd);
    return g ? g->paints : 0;
}

uint64_t VxBackingImageBytes(HWND hwnd) {
    auto* g = Gui(hwnd);
    return g && g->surface ? uint64_t(g->surface->stride) * uint64_t(g->surface->height) : 0;
}

bool VxGrabWindow(HWND hwnd, std::vector<COLORREF>& pixels, int& width, int& height) {
    auto* g = Gui(hwnd);
    if (!g || !g->widget) return false;
    QImage img = g->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = img.width();
    height = img.height();
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            uint32_t v = row[x];
            pixels[static_cast<size_t>(y) * width + x] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
    }
    return true;
}

// ---- Win32: synthesized pointer input ----

namespace {

// The window a synthesized press went to takes the moves and the release until every button is up, as Qt's
// implicit grab gives a real press's widget the rest of the gesture.
HWND gSynthesizedPress = nullptr;
UINT gSynthesizedButtons = 0;

// A press activates the top-level window under it, as a click does on Windows, whether or not a window manager
// would; the window system's own notice of it then changes nothing.
void ActivateForClick(HWND hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    auto w = VxFindWindowData(root);
    HWND old = GetForegroundWindow();
    if (!w || (w->exStyle & WS_EX_NOACTIVATE) || root == old) return;
    if (old) NoteActivation(old, false, WA_INACTIVE, nullptr);
    if (!IsWindow(root)) return;
    NoteActivation(root, true, WA_CLICKACTIVE, old);
    if (auto* g = Gui(root); g && g->widget) {
        RaiseTopLevel(root);
        g->widget->activateWindow();
    }
}

// One synthesized pointer event at the cursor, handed to the window under it as its widget's event would be.
void SynthesizedMouse(QEvent::Type type, Qt::MouseButton button) {
    HWND target = gSynthesizedPress && IsWindow(gSynthesizedPress) ? gSynthesizedPress : WindowFromPoint(gCursor);
    if (!target) target = GetCapture();
    if (!target) return;  // over no window of ours
    const UINT flag = button == Qt::RightButton ? MK_RBUTTON : button == Qt::LeftButton ? MK_LBUTTON : 0;
    if (type == QEvent::MouseButtonPress) {
        if (!gSynthesizedButtons) gSynthesizedPress = target;
        gSynthesizedButtons |= flag;
        if (AcceptsInput(target)) ActivateForClick(target);
    } else if (type == QEvent::MouseButtonRelease) {
        gSynthesizedButtons &= ~flag;
    }
    if (!gSynthesizedButtons) gSynthesizedPress = nullptr;
    if (!IsWindow(target)) return;
    const POINT origin = VxWindowOriginOnScreen(target);
    const UINT keys =
        gSynthesizedButtons | ((gKeys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0) | ((gKeys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
    MouseInput(target, type, button, QPoint(gCursor.x - origin.x, gCursor.y - origin.y), keys);
}

}  // namespace

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    if (!VxHasApplication()) return;
    VxRunOnGuiThread([=] {
        if (flags & MOUSEEVENTF_MOVE) {
            POINT p{};
            GetCursorPos(&p);
            if (flags & MOUSEEVENTF_ABSOLUTE) {
                const int64_t w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
                p.x = static_cast<LONG>(std::clamp<int64_t>((dx & 0xFFFF) * w / 65536, 0, std::max<int64_t>(w - 1, 0)));
                p.y = static_cast<LONG>(std::clamp<int64_t>((dy & 0xFFFF) * h / 65536, 0, std::max<int64_t>(h - 1, 0)));
            } else {
                p.x += static_cast<LONG>(dx);
                p.y += static_cast<LONG>(dy);
            }
            VxClampToCursorClip(p);
            gCursor = p;
            gCursorKnown = true;
            SynthesizedMouse(QEvent::MouseMove, Qt::NoButton);
        }
        // Several buttons in one call are played in Windows' order: left, then right, each press before its release.
        if (flags & MOUSEEVENTF_LEFTDOWN) SynthesizedMouse(QEvent::MouseButtonPress, Qt::LeftButton);
        if (flags & MOUSEEVENTF_LEFTUP) SynthesizedMouse(QEvent::MouseButtonRelease, Qt::LeftButton);
        if (flags & MOUSEEVENTF_RIGHTDOWN) SynthesizedMouse(QEvent::MouseButtonPress, Qt::RightButton);
        if (flags & MOUSEEVENTF_RIGHTUP) SynthesizedMouse(QEvent::MouseButtonRelease, Qt::RightButton);
    });
}

UINT SendInput(UINT count, LPINPUT inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!VxHasApplication()) return 0;
    UINT played = 0;
    VxRunOnGuiThread([&] {
        for (; played < count; ++played) {
            const INPUT& in = inputs[played];
            if (in.type == INPUT_MOUSE)
                mouse_event(in.mi.dwFlags, static_cast<DWORD>(in.mi.dx), static_cast<DWORD>(in.mi.dy), in.mi.mouseData,
                            in.mi.dwExtraInfo);
            else if (in.type == INPUT_KEYBOARD)
                keybd_event(static_cast<BYTE>(in.ki.wVk), static_cast<BYTE>(in.ki.wScan), in.ki.dwFlags,
                            in.ki.dwExtraInfo);
            else
                break;
        }
    });
    return played;
}
