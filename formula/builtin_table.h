// The built-in functions of the formula language and the drawing keywords the function picker lists.
#pragma once

#include <cstdint>

struct IndexEvalContext;
class CVxIndexFunctionParam;

using BuiltinFunctionProc = double (*)(IndexEvalContext* context, CVxIndexFunctionParam* firstArg);

enum : int32_t {
    kBuiltinFuture = 1,       // reads bars after the current one
    kBuiltinWholeSeries = 2,  // a line calling it recomputes over the whole series on every update
};

struct BuiltinFunctionInfo {
    char name[16];
    int32_t flags;
    int32_t minArgs;
    int32_t maxArgs;
    BuiltinFunctionProc proc;
    uint8_t category;
    char help[1024];
};

extern const BuiltinFunctionInfo BuiltinFunctionTable[100];
extern const BuiltinFunctionInfo DrawKeywordTable[43];

// Picker category names, indexed by category (0 means all).
extern const char* const BuiltinCategoryNames[11];

int GetBuiltinFunctionCount();
bool GetBuiltinFunctionAt(int index, BuiltinFunctionInfo* record);
bool FindBuiltinFunction(const char* name, BuiltinFunctionInfo* record);
bool FindBuiltinFunctionN(const char* text, int length, BuiltinFunctionInfo* record);
BuiltinFunctionProc GetBuiltinFunctionProc(const char* name);
BuiltinFunctionProc GetBuiltinFunctionProcN(const char* text, int length);
