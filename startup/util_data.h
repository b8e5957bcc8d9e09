// TUtilData: the start-up utility object. Built once at the top of the program, it makes the program folder the
// current directory, starts Winsock and the clock check, settles the user folder, brings the user's settings
// files in step, seeds the user's blocks and last-page files and loads the style settings and switches.
#pragma once

#include "win32/wintypes.h"

// The routine the constructor starts as the clock check; tests put their own in its place. Set on the GUI thread
// before the constructor runs.
extern DWORD (*UtilDataClockCheckRoutine)(LPVOID);

extern const char* const kUserPathIni;
extern const char* const kDefaultUserPath;
extern const char* const kBlocksSeed;  // 37 bytes: the empty user block group
extern const char* const kStartPage;

class TUtilData {
  public:
    TUtilData();
    ~TUtilData();
    TUtilData(const TUtilData&) = delete;
    TUtilData& operator=(const TUtilData&) = delete;

    // The steps of the constructor that stand on their own.
    static void EnterProgramFolder();
    static void SettleUserPath();
    // Temporaries that a save killed half-way left in the installation and the user folder go.
    static void RemoveStaleTemporaries();
    // A user settings file the profile functions cannot read (UTF-16, binary, far too large) is set aside with a
    // word, so the terminal starts from the defaults and never writes into it.
    static void SetAsideForeignSettings();
    static void SeedBlocksFile();
    static void CheckLastPage();
    static void CheckStartPage();
};
