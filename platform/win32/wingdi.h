// GDI: device contexts on window backing images and memory bitmaps, pens, brushes, fonts, bitmaps and DIB
// sections, regions, drawing, text and blits, with Win32's pixel rules.
#pragma once

#include "win32/wintypes.h"

// Both spell 4294967295. A COLORREF built from red, green and blue leaves its top byte zero, so no
// real colour compares equal to either marker.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL

// With LONG at 32 bits this is 60 bytes: five LONGs, eight BYTEs and the 32-byte name. The fields
// stand in the same order as the parameters of CreateFontA.
struct LOGFONTA {
    // The sign chooses the measure: positive is the cell height, negative the character height
    // without internal leading, 0 the default size. A 9-point font at 96 dpi is -(9 * 96 / 72) =
    // -12.
    LONG lfHeight;
    LONG lfWidth;
    // Angles are in tenths of a degree, so 900 turns the text a quarter circle.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminator is counted in the 32 bytes. That leaves 31 single-byte characters, or 15
    // double-byte ones in a set such as GB2312.
    CHAR lfFaceName[32];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONTA* LPLOGFONTA;

// Height is ascent plus descent. Internal leading lies inside that height and external leading
// outside it, so with ascent 13, descent 3 and external leading 1 the cell is 16 high and lines
// step by 17.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // The lowest bit has the reverse sense of FIXED_PITCH in a LOGFONT: in Win32's metrics, a set
    // bit means the pitch varies.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRICA;

struct LOGPEN {
    UINT lopnStyle;
    // A POINT carries the width in x; y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because some Win32 brush styles keep a handle here. BS_HATCHED takes an HS_
    // value, and BS_SOLID ignores the field.
    ULONG_PTR lbHatch;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance between rows in bytes, which can exceed the pixel data through padding. Step
    // through rows by this, not by width times pixel size.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

// Blue comes first in memory, while a COLORREF has red in its lowest byte. Pure red is 0x000000FF
// as a COLORREF but reads as 0x00FF0000 from here on a little-endian host, so the two need a
// channel swap.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// DIB rows are padded to four bytes: the stride is ((width * bits + 31) / 32) * 4. A 24-bit row of
// 5 pixels holds 15 bytes and takes (120 + 31) / 32 * 4 = 16.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // A positive height stores the bottom row first and a negative one the top row first. Use the
    // absolute value for sizes and the sign to find a row.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero stands for the full colour table at 8 bits or fewer, so an 8-bit image with 0 here has
    // 256 entries.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Bitmap data carries this header byte for byte, so the sizes of LONG and DWORD matter: five
// DWORDs, four LONGs and two WORDs make 20 + 16 + 4. A 64-bit LONG would shift the fields.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The one-element array marks where a longer table starts. A 256-colour image needs 40 + 256 * 4 =
// 1064 bytes, so allocating sizeof(BITMAPINFO), 44 bytes, is enough for one entry.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

#pragma pack(push, 2)
// Packing to 2 keeps bfSize at offset 2 and bfOffBits at offset 10, as bitmap files store them.
// Natural alignment would move bfSize to offset 4 and grow the struct to 16 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// The BITMAP comes first, so a caller of GetObject who asks for sizeof(BITMAP) bytes gets a valid
// prefix of this structure.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// Gradient channels are 16 bits wide with the 8-bit value in the high byte: 0xFF becomes 0xFF00.
// An unshifted 0xFF would be nearly black.
typedef USHORT COLOR16;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
// These are indexes into the TRIVERTEX array passed to GradientFill, not coordinates. Two opposite
// corners are enough for a rectangle.
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
// With AC_SRC_ALPHA the source colours must already be multiplied by their alpha: full red at
// alpha 128 is stored as red 128. SourceConstantAlpha scales the whole source on top of that, and
// 255 leaves it unchanged.
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

// Stock objects.
#define WHITE_BRUSH 0
// These are arguments for GetStockObject, not handles. The numbering skips 9, so a loop over the
// range meets an index without an object.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Object kinds (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Pens.
#define PS_SOLID 0
// A pen style packs several fields: line style in the low four bits, end cap, join, and the
// cosmetic or geometric type. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x12201,
// and PS_STYLE_MASK gets PS_DASH back.
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000F
// Round caps, round joins and the cosmetic type are all zero, so testing for them with & cannot
// work. They are what remains when the other bits of their field are clear.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes, mix modes, fill modes, stretch modes.
#define TRANSPARENT 1
#define OPAQUE 2
// The mode less one is a truth table indexed by pen * 2 + destination. R2_COPYPEN gives 12, binary
// 1100, whose set bits are those with the pen bit on; R2_XORPEN gives 6, binary 0110, set where
// pen and destination differ.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
// The two differ where an outline crosses itself: ALTERNATE leaves the centre of a five-pointed
// star empty, WINDING fills it.
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are the truth table, indexed by pattern * 4 + source * 2 + destination. 0xEE has a
// zero just at indexes 0 and 4, where source and destination are both 0, which makes SRCPAINT an
// OR.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
// 0xF0 depends on the pattern alone, so this code suits PatBlt, which has no source. PATPAINT
// (0xFB) does read the source despite its similar name.
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Text alignment, ExtTextOut options, DrawText flags.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
// The alignment values overlap: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24) contains
// TA_BOTTOM (8). Mask the field and compare, as in (align & TA_CENTER) == TA_RIGHT.
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// In Win32, vertical centring and bottom alignment take effect together with DT_SINGLELINE;
// multi-line text starts at the top.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures without drawing and writes the needed size into the caller's rectangle, so pass a copy
// if the original is needed afterwards.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
// Pitch sits in the low two bits and family in the high four, joined with OR: FF_SWISS |
// VARIABLE_PITCH is 0x22.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// Bitmaps and DIBs.
#define BI_RGB 0L
// Three DWORD channel masks stand where the colour table would begin. For 5-6-5 pixels they are
// 0xF800, 0x07E0 and 0x001F.
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
// Changes what the name argument of LoadImageA means: a file path instead of a resource.
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// Regions.
#define ERROR 0
// An empty region is a success with a nonzero code. Testing the result for truth detects failure;
// finding out whether anything is left needs a comparison with this value.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one mode here where operand order changes the result: it keeps the part of the first region
// outside the second.
#define RGN_DIFF 4
#define RGN_COPY 5

// Gradients and alpha.
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
// Pixels per logical inch, the factor between points and pixels: 9 points at 96 is 9 * 96 / 72 =
// 12 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// System colours (GetSysColor, and a window class background of index + 1).
#define COLOR_SCROLLBAR 0
// Index 0 is a real colour, which is why a class background adds one: otherwise the scroll bar
// colour would look like a null brush. COLOR_WINDOW is passed as 6.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// Edges (DrawEdge).
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge is an outer line joined with an inner one. Raised and sunken use the same direction
// twice (5 and 10); etched and bump mix them (6 and 9).
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
// Makes DrawEdge shrink the caller's rectangle to the area inside the edge, which is why its rect
// parameter is not const.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000

// Device contexts and objects.
WINAPI_EXPORT HDC CreateCompatibleDC(HDC dc);
WINAPI_EXPORT BOOL DeleteDC(HDC dc);
// "DISPLAY": a DC of the whole screen, as GetDC(nullptr) gives; deleted with DeleteDC.
WINAPI_EXPORT HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
#define CreateDC CreateDCA
// Returns the object it replaces. Keep that and select it back before deleting your own object or
// the DC, since a GDI object should not be deleted while selected.
WINAPI_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ GetStockObject(int index);
WINAPI_EXPORT HGDIOBJ GetCurrentObject(HDC dc, UINT type);
WINAPI_EXPORT DWORD GetObjectType(HGDIOBJ object);
WINAPI_EXPORT int GetObjectA(HGDIOBJ object, int size, LPVOID out);
WINAPI_EXPORT int SaveDC(HDC dc);
// A positive number names a level returned by SaveDC, a negative one counts back from the latest:
// -1 undoes the last save. Levels saved after the restored one are dropped too.
WINAPI_EXPORT BOOL RestoreDC(HDC dc, int saved);
WINAPI_EXPORT int GetDeviceCaps(HDC dc, int index);

WINAPI_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HPEN CreatePenIndirect(const LOGPEN* pen);
WINAPI_EXPORT HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
WINAPI_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
WINAPI_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINAPI_EXPORT HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
WINAPI_EXPORT HFONT CreateFontIndirectA(const LOGFONTA* font);

// In Win32 a new memory DC holds a 1 by 1 monochrome bitmap, so pass the window or screen DC here;
// a bitmap made from the fresh memory DC would be monochrome.
WINAPI_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
WINAPI_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// The pointer stored through bits belongs to the bitmap when no section is given. It goes with
// DeleteObject, so the caller must not free it.
WINAPI_EXPORT HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset);
WINAPI_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
WINAPI_EXPORT int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                                int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                                DWORD rop);
WINAPI_EXPORT int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                    UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
WINAPI_EXPORT BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);
WINAPI_EXPORT HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
WINAPI_EXPORT HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// Attributes.
WINAPI_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetTextColor(HDC dc);
WINAPI_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetBkColor(HDC dc);
WINAPI_EXPORT int SetBkMode(HDC dc, int mode);
WINAPI_EXPORT int GetBkMode(HDC dc);
WINAPI_EXPORT UINT SetTextAlign(HDC dc, UINT align);
WINAPI_EXPORT UINT GetTextAlign(HDC dc);
WINAPI_EXPORT int SetROP2(HDC dc, int mode);
WINAPI_EXPORT int GetROP2(HDC dc);
WINAPI_EXPORT int SetPolyFillMode(HDC dc, int mode);
WINAPI_EXPORT int SetStretchBltMode(HDC dc, int mode);
WINAPI_EXPORT int SetTextCharacterExtra(HDC dc, int extra);
WINAPI_EXPORT BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
WINAPI_EXPORT COLORREF SetDCBrushColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF SetDCPenColor(HDC dc, COLORREF color);
// Both origins shift drawing, in opposite directions: device = logical - window origin + viewport
// origin. With window origin 4 and viewport origin 100, logical 10 lands on 106.
WINAPI_EXPORT BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
WINAPI_EXPORT BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
WINAPI_EXPORT BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
WINAPI_EXPORT BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
WINAPI_EXPORT BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
WINAPI_EXPORT BOOL GetCurrentPositionEx(HDC dc, LPPOINT point);

// Clipping and regions.
WINAPI_EXPORT int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int SelectClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
WINAPI_EXPORT int GetClipBox(HDC dc, LPRECT rect);
// The result is not a region kind as in the neighbouring calls: 1 means a clip region was copied,
// 0 that there is none, and -1 an error.
WINAPI_EXPORT int GetClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT BOOL PtVisible(HDC dc, int x, int y);
WINAPI_EXPORT BOOL RectVisible(HDC dc, const RECT* rect);
WINAPI_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN CreateRectRgnIndirect(const RECT* rect);
WINAPI_EXPORT HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
WINAPI_EXPORT HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// The destination must already be a region handle, for example from CreateRectRgn(0, 0, 0, 0); its
// old shape is replaced. It may be the same handle as a source.
WINAPI_EXPORT int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
WINAPI_EXPORT int OffsetRgn(HRGN region, int dx, int dy);
WINAPI_EXPORT int GetRgnBox(HRGN region, LPRECT rect);
WINAPI_EXPORT BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL PtInRegion(HRGN region, int x, int y);
WINAPI_EXPORT BOOL RectInRegion(HRGN region, const RECT* rect);
WINAPI_EXPORT BOOL EqualRgn(HRGN a, HRGN b);
WINAPI_EXPORT BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
WINAPI_EXPORT BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

// Drawing.
WINAPI_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
WINAPI_EXPORT BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
WINAPI_EXPORT COLORREF GetPixel(HDC dc, int x, int y);
WINAPI_EXPORT BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Starts at the current position, stops short of the end point and moves the position there. From
// (0, 0) to (5, 0) it paints x from 0 to 4, so joined segments do not paint their shared pixel
// twice.
WINAPI_EXPORT BOOL LineTo(HDC dc, int x, int y);
WINAPI_EXPORT BOOL Polyline(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
// The counts divide one point array into separate lines: counts of 3 and 2 use points 0 to 2 and
// then 3 to 4.
WINAPI_EXPORT BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
WINAPI_EXPORT BOOL Polygon(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
WINAPI_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
WINAPI_EXPORT BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// The right and bottom edges are excluded, so left 10 and right 20 fill ten columns, 10 to 19.
WINAPI_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL InvertRect(HDC dc, const RECT* rect);
// Drawn with XOR, so a second call with the same rectangle removes it. Calls must therefore be
// paired, with no repaint of that area in between.
WINAPI_EXPORT BOOL DrawFocusRect(HDC dc, const RECT* rect);
WINAPI_EXPORT BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
WINAPI_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINAPI_EXPORT BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
WINAPI_EXPORT BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                              int srcHeight, DWORD rop);
WINAPI_EXPORT BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                  int srcWidth, int srcHeight, UINT transparent);
WINAPI_EXPORT BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                              int srcHeight, BLENDFUNCTION blend);
// The mode decides the type behind mesh: GRADIENT_RECT for the two rectangle modes,
// GRADIENT_TRIANGLE for triangles. The void pointer hides a mismatch from the compiler.
WINAPI_EXPORT BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                                ULONG mode);
WINAPI_EXPORT BOOL GdiFlush();

// Text.
WINAPI_EXPORT BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
WINAPI_EXPORT BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                               const INT* dx);
WINAPI_EXPORT int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
WINAPI_EXPORT BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
WINAPI_EXPORT BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
WINAPI_EXPORT BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
WINAPI_EXPORT BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size);
WINAPI_EXPORT BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
WINAPI_EXPORT int GetTextFaceA(HDC dc, int size, LPSTR name);

// These are plain macros, so they rename any identifier spelled this way after the include. A
// class method called GetObject becomes GetObjectA, and units with and without this header would
// then disagree on its name.
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetObject GetObjectA
#define LoadImage LoadImageA
#define LoadBitmap LoadBitmapA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA

// ---- flood fill ----
#define FLOODFILLBORDER 0
// Under this type the colour argument is the one to replace; under FLOODFILLBORDER it is the one
// to stop at.
#define FLOODFILLSURFACE 1
// Fills with the DC's brush from (x, y): up to the border colour, or over the surface colour. False when the
// point lies outside the clipping or already on the border (or off the surface).
WINAPI_EXPORT BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type);
WINAPI_EXPORT BOOL FloodFill(HDC dc, int x, int y, COLORREF border);
