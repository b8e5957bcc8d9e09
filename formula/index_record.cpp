// One indicator of the formula language and its lines, variables and drawing statements.
#include "formula/index_record.h"

#include <cstring>

#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "formula/index_expression.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Names compare with ASCII letters folded and all other bytes exact.
bool SameName(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
        // Both strings ended together, so they are equal; whatever follows the zero byte in a
        // fixed field is not compared.
        if (!x) return true;
    }
    return true;
}

// A name of a fixed field matches a span when the span's bytes match and the field ends right after them.
bool FieldMatchesSpan(const char* field, size_t fieldSize, const char* text, int length) {
    // A span as long as the field cannot match, because the field needs one byte for its
    // terminator; the test also keeps field[length] inside the array.
    if (length < 0 || static_cast<size_t>(length) >= fieldSize) return false;
    // SameName stops at a shared zero byte, so a span with a zero inside could match on its front
    // part alone; the memchr rules that out. The span AB of length 2 matches the field AB but not
    // ABC, where field[2] is C.
    return SameName(field, text, static_cast<size_t>(length)) && field[length] == 0 &&
           std::memchr(text, 0, static_cast<size_t>(length)) == nullptr;
}

// Text buffers are at least 4096 bytes and reused while they are large enough.
bool SizeTextBuffer(char*& buffer, size_t textLength) {
    size_t need = textLength + 1;
    if (need < 4096) need = 4096;
    if (buffer && GuardedSize(buffer) >= need) return true;
    // The old block goes before the new one is requested, so its text is lost, and after a failed
    // allocation the buffer is null. Callers must write only when this returns true.
    GuardedFree(buffer);
    buffer = static_cast<char*>(GuardedAlloc(need));
    return buffer != nullptr;
}

// Bars that fit into the block, taken from the size the heap reports, so no separate length has to
// be kept in step; a null series holds none.
size_t DoubleCapacity(const void* series) {
    return series ? GuardedSize(series) / sizeof(double) : 0;
}

// Guards the cast of the untyped series block. The range test relies on the enum order: a kind
// added after kLineSslInternal counts as not holding doubles until this test is extended.
bool HoldsDoubles(uint8_t kind) {
    return kind <= kLineSslInternal && kind != kLineKStick && kind != kLineBarStick && kind != kLineTowerStick &&
           kind != kLinePointFigure;
}

}  // namespace

// ---- CVxIndexVariable

CVxIndexVariable::~CVxIndexVariable() {
    delete expression;
    GuardedFree(series);
    // Each follower is unlinked before its delete, so its own destructor finds next null and a
    // long list does not recurse.
    while (next) {
        CVxIndexVariable* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

// At most 15 bytes are copied into the cleared 16-byte field, so a terminator remains; a length of
// 0 or less leaves the name empty.
void CVxIndexVariable::SetName(CVxIndexVariable* record, const char* text, int length) {
    std::memset(record->name, 0, sizeof record->name);
    if (length > 15) length = 15;
    if (length > 0) std::memcpy(record->name, text, static_cast<size_t>(length));
}

double CVxIndexVariable::GetValue(uint32_t bar) const {
    if (!HoldsDoubles(lineKind) || bar >= DoubleCapacity(series)) return 0;
    return static_cast<const double*>(series)[bar];
}

// Writes outside the block are dropped without a sign, so the series must be sized before values
// are stored.
void CVxIndexVariable::SetValue(uint32_t bar, double value) {
    if (HoldsDoubles(lineKind) && bar < DoubleCapacity(series)) static_cast<double*>(series)[bar] = value;
}

// The flag decides what 0 means: with it, scheme colour number 0; without it, the plain colour
// black.
bool CVxIndexVariable::IsBackgroundColored() const {
    return (flags & kVariableSchemeColour) && colour == 0;
}

uint32_t CVxIndexVariable::PaintColour() const {
    if (!(flags & kVariableSchemeColour)) return colour;
    return colour < kColorSlots ? static_cast<uint32_t>(ColorScheme.colors[colour]) : 0;
}

void CVxIndexVariable::Subscribe(HWND window, int periodKind, int periodParam) {
    for (CVxIndexVariable* v = this; v; v = v->next)
        if (v->expression) v->expression->Subscribe(window, periodKind, periodParam);
}

bool CVxIndexVariable::ReferencesContract(const STKPTR& contract) const {
    for (const CVxIndexVariable* v = this; v; v = v->next)
        if (v->expression && v->expression->ReferencesContract(contract)) return true;
    return false;
}

// ---- CVxIndexDraw

CVxIndexDraw::~CVxIndexDraw() {
    delete condition;
    for (CVxIndexExpression*& a : args) delete a;
    GuardedFree(mask);
    for (double*& s : series) GuardedFree(s);
    if (picture) DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
    while (next) {
        CVxIndexDraw* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

void CVxIndexDraw::Subscribe(HWND window, int periodKind, int periodParam) {
    for (CVxIndexDraw* d = this; d; d = d->next) {
        if (d->condition) d->condition->Subscribe(window, periodKind, periodParam);
        for (CVxIndexExpression* a : d->args)
            if (a) a->Subscribe(window, periodKind, periodParam);
    }
}

bool CVxIndexDraw::ReferencesContract(const STKPTR& contract) const {
    for (const CVxIndexDraw* d = this; d; d = d->next) {
        if (d->condition && d->condition->ReferencesContract(contract)) return true;
        for (const CVxIndexExpression* a : d->args)
            if (a && a->ReferencesContract(contract)) return true;
    }
    return false;
}

// ---- CVxIndex

CVxIndex::CVxIndex() {
    // These arrays have no initialisers in the class, so they are zeroed here; later code relies
    // on terminated names and texts.
    std::memset(name, 0, sizeof name);
    std::memset(password, 0, sizeof password);
    std::memset(description, 0, sizeof description);
    std::memset(params, 0, sizeof params);
    std::memset(refLines, 0, sizeof refLines);
    std::memset(errorText, 0, sizeof errorText);
}

CVxIndex::~CVxIndex() {
    // The chain goes iteratively, so a long chain never deepens the stack.
    while (next) {
        CVxIndex* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
    // Clear empties the two text buffers but keeps them, so they are freed afterwards.
    Clear();
    GuardedFree(formula);
    GuardedFree(notes);
}

// Empties the definition and drops what was compiled from it, but leaves the error fields, the
// text buffers and the link to the next indicator. An indicator can thus be refilled in place
// within its chain.
void CVxIndex::Clear() {
    std::memset(name, 0, sizeof name);
    std::memset(password, 0, sizeof password);
    std::memset(description, 0, sizeof description);
    if (formula) formula[0] = 0;
    if (notes) notes[0] = 0;
    flags = 0;
    paramCount = 0;
    refLineCount = 0;
    delete variables;
    variables = nullptr;
    delete draws;
    draws = nullptr;
    contract = nullptr;
    computedCount = 0;
    selected = 0;
    std::memset(titleRect, 0, sizeof titleRect);
}

namespace {

// Everything of a definition but its formula, into a target emptied first.
void CopyAllButFormula(CVxIndex* target, const CVxIndex* source) {
    // Clear has to come first: SetNotes ignores an empty text, so the target would otherwise keep
    // its old notes.
    target->Clear();
    target->SetError("", 0, 0);
    std::memcpy(target->name, source->name, sizeof target->name);
    std::memcpy(target->password, source->password, sizeof target->password);
    std::memcpy(target->description, source->description, sizeof target->description);
    target->flags = source->flags;
    std::memcpy(target->params, source->params, sizeof target->params);
    target->paramCount = source->paramCount;
    target->SetNotes(source->notes);
}

}  // namespace

void CVxIndex::CopyDefinition(CVxIndex* target, const CVxIndex* source) {
    // Copying onto itself is refused, since clearing the target would empty the source before it
    // is read. The compiled lines, drawing statements and reference lines are not copied.
    if (!target || !source || target == source) return;
    CopyAllButFormula(target, source);
    if (source->formula && source->formula[0]) target->SetFormula(source->formula);
}

void CVxIndex::SetNotes(const char* text) {
    // A null or empty text leaves the existing notes as they are, unlike SetFormula, which empties
    // its buffer.
    if (!text || !text[0]) return;
    const size_t length = std::strlen(text);
    if (SizeTextBuffer(notes, length)) std::memcpy(notes, text, length + 1);
}

void CVxIndex::SetNotesFromWindow(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length < 0 || !SizeTextBuffer(notes, static_cast<size_t>(length))) return;
    // The count includes the terminator. An empty window therefore empties the notes, which
    // SetNotes would not do.
    GetWindowTextA(window, notes, length + 1);
}

void CVxIndex::SetFormula(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (!length) {
        if (formula) formula[0] = 0;
        return;
    }
    if (SizeTextBuffer(formula, length)) std::memcpy(formula, text, length + 1);
}

void CVxIndex::SetError(const char* text, int32_t position, int32_t length) {
    // Every compiler message fits; a longer one is cut rather than overrun the field.
    std::memset(errorText, 0, sizeof errorText);
    if (text) std::strncpy(errorText, text, sizeof errorText - 1);
    errorPos = position;
    errorLen = length;
}

void CVxIndex::GetError(char* buffer, int32_t* position, int32_t* length) const {
    // The whole field is copied, so the caller's buffer must hold 64 bytes however short the
    // message is.
    if (buffer) std::memcpy(buffer, errorText, sizeof errorText);
    if (position) *position = errorPos;
    if (length) *length = errorLen;
}

bool CVxIndex::AddParam(const CVxIndexParam& parameter) {
    char key[32];
    std::memcpy(key, parameter.name, sizeof key);
    key[31] = 0;
    // Names are unique without regard to ASCII case: with N present, n is refused. The array holds
    // 16.
    if (paramCount >= 16 || FindParam(key) != -1) return false;
    params[paramCount++] = parameter;
    return true;
}

CVxIndexParam* CVxIndex::GetParam(uint32_t i) {
    return i < paramCount ? &params[i] : nullptr;
}

void CVxIndex::SetParam(uint32_t i, const CVxIndexParam& parameter) {
    if (i < paramCount) params[i] = parameter;
}

int CVxIndex::FindParam(const char* text) const {
    if (!text) return -1;
    for (uint32_t i = 0; i < paramCount; ++i)
        if (SameName(params[i].name, text, sizeof params[i].name)) return static_cast<int>(i);
    return -1;
}

int CVxIndex::FindParam(const char* text, int length) const {
    if (!text || length > 31) return -1;
    for (uint32_t i = 0; i < paramCount; ++i)
        if (FieldMatchesSpan(params[i].name, sizeof params[i].name, text, length)) return static_cast<int>(i);
    return -1;
}

bool CVxIndex::AddRefLine(double value, uint32_t decimals) {
    // A value already present counts as success, even with 16 lines taken, and keeps its first
    // decimals.
    for (uint32_t i = 0; i < refLineCount; ++i)
        if (refLines[i].value == value) return true;
    if (refLineCount >= 16) return false;
    refLines[refLineCount].value = value;
    refLines[refLineCount].decimals = decimals;
    ++refLineCount;
    return true;
}

CVxIndexRefLine* CVxIndex::GetRefLine(uint32_t i) {
    return i < refLineCount ? &refLines[i] : nullptr;
}

int CVxIndex::RestoreRefLine(const CVxIndexRefLine*) {
    return 0;
}

// -1 stands for the current variable; other negative numbers and positions past the end give null.
// 2 walks two links to the third variable.
CVxIndexVariable* CVxIndex::GetVariable(int i) const {
    if (i == -1) return currentVariable;
    CVxIndexVariable* v = i < 0 ? nullptr : variables;
    for (; v && i > 0; --i) v = v->next;
    return v;
}

int CVxIndex::FindVariable(const char* text) const {
    if (!text) return -1;
    int i = 0;
    for (const CVxIndexVariable* v = variables; v; v = v->next, ++i)
        if (SameName(v->name, text, sizeof v->name)) return i;
    return -1;
}

int CVxIndex::FindVariable(const char* text, int length) const {
    if (!text || length > 15) return -1;
    int i = 0;
    for (const CVxIndexVariable* v = variables; v; v = v->next, ++i)
        if (FieldMatchesSpan(v->name, sizeof v->name, text, length)) return i;
    return -1;
}

// The list takes ownership and keeps insertion order, which is the numbering FindVariable and
// GetVariable share. The argument's own next is left alone, so a ready chain is appended whole.
void CVxIndex::AddVariable(CVxIndexVariable* variable) {
    CVxIndexVariable** link = &variables;
    while (*link) link = &(*link)->next;
    *link = variable;
}

void CVxIndex::AddDraw(CVxIndexDraw* draw) {
    CVxIndexDraw** link = &draws;
    while (*link) link = &(*link)->next;
    *link = draw;
}

bool CVxIndex::ReferencesContract(const STKPTR& contract, bool chained) const {
    for (const CVxIndex* index = this; index; index = chained ? index->next : nullptr) {
        if (index->variables && index->variables->ReferencesContract(contract)) return true;
        if (index->draws && index->draws->ReferencesContract(contract)) return true;
    }
    return false;
}
