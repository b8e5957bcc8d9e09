// GDI text: fonts mapped from the faces the system names to installed fonts through fontconfig, heights in
// pixels as GDI means them, text output with alignment and background, DrawText layout, extents and metrics.
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "win32/gdi_internal.h"
#include "win32/layer.h"

namespace {

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    int internalLeading;
    int em;
    // The face's ascent and descent, asked of Qt once: every line drawn or measured reads them.
    int ascent = 0, descent = 0;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    // The primary face's glyphs by character, for text that needs no shaping or fallback face (prices, codes,
    // most Chinese): laid out from cached advances instead of shaped again on every call.
    QRawFont raw;
    // Chinese characters a Latin face lacks, from the Chinese face without hinting (made at the first such
    // character); their indexes carry kFallbackGlyph.
    QRawFont fallback;
    static constexpr quint32 kFallbackGlyph = 0x80000000u;
    static bool IsIdeograph(char16_t c) { return (c >= 0x3400 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00); }
    // Up to this em, hinting snaps strokes of Chinese characters together or away (卖 reads as 责, 买 as 头), so
    // they are drawn from their outlines; Latin text keeps its hinting, which keeps digits crisp.
    static constexpr int kUnhintedIdeographEm = 16;
    struct Glyph {
        quint32 index = 0;
        int advance = 0;
    };
    // A glyph's pixels as Qt draws it without antialiasing: runs of set pixels relative to the pen on the baseline.
    struct Run {
        int16_t dy, x0, x1;
    };
    std::mutex glyphMutex;
    std::unordered_map<char16_t, Glyph> glyphs;
    std::unordered_map<quint32, std::vector<Run>> masks;
    std::unordered_set<quint32> ideographs;        // glyph indexes of the Chinese characters
    std::unordered_set<quint32> signs;             // glyph indexes of the ASCII punctuation and symbols
    std::unordered_map<quint32, char16_t> arrows;  // glyph indexes of ← ↑ → ↓
    bool Mono() const { return !(font.styleStrategy() & QFont::PreferAntialias); }
    QRawFont unhinted;  // made the first time a glyph's mask is made
    // A glyph's runs as Qt draws it from the face without antialiasing.
    std::vector<Run> RunsOf(const QRawFont& face, quint32 index) const {
        int pad = metrics.height() + 2;
        int size = 4 * pad;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            p.setPen(Qt::black);
            QGlyphRun run;
            run.setRawFont(face);
            run.setGlyphIndexes(QList<quint32>{index});
            run.setPositions(QList<QPointF>{QPointF(0, 0)});
            p.drawGlyphRun(QPointF(pad, 2 * pad), run);
        }
        std::vector<Run> runs;
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size;) {
                if (qAlpha(row[x]) < 128) {
                    ++x;
                    continue;
                }
                int x0 = x;
                while (x < size && qAlpha(row[x]) >= 128) ++x;
                runs.push_back(Run{static_cast<int16_t>(y - 2 * pad), static_cast<int16_t>(x0 - pad),
                                   static_cast<int16_t>(x - pad)});
            }
        }
        return runs;
    }
    // The rows a glyph's ink covers and the bands of consecutive rows they make (the two bars of = are two bands).
    // Bars: bands of the rows crossed by a run at least half as wide as the ink (the strokes of 三 or 天).
    struct Bands {
        int rows = 0, bands = 0, bars = 0;
    };
    static Bands BandsOf(const std::vector<Run>& runs, int barWidth) {
        Bands b;
        int last = INT32_MIN, lastBar = INT32_MIN;
        for (const Run& r : runs) {  // in row order
            if (r.x1 - r.x0 >= barWidth && r.dy != lastBar) {
                if (r.dy != lastBar + 1) ++b.bars;
                lastBar = r.dy;
            }
            if (r.dy == last) continue;
            ++b.rows;
            if (r.dy != last + 1) ++b.bands;
            last = r.dy;
        }
        return b;
    }
    // The pieces a glyph's ink falls into, pixels touching at a corner joined (> is one piece, : two).
    static int PiecesOf(const std::vector<Run>& runs) {
        std::vector<size_t> parent(runs.size());
        for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
        auto root = [&](size_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        int pieces = static_cast<int>(runs.size());
        size_t previous = 0;  // the first run of the row above
        for (size_t i = 0; i < runs.size(); ++i) {
            while (previous < i && runs[previous].dy < runs[i].dy - 1) ++previous;
            for (size_t j = previous; j < i && runs[j].dy == runs[i].dy - 1; ++j) {
                if (runs[j].x0 > runs[i].x1 || runs[i].x0 > runs[j].x1) continue;
                const size_t a = root(i), b = root(j);
                if (a != b) parent[a] = b, --pieces;
            }
        }
        return pieces;
    }
    static int InkWidth(const std::vector<Run>& runs) {
        int left = INT32_MAX, right = INT32_MIN;
        for (const Run& r : runs) left = std::min<int>(left, r.x0), right = std::max<int>(right, r.x1);
        return runs.empty() ? 0 : right - left;
    }
    // An arrow of the unhinted fixed-pitch face at small sizes: its outline's head is barbs under a pixel thick on
    // an axis between two pixel columns, which no pixel centre falls in (↑ at 12 px is a shaft with a one-sided
    // tick). It is drawn as a bitmap face draws it: a one-pixel shaft on the pixel nearest the outline's axis, from
    // the outline's tail to its tip, and a head of two 45-degree strokes as wide as the outline's.
    std::vector<Run> ArrowRuns(quint32 index, char16_t c) const {
        const QRectF r = raw.pathForGlyph(index).boundingRect();
        const bool vertical = c == 0x2191 || c == 0x2193;
        const bool tipFirst = c == 0x2190 || c == 0x2191;  // the tip has the smaller coordinate
        const int first = static_cast<int>(std::lround(vertical ? r.top() : r.left()));
        const int last = static_cast<int>(std::lround(vertical ? r.bottom() : r.right())) - 1;
        const int axis = static_cast<int>(std::floor(vertical ? r.center().x() : r.center().y()));
        const int half = std::clamp(static_cast<int>(std::lround((vertical ? r.width() : r.height()) / 2)), 1,
                                    std::max(1, (last - first) / 2));
        std::map<int, std::set<int>> ink;  // by row, the columns set
        auto set = [&](int along, int across) {
            if (vertical)
                ink[along].insert(across);
            else
                ink[across].insert(along);
        };
        for (int a = first; a <= last; ++a) set(a, axis);
        const int tip = tipFirst ? first : last;
        for (int i = 1; i <= half; ++i) {
            set(tipFirst ? tip + i : tip - i, axis - i);
            set(tipFirst ? tip + i : tip - i, axis + i);
        }
        std::vector<Run> runs;
        for (const auto& [y, xs] : ink)
            for (int x : xs) {
                if (!runs.empty() && runs.back().dy == y && runs.back().x1 == x)
                    ++runs.back().x1;
                else
                    runs.push_back(Run{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(x + 1)});
            }
        return runs;
    }
    const std::vector<Run>& MaskOf(quint32 index) {
        std::lock_guard lock(glyphMutex);
        auto it = masks.find(index);
        if (it != masks.end()) return it->second;
        if (auto arrow = arrows.find(index); arrow != arrows.end() && escapement == 0 && Mono() &&
                                             em <= kUnhintedIdeographEm &&
                                             font.hintingPreference() == QFont::PreferNoHinting)
            return masks.emplace(index, ArrowRuns(index, arrow->second)).first->second;
        if (index & kFallbackGlyph)
            return masks.emplace(index, RunsOf(fallback, index & ~kFallbackGlyph)).first->second;
        std::vector<Run> runs = RunsOf(raw, index);
        // Full hinting of some faces at small sizes snaps a thin bar away (the minus sign at 12 px, a bar of the
        // character for three at 11 px): such a glyph takes its outline's own pixels, so no character loses a stroke.
        if (raw.isValid() && escapement == 0) {
            if (!unhinted.isValid()) {
                QFont plain(font);
                plain.setHintingPreference(QFont::PreferNoHinting);
                unhinted = QRawFont::fromFont(plain);
            }
            if (unhinted.isValid() && ideographs.count(index) && em <= kUnhintedIdeographEm) {
                runs = RunsOf(unhinted, index);
            } else if (unhinted.isValid()) {
                std::vector<Run> outline = RunsOf(unhinted, index);
                int bar = std::max(2, InkWidth(outline) / 2);
                Bands h = BandsOf(runs, bar), o = BandsOf(outline, bar);
                // Bars are compared for ideographs only: Latin faces' hinting moves serifs and bowls across rows.
                // A sign whose stroke hinting breaks apart (> reading as :- at 12 px) takes the outline too; letters
                // and digits keep their hinting, which keeps prices crisp.
                if (h.bands < o.bands || 2 * h.rows < o.rows || (ideographs.count(index) && h.bars < o.bars) ||
                    (signs.count(index) && PiecesOf(runs) > PiecesOf(outline)))
                    runs = std::move(outline);
            }
        }
        return masks.emplace(index, std::move(runs)).first->second;
    }
    // Widths of text that needs shaping (a glyph whose hinted advance differs from its face's, a joiner): labels
    // and codes are measured again at every paint, and shaping is far dearer than a look-up.
    static constexpr qsizetype kShapedWidthsKept = 4096;
    QHash<QString, int> shapedWidths;
    int ShapedWidth(const QString& s) {
        {
            std::lock_guard lock(glyphMutex);
            auto it = shapedWidths.constFind(s);
            if (it != shapedWidths.constEnd()) return it.value();
        }
        const int width = metrics.horizontalAdvance(s);
        std::lock_guard lock(glyphMutex);
        if (shapedWidths.size() >= kShapedWidthsKept) shapedWidths.clear();
        shapedWidths.insert(s, width);
        return width;
    }
    // Text that needs shaping, in a face without antialiasing: Qt draws it once and its pixels are kept as runs
    // relative to the pen on the baseline, so a label or code repainted every frame is not shaped and rasterised
    // again. Null runs: Qt's picture of the text is not all-or-nothing pixels (or leaves the scratch image), and the
    // text is drawn through Qt every time.
    static constexpr qsizetype kShapedMasksKept = 2048;
    QHash<QString, std::shared_ptr<const std::vector<Run>>> shapedMasks;
    std::shared_ptr<const std::vector<Run>> ShapedMask(const QString& s, int charExtra);
    explicit FontEntry(const QFont& f, int emPixels) : font(f), metrics(f), em(emPixels), raw(QRawFont::fromFont(f)) {
        ascent = metrics.ascent();
        descent = metrics.descent();
        internalLeading = std::max(0, ascent + descent - em);
    }
    // The glyphs of s from the primary face; false when a character needs shaping or another face.
    Glyph FallbackGlyph(QChar qc) {
        if (!fallback.isValid()) {
            QFont chinese(font);
            chinese.setFamilies({"WenQuanYi Zen Hei", "Noto Sans CJK SC"});
            chinese.setHintingPreference(QFont::PreferNoHinting);
            fallback = QRawFont::fromFont(chinese);
            if (!fallback.isValid()) return Glyph{};
        }
        QList<quint32> one = fallback.glyphIndexesForString(QString(qc));
        if (one.size() != 1 || one[0] == 0 || (one[0] & kFallbackGlyph)) return Glyph{};
        QList<QPointF> adv = fallback.advancesForGlyphIndexes(one, QRawFont::UseDesignMetrics);
        Glyph g;
        g.advance = adv.isEmpty() ? 0 : qRound(adv[0].x());
        // Laid out as wide as the shaped path lays it out, or the text is shaped instead.
        g.index = g.advance == metrics.horizontalAdvance(QString(qc)) ? (one[0] | kFallbackGlyph) : 0;
        return g;
    }
    bool SimpleGlyphs(const QString& s, QList<quint32>* indexes, std::vector<int>* advances) {
        if (!raw.isValid() || escapement) return false;
        std::lock_guard lock(glyphMutex);
        for (QChar qc : s) {
            char16_t c = qc.unicode();
            // Combining marks, joiners, surrogates and right-to-left text are shaped.
            if (c < 0x20 || (c >= 0x0300 && c < 0x0370) || (c >= 0x0590 && c < 0x1100) || (c >= 0x200B && c < 0x2070) ||
                (c >= 0xD800 && c < 0xE000) || (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE20 && c < 0xFE30) ||
                c == 0xFEFF)
                return false;
            auto it = glyphs.find(c);
            if (it == glyphs.end()) {
                Glyph g;
                QList<quint32> one = raw.glyphIndexesForString(QString(qc));
                if (one.size() == 1 && one[0] != 0) {
                    g.index = one[0];
                    QList<QPointF> adv = raw.advancesForGlyphIndexes(one, QRawFont::UseDesignMetrics);
                    g.advance = adv.isEmpty() ? 0 : qRound(adv[0].x());
                    // The face's own advance must agree with the laid-out one, or the text is shaped instead.
                    if (g.advance != metrics.horizontalAdvance(QString(qc))) g.index = 0;
                    if (g.index && IsIdeograph(c)) ideographs.insert(g.index);
                    if (g.index && c < 0x80 && std::ispunct(static_cast<int>(c))) signs.insert(g.index);
                    if (g.index && c >= 0x2190 && c <= 0x2193) arrows.emplace(g.index, c);
                } else if (IsIdeograph(c) && em <= kUnhintedIdeographEm && Mono()) {
                    g = FallbackGlyph(qc);
                }
                it = glyphs.emplace(c, g).first;
            }
            if (it->second.index == 0) return false;
            if (indexes) indexes->push_back(it->second.index);
            if (advances) advances->push_back(it->second.advance);
        }
        return true;
    }
};

QString Wide(const std::string& gbk) {
    std::u16string w = VxGbkToUtf16(gbk);
    return QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()));
}

// Families tried for a face the system names; fontconfig substitutes for what is missing, and the CJK face last
// gives every Chinese character a glyph.
QStringList FamiliesFor(const QString& face, BYTE pitchAndFamily) {
    QString f = face.toLower();
    QStringList list;
    if (!face.isEmpty()) list << face;
    auto any = [&](std::initializer_list<const char16_t*> names) {
        for (auto n : names)
            if (f == QString::fromUtf16(n).toLower()) return true;
        return false;
    };
    // 新宋体 is the fixed-pitch face: a Latin letter takes half a Chinese character, so texts padded by bytes line up.
    if (any({u"新宋体", u"nsimsun"}))
        list << "NSimSun"
             << "WenQuanYi Zen Hei Mono";
    else if (any({u"宋体", u"simsun", u"仿宋", u"仿宋_gb2312", u"楷体", u"楷体_gb2312"}))
        list << "SimSun"
             << "Noto Serif CJK SC"
             << "AR PL UMing CN";
    else if (any({u"黑体", u"simhei", u"微软雅黑", u"microsoft yahei"}))
        list << "SimHei"
             << "Noto Sans CJK SC";
    else if (any({u"courier new", u"courier", u"fixedsys", u"terminal", u"lucida console", u"consolas"}) ||
             (pitchAndFamily & 0x3) == FIXED_PITCH)
        list << "Liberation Mono"
             << "DejaVu Sans Mono";
    else if (any({u"times new roman", u"times"}))
        list << "Liberation Serif"
             << "DejaVu Serif";
    else
        list << "Liberation Sans"
             << "DejaVu Sans";
    list << "WenQuanYi Zen Hei"
         << "WenQuanYi Zen Hei Sharp";
    return list;
}

std::mutex gFontMutex;
std::unordered_map<std::string, std::shared_ptr<FontEntry>> gFonts;

// Qt's font database exists only under a GUI application: before one is made (or in a program that has none)
// there is no font, and the text calls fail instead of letting Qt abort the process.
std::shared_ptr<FontEntry> FontFor(const LOGFONTA& lf) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTA, lfFaceName));
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    std::lock_guard lock(gFontMutex);
    auto it = gFonts.find(key);
    if (it != gFonts.end()) return it->second;
    QFont font;
    font.setFamilies(FamiliesFor(Wide(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName))),
                                 lf.lfPitchAndFamily));
    int em;
    if (lf.lfHeight < 0) {
        em = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell (ascent + descent); scale the em so the cell comes out that tall.
        QFont probe(font);
        probe.setPixelSize(100);
        QFontMetrics m(probe);
        int cell = std::max(1, m.ascent() + m.descent());
        em = std::max(1, static_cast<int>(std::lround(lf.lfHeight * 100.0 / cell)));
    } else {
        em = 12;
    }
    font.setPixelSize(std::max(em, 1));
    int weight = lf.lfWeight == 0 ? 400 : std::clamp<int>(lf.lfWeight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Text is not antialiased unless the font asks for it, as on the system's screens.
    bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    // The fixed-pitch Chinese face's hinting at small sizes snaps whole strokes away from Latin letters and signs
    // (F reads as Γ, E as [, an arrow loses its head): its glyphs are drawn from their outlines.
    if (em <= FontEntry::kUnhintedIdeographEm && QFontInfo(font).family() == QLatin1String("WenQuanYi Zen Hei Mono"))
        font.setHintingPreference(QFont::PreferNoHinting);
    auto entry = std::make_shared<FontEntry>(font, em);
    entry->escapement = lf.lfEscapement;
    gFonts[key] = entry;
    return entry;
}

std::shared_ptr<FontEntry> DcFont(const VxDc& dc) {
    // Font handles are never reused and a font never changes, so the last one looked up can stand for itself.
    thread_local HGDIOBJ lastHandle = nullptr;
    thread_local std::shared_ptr<FontEntry> lastEntry;
    if (dc.state.font && dc.state.font == lastHandle) return lastEntry;
    auto o = VxFindGdiObject(dc.state.font, GdiKind::Font);
    auto entry = FontFor(o ? o->logFont : VxDefaultLogFont());
    if (o && entry) {
        lastHandle = dc.state.font;
        lastEntry = entry;
    }
    return entry;
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QString TextOf(LPCSTR text, int length) {
    if (!text) return QString();
    if (length < 0) length = static_cast<int>(strlen(text));
    // Plain ASCII (prices, codes, times) reads the same in GBK and Latin-1, without the copies of a conversion.
    if (std::all_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(text, length);
    return Wide(std::string(text, static_cast<size_t>(length)));
}

int Advance(const FontEntry& f, const QString& s, int charExtra) {
    std::vector<int> advances;
    advances.reserve(static_cast<size_t>(s.size()));
    if (const_cast<FontEntry&>(f).SimpleGlyphs(s, nullptr, &advances)) {
        int w = 0;
        for (int a : advances) w += a + charExtra;
        return w;
    }
    return const_cast<FontEntry&>(f).ShapedWidth(s) + charExtra * static_cast<int>(s.size());
}

QFont WithSpacing(const FontEntry& f, int charExtra) {
    if (!charExtra) return f.font;
    QFont font = f.font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
    return font;
}

std::shared_ptr<const std::vector<FontEntry::Run>> FontEntry::ShapedMask(const QString& s, int charExtra) {
    const QString key = QString::number(charExtra) + QChar(u'|') + s;
    {
        std::lock_guard lock(glyphMutex);
        if (auto it = shapedMasks.constFind(key); it != shapedMasks.constEnd()) return it.value();
    }
    // Drawn as the painter path draws it on a window's image: black on white, no antialiasing, the pen at whole
    // pixels, with room around for overhangs.
    const int pad = metrics.height() + 2;
    const int width = std::max(0, ShapedWidth(s) + charExtra * static_cast<int>(s.size())) + 4 * pad;
    const int height = 4 * pad;
    std::shared_ptr<const std::vector<Run>> kept;
    if (width <= 8192) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            QFont spaced = font;
            if (charExtra) spaced.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
            p.setFont(spaced);
            p.setPen(Qt::black);
            p.drawText(QPoint(2 * pad, 2 * pad), s);
        }
        auto runs = std::make_shared<std::vector<Run>>();
        bool exact = true;
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        for (int y = 0; y < height && exact; ++y) {
            auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width;) {
                const QRgb v = row[x] | 0xFF000000u;
                if (v == white) {
                    ++x;
                    continue;
                }
                if (v != black || y == 0 || y == height - 1 || x == 0) {
                    exact = false;
                    break;
                }
                const int x0 = x;
                while (x < width && (row[x] | 0xFF000000u) == black) ++x;
                if (x == width) {
                    exact = false;
                    break;
                }
                runs->push_back(Run{static_cast<int16_t>(y - 2 * pad), static_cast<int16_t>(x0 - 2 * pad),
                                    static_cast<int16_t>(x - 2 * pad)});
            }
        }
        if (exact) kept = std::move(runs);
    }
    std::lock_guard lock(glyphMutex);
    if (shapedMasks.size() >= kShapedMasksKept) shapedMasks.clear();
    shapedMasks.insert(key, kept);
    return kept;
}

// Sets runs of pixels relative to the pen at (x, baseline) straight into the surface in the text colour, within the
// DC's clip and the optional clip rectangle.
void BlitRuns(VxDc& dc, const std::vector<FontEntry::Run>& runs, int x, int baseline, const QRect* clip) {
    VxSurface& s = *dc.surface;
    COLORREF c = dc.state.textColor;
    uint8_t b = GetBValue(c), g = GetGValue(c), r = GetRValue(c);
    uint32_t pixel = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    const auto& rects = VxDcClip(dc);
    if (dc.trackDrawn && !runs.empty()) {
        RECT ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const FontEntry::Run& run : runs) {
            ink.left = std::min<LONG>(ink.left, x + run.x0);
            ink.right = std::max<LONG>(ink.right, x + run.x1);
            ink.top = std::min<LONG>(ink.top, baseline + run.dy);
            ink.bottom = std::max<LONG>(ink.bottom, baseline + run.dy + 1);
        }
        if (clip) {
            ink.left = std::max<LONG>(ink.left, clip->left());
            ink.top = std::max<LONG>(ink.top, clip->top());
            ink.right = std::min<LONG>(ink.right, clip->left() + clip->width());
            ink.bottom = std::min<LONG>(ink.bottom, clip->top() + clip->height());
        }
        VxNoteDrawn(dc, ink);
    }
    for (const FontEntry::Run& run : runs) {
        int y = baseline + run.dy;
        for (const RECT& cr : rects) {
            RECT area = cr;
            if (clip) {
                area.left = std::max<LONG>(area.left, clip->left());
                area.top = std::max<LONG>(area.top, clip->top());
                area.right = std::min<LONG>(area.right, clip->left() + clip->width());
                area.bottom = std::min<LONG>(area.bottom, clip->top() + clip->height());
            }
            if (y < area.top || y >= area.bottom) continue;
            int x0 = std::max<int>(x + run.x0, area.left), x1 = std::min<int>(x + run.x1, area.right);
            for (int px = x0; px < x1; ++px) {
                uint8_t* d = s.Pixel(px, y);
                if (s.bpp == 4) {
                    memcpy(d, &pixel, 4);
                } else {
                    d[0] = b;
                    d[1] = g;
                    d[2] = r;
                }
            }
        }
    }
}

// Sets the glyphs' pixels straight into the surface in the text colour, within the DC's clip and the optional
// clip rectangle: the same pixels Qt draws for a face without antialiasing, without a painter's setup per call.
void BlitGlyphs(VxDc& dc, FontEntry& f, const QList<quint32>& indexes, const std::vector<int>& advances, int x,
                int baseline, const QRect* clip) {
    int pen = x;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        BlitRuns(dc, f.MaskOf(indexes[i]), pen, baseline, clip);
        pen += advances[static_cast<size_t>(i)] + dc.state.charExtra;
    }
}

// Draws one line with its cell's top-left at (x, y) in surface coordinates; the background is filled first when
// the DC is opaque.
void DrawLineAt(VxDc& dc, const FontEntry& f, const QString& s, int x, int y, const QRect* clip, bool opaque) {
    if (!dc.surface) return;
    // The glyphs of simple text are looked up once, for the width and for the pixels.
    auto& entry = const_cast<FontEntry&>(f);
    QList<quint32> indexes;
    std::vector<int> advances;
    indexes.reserve(s.size());
    advances.reserve(static_cast<size_t>(s.size()));
    const bool simple = !s.isEmpty() && !f.escapement && f.Mono() && entry.SimpleGlyphs(s, &indexes, &advances);
    int width = 0;
    if (simple)
        for (int a : advances) width += a + dc.state.charExtra;
    else
        width = Advance(f, s, dc.state.charExtra);
    int height = f.ascent + f.descent;
    if (opaque) {
        RECT cell{x, y, x + width, y + height};
        if (clip) {
            cell.left = std::max<LONG>(cell.left, clip->left());
            cell.top = std::max<LONG>(cell.top, clip->top());
            cell.right = std::min<LONG>(cell.right, clip->left() + clip->width());
            cell.bottom = std::min<LONG>(cell.bottom, clip->top() + clip->height());
        }
        VxFillSurfaceRect(dc, cell, dc.state.bkColor, R2_COPYPEN);
    }
    if (s.isEmpty()) return;
    if (!f.escapement && f.Mono()) {
        if (simple) {
            int baseline = y + f.ascent;
            BlitGlyphs(dc, entry, indexes, advances, x, baseline, clip);
            if (!f.font.underline() && !f.font.strikeOut()) return;
            // Underline and strike-out lie where Qt draws them, as thick as the face's lines.
            int thickness = std::max(1, f.metrics.lineWidth());
            for (int top : {f.font.underline() ? baseline + f.metrics.underlinePos() : INT32_MIN,
                            f.font.strikeOut() ? baseline - f.metrics.strikeOutPos() : INT32_MIN}) {
                if (top == INT32_MIN) continue;
                RECT line{x, top, x + width, top + thickness};
                if (clip) {
                    line.left = std::max<LONG>(line.left, clip->left());
                    line.top = std::max<LONG>(line.top, clip->top());
                    line.right = std::min<LONG>(line.right, clip->left() + clip->width());
                    line.bottom = std::min<LONG>(line.bottom, clip->top() + clip->height());
                }
                if (line.left < line.right && line.top < line.bottom)
                    VxFillSurfaceRect(dc, line, dc.state.textColor, R2_COPYPEN);
            }
            return;
        }
        // A bottom-up surface is drawn through a flipped painter, whose pixels are its own.
        if (!dc.surface->bottomUp) {
            if (auto runs = entry.ShapedMask(s, dc.state.charExtra)) {
                BlitRuns(dc, *runs, x, y + f.ascent, clip);
                return;
            }
        }
    }
    QPainter* p = VxDcPainter(dc);
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::TextAntialiasing, f.font.styleStrategy() & QFont::PreferAntialias);
    p->setFont(WithSpacing(f, dc.state.charExtra));
    p->setPen(ToQColor(dc.state.textColor));
    if (clip) {
        p->save();
        p->setClipRect(*clip, Qt::IntersectClip);
    }
    if (f.escapement) {
        // Rotated text turns about the cell's top-left corner, counter-clockwise as GDI turns it.
        p->save();
        p->translate(x, y);
        p->rotate(-f.escapement / 10.0);
        p->drawText(QPoint(0, f.ascent), s);
        p->restore();
    } else {
        indexes.clear();
        advances.clear();
        if (entry.SimpleGlyphs(s, &indexes, &advances)) {
            QList<QPointF> positions;
            positions.reserve(indexes.size());
            int at = 0;
            for (int a : advances) {
                positions.push_back(QPointF(at, 0));
                at += a + dc.state.charExtra;
            }
            QGlyphRun run;
            run.setRawFont(f.raw);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            run.setUnderline(f.font.underline());
            run.setStrikeOut(f.font.strikeOut());
            p->drawGlyphRun(QPointF(x, y + f.ascent), run);
        } else {
            p->drawText(QPoint(x, y + f.ascent), s);
        }
    }
    if (clip) p->restore();
}

// The cell's top-left for a text drawn at (x, y) under the DC's alignment.
POINT AlignedOrigin(const VxDc& dc, const FontEntry& f, int x, int y, int width) {
    UINT a = dc.state.textAlign;
    if ((a & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (a & TA_RIGHT)
        x -= width;
    if ((a & TA_BASELINE) == TA_BASELINE)
        y -= f.ascent;
    else if (a & TA_BOTTOM)
        y -= f.ascent + f.descent;
    return POINT{x, y};
}

}  // namespace

const LOGFONTA& VxDefaultLogFont() {
    static const LOGFONTA lf = [] {
        LOGFONTA f{};
        f.lfHeight = -12;
        f.lfWeight = FW_NORMAL;
        f.lfCharSet = GB2312_CHARSET;
        strcpy(f.lfFaceName, "宋体");
        return f;
    }();
    return lf;
}

namespace {

// One line of text, ANSI or wide once converted: the opaque rectangle, the start at the current position under
// TA_UPDATECP, the alignment, and the position moved past the text. Per-byte advances belong to the ANSI bytes
// (gbk), where a double-byte character moves by the sum of its two entries.
BOOL TextLineOut(VxDc& d, int x, int y, UINT options, const RECT* rect, const QString& s, LPCSTR gbk, UINT length,
                 const INT* dx) {
    QRect clip;
    if (rect) {
        RECT r = *rect;
        POINT a = VxToSurface(d, r.left, r.top), b = VxToSurface(d, r.right, r.bottom);
        clip = QRect(a.x, a.y, b.x - a.x, b.y - a.y);
        if (options & ETO_OPAQUE) VxFillSurfaceRect(d, RECT{a.x, a.y, b.x, b.y}, d.state.bkColor, R2_COPYPEN);
    }
    if (s.isEmpty()) return TRUE;
    auto f = DcFont(d);
    if (!f) return FALSE;
    bool useCp = d.state.textAlign & TA_UPDATECP;
    if (useCp) {
        x = d.state.position.x;
        y = d.state.position.y;
    }
    // The width places text aligned right or centred and moves the current position; left-aligned text drawn where
    // it is asked for does without measuring it first.
    int width = 0;
    if (dx)
        for (UINT i = 0; i < length; ++i) width += dx[i];
    else if (useCp || (d.state.textAlign & TA_RIGHT))
        width = Advance(*f, s, d.state.charExtra);
    POINT o = AlignedOrigin(d, *f, x, y, width);
    POINT so = VxToSurface(d, o.x, o.y);
    const QRect* clipPtr = (rect && (options & ETO_CLIPPED)) ? &clip : nullptr;
    bool opaque = d.state.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    if (!dx) {
        DrawLineAt(d, *f, s, so.x, so.y, clipPtr, opaque);
    } else {
        int pos = 0;
        for (UINT i = 0; i < length;) {
            bool lead = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < length;
            UINT n = lead ? 2 : 1;
            DrawLineAt(d, *f, TextOf(gbk + i, static_cast<int>(n)), so.x + pos, so.y, clipPtr, opaque);
            for (UINT k = 0; k < n; ++k) pos += dx[i + k];
            i += n;
        }
    }
    if (useCp) {
        if ((d.state.textAlign & TA_CENTER) == TA_CENTER) {
        } else if (d.state.textAlign & TA_RIGHT) {
            d.state.position.x = x - width;
        } else {
            d.state.position.x = x + width;
        }
    }
    return TRUE;
}

}  // namespace

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
    auto d = VxFindDc(dc);
    if (!d) return FALSE;
    if (!text) length = 0;
    return TextLineOut(*d, x, y, options, rect, TextOf(text, static_cast<int>(length)), text, length, dx);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (length < 0) return FALSE;
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

// Wide text goes the same way as ANSI text from its UTF-16 characters, without a code-page conversion.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
    auto d = VxFindDc(dc);
    if (!d || length < 0) return FALSE;
    QString s = text ? QString::fromUtf16(text, length) : QString();
    return TextLineOut(*d, x, y, 0, nullptr, s, nullptr, 0, nullptr);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size) {
    auto d = VxFindDc(dc);
    if (!d || !size || length < 0 || (!text && length)) return FALSE;
    auto f = DcFont(*d);
    if (!f) return FALSE;
    QString s = text ? QString::fromUtf16(text, length) : QString();
    size->cx = Advance(*f, s, d->state.charExtra);
    size->cy = f->ascent + f->descent;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    auto d = VxFindDc(dc);
    if (!d || !size || length < 0) return FALSE;
    auto f = DcFont(*d);
    if (!f) return FALSE;
    QString s = TextOf(text, length);
    size->cx = Advance(*f, s, d->state.charExtra);
    size->cy = f->ascent + f->descent;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, length, size);
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA tm) {
    auto d = VxFindDc(dc);
    if (!d || !tm) return FALSE;
    auto o = VxFindGdiObject(d->state.font, GdiKind::Font);
    const LOGFONTA& lf = o ? o->logFont : VxDefaultLogFont();
    auto f = FontFor(lf);
    if (!f) return FALSE;
    *tm = TEXTMETRICA{};
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = f->internalLeading;
    tm->tmExternalLeading = std::max(0, f->metrics.leading());
    tm->tmAveCharWidth = f->metrics.averageCharWidth();
    tm->tmMaxCharWidth = f->metrics.maxWidth();
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmPitchAndFamily = lf.lfPitchAndFamily;
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int GetTextFaceA(HDC dc, int size, LPSTR name) {
    auto d = VxFindDc(dc);
    if (!d) return 0;
    auto o = VxFindGdiObject(d->state.font, GdiKind::Font);
    const char* face = o ? o->logFont.lfFaceName : VxDefaultLogFont().lfFaceName;
    int n = static_cast<int>(strlen(face));
    if (!name) return n + 1;
    if (size <= 0) return 0;
    n = std::min(n, size - 1);
    memcpy(name, face, n);
    name[n] = 0;
    return n;
}

// ---- DrawText ----

namespace {

// Removes the '&' prefixes ("&&" is a literal '&'); mnemonic is where the character after the last single
// '&' ends up (-1 when there is none).
QString StripPrefixes(const QString& s, qsizetype& mnemonic) {
    QString out;
    mnemonic = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else if (i + 1 < s.size()) {
                mnemonic = out.size();
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

bool BreakAfter(QChar c) {
    return c == u' ' || c == u'\t' || c.unicode() >= 0x2E80;
}

// Greedy word wrap: breaks after spaces and between CJK characters; a word wider than the line stays whole.
QStringList Wrap(const FontEntry& f, const QString& line, int width, int extra) {
    // Most captions fit their line: one measurement instead of one per character.
    if (Advance(f, line, extra) <= width) return QStringList{line};
    QStringList out;
    QString current;
    qsizetype lastBreak = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        current += line[i];
        if (Advance(f, current, extra) > width && current.size() > 1) {
            if (lastBreak >= 0) {
                QString head = current.left(lastBreak + 1);
                QString tail = current.mid(lastBreak + 1);
                while (head.endsWith(u' ')) head.chop(1);
                out << head;
                current = tail;
            } else if (line[i].unicode() >= 0x2E80 || current[current.size() - 2].unicode() >= 0x2E80) {
                out << current.left(current.size() - 1);
                current = current.right(1);
            }
            lastBreak = -1;
            for (qsizetype k = 0; k < current.size(); ++k)
                if (BreakAfter(current[k])) lastBreak = k;
            continue;
        }
        if (BreakAfter(line[i])) lastBreak = current.size() - 1;
    }
    out << current;
    return out;
}

QString EndEllipsis(const FontEntry& f, const QString& s, int width, int extra) {
    if (Advance(f, s, extra) <= width) return s;
    const QString dots = QStringLiteral("...");
    QString head = s;
    while (!head.isEmpty() && Advance(f, head + dots, extra) > width) head.chop(1);
    return head + dots;
}

QString PathEllipsis(const FontEntry& f, const QString& s, int width, int extra) {
    if (Advance(f, s, extra) <= width) return s;
    qsizetype cut = s.lastIndexOf(u'\\');
    if (cut < 0) cut = s.lastIndexOf(u'/');
    if (cut < 0) return EndEllipsis(f, s, width, extra);
    QString tail = s.mid(cut);
    QString head = s.left(cut);
    const QString dots = QStringLiteral("...");
    while (!head.isEmpty() && Advance(f, head + dots + tail, extra) > width) head.chop(1);
    return head + dots + tail;
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    auto d = VxFindDc(dc);
    if (!d || !rect || !text) return 0;
    auto f = DcFont(*d);
    if (!f) return 0;
    int extra = d->state.charExtra;
    QString s = TextOf(text, length);
    qsizetype mnemonic = -1;
    if (!(format & DT_NOPREFIX)) s = StripPrefixes(s, mnemonic);
    if (format & DT_HIDEPREFIX) mnemonic = -1;
    if (format & DT_EXPANDTABS) s.replace(u'\t', QStringLiteral("        "));
    int width = rect->right - rect->left;
    int lineHeight = f->ascent + f->descent;
    if (format & DT_EXTERNALLEADING) lineHeight += std::max(0, f->metrics.leading());

    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = s;
        one.remove(u'\r');
        one.replace(u'\n', u' ');
        lines << one;
    } else {
        QString norm = s;
        norm.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        norm.replace(u'\r', u'\n');
        for (const QString& l : norm.split(u'\n')) {
            if (format & DT_WORDBREAK)
                lines << Wrap(*f, l, std::max(width, 1), extra);
            else
                lines << l;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (QString& l : lines)
            l = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(*f, l, width, extra) : EndEllipsis(*f, l, width, extra);

    int total = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, Advance(*f, l, extra));
        if (!(format & DT_WORDBREAK) || lines.size() == 1) rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    POINT a = VxToSurface(*d, rect->left, rect->top), b = VxToSurface(*d, rect->right, rect->bottom);
    QRect clip(a.x, a.y, b.x - a.x, b.y - a.y);
    bool opaque = d->state.bkMode == OPAQUE;
    int y = top;
    for (const QString& l : lines) {
        int lw = Advance(*f, l, extra);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lw;
        POINT so = VxToSurface(*d, x, y);
        DrawLineAt(*d, *f, l, so.x, so.y, (format & DT_NOCLIP) ? nullptr : &clip, opaque);
        // The mnemonic character is underlined on a line that shows the text as it was given.
        if (mnemonic >= 0 && lines.size() == 1 && mnemonic < l.size() && l == s) {
            int from = x + Advance(*f, l.left(mnemonic), extra);
            int to = x + Advance(*f, l.left(mnemonic + 1), extra) - extra;
            RECT under{from, y + f->ascent + 1, to, y + f->ascent + 2};
            if (!(format & DT_NOCLIP)) IntersectRect(&under, &under, rect);
            HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
            FillRect(dc, &under, brush);
            DeleteObject(brush);
        }
        y += lineHeight;
    }
    return y - rect->top;
}
