// The bank-futures transfer and password events: the bank list (23), each bank's account (37) and its updates (38),
// the bank balance (24), the transfer records (25), the two transfers' results (26, 27) and the passwords' answers
// (14, 39, 40). At login the banks follow the positions and end with the withdrawal floor (event 36).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/window_messages.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_settle.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

// Turns the library's bank and password replies into the state the bank page draws from: the text,
// notice and chosen bank in the session, and the banks and transfers in the stores. A list query
// answers with one event per record and ends with an event that has no record, so handlers read a
// null record with status 0 as the end and start the next step there. Entry i of the session's
// BankBox belongs to bank i of the store, and BankIndex points into both, so they have to change
// together. What is needed from a record is copied out before HandBack, because the memory is the
// library's again afterwards.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr size_t kTextLimit = 4096;
const char kNoMemory[] = "系统内存不足。  ";

// Copies the text, so the result stays usable after the record is handed back. A null record gives
// the fallback wording, and the scan stops at 4096 bytes if no terminator turns up.
std::string LibraryText(LPARAM record, const char* otherwise) {
    if (!record) return otherwise;
    const auto* text = reinterpret_cast<const char*>(record);
    return std::string(text, strnlen(text, kTextLimit));
}

// Reads a fixed-width field that may fill its array without a terminator; strnlen stops at N,
// where a plain string conversion would run on into the next field.
template <size_t N>
std::string Field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Cuts the text to N - 1 bytes and zeroes the rest, so the field always ends in a terminator and
// keeps nothing of a longer earlier value.
template <size_t N>
void SetField(char (&to)[N], const std::string& from) {
    const size_t n = std::min(from.size(), N - 1);
    memcpy(to, from.data(), n);
    memset(to + n, 0, N - n);
}

// Only the bank id counts, so the loops that use this stop at the first stored bank with that id,
// whatever its account.
bool SameBank(const CVexaTransferBankField& a, const CVexaTransferBankField& b) {
    return strncmp(a.bankId, b.bankId, sizeof a.bankId) == 0;
}

// Read anew on each call, so a changed setting applies from the next event. The value 2 selects
// record-by-record transfer lists and the separate in and out amount boxes; a missing key gives 0.
int InOutPlatform() {
    return int(GetPrivateProfileIntA("InOut", "InOutPlatform", 0, "..\\cfg\\usersetting.ini"));
}

}  // namespace

// "6222021234" has ten characters and becomes "******1234". The early return also keeps size() - 4
// from wrapping round on shorter text.
std::string MaskedBankAccount(const std::string& account) {
    if (account.size() <= 4) return account;
    return std::string(account.size() - 4, '*') + account.substr(account.size() - 4);
}

std::string BankItemText(const CVexaTransferBankField& bank, bool masked) {
    const std::string name = Field(bank.bankName);
    if (!masked) return name;
    return name + " " + MaskedBankAccount(Field(bank.bankAccount));
}

void TradeEvents::ShowBankPage() {
    view_.ShowBankPage();
}

// Only stores the notice; callers follow it with ShowBankPage to bring it on screen.
void TradeEvents::BankNotice(const std::string& text, COLORREF colour) {
    s_.BankNotice = text;
    s_.BankNoticeColour = colour;
}

// Deletes from the store and the box together and keeps BankIndex on the same bank: with 3 chosen,
// removing 1 makes it 2, while removing 3 makes it -1. The callers then choose the first bank
// left.
void TradeEvents::RemoveBank(int index) {
    stores_.banks.Delete(index, 1);
    if (index < int(s_.BankBox.size())) s_.BankBox.erase(s_.BankBox.begin() + index);
    if (s_.BankIndex == index)
        s_.BankIndex = -1;
    else if (s_.BankIndex > index)
        --s_.BankIndex;
}

// Sends at most one query; the end of its reply calls this again for the next bank. False means
// that no bank is left to ask, that the library lacks the call or that it refused the query, and
// callers then move on to QueryFloor.
bool TradeEvents::NextBankAccount() {
    if (!TraderApi.QueryBankAccount) return false;
    for (int i = 0; i < stores_.banks.GetCount(); ++i) {
        CVexaTransferBankField& bank = stores_.banks.GetItems()[i];
        if (bank.bankAccount[0]) continue;
        if (TraderApi.QueryBankAccount(&bank) != 0) return false;
        // Marks the bank as asked, so the next pass skips it. It is set only once the query was
        // accepted, and a bank still holding "X" when the round ends is removed by OnBankAccount.
        SetField(bank.bankAccount, "X");
        ShowLabel10("正在查询银行帐号...");
        return true;
    }
    return false;
}

// The first bank stands for all of them in this query. If there is no bank, no such call or a
// refusal, the login-done event is posted here, since no answer will come to end the login
// sequence.
void TradeEvents::QueryFloor() {
    if (TraderApi.QueryFutureToBankLimit && stores_.banks.GetCount() > 0) {
        CVexaTransferBankField& bank = stores_.banks.GetItems()[0];
        const std::string branch = Field(bank.branch);
        if (TraderApi.QueryFutureToBankLimit(&bank, branch.c_str()) == 0) {
            ShowLabel10("正在查询转帐限额...");
            return;
        }
    }
    if (HWND w = frame_.FrameWindow())
        PostMessageA(w, WM_TRADE_EVENT, TradeEventParam(TradeEventCode::LoginSequenceDone, 4), 0);
}

// Runs once per bank and once more at the end. A failure shows its notice and then takes the same
// path as the end, so banks that had already arrived still get their accounts queried.
void TradeEvents::OnBankList(unsigned status, LPARAM record) {
    if (status != 0) {
        BankNotice(LibraryText(record, "查询银行列表失败，系统内存不足。"), kRed);
        HandBack(record);
    } else if (record) {
        CVexaTransferBankField bank;
        memcpy(&bank, reinterpret_cast<const void*>(record), sizeof bank);
        HandBack(record);
        // Rewriting a field with its own text forces a terminator into the last byte if the
        // library filled the whole array.
        SetField(bank.bankName, Field(bank.bankName));
        SetField(bank.bankAccount, Field(bank.bankAccount));
        // The name is saved under "B" plus the bank id, so id "1" gives key "B1".
        // OnBankRecordUpdate reads it back for a bank that is not in the list.
        const std::string key = "B" + std::string(bank.bankId, strnlen(bank.bankId, sizeof bank.bankId));
        WritePrivateProfileStringA("Bank", key.c_str(), Field(bank.bankName).c_str(),
                                   SettingsFile("Consign.ini").c_str());
        const int kind = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
        // The box gets its line only when the store took the bank; otherwise the indexes of the
        // two would drift apart.
        if (stores_.banks.Add(bank) >= 0) s_.BankBox.push_back(BankItemText(bank, kind == 1 || kind == 2));
        ShowBankPage();
        return;
    }
    // The end of the list, or its failure.
    if (s_.BankBox.empty()) {
        // With no bank there is neither an account nor a floor to ask for, so the login sequence
        // is ended directly.
        ShowBankPage();
        if (HWND w = frame_.FrameWindow())
            PostMessageA(w, WM_TRADE_EVENT, TradeEventParam(TradeEventCode::LoginSequenceDone, 4), 0);
        return;
    }
    s_.BankIndex = 0;
    ShowBankPage();
    if (!NextBankAccount()) QueryFloor();
}

// Three cases: a failure gives up the remaining account queries and goes on to the floor, a record
// fills in one bank, and an empty reply ends that bank's query and starts the next.
void TradeEvents::OnBankAccount(unsigned status, LPARAM record) {
    if (status != 0) {
        HandBack(record);
        QueryFloor();
        return;
    }
    if (record) {
        CVexaTransferBankField answer;
        memcpy(&answer, reinterpret_cast<const void*>(record), sizeof answer);
        HandBack(record);
        for (int i = 0; i < stores_.banks.GetCount(); ++i) {
            CVexaTransferBankField& bank = stores_.banks.GetItems()[i];
            if (!SameBank(bank, answer)) continue;
            // An empty answer leaves the bank as asked: asking again would get the same answer for ever.
            const std::string account = Field(answer.bankAccount);
            if (!account.empty()) SetField(bank.bankAccount, account);
            if (i < int(s_.BankBox.size())) s_.BankBox[size_t(i)] = BankItemText(bank, true);
            ShowBankPage();
            break;
        }
        return;
    }
    if (NextBankAccount()) return;
    // A bank whose query ended without an account has none bound to it.
    for (int i = stores_.banks.GetCount() - 1; i >= 0; --i)
        if (strcmp(stores_.banks.GetItems()[i].bankAccount, "X") == 0) RemoveBank(i);
    // RemoveBank leaves -1 when it took the chosen bank, so the choice falls back to the first one
    // remaining.
    if (s_.BankIndex < 0 && !s_.BankBox.empty()) s_.BankIndex = 0;
    ShowBankPage();
    QueryFloor();
}

// An update with an account sets it on the matching bank, and one without an account removes that
// bank. An id that matches no stored bank is added as a new one.
void TradeEvents::OnBankRecordUpdate(LPARAM record) {
    if (!record) return;
    CVexaTransferBankField update;
    memcpy(&update, reinterpret_cast<const void*>(record), sizeof update);
    HandBack(record);
    SetField(update.bankName, Field(update.bankName));
    const std::string account = Field(update.bankAccount);
    for (int i = 0; i < stores_.banks.GetCount(); ++i) {
        CVexaTransferBankField& bank = stores_.banks.GetItems()[i];
        if (!SameBank(bank, update)) continue;
        if (!account.empty()) {
            SetField(bank.bankAccount, account);
            if (i < int(s_.BankBox.size())) s_.BankBox[size_t(i)] = BankItemText(bank, true);
        } else {
            RemoveBank(i);
            if (s_.BankIndex < 0 && !s_.BankBox.empty()) s_.BankIndex = 0;
        }
        ShowBankPage();
        return;
    }
    const std::string key = "B" + std::string(update.bankId, strnlen(update.bankId, sizeof update.bankId));
    char name[48] = {};
    // The name comes from what OnBankList saved, not from the update itself; at most 47 bytes fit
    // beside the terminator.
    GetPrivateProfileStringA("Bank", key.c_str(), "", name, sizeof name, SettingsFile("Consign.ini").c_str());
    SetField(update.bankName, std::string(name, strnlen(name, sizeof name)));
    SetField(update.bankAccount, account);
    if (stores_.banks.Add(update) >= 0) {
        s_.BankBox.push_back(BankItemText(update, true));
        if (s_.BankBox.size() == 1) s_.BankIndex = 0;
    }
    ShowBankPage();
}

// A reply without a record counts as a failure even with status 0, as there is no balance to read.
void TradeEvents::OnBankBalance(unsigned status, LPARAM record) {
    if (status != 0) {
        const std::string text = LibraryText(record, "查银行资金失败，系统内存不足。");
        BankNotice(text, kRed);
        ShowBankPage();
        Box(text.c_str(), "错误", MB_ICONERROR);
        HandBack(record);
        return;
    }
    if (!record) {
        BankNotice("查银行资金失败，系统内存不足。", kRed);
        ShowBankPage();
        return;
    }
    char text[96] = {};
    // With a floor of 0 the text stays empty, which clears the previous notice.
    if (s_.WithdrawalFloor != 0) snprintf(text, sizeof text, "交易期间，出金下限为%i元。", s_.WithdrawalFloor);
    s_.BankNotice = text;
    double balance = 0;
    // The balance is the double in bytes 16 to 23 of the record; memcpy reads it without relying
    // on the record's alignment. 1234.5 is shown as "1234.50".
    memcpy(&balance, reinterpret_cast<const char*>(record) + 16, sizeof balance);
    snprintf(text, sizeof text, "%.2f", balance);
    s_.BankBalance = text;
    HandBack(record);
    ShowBankPage();
}

// Two reply forms: with platform 2 each event carries one transfer, gathered in the store until
// the empty reply lists them; otherwise the record is the path of a text file shown as the memo.
void TradeEvents::OnTransferDetails(unsigned status, LPARAM record) {
    if (status != 0) {
        s_.BankMemo = LibraryText(record, "查转帐记录失败，系统内存不足。");
        HandBack(record);
        ShowBankPage();
        return;
    }
    const bool platform = InOutPlatform() == 2;
    if (record && platform) {
        CVexaTransferDetailField detail;
        memcpy(&detail, reinterpret_cast<const void*>(record), sizeof detail);
        stores_.transfers.Add(detail);
        HandBack(record);
        return;
    }
    if (record) {
        // A text file the library wrote: read and deleted only inside the program folder.
        s_.BankMemo.clear();
        fs::path file;
        if (InProgramFolder(LibraryText(record, ""), file)) {
            ReadShownText(file, s_.BankMemo);
            // The error code overload keeps a file that can't be deleted from throwing out of the
            // event handler.
            std::error_code ec;
            fs::remove(file, ec);
        }
        HandBack(record);
        ShowBankPage();
        view_.ScrollBankMemoToEnd();
        return;
    }
    if (!platform) return;
    // The pointers lead into the store's own items, so nothing may be added to or deleted from it
    // until the rows are built.
    std::vector<const CVexaTransferDetailField*> sorted;
    for (int i = 0; i < stores_.transfers.GetCount(); ++i) sorted.push_back(&stores_.transfers.GetItems()[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        return strncasecmp(a->applyTime, b->applyTime, sizeof a->applyTime) < 0;
    });
    for (const CVexaTransferDetailField* d : sorted) {
        TransferRow row;
        row.data = atoi(Field(d->serial).c_str());
        row.columns = {Field(d->serial), Field(d->inOut),     Field(d->kind),      Field(d->amount), Field(d->payment),
                       Field(d->state),  Field(d->applicant), Field(d->applyTime), Field(d->remark)};
        // Sorted oldest first and each put at the front, so the newest ends on top: 09:00, 10:00,
        // 11:00 are listed as 11:00, 10:00, 09:00. Rows already present stay below them.
        s_.InOutRows.insert(s_.InOutRows.begin(), std::move(row));
    }
    if (sorted.empty()) s_.BankMemo = "无转账记录";
    ShowBankPage();
    PostLinkEvent();
}

void TradeEvents::OnTransferResult(unsigned code, unsigned status, LPARAM record) {
    const bool toFutures = code == unsigned(TradeEventCode::BankToFutureResult);
    const bool platform = InOutPlatform() == 2;
    if (status != 0) {
        const std::string text = LibraryText(
            record, toFutures ? "转帐（银行转期货）失败，系统内存不足。" : "转帐（期货转银行）失败，系统内存不足。");
        BankNotice(text, kRed);
        ShowBankPage();
        Box(text.c_str(), "错误", MB_ICONERROR);
        HandBack(record);
        return;
    }
    // Reached only on success, so after a failed transfer the typed amount is still there. Which
    // box is cleared depends on the platform and, for platform 2, on the direction.
    view_.ClearTransferAmount(!platform   ? TransferAmountEdit::Bank
                              : toFutures ? TransferAmountEdit::InOutIn
                                          : TransferAmountEdit::InOutOut);
    BankNotice(LibraryText(record, toFutures ? "转帐（银行转期货）成功。" : "转帐（期货转银行）成功。"), kBlue);
    HandBack(record);
    // The transfer moved money on both sides, so the figures shown are out of date; both read as
    // pending until they are queried again.
    s_.Withdrawable = "待查";
    s_.BankBalance = "待查";
    ShowBankPage();
}

// Any code other than the two password changes is handled as the check of the fund password. That
// check also decides whether the funds tabs show: failure hides them, success opens the transfer
// page and shows them.
void TradeEvents::OnPasswordEvent(unsigned code, unsigned status, LPARAM record) {
    const auto event = TradeEventCode(code);
    if (status != 0) {
        const std::string text = LibraryText(record, kNoMemory);
        const char* title = event == TradeEventCode::PasswordChanged         ? "修改密码失败"
                            : event == TradeEventCode::IOFundPasswordChanged ? "修改出入金密码失败"
                                                                             : "验证出入金密码失败";
        Box(text.c_str(), title, MB_ICONERROR);
        HandBack(record);
        if (event == TradeEventCode::IOFundPasswordChecked) view_.ShowFundsTabs(false);
    } else if (event == TradeEventCode::PasswordChanged) {
        // On success the record is only tested for zero: zero means the trading password was
        // changed, anything else the fund password.
        Box(record == 0 ? "修改交易密码成功，下次登录请使用新密码。  " : "修改资金密码成功，下次请使用新密码。",
            "修改密码成功", MB_ICONINFORMATION);
    } else if (event == TradeEventCode::IOFundPasswordChanged) {
        Box("修改出入金密码成功，下次请使用新密码。  ", "修改密码成功", MB_ICONINFORMATION);
    } else {
        Box("验证出入金密码成功。  ", "验证密码成功", MB_ICONINFORMATION);
        view_.OpenTradePage(NavigationIndexOfPage(TradingPage::BankTransfer));
        view_.ShowFundsTabs(true);
    }
    // Every branch ends here, so the focus returns to the trade area after the message box
    // whatever the result.
    view_.RestoreTradeAreaFocus();
}
