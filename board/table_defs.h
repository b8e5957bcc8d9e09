// The quote boards' fifteen shared column tables (Setting.ini sections TableDef1..TableDef15), the table that
// serves a block, and the per-block hidden codes of HideCode.ini in the user folder.
#pragma once

#include <cstdint>
#include <string>

struct BlockRecord;
struct MVCDATA_16;

constexpr int kQuoteTables = 15;
constexpr int kTableColumns = 128;

struct QuoteTableDefsBlock {
    int32_t count[kQuoteTables];
    int32_t id[kQuoteTables][kTableColumns];
    int32_t width[kQuoteTables][kTableColumns];
    int32_t sortColumn[kQuoteTables];
    int32_t fixed[kQuoteTables];
};

// Null until the first board loads them; process-wide, saved and freed when the main frame closes. The GUI
// thread's (core/gui_thread.h).
extern QuoteTableDefsBlock* QuoteTableDefs;

// Loads the fifteen tables once per process; a table whose Count is 0 or below takes the column set of cellData
// (the board being constructed), widths 8.
void LoadTableDefs(const MVCDATA_16* cellData);
// Writes every table back (ver "1", Count, FixedCol, Id, ColWidth); nothing when not loaded.
void SaveTableDefs();
void FreeTableDefs();

// The table index 0..14 of a block by its kind, its variety's kind and its market's kind and id.
int QuoteTableIndex(const BlockRecord* block);

// "%sHideCode.ini" in the user folder.
std::string HideCodeFile();
// The key of a block in section Hide: its name with '=', '[', ']', ';' and control characters replaced, so a
// block name that came from a server cannot reach another key or section of the file.
std::string HideCodeKey(const char* blockName);
// The block's hidden codes as stored (at most 4095 characters).
std::string HiddenCodes(const char* blockName);
// Whether code equals one whole comma-separated token of the block's hidden codes.
bool IsHiddenCode(const char* blockName, const char* code);
// The same test against a list read once, for a whole block's rows.
bool IsCodeInList(const std::string& list, const char* code);
// Appends code to the block's list unless it is there or the list would reach 4096 characters; true when
// recorded.
bool AddHiddenCode(const char* blockName, const char* code);
// Leaves the block's key with an empty value.
void ClearHiddenCodes(const char* blockName);
