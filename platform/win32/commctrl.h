// The common controls' messages, styles and notifications that the layer's header, list view, tab, up-down and
// track bar windows answer and send.
#pragma once

#include "win32/winctrl.h"

// Notification codes common to the controls (WM_NOTIFY).
#define NM_FIRST (0U - 0U)
// Notification codes count down from zero as unsigned numbers, so this one is 0xFFFFFFFE. Compare
// them with an unsigned code.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Header.
#define WC_HEADERA "SysHeader32"
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA
#define HDI_WIDTH 0x0001
// The same bit as HDI_WIDTH, because the single field cxy carries either measure.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// Mask fmt with this before comparing: HDF_LEFT is zero, so testing for it with a plain bitwise
// AND can never succeed.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_STRING 0x4000
#define HDS_BUTTONS 0x0002
// Each control counts down from its own base, which keeps its codes apart: the header's run from
// -300 to -308, the tab control's start below -550 and the up-down's below -721.
#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004

// The HDI_ bits in mask say which of the other fields count: HDI_WIDTH | HDI_TEXT means cxy and
// pszText, and the rest is ignored. When text is read back, pszText is the caller's buffer and
// cchTextMax its size.
struct HDITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
typedef HDITEMA* LPHDITEMA;
struct NMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMA* pitem;
};
// The sender of HDM_HITTEST fills in pt; flags (an HHT_ value) and iItem carry the answer.
struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};

// List view.
#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_FLATSB 0x00000100

// Tab control.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

// Up-down control.
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// Sent before the position changes: iPos is the current position and iDelta the proposed step.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

// Track bar.
#define TB_LINEUP 0
// These match the SB_ scroll codes number for number and arrive the same way, in the low word of
// wParam of WM_HSCROLL or WM_VSCROLL.
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
