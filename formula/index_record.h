// One indicator of the formula language: its definition, what the compiler makes of it (lines, variables,
// drawing statements, reference lines), what the last evaluation leaves, and the chain of indicators after it.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class CVxIndexExpression;
class CVxIndex;
class EDibBitmap;
struct BarRecord;

#pragma pack(push, 1)
// Written byte for byte by the store and the export files.
struct CVxIndexParam {
    char name[32];
    double minimum;
    double maximum;
    double defaultValue;
    double spare;
    double value;
};
#pragma pack(pop)
static_assert(sizeof(CVxIndexParam) == 72);

struct CVxIndexRefLine {
    uint32_t decimals;
    double value;
};

enum : uint32_t {
    kIndexPlacementMask = 0x03,
    kIndexProtected = 0x04,
    kIndexSystem = 0x08,
    kIndexOwnAxis = 0x10,
    kIndexWholeRecompute = 0x400,
};

enum : uint32_t {
    kVariableDrawn = 0x01,
    kVariableColourGiven = 0x02,
    kVariableSchemeColour = 0x04,
    kVariableWholeRecompute = 0x400,
};

enum IndexLineKind : uint8_t {
    kLinePlain = 0,
    kLineColorStick,
    kLineVolStick,
    kLineCircleDot,
    kLineKStick,
    kLineBarStick,
    kLineTowerStick,
    kLinePointFigure,
    kLineStick,
    kLinePointDot,
    kLineCrossDot,
    kLineSslInternal,
};

class CVxIndexVariable {
  public:
    CVxIndexVariable() = default;
    CVxIndexVariable(const CVxIndexVariable&) = delete;
    CVxIndexVariable& operator=(const CVxIndexVariable&) = delete;
    ~CVxIndexVariable();

    static void SetName(CVxIndexVariable* record, const char* text, int length);
    double GetValue(uint32_t bar) const;
    void SetValue(uint32_t bar, double value);
    bool IsBackgroundColored() const;
    // The colour to paint with: a scheme reference is read from the current scheme each time.
    uint32_t PaintColour() const;
    void Subscribe(HWND window, int periodKind, int periodParam);
    bool ReferencesContract(const STKPTR& contract) const;
    // Bars first to first + count - 1 of the series (index_calc.cpp).
    void Evaluate(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam, NAMEITEM* contract,
                  BarRecord* bars, uint32_t first, uint32_t count, uint32_t priceScale);

    char name[16] = {};
    CVxIndexVariable* next = nullptr;
    uint32_t flags = 0;
    uint32_t precision = 4;
    uint8_t lineKind = kLinePlain;
    // With kVariableSchemeColour the number of the scheme colour (not an address), else 0x00BBGGRR.
    uint32_t colour = 0;
    uint32_t thickness = 1;
    CVxIndexExpression* expression = nullptr;
    // Guarded-heap block; a bar beyond its size is neither read nor written.
    void* series = nullptr;
};

class CVxIndexDraw {
  public:
    CVxIndexDraw() = default;
    CVxIndexDraw(const CVxIndexDraw&) = delete;
    CVxIndexDraw& operator=(const CVxIndexDraw&) = delete;
    ~CVxIndexDraw();

    void Subscribe(HWND window, int periodKind, int periodParam);
    bool ReferencesContract(const STKPTR& contract) const;
    // Condition bits and argument series of bars first to first + count - 1 (index_draw_eval.cpp).
    void Evaluate(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam, NAMEITEM* contract,
                  BarRecord* bars, uint32_t first, uint32_t count, uint32_t priceScale);
    // One chart bar i (indicator bar j) of the statement into the chart's bitmap; the previous chart bar and its
    // indicator bar are -1 where there is none. The background kinds draw nothing here (index_draw_paint.cpp).
    void Paint(EDibBitmap* surface, double gap, double width, int32_t i, int32_t previousI, uint32_t first,
               uint32_t visible, int32_t j, int32_t previousJ, double scale, double min, double max, const RECT& pane,
               uint8_t reversed);
    // DRAWBKBMP and DRAWGBK, evaluated at the last visible chart bar; other kinds return at once.
    void PaintBackground(HDC dc, const RECT& pane, CVxIndex* index, const char* code, uint8_t periodKind,
                         int32_t periodParam, NAMEITEM* contract, uint32_t first, uint32_t visible,
                         const uint32_t* times, uint32_t timeCount, BarRecord* bars, uint32_t barCount,
                         uint32_t priceScale);

    CVxIndexDraw* next = nullptr;
    int32_t kind = 0;
    uint32_t flags = 0;
    CVxIndexExpression* condition = nullptr;
    CVxIndexExpression* args[4] = {};
    uint8_t* mask = nullptr;
    double* series[4] = {};
    uint32_t align = 0x10001;
    uint32_t colour = 0xFFFFFFFF;
    uint8_t dotStyle = 0;
    uint8_t thickness = 1;
    uint8_t fontSize = 0;
    HBITMAP picture = nullptr;
    char text[260] = {};
    int32_t lastX = 2147483647;
    int32_t lastY = 2147483647;
};

class CVxIndex {
  public:
    CVxIndex();
    CVxIndex(const CVxIndex&) = delete;
    CVxIndex& operator=(const CVxIndex&) = delete;
    ~CVxIndex();

    void Clear();
    static void CopyDefinition(CVxIndex* target, const CVxIndex* source);
    void SetNotes(const char* text);
    void SetNotesFromWindow(HWND window);
    // Copies text into the formula buffer (sized as the notes are); a null or empty text empties it.
    void SetFormula(const char* text);
    void SetError(const char* text, int32_t position, int32_t length);
    void GetError(char* buffer, int32_t* position, int32_t* length) const;
    bool AddParam(const CVxIndexParam& parameter);
    CVxIndexParam* GetParam(uint32_t i);
    void SetParam(uint32_t i, const CVxIndexParam& parameter);
    int FindParam(const char* name) const;
    int FindParam(const char* text, int length) const;
    bool AddRefLine(double value, uint32_t decimals);
    CVxIndexRefLine* GetRefLine(uint32_t i);
    int RestoreRefLine(const CVxIndexRefLine* line);
    CVxIndexVariable* GetVariable(int i) const;
    int FindVariable(const char* name) const;
    int FindVariable(const char* text, int length) const;
    void AddVariable(CVxIndexVariable* variable);
    void AddDraw(CVxIndexDraw* draw);
    bool ReferencesContract(const STKPTR& contract, bool chained) const;

    char name[16];
    char password[32];
    char description[512];
    char* formula = nullptr;
    char* notes = nullptr;
    uint32_t flags = 0;
    alignas(8) CVxIndexParam params[16];
    uint32_t paramCount = 0;
    CVxIndexRefLine refLines[16];
    uint32_t refLineCount = 0;
    CVxIndexVariable* variables = nullptr;
    CVxIndexVariable* currentVariable = nullptr;
    CVxIndexDraw* draws = nullptr;
    char errorText[64];
    int32_t errorPos = 0;
    int32_t errorLen = 0;
    NAMEITEM* contract = nullptr;
    uint32_t computedCount = 0;
    uint8_t selected = 0;
    int32_t titleRect[4] = {};
    CVxIndex* next = nullptr;
};
