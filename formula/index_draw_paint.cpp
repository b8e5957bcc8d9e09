// Painting of drawing statements: one chart bar of a text, icon, picture, number, filled area, stick, candlestick,
// bar, line piece, polyline, straight or sloped line or vertical line, and the background picture and gradient.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "formula/eval_context.h"
#include "formula/index_draw.h"
#include "formula/index_draw_eval.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/paint_support.h"
#include "formula/pane_coords.h"
#include "formula/statement_pictures.h"
#include "marketdata/data_records.h"
#include "win32/process.h"
#include "win32/wingdi.h"

namespace {

constexpr int32_t kNoPoint = 2147483647;
constexpr int32_t kNoStartValue = -2147483647 - 1;

// The geometry of one Paint call.
struct BarGeometry {
    double gap, width;
    uint32_t first;
    double scale, min;
    RECT pane;
    bool reversed;

    int Left(double k) const { return pane.left + SaturatedPixels(gap + (gap + width) * (k - first)); }
    int Centre(double k) const { return pane.left + SaturatedPixels(gap + (gap + width) * (k - first) + width / 2); }
    // False for a value that is not finite: such a bar draws nothing.
    bool Y(double v, int* y) const {
        if (!std::isfinite(v)) return false;
        *y = PaneYFromOffset(reversed, pane, SaturatedPixels(scale * (v - min)));
        return true;
    }
    bool InPane(int x, int y) const { return x >= pane.left && x <= pane.right && y >= pane.top && y <= pane.bottom; }
};

void Square3(EDibBitmap& dib, int x, int y, COLORREF colour) {
    FillPixels(dib, x - 1, y - 1, x + 2, y + 2, colour);
}

// Text placement: the anchor, the extent and the padding of the statement's alignment.
POINT LabelOrigin(uint32_t align, int x, int y, int cx, int cy, int padNear, int padFar, const RECT& pane) {
    POINT o{};
    switch (align & 0xFFFF) {
        case 1:
            o.x = x - cx / 2;
            break;
        case 2:
            o.x = x - cx - padFar;
            break;
        default:
            o.x = x + padNear;
            break;
    }
    switch (align >> 16) {
        case 1:
            o.y = y - cy / 2;
            break;
        case 2:
            o.y = y - cy - padFar;
            break;
        case 3: {
            const int above = y - pane.top - PaneTopMargin, below = pane.bottom - y;
            const int edge = above > below ? pane.top + PaneTopMargin : pane.bottom;
            o.y = (y + edge) / 2 - cy / 2;
            break;
        }
        default:
            o.y = y + padNear;
            break;
    }
    return o;
}

bool ClipLabel(POINT origin, int cx, int cy, const RECT& pane, RECT* clip) {
    clip->left = std::max<LONG>(origin.x, pane.left);
    clip->top = std::max<LONG>(origin.y, pane.top);
    clip->right = std::min<LONG>(origin.x + cx, pane.right);
    clip->bottom = std::min<LONG>(origin.y + cy, pane.bottom);
    return clip->left < clip->right && clip->top < clip->bottom;
}

using TransparentBltProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// Looked up once per process; without it icons are left out.
TransparentBltProc TransparentCopy() {
    static TransparentBltProc proc = [] {
        HMODULE library = LoadLibraryA("Msimg32.dll");
        return library ? reinterpret_cast<TransparentBltProc>(GetProcAddress(library, "TransparentBlt")) : nullptr;
    }();
    return proc;
}

}  // namespace

void CVxIndexDraw::Paint(EDibBitmap* surface, double gap, double width, int32_t i, int32_t previousI, uint32_t first,
                         uint32_t visible, int32_t j, int32_t previousJ, double scale, double min, double max,
                         const RECT& pane, uint8_t reversed) {
    if (!surface || !surface->selectedDc || j < 0 || kind == kDrawBkBmp || kind == kDrawGbk) return;
    const uint32_t wanted = DrawKindSeries(kind);
    for (int k = 0; k < 4; ++k)
        if ((wanted & (1u << k)) && !series[k]) return;
    if (DrawKindHasMask(kind) && !mask) return;
    if (kind == kDrawLine && (!series[0] || !series[2] || !series[3])) return;

    EDibBitmap& dib = *surface;
    HDC dc = dib.selectedDc;
    const BarGeometry g{gap, width, first, scale, min, pane, reversed != 0};
    const COLORREF own = colour == 0xFFFFFFFF ? InvertedBackground() : colour;
    const int x = g.Centre(i);
    const int pen = thickness;

    switch (kind) {
        case kDrawText:
        case kDrawNumber: {
            int y;
            if (!g.Y(series[0][j], &y)) return;
            if (kind == kDrawNumber) {
                const double value = series[1][j];
                const double places = series[2][j];
                if (!std::isfinite(value) || std::isnan(places)) return;
                const int decimals = std::clamp(FormulaToInt(places), 0, 10);
                std::snprintf(text, sizeof text, "%.*f", decimals, value);
            }
            HFONT font = nullptr;
            HGDIOBJ previousFont = nullptr;
            if (fontSize) {
                LOGFONTA face{};
                GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof face, &face);
                face.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * fontSize / 72);
                font = CreateFontIndirectA(&face);
                if (font) previousFont = SelectObject(dc, font);
            }
            const int length = static_cast<int>(strnlen(text, sizeof text));
            SIZE extent{};
            GetTextExtentPoint32A(dc, text, length, &extent);
            const POINT o = LabelOrigin(align, x, y, extent.cx, extent.cy, 3, 2, pane);
            RECT clip;
            if (ClipLabel(o, extent.cx, extent.cy, pane, &clip)) {
                const int saved = SaveDC(dc);
                IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, own);
                TextOutA(dc, o.x, o.y, text, length);
                RestoreDC(dc, saved);
            }
            if (font) {
                SelectObject(dc, previousFont);
                DeleteObject(font);
            }
            if (kind == kDrawText) Square3(dib, x, y, own);
            return;
        }
        case kDrawIcon:
        case kDrawBmp: {
            int y;
            if (!g.Y(series[0][j], &y)) return;
            if (!picture) {
                char path[300];
                if (kind == kDrawIcon) {
                    int32_t number;
                    std::memcpy(&number, text, sizeof number);
                    std::snprintf(path, sizeof path, "..\\cfg\\Icon\\Icon%u.bmp",
                                  static_cast<unsigned>(std::clamp(number, 1, 14)));
                } else if (!StatementPicturePath(text, path, sizeof path)) {
                    return;
                }
                picture = LoadStatementPicture(path);
                if (!picture) return;
            }
            BITMAP size{};
            GetObjectA(picture, sizeof size, &size);
            const POINT o = LabelOrigin(align, x, y, size.bmWidth, size.bmHeight, 0, 0, pane);
            RECT clip;
            if (!ClipLabel(o, size.bmWidth, size.bmHeight, pane, &clip)) return;
            const int w = clip.right - clip.left, h = clip.bottom - clip.top;
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, picture);
            if (kind == kDrawBmp) {
                BitBlt(dc, clip.left, clip.top, w, h, memory, clip.left - o.x, clip.top - o.y, SRCCOPY);
            } else if (TransparentBltProc copy = TransparentCopy()) {
                copy(dc, clip.left, clip.top, w, h, memory, clip.left - o.x, clip.top - o.y, w, h, 0xFF00FF);
            }
            SelectObject(memory, previous);
            DeleteDC(memory);
            return;
        }
        case kDrawFillRgn: {
            if (previousI < 0 || previousJ < 0) return;
            int a1, b1, a2, b2;
            if (!g.Y(series[0][previousJ], &a1) || !g.Y(series[0][j], &b1) || !g.Y(series[1][previousJ], &a2) ||
                !g.Y(series[1][j], &b2))
                return;
            const int xa = g.Centre(previousI), xb = x;
            // Each column takes the rows both boundaries pass through there; the span is cut to the pane and the
            // bitmap, so no column count limits it.
            const int from = std::max({std::min(xa, xb), static_cast<int>(pane.left), 0});
            const int to = std::min({std::max(xa, xb), static_cast<int>(pane.right), dib.width - 1});
            auto rows = [&](int column, int ya, int yb, double& lo, double& hi) {
                if (xa == xb) {
                    lo = std::min({lo, static_cast<double>(ya), static_cast<double>(yb)});
                    hi = std::max({hi, static_cast<double>(ya), static_cast<double>(yb)});
                    return;
                }
                const double slope = (static_cast<double>(yb) - ya) / (static_cast<double>(xb) - xa);
                const double u0 = std::clamp(column - 0.5, static_cast<double>(std::min(xa, xb)),
                                             static_cast<double>(std::max(xa, xb)));
                const double u1 = std::clamp(column + 0.5, static_cast<double>(std::min(xa, xb)),
                                             static_cast<double>(std::max(xa, xb)));
                const double v0 = std::round(ya + slope * (u0 - xa)), v1 = std::round(ya + slope * (u1 - xa));
                lo = std::min({lo, v0, v1});
                hi = std::max({hi, v0, v1});
            };
            for (int column = from; column <= to; ++column) {
                double lo = 1e18, hi = -1e18;
                rows(column, a1, b1, lo, hi);
                rows(column, a2, b2, lo, hi);
                VerticalPixels(dib, column, SaturatedPixels(lo), SaturatedPixels(hi), own);
            }
            return;
        }
        case kDrawStickLine: {
            const double w = series[2][j];
            int y1, y2;
            if (!std::isfinite(w) || !g.Y(series[0][j], &y1) || !g.Y(series[1][j], &y2)) return;
            const double k = static_cast<double>(i) - first;
            int left = pane.left + SaturatedPixels(gap + (gap + width) * k + width * (1 - w / 4) / 2);
            int right = left + SaturatedPixels(width * w / 4);
            if (right < left) std::swap(left, right);
            const int top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
            if (y1 == y2) {
                if (left == right)
                    dib.SetPixel(left, top, own);
                else
                    FillPixels(dib, left, top, right, top + 1, own);
            } else if (left == right) {
                FillPixels(dib, left, top, left + 1, bottom, own);
            } else if (series[3][j] == 0) {
                FillPixels(dib, left, top, right, bottom, own);
            } else {
                FramePixels(dib, left, top, right, bottom, own);
            }
            return;
        }
        case kDrawKLine:
        case kDrawBarLine: {
            const double high = series[0][j], open = series[1][j], low = series[2][j], close = series[3][j];
            int yH, yO, yL, yC;
            if (!g.Y(high, &yH) || !g.Y(open, &yO) || !g.Y(low, &yL) || !g.Y(close, &yC)) return;
            const bool ownColour = colour != 0xFFFFFFFF;
            const COLORREF falling = ownColour ? colour : ColorScheme.colors[kColorLinePrimary];
            const COLORREF rising = ownColour ? colour : ColorScheme.colors[kColorLineSecondary];
            const COLORREF line = open > close   ? falling
                                  : open < close ? rising
                                                 : (ownColour ? colour : InvertedBackground());
            const int left = g.Left(i), right = left + SaturatedPixels(width);
            const int mid = (left + right) / 2;
            const int top = std::min(yO, yC), bottom = std::max(yO, yC);
            if (kind == kDrawKLine) {
                if (yO == yC) {
                    if (left == right)
                        dib.SetPixel(left, top, open > close ? falling : rising);
                    else
                        FillPixels(dib, left, top, right, top + 1, line);
                } else if (left == right) {
                    VerticalPixels(dib, left, top, bottom, line);
                } else if (open > close) {
                    FillPixels(dib, left, top, right, bottom + 1, falling);
                } else if (KLineMode) {
                    FramePixels(dib, left, top, right, bottom + 1, rising);
                } else {
                    FillPixels(dib, left, top, right, bottom + 1, rising);
                }
                if (yH != top) VerticalPixels(dib, mid, yH, top, line);
                if (yL != bottom) VerticalPixels(dib, mid, bottom, yL, line);
                return;
            }
            const int tick = (mid - left) * 3 / 5;
            if (open == close) {
                if (left == right)
                    dib.SetPixel(left, yO, open > close ? falling : rising);
                else
                    HorizontalPixels(dib, mid - tick, right - 1, yO, line);
            } else if (left == right) {
                VerticalPixels(dib, left, top, bottom, line);
            } else {
                HorizontalPixels(dib, mid - tick, mid - 1, yO, line);
                HorizontalPixels(dib, mid, right - 1, yC, line);
            }
            VerticalPixels(dib, mid, yH, yL, line);
            return;
        }
        case kDrawPartLine: {
            int y;
            if (!g.Y(series[0][j], &y)) return;
            if (dotStyle == 3) {
                HorizontalPixels(dib, x - 1, x + 1, y - 2, own);
                HorizontalPixels(dib, x - 1, x + 1, y + 2, own);
                VerticalPixels(dib, x - 2, y - 1, y + 1, own);
                VerticalPixels(dib, x + 2, y - 1, y + 1, own);
            } else if (dotStyle == 10) {
                for (int d = -2; d <= 2; ++d) {
                    dib.SetPixel(x + d, y + d, own);
                    dib.SetPixel(x + d, y - d, own);
                }
            } else if (dotStyle == 9) {
                if (pen == 0) return;
                FillPixels(dib, x - pen / 2, y - pen / 2, x - pen / 2 + pen, y - pen / 2 + pen, own);
            } else if (dotStyle == 0 && previousI >= 0 && previousJ >= 0) {
                int y0;
                if (!g.Y(series[0][previousJ], &y0)) return;
                ScopedPen p(dc, PS_SOLID, pen, own);
                PaintLine(dib, dc, g.Centre(previousI), y0, x, y, pen + 8);
            }
            return;
        }
        case kDrawPolyLine: {
            int y;
            if (!g.Y(series[0][j], &y)) {
                // A value that is not finite ends the piece; the next point starts afresh.
                lastX = lastY = kNoPoint;
                return;
            }
            if (lastX != kNoPoint && lastY != kNoPoint && g.InPane(x, y)) {
                double sx = lastX, sy = lastY;
                if (sx < pane.left && x != sx) {
                    const double slope = (y - sy) / (x - sx);
                    sy = std::trunc(sy + slope * (pane.left - sx));
                    sx = pane.left;
                    const int upper = pane.top + PaneTopMargin;
                    if ((sy < upper || sy > pane.bottom) && slope != 0) {
                        const double edge = sy < upper ? upper : pane.bottom;
                        sx = std::trunc(lastX + (edge - lastY) / slope);
                        sy = edge;
                    }
                }
                ScopedPen p(dc, PS_SOLID, pen, own);
                PaintLine(dib, dc, SaturatedPixels(sx), SaturatedPixels(sy), x, y, pen + 8);
            }
            lastX = x;
            lastY = y;
            return;
        }
        case kDrawLine: {
            if (lastX == kNoPoint) {
                int y;
                // A start without a value still pairs with the next end, which then draws nothing.
                if (!g.Y(series[0][j], &y)) y = kNoStartValue;
                lastX = x;
                lastY = y;
                return;
            }
            int ey;
            const double startX = lastX, startY = lastY;
            lastX = lastY = kNoPoint;
            if (startY == kNoStartValue || !g.Y(series[2][j], &ey) || !g.InPane(x, ey)) return;
            const double slope = x != startX ? (ey - startY) / (x - startX) : 0;
            double sx = startX, sy = startY;
            bool moved = false;
            if (sx < pane.left) {
                moved = true;
                sy = startY + slope * (pane.left - startX);
                sx = pane.left;
                if ((sy < pane.top || sy > pane.bottom) && slope != 0) {
                    const double edge = sy < pane.top ? pane.top : pane.bottom;
                    sx = startX + (edge - startY) / slope;
                    sy = edge;
                }
            }
            double fx = x, fy = ey;
            if (series[3][j] != 0 && x != startX) {
                fx = pane.right;
                fy = ey + slope * (pane.right - x);
                const int upper = pane.top + PaneTopMargin;
                if ((fy < upper || fy > pane.bottom) && slope != 0) {
                    const double edge = fy < upper ? upper : pane.bottom;
                    fx = x + (edge - ey) / slope;
                    fy = edge;
                }
            }
            if (!moved) Square3(dib, SaturatedPixels(sx), SaturatedPixels(sy), own);
            Square3(dib, x, ey, own);
            ScopedPen p(dc, PS_SOLID, pen, own);
            PaintLine(dib, dc, SaturatedPixels(sx), SaturatedPixels(sy), SaturatedPixels(fx), SaturatedPixels(fy),
                      pen + 8);
            return;
        }
        case kDrawSl: {
            const double p = series[0][j], s = series[1][j], len = series[2][j], d = series[3][j];
            int y;
            if (!g.Y(p, &y) || !std::isfinite(s) || std::isnan(len) || std::isnan(d) || !g.InPane(x, y)) return;
            Square3(dib, x, y, own);
            ScopedPen line(dc, PS_SOLID, pen, own);
            auto reach = [&](double n, int sign) {
                double end = p + sign * s * n;
                if (end > max && s != 0)
                    n = sign * (max - p) / s;
                else if (end < min && s != 0)
                    n = sign * (min - p) / s;
                end = p + sign * s * n;
                int ey;
                if (!g.Y(end, &ey)) return;
                PaintLine(dib, dc, x, y, g.Centre(static_cast<double>(i) + sign * n), ey, pen + 8);
            };
            const int code = FormulaToInt(d);
            if (code != 1) {
                double n = static_cast<double>(visible) - (static_cast<double>(i) - first) - 1;
                if (len >= 1 && len < n) n = std::trunc(len);
                reach(n, 1);
            }
            if (code == 1 || code == 2) {
                double n = static_cast<double>(i) - first;
                if (len >= 1 && len < n) n = std::trunc(len);
                reach(n, -1);
            }
            return;
        }
        case kDrawVertLine: {
            if (x < pane.left || x > pane.right) return;
            const int top = PaneYFromOffset(reversed != 0, pane, SaturatedPixels(scale * (max - min)));
            const int bottom = PaneYFromOffset(reversed != 0, pane, 0);
            ScopedPen p(dc, PS_SOLID, pen, own);
            PaintLine(dib, dc, x, top, x, bottom, pen + 8);
            return;
        }
        default:
            return;
    }
}

void CVxIndexDraw::PaintBackground(HDC dc, const RECT& pane, CVxIndex* index, const char* code, uint8_t periodKind,
                                   int32_t periodParam, NAMEITEM* contract, uint32_t first, uint32_t visible,
                                   const uint32_t* times, uint32_t timeCount, BarRecord* bars, uint32_t barCount,
                                   uint32_t priceScale) {
    if (kind != kDrawBkBmp && kind != kDrawGbk) return;
    if (!dc || !times || !bars || timeCount == 0 || barCount == 0 || visible == 0 || first >= timeCount) return;
    const uint32_t lastVisible = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(first) + visible - 1, static_cast<uint64_t>(timeCount) - 1));
    const uint32_t time = times[lastVisible];
    if (bars[0].time > time || bars[barCount - 1].time < times[first]) return;
    const int bar = time >= bars[barCount - 1].time
                        ? static_cast<int>(barCount - 1)
                        : FindBarAtOrBefore(bars, static_cast<int>(std::min<uint32_t>(barCount, 0x7FFFFFFF)), time);
    if (bar < 0 || static_cast<uint32_t>(bar) >= barCount) return;

    IndexEvalContext context = MakeEvalContext(index, code, periodKind, periodParam, contract, bars,
                                               static_cast<uint32_t>(bar), 1, priceScale);
    auto at = [&](CVxIndexExpression* e) {
        context.serial = NextEvalSerial();
        context.current = static_cast<uint32_t>(bar);
        return e ? e->Evaluate(&context) : 0.0;
    };
    if (at(condition) == 0) return;

    const int left = pane.left + 1, top = pane.top + PaneTopMargin, right = pane.right, bottom = pane.bottom;
    if (kind == kDrawBkBmp) {
        if (!picture) {
            char path[300];
            if (!StatementPicturePath(text, path, sizeof path)) return;
            picture = LoadStatementPicture(path);
            if (!picture) return;
        }
        BITMAP size{};
        GetObjectA(picture, sizeof size, &size);
        const int x1 = std::min(right, left + static_cast<int>(size.bmWidth));
        const int y1 = std::min(bottom, top + static_cast<int>(size.bmHeight));
        if (x1 - left - 1 <= 0 || y1 <= top) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, picture);
        BitBlt(dc, left, top, x1 - left - 1, y1 - top, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        return;
    }

    // Colours and the direction are rounded the way the formula gives them, saturated to their ranges.
    const uint32_t c1 = static_cast<uint32_t>(FormulaToInt(at(args[0]) + 0.5));
    const uint32_t c2 = static_cast<uint32_t>(FormulaToInt(at(args[1]) + 0.5));
    const int32_t direction = FormulaToInt(at(args[2]) + 0.5);
    auto blend = [&](double f) {
        COLORREF out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            out |= static_cast<COLORREF>(static_cast<int>(a + (b - a) * f) & 0xFF) << shift;
        }
        return out;
    };
    if (direction == 0 && right > left) {
        for (int x = left; x <= right - 2; ++x) {
            ScopedPen p(dc, PS_SOLID, 1, blend(static_cast<double>(x - left) / (right - left)));
            MoveToEx(dc, x, top, nullptr);
            LineTo(dc, x, bottom);
        }
    } else if (direction == 1 && bottom > top) {
        for (int y = top; y <= bottom - 1; ++y) {
            ScopedPen p(dc, PS_SOLID, 1, blend(static_cast<double>(y - top) / (bottom - top)));
            MoveToEx(dc, left, y, nullptr);
            LineTo(dc, right - 1, y);
        }
    }
}
