// The trade log: one file per account and trading day, "<user folder><account>\tradelog\<yyyymmdd>.phl", written
// through the logging library. Log files live 30 days past their date.
#pragma once

class TradeLog {
  public:
    explicit TradeLog(void* owner = nullptr) : owner_(owner) {}
    ~TradeLog() { Close(); }
    TradeLog(const TradeLog&) = delete;
    TradeLog& operator=(const TradeLog&) = delete;

    // Closes an open log, makes the account's folders and opens the day's file: 1, or 0 after the error box. An
    // account id that is not a plain folder name opens nothing.
    int Open(const char* account, int day);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    void SetOwner(void* owner) { owner_ = owner; }
    // Deletes the logs of the bound library's investor whose date plus 30 days is before today; a name without a
    // date counts as dated 0. Folders stay.
    void PurgeOld(int today);
    // Code 3001 with the user folder's drive and its free megabytes; nothing when that cannot be read.
    void CheckDiskSpace();
    // One record; 0 and nothing written while no log is open.
    int Write(int code, const char* text);
    int WriteArgs(int code, const char* text1, const char* text2);

  private:
    void* owner_;  // the window owning the error box (HWND)
    void* handle_ = nullptr;
};

// yyyymmdd plus days over the calendar; 0 for a number that is no date.
int AddDaysToDate(int yyyymmdd, int days);
