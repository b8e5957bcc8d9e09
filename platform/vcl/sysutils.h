// The SysUtils helpers the system uses: number and text conversions, formatting, trimming and case, and file
// names (either separator, GBK-aware).
#pragma once

#include <cstdint>

#include "vcl/ansistring.h"
#include "vcl/object.h"

// The framework's exception object; the layer never throws it, but handlers and `ShowException` take one.
class Exception : public TObject {
  public:
    explicit Exception(const AnsiString& message) : Message(message) {}
    AnsiString Message;
};

AnsiString IntToStr(int64_t value);
AnsiString IntToHex(int64_t value, int digits);
// Leading blanks, a sign, decimal or "$"/"0x" hexadecimal; anything else fails.
bool TryStrToInt(const AnsiString& s, int& value);
int StrToInt(const AnsiString& s);  // 0 when s is no number
int StrToIntDef(const AnsiString& s, int def);
bool TryStrToFloat(const AnsiString& s, double& value);
double StrToFloat(const AnsiString& s);  // 0 when s is no number
double StrToFloatDef(const AnsiString& s, double def);
AnsiString FloatToStr(double value);  // 15 significant digits, shortest form: 1.5, 0.1, 1E20
// Format strings of '0', '#', '.', ',', quoted literals and up to three ';' sections (positive; negative; zero).
AnsiString FormatFloat(const AnsiString& format, double value);
AnsiString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int CompareText(const AnsiString& a, const AnsiString& b);  // case-insensitive, <0, 0, >0
bool SameText(const AnsiString& a, const AnsiString& b);
int AnsiPos(const AnsiString& sub, const AnsiString& s);
AnsiString QuotedStr(const AnsiString& s);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern, int flags);

// File names: the system's paths use '\' or '/', so both separate; the results keep the caller's separators.
bool FileExists(const AnsiString& path);
bool DirectoryExists(const AnsiString& path);
bool ForceDirectories(const AnsiString& path);
AnsiString ExtractFilePath(const AnsiString& path);  // up to and including the last separator
AnsiString ExtractFileDir(const AnsiString& path);   // without the last separator
AnsiString ExtractFileName(const AnsiString& path);
AnsiString ExtractFileExt(const AnsiString& path);  // ".ext", or empty
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext);
AnsiString IncludeTrailingBackslash(const AnsiString& path);
AnsiString ExcludeTrailingBackslash(const AnsiString& path);
