// The statement parsers. A statement is a text laid out for people; each parser walks its lines, finds its sections
// by their titles and turns rows into records. Section flags start fresh with every statement, so one statement
// that lacks a section's closing line cannot spoil the next day's.
#include "trading/settle_statements.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/fileapi.h"

namespace {

// Only the space and the tab part columns. Trim strips a wider set, so a stray control character
// inside a line stays part of its word.
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// substr clamps its length, so a line shorter than the prefix compares unequal instead of failing,
// and an empty prefix matches every line.
bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// What follows `from`; empty when the line is shorter.
std::string_view After(std::string_view line, size_t from) {
    // string_view::substr throws when the start lies past the end, so the start is held to the
    // line's size. Callers can then step over a label and its colon without testing the length
    // first.
    return line.substr(std::min(line.size(), from));
}

bool Contains(std::string_view line, std::string_view part) {
    return line.find(part) != std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
    // Strips the control characters 1 to 32 and 127. NUL and the bytes from 128 up stay, because
    // the latter are halves of two-byte Chinese characters.
    auto space = [](char c) {
        return (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) || c == 127;
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The leading number of a text, as the statements print amounts; 0 when there is none or it is not finite.
double ValueOf(std::string_view word) {
    // strtod needs a terminating NUL, which a view into the middle of a line does not have, so at
    // most 64 bytes are copied. Text after the number is ignored: "12.5%" gives 12.5.
    std::string copy(word.substr(0, 64));
    char* end = nullptr;
    const double v = strtod(copy.c_str(), &end);
    // strtod also accepts words such as "inf" and "nan". Turning them into 0 keeps them out of the
    // running totals, where one of them would spoil the whole sum.
    return end == copy.c_str() || !std::isfinite(v) ? 0 : v;
}

int32_t WholeOf(std::string_view word) {
    std::string copy(word.substr(0, 64));
    // Digits are read up to the first other character, so "3.7" gives 3 and a word without digits
    // gives 0. Values outside 32 bits stick at the limit: 3000000000 becomes 2147483647.
    const long long v = strtoll(copy.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Lines of a statement, each cut to the parser's width: an over-long line loses its tail, and reading goes on.
class LineReader {
  public:
    // The reader keeps a view, not a copy, so the statement text must outlive it. The width counts
    // bytes, not characters.
    LineReader(std::string_view text, size_t width) : text_(text), width_(width) {}
    bool Next(std::string& line) {
        // The position is moved past the newline after each line, so a text ending in a newline
        // yields no extra empty line: "a\n" gives one line.
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view raw = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // The carriage return goes before the width is applied, so both kinds of line ending give
        // the same line, and a bare "\r\n" counts as empty.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // A NUL ends the line but not the statement: the rest of that line is dropped, and the
        // next call starts after the newline already found.
        const size_t nul = raw.find('\0');
        if (nul != std::string_view::npos) raw = raw.substr(0, nul);
        line.assign(raw.substr(0, width_));
        return true;
    }

  private:
    std::string_view text_;
    size_t width_;
    size_t pos_ = 0;
};

// Fifty empty lines in a row end a statement; the end of the text counts as that many.
struct EmptyLineCount {
    int count = 0;
    // Must see every line, including the empty ones, so the parsers call it before they skip empty
    // lines. A line with text sets the count back to zero.
    bool Ends(std::string_view line) {
        if (!line.empty()) {
            count = 0;
            return false;
        }
        // The 50th empty line in a row returns true, while 49 followed by a line of text do not
        // end anything.
        return ++count >= 50;
    }
};

// Reads the columns of a prepared row in order; the first column that does not match stops the rest, whose fields
// stay as they were.
class RowScanner {
  public:
    explicit RowScanner(std::string_view row) : row_(row) {}
    // Moves only on a match. The row parsers join these calls with &&, so a missing bar ends the
    // chain at that column and the later fields keep their starting values.
    bool Bar() {
        if (pos_ >= row_.size() || row_[pos_] != '|') return false;
        ++pos_;
        return true;
    }
    bool Text(char* field, size_t width) {
        // The last column has no closing bar, so the end of the row closes it.
        size_t end = row_.find('|', pos_);
        if (end == std::string_view::npos) end = row_.size();
        // An empty column counts as a mismatch: in "a||b" the scan stops between the two bars, and
        // "b" is not read.
        if (end == pos_) return false;
        // The field may be cut to its width, but the position moves to the end of the whole
        // column, so an over-long text does not shift the columns after it.
        CopyField(field, width, row_.substr(pos_, end - pos_));
        pos_ = end;
        return true;
    }
    template <size_t N>
    bool Text(char (&field)[N]) {
        return Text(field, N);
    }
    bool Skip() {
        // The text is thrown away, so a tiny buffer does. The column must still be there and not
        // be empty, or the chain stops.
        char ignored[8];
        return Text(ignored);
    }
    bool Text(std::string& field, size_t width) {
        char buffer[64] = {};
        // The width is the number of bytes kept, without the terminating NUL that the buffer needs
        // as well, and 63 is the most that fits. On failure the caller's string is left alone.
        if (!Text(buffer, std::min(width + 1, sizeof buffer))) return false;
        field = buffer;
        return true;
    }
    // Stops at the first character that cannot belong to the number and leaves the position there.
    // In "12.5|3" the next Bar matches, while in "12x|3" the value 12 is stored and the next Bar
    // fails.
    bool Number(double& value) {
        const std::string rest = Rest();
        char* end = nullptr;
        const double v = strtod(rest.c_str(), &end);
        if (end == rest.c_str() || !std::isfinite(v)) return false;
        value = v;
        pos_ += size_t(end - rest.c_str());
        return true;
    }
    bool Whole(int32_t& value) {
        const std::string rest = Rest();
        char* end = nullptr;
        errno = 0;
        const long long v = strtoll(rest.c_str(), &end, 10);
        if (end == rest.c_str()) return false;
        // Larger values are clamped to 32 bits, not wrapped. A fraction is not consumed: "3.5"
        // stores 3 and leaves the position at the dot, so the next Bar fails.
        value = int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
        pos_ += size_t(end - rest.c_str());
        return true;
    }
    // A word up to the next blank.
    bool Word(char* field, size_t width) {
        while (pos_ < row_.size() && Blank(row_[pos_])) ++pos_;
        size_t end = pos_;
        while (end < row_.size() && !Blank(row_[end])) ++end;
        // Reached with nothing found only when the rest of the row is blank. The field is then
        // untouched, so callers test the result before copying it to the holder.
        if (end == pos_) return false;
        CopyField(field, width, row_.substr(pos_, end - pos_));
        pos_ = end;
        return true;
    }

  private:
    std::string Rest() const {
        size_t from = pos_;
        while (from < row_.size() && Blank(row_[from])) ++from;
        // A terminated copy for strtod and strtoll. 64 bytes bound the work per column, however
        // long the row is.
        return std::string(row_.substr(from, 64));
    }
    // Only a view: the prepared row must stay alive and unchanged while it is scanned, which is
    // why the row parsers keep it in a local string.
    std::string_view row_;
    size_t pos_ = 0;
};

// Turns a row laid out with blanks into one RowScanner can read: with '|' as separator, "cu2405
// 3  71000" becomes "cu2405|3|71000". A leading blank would produce a leading separator, so the
// lines must be trimmed first.
std::string CollapseSpaces(char separator, std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        if (Blank(source[i])) {
            while (i + 1 < source.size() && Blank(source[i + 1])) ++i;
            out += separator;
        } else {
            out += source[i];
        }
    }
    return out;
}

// Serves rows that already have bars, where blanks are only padding: "| cu | 2405 |" becomes
// "|cu|2405|". Labelled lines go through it too, so that each number directly follows its colon.
std::string RemoveSpaces(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (char c : source)
        if (!Blank(c)) out += c;
    return out;
}

// The words are views into the line, so the result must not outlive it. Runs of blanks produce no
// empty words, so an index counts printed words only.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Cut(std::string_view text, size_t width) {
    char buffer[64] = {};
    // Copying through CopyField keeps a two-byte character whole at the cut. At most 63 bytes are
    // returned, whatever the width.
    CopyField(buffer, std::min(width + 1, sizeof buffer), text);
    return buffer;
}

template <typename T>
T Zeroed(const std::string& date) {
    // Value initialisation sets the numbers to 0 and the texts to empty, so a row whose scan stops
    // early leaves known values in the columns it did not reach. The date is that of the
    // statement, not of the row.
    T record{};
    CopyField(record.Date, date);
    return record;
}

EquityPoint Point(const std::string& date, double equity) {
    EquityPoint p{};
    CopyField(p.Date, date);
    p.Equity = equity;
    return p;
}

// Product and delivery month are printed as separate columns, while the records keep one name:
// "cu" and "2405" become "cu2405". A result over 31 bytes is cut.
void JoinContract(char (&contract)[32], std::string_view product, std::string_view month) {
    std::string joined(product);
    joined += month;
    CopyField(contract, joined);
}

// The section flags and the header-row state of one statement.
struct ParserState {
    // Set by a section's title and cleared by its closing line. While one is set, lines that are
    // not headings or rules are taken as rows of that section.
    bool TradesOpen = false, ClosesOpen = false, PositionsOpen = false;
    // TitleSeen makes the next account heading pass without arming. HeaderRowArmed means the next
    // line that is not a rule holds account, name and date. FundsOpen means the fund figures
    // follow.
    bool TitleSeen = false, HeaderRowArmed = false, FundsOpen = false;
};

// "account|name|date|..." of the customer statements' header row.
void ReadHeaderRow(const std::string& line, StatementHolder& holder, std::string& date) {
    const std::string row = CollapseSpaces('|', line);
    RowScanner s(row);
    char account[16] = {}, name[32] = {};
    // Each field is stored as soon as it is read, so a row that breaks off after the account still
    // updates the account and leaves the name and date as they were.
    if (!s.Text(account)) return;
    CopyField(holder.AccountNo, account);
    if (!(s.Bar() && s.Text(name))) return;
    CopyField(holder.CustomerName, name);
    // The date is cut to 9 bytes and stays with the parser, where it stamps the records and equity
    // points made from then on.
    s.Bar() && s.Text(date, 9);
}

// ---------------------------------------------------------------------------------------------------------------
// Customer statements ("客户帐单_").

struct CustomerParse {
    StatementLists& lists;
    StatementHolder& holder;
    ParserState st;
    std::string date;
    // Set from the column headings, because the layout varies: trades may have an amount column,
    // closes a number column, and positions may start with the contract. The headings must
    // therefore be seen before the rows.
    bool amountColumn = false, closeNoColumn = false, contractFirst = false;
    // Sums over the rows of one statement, handed to the lists when Run reaches its end.
    double closeTotal = 0, positionTotal = 0;

    void FundsRow(const std::string& line) {
        std::string row = CollapseSpaces('|', line);
        // A percent sign after a number would stand where Bar expects '|' and stop the scan there.
        // Only the first one in the row is removed.
        const size_t percent = row.find('%');
        if (percent != std::string::npos) row.erase(percent, 1);
        // Indexed from 1 so that v[i] is the i-th printed column. Columns after a mismatch stay 0.
        double v[11] = {};
        RowScanner s(row);
        // The first column has no bar before it; each later one needs a bar and then a number.
        for (int i = 1; i <= 10; ++i)
            if (!((i == 1 || s.Bar()) && s.Number(v[i]))) break;
        // Deposits and withdrawals share one signed list: 5000 in and 2000 out are stored as 5000
        // and -2000, so that the list sums to the net 3000. Zero columns add no entry.
        if (v[2] > 0) lists.ChuRuJin.push_back(v[2]);
        if (v[3] > 0) lists.ChuRuJin.push_back(-v[3]);
        lists.ShouXuFei.push_back(v[4]);
        // Margin and available funds are states, so the latest statement replaces them, while fees
        // and deposits are flows and gather over the run.
        lists.BaoZhengJin = {v[9]};
        lists.KeYongZiJin = {v[7]};
        // Only the first statement adds its opening equity; each one adds its closing equity. Two
        // days running from 100 to 110 and then to 105 give 100, 110, 105.
        if (lists.PriceBegin.empty()) lists.PriceBegin.push_back(Point(date, v[1]));
        lists.PriceEnd = {Point(date, v[6])};
        lists.PriceBegin.push_back(Point(date, v[6]));
    }

    void TradeRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        StatementTrade t = Zeroed<StatementTrade>(date);
        RowScanner s(row);
        const bool head = s.Text(t.TradeDate) && s.Bar() && s.Text(t.Exchange) && s.Bar() && s.Text(t.Contract) &&
                          s.Bar() && s.Text(t.TradeNo) && s.Bar() && s.Text(t.Direction) && s.Bar() &&
                          s.Number(t.Price) && s.Bar() && s.Whole(t.Volume) && s.Bar();
        if (head) {
            // With the amount column the row ends in amount, open/close mark, fee; without it, in
            // mark, fee. Choosing wrongly would read the mark as a number and stop the scan.
            if (amountColumn)
                s.Number(t.Amount) && s.Bar() && s.Text(t.OpenClose) && s.Bar() && s.Number(t.Fee);
            else
                s.Text(t.OpenClose) && s.Bar() && s.Number(t.Fee);
        }
        // The record is added even when the scan stopped early, with the unread columns at zero or
        // empty.
        lists.ChengJiaoJiLu.push_back(t);
    }

    void CloseRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        CloseDetail c = Zeroed<CloseDetail>(date);
        RowScanner s(row);
        // The && chain fixes the column order, and the first mismatch ends it. The close number is
        // expected only if the heading announced it; the column after the profit must be present
        // but is not kept.
        s.Text(c.CloseDate) && s.Bar() && s.Text(c.Exchange) && s.Bar() && s.Text(c.Contract) && s.Bar() &&
            (!closeNoColumn || (s.Text(c.CloseNo) && s.Bar())) && s.Text(c.Direction) && s.Bar() &&
            s.Number(c.ClosePrice) && s.Bar() && s.Number(c.OpenPrice) && s.Bar() && s.Whole(c.Volume) && s.Bar() &&
            s.Number(c.PrevSettle) && s.Bar() && s.Number(c.CloseProfit) && s.Bar() && s.Skip() && s.Bar() &&
            s.Text(c.OpenDate);
        lists.PingCangMingXi.push_back(c);
        // If the scan stopped before the profit column, the profit is still 0 and the total does
        // not change.
        closeTotal += c.CloseProfit;
    }

    void PositionRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        StatementHolding h = Zeroed<StatementHolding>(date);
        RowScanner s(row);
        // Receives the number between the settlement price and the position profit. It must be
        // read to reach the columns after it, but nothing uses it.
        double ignored = 0;
        (contractFirst || (s.Skip() && s.Bar())) && s.Text(h.Contract) && s.Bar() && s.Whole(h.BuyVolume) && s.Bar() &&
            s.Number(h.BuyAverage) && s.Bar() && s.Whole(h.SellVolume) && s.Bar() && s.Number(h.SellAverage) &&
            s.Bar() && s.Number(h.SettlePrice) && s.Bar() && s.Number(ignored) && s.Bar() &&
            s.Number(h.PositionProfit) && s.Bar() && s.Number(h.Margin);
        lists.ChiCangMingXiJsd.push_back(h);
        positionTotal += h.PositionProfit;
    }

    // Returns false when the statement turned out to be a floating one.
    bool Run(std::string_view text) {
        // Holdings describe one day, so each statement replaces those of the one before. Trades
        // and closes are not cleared here and gather over the run.
        lists.ChiCangMingXiJsd.clear();
        lists.ChiCangYingKui.clear();
        LineReader reader(text, 199);
        EmptyLineCount empties;
        std::string raw;
        while (reader.Next(raw)) {
            // A leading dot becomes a blank, which Trim then removes. A line holding just a dot
            // thus counts as empty for EmptyLineCount.
            if (!raw.empty() && raw[0] == '.') raw[0] = ' ';
            const std::string line(Trim(raw));
            if (empties.Ends(line)) break;
            if (line.empty()) continue;
            // The caller then reads the same text from its start with the floating parser. Leaving
            // here also skips the two totals pushed at the end, which that parser supplies in its
            // own way.
            if (StartsWith(line, "交易结算单（浮动）")) return false;
            if (StartsWith(line, "客户帐单_交易编码")) {
                st.TitleSeen = true;
                continue;
            }
            // The account heading can occur twice. After a title line the first one only clears
            // TitleSeen and the second arms the header row; without a title the first one arms it
            // at once.
            if (StartsWith(line, "资产帐号")) {
                if (st.TitleSeen)
                    st.TitleSeen = false;
                else
                    st.HeaderRowArmed = true;
                continue;
            }
            if (st.HeaderRowArmed) {
                // Rules between the heading and its row are passed over while the header row stays
                // armed.
                if (StartsWith(line, "-")) continue;
                ReadHeaderRow(line, holder, date);
                st.HeaderRowArmed = false;
            }
            if (StartsWith(line, "客户帐单_资金清单")) {
                st.FundsOpen = true;
                continue;
            }
            if (st.FundsOpen) {
                // These are column headings and rules. The first line that is none of them is
                // taken as the single row of figures, after which the section closes.
                if (StartsWith(line, "-") || StartsWith(line, "期初权益") || StartsWith(line, "期初结存") ||
                    StartsWith(line, "上日权益") || StartsWith(line, "━"))
                    continue;
                FundsRow(line);
                st.FundsOpen = false;
            }
            Sections(line);
        }
        // The position list was cleared at the start of Run, so it ends with this one entry, while
        // the closing list gains one entry per statement, even when there were no closes.
        lists.ChiCangYingKui.push_back(positionTotal);
        lists.PingCangYingKui.push_back(closeTotal);
        return true;
    }

    // The branches exclude each other: while a section is open, the titles tested below it are not
    // looked for. Its "合计" line must therefore come before the next section's title, or that title
    // would be read as a row.
    void Sections(const std::string& line) {
        if (Contains(line, "成交记录")) {
            st.TradesOpen = true;
        } else if (st.TradesOpen) {
            if (StartsWith(line, "合计"))
                st.TradesOpen = false;
            else if (StartsWith(line, "-") || StartsWith(line, "━"))
                return;
            else if (StartsWith(line, "成交日期"))
                amountColumn = Contains(line, "成交金额");
            else
                TradeRow(line);
        } else if (Contains(line, "转让盈亏单")) {
            st.ClosesOpen = true;
        } else if (st.ClosesOpen) {
            if (StartsWith(line, "合计"))
                st.ClosesOpen = false;
            else if (StartsWith(line, "-") || StartsWith(line, "━"))
                return;
            else if (StartsWith(line, "转让日期"))
                closeNoColumn = Contains(line, "转让编号");
            else
                CloseRow(line);
        } else if (Contains(line, "持仓盈亏单")) {
            st.PositionsOpen = true;
        } else if (st.PositionsOpen) {
            // The total line is tested first because PositionRow takes whatever is left and would
            // store the total as one more holding.
            if (StartsWith(line, "合计"))
                st.PositionsOpen = false;
            else if (StartsWith(line, "-") || StartsWith(line, "成交编号") || StartsWith(line, "━"))
                return;
            else if (StartsWith(line, "商品"))
                contractFirst = true;
            else
                PositionRow(line);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Floating statements ("期货客户帐单_").

struct FloatingParse {
    StatementLists& lists;
    StatementHolder& holder;
    ParserState st;
    std::string date;

    static bool KeyValue(std::string_view line, std::string_view key, double& value) {
        // The label may stand anywhere in the line, so one line can supply several figures. For
        // "期末权益: 1200.5 可用资金: 300" two calls give 1200.5 and 300, since the number ends at the
        // blank.
        const size_t at = line.find(key);
        if (at == std::string_view::npos) return false;
        std::string_view rest = line.substr(at + key.size());
        while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
        // A label without a number still counts as found and gives 0. Without the label the value
        // is left alone, so callers use it only after a true result.
        value = ValueOf(rest);
        return true;
    }

    void FundsLine(std::string_view line) {
        double v = 0;
        // The previous day's funds serve as the start of the curve only while it is empty. Later
        // statements add just their closing equity.
        if (KeyValue(line, "上日帐面资金:", v) && lists.PriceBegin.empty()) lists.PriceBegin.push_back(Point(date, v));
        if (KeyValue(line, "期末权益:", v)) {
            lists.PriceEnd = {Point(date, v)};
            lists.PriceBegin.push_back(Point(date, v));
        }
        if (KeyValue(line, "期间入金:", v) && v != 0) lists.ChuRuJin.push_back(v);
        if (KeyValue(line, "期间出金:", v) && v != 0) lists.ChuRuJin.push_back(-v);
        if (KeyValue(line, "期间手续费:", v)) lists.ShouXuFei.push_back(v);
        if (KeyValue(line, "持仓保证金:", v)) lists.BaoZhengJin = {v};
        // The closing profit is taken from the funds section here, so CloseRow of this parser
        // keeps no sum of its own. Adding one would count the profit twice.
        if (KeyValue(line, "浮动转让盈亏:", v)) lists.PingCangYingKui.push_back(v);
        if (KeyValue(line, "可用资金:", v)) lists.KeYongZiJin = {v};
    }

    void TradeRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        StatementTrade t = Zeroed<StatementTrade>(date);
        RowScanner s(row);
        // Unlike the customer row, this one has a column between direction and price, which is
        // skipped, and it always has the amount.
        s.Text(t.TradeDate) && s.Bar() && s.Text(t.Exchange) && s.Bar() && s.Text(t.Contract) && s.Bar() &&
            s.Text(t.TradeNo) && s.Bar() && s.Text(t.Direction) && s.Bar() && s.Skip() && s.Bar() &&
            s.Number(t.Price) && s.Bar() && s.Whole(t.Volume) && s.Bar() && s.Number(t.Amount) && s.Bar() &&
            s.Text(t.OpenClose) && s.Bar() && s.Number(t.Fee);
        lists.ChengJiaoJiLu.push_back(t);
    }

    void CloseRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        CloseDetail c = Zeroed<CloseDetail>(date);
        RowScanner s(row);
        // The close number is always present, and reading ends with the profit, so the open date
        // stays empty in these records.
        s.Text(c.CloseDate) && s.Bar() && s.Text(c.Exchange) && s.Bar() && s.Text(c.Contract) && s.Bar() &&
            s.Text(c.CloseNo) && s.Bar() && s.Text(c.Direction) && s.Bar() && s.Number(c.ClosePrice) && s.Bar() &&
            s.Number(c.OpenPrice) && s.Bar() && s.Whole(c.Volume) && s.Bar() && s.Number(c.PrevSettle) && s.Bar() &&
            s.Number(c.CloseProfit);
        lists.PingCangMingXi.push_back(c);
    }

    void PositionRow(const std::string& line) {
        const std::string row = CollapseSpaces('|', line);
        StatementHolding h = Zeroed<StatementHolding>(date);
        RowScanner s(row);
        double ignored = 0;
        s.Skip() && s.Bar() && s.Text(h.Contract) && s.Bar() && s.Whole(h.BuyVolume) && s.Bar() &&
            s.Number(h.BuyAverage) && s.Bar() && s.Whole(h.SellVolume) && s.Bar() && s.Number(h.SellAverage) &&
            s.Bar() && s.Number(h.SettlePrice) && s.Bar() && s.Number(ignored) && s.Bar() &&
            s.Number(h.PositionProfit) && s.Bar() && s.Number(h.Margin);
        lists.ChiCangMingXiJsd.push_back(h);
        // Adds to the entry that Run placed in the list beforehand. Calling back() on an empty
        // list would be undefined.
        lists.ChiCangYingKui.back() += h.PositionProfit;
    }

    void Run(std::string_view text) {
        lists.ChiCangMingXiJsd.clear();
        // One zero entry to which the position rows add. It also replaces the total of the
        // statement before, so the list holds only the latest day's figure.
        lists.ChiCangYingKui = {0};
        LineReader reader(text, 199);
        EmptyLineCount empties;
        std::string raw;
        while (reader.Next(raw)) {
            if (!raw.empty() && raw[0] == '.') raw[0] = ' ';
            const std::string line(Trim(raw));
            if (empties.Ends(line)) break;
            if (line.empty()) continue;
            // One chain for the whole line: what one branch takes, the later ones never see, and
            // Sections is reached only when neither the header row nor the funds section is
            // waiting for input.
            if (StartsWith(line, "期货客户帐单_交易编码")) {
                st.TitleSeen = true;
            } else if (StartsWith(line, "资产帐号")) {
                if (st.TitleSeen)
                    st.TitleSeen = false;
                else
                    st.HeaderRowArmed = true;
            } else if (st.HeaderRowArmed) {
                if (StartsWith(line, "-")) continue;
                ReadHeaderRow(line, holder, date);
                st.HeaderRowArmed = false;
            } else if (StartsWith(line, "期货客户帐单_资金清单")) {
                st.FundsOpen = true;
            } else if (st.FundsOpen) {
                // This funds section runs over several labelled lines. A heavy rule inside it is
                // skipped, and a line starting with a hyphen closes it.
                if (StartsWith(line, "━")) continue;
                if (StartsWith(line, "-"))
                    st.FundsOpen = false;
                else
                    FundsLine(line);
            } else {
                Sections(line);
            }
        }
    }

    void Sections(const std::string& line) {
        // Rules and the section's own column heading, which must not become records.
        auto skipped = [&](std::string_view header) {
            return StartsWith(line, "-") || StartsWith(line, header) || StartsWith(line, "━");
        };
        if (Contains(line, "成交记录单")) {
            st.TradesOpen = true;
        } else if (st.TradesOpen) {
            // Here a line beginning with "0" closes the trades, and likewise the closes below,
            // while the positions end at "合计" as in the customer statements.
            if (StartsWith(line, "0"))
                st.TradesOpen = false;
            else if (!skipped("成交日期"))
                TradeRow(line);
        } else if (Contains(line, "转让盈亏单")) {
            st.ClosesOpen = true;
        } else if (st.ClosesOpen) {
            if (StartsWith(line, "0"))
                st.ClosesOpen = false;
            else if (!skipped("转让日期"))
                CloseRow(line);
        } else if (Contains(line, "持仓盈亏单")) {
            st.PositionsOpen = true;
        } else if (st.PositionsOpen) {
            if (StartsWith(line, "合计"))
                st.PositionsOpen = false;
            else if (!skipped("成交编号"))
                PositionRow(line);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Spaced statements: words between blanks, labels with an ASCII colon.

struct SpacedParse {
    StatementLists& lists;
    StatementHolder& holder;
    ParserState st;
    std::string date;
    // Keeps the other plain numbers of the balance line from being taken as further starting
    // points.
    bool startTaken = false;

    // Gives an empty view past the last word. A short row therefore yields 0 and empty texts for
    // the missing columns instead of reading out of range.
    static std::string_view At(const std::vector<std::string_view>& w, size_t i) {
        return i < w.size() ? w[i] : std::string_view();
    }

    void TradeRow(std::string_view line) {
        const auto w = Words(line);
        StatementTrade t = Zeroed<StatementTrade>(date);
        CopyField(t.TradeDate, At(w, 0));
        CopyField(t.Exchange, At(w, 1));
        // Product and month are words 2 and 3 here, so the direction follows at index 4. An
        // inserted or missing word shifts all the fields after it.
        JoinContract(t.Contract, At(w, 2), At(w, 3));
        CopyField(t.Direction, At(w, 4));
        t.Price = ValueOf(At(w, 5));
        t.Volume = WholeOf(At(w, 6));
        CopyField(t.OpenClose, At(w, 7));
        t.Amount = ValueOf(At(w, 8));
        t.Fee = ValueOf(At(w, 9));
        CopyField(t.Hedge, At(w, 10));
        t.CloseProfit = ValueOf(At(w, 11));
        lists.ChengJiaoJiLu.push_back(t);
    }

    void CloseRow(std::string_view line) {
        const auto w = Words(line);
        CloseDetail c = Zeroed<CloseDetail>(date);
        CopyField(c.CloseDate, At(w, 0));
        CopyField(c.Exchange, At(w, 1));
        JoinContract(c.Contract, At(w, 2), At(w, 3));
        // Word 4 is not stored, so the direction comes from word 5.
        CopyField(c.Direction, At(w, 5));
        c.ClosePrice = ValueOf(At(w, 6));
        CopyField(c.OpenDate, At(w, 7));
        c.OpenPrice = ValueOf(At(w, 8));
        c.Volume = WholeOf(At(w, 9));
        c.PrevSettle = WholeOf(At(w, 10));
        c.CloseProfit = ValueOf(At(w, 11));
        lists.PingCangMingXi.push_back(c);
    }

    void HoldingRow(std::string_view line) {
        const auto w = Words(line);
        StatementHolding h = Zeroed<StatementHolding>(date);
        CopyField(h.Exchange, At(w, 0));
        JoinContract(h.Contract, At(w, 1), At(w, 2));
        h.BuyVolume = WholeOf(At(w, 3));
        h.BuyAverage = ValueOf(At(w, 4));
        h.SellVolume = WholeOf(At(w, 5));
        h.SellAverage = ValueOf(At(w, 6));
        // Word 7 is passed over; the settlement price is word 8.
        h.SettlePrice = ValueOf(At(w, 8));
        h.PositionProfit = ValueOf(At(w, 9));
        h.ExtraValue = ValueOf(At(w, 10));
        h.Margin = ValueOf(At(w, 11));
        CopyField(h.Hedge, At(w, 12));
        lists.ChiCangMingXiJsd.push_back(h);
        lists.ChiCangYingKui.back() += h.PositionProfit;
    }

    // "label:value label:value ..." once the blanks are gone.
    static void Labelled(const std::string& row, std::initializer_list<std::string_view> labels, double* values) {
        size_t pos = 0;
        int i = 0;
        for (std::string_view label : labels) {
            // The labels must follow each other exactly in the given order. A mismatch ends the
            // reading, and the values found so far stay while the caller's zeros remain for the
            // rest.
            if (row.compare(pos, label.size(), label) != 0) return;
            pos += label.size();
            std::string rest = row.substr(pos, 64);
            char* end = nullptr;
            // The number ends where the next label begins, since the blanks are gone:
            // "手续费:12.5保证金占用:3000" gives 12.5 and then continues at the second label.
            const double v = strtod(rest.c_str(), &end);
            if (end == rest.c_str() || !std::isfinite(v)) return;
            values[i++] = v;
            pos += size_t(end - rest.c_str());
        }
    }

    void Run(std::string_view text) {
        lists.ChiCangMingXiJsd.clear();
        lists.ChiCangYingKui = {0};
        // These lines may be far longer than the 199 bytes allowed in the customer layouts. A
        // smaller width would cut off the last columns.
        LineReader reader(text, 1023);
        EmptyLineCount empties;
        std::string raw;
        while (reader.Next(raw)) {
            std::string line(Trim(raw));
            if (empties.Ends(line)) break;
            if (line.empty()) continue;
            Line(line);
        }
    }

    // These tests are mostly independent, so a line may pass through several of them. The line is
    // taken by non-const reference because the customer line is shortened on the way.
    void Line(std::string& line) {
        if (Contains(line, "客户号:")) {
            const size_t name = line.find("客户名称");
            // Without the name label the whole line is ignored, including the account number on
            // it.
            if (name == std::string::npos) return;
            char field[32] = {};
            RowScanner nameScan(After(line, name + strlen("客户名称:")));
            if (StartsWith(std::string_view(line).substr(name), "客户名称:") && nameScan.Word(field, sizeof field))
                CopyField(holder.CustomerName, field);
            // Cuts the name off once it has been copied, so that the account scan cannot run on
            // into it. nameScan still looks into this string and must not be used afterwards.
            line.resize(name);
            RowScanner accountScan(After(line, strlen("客户号:")));
            char account[16] = {};
            if (StartsWith(line, "客户号:") && accountScan.Word(account, sizeof account))
                CopyField(holder.AccountNo, account);
        }
        if (StartsWith(line, "成交记录")) st.TradesOpen = true;
        if (st.TradesOpen) {
            // Rows are recognised by the "2" that begins a date such as 20240105. The title,
            // headings and rules fail this test and are passed over without a list of their texts.
            if (StartsWith(line, "2"))
                TradeRow(line);
            else if (StartsWith(line, "共"))
                st.TradesOpen = false;
        }
        if (StartsWith(line, "转让明")) st.ClosesOpen = true;
        if (st.ClosesOpen) {
            if (StartsWith(line, "2"))
                CloseRow(line);
            else if (StartsWith(line, "共"))
                st.ClosesOpen = false;
        }
        if (StartsWith(line, "持仓汇")) {
            st.PositionsOpen = true;
            // Leaving here keeps the title itself from being read as a holding, because this
            // section accepts rows by exclusion and not by a leading "2".
            return;
        }
        if (st.PositionsOpen) {
            if (StartsWith(line, "共")) {
                st.PositionsOpen = false;
                return;
            }
            if (StartsWith(line, "交易所") || StartsWith(line, "-")) return;
            HoldingRow(line);
        }
        constexpr std::string_view kDate = "日  期";
        if (StartsWith(line, kDate)) {
            // The extra 1 steps over the ASCII colon after the label. The rest is trimmed and cut
            // to 9 bytes, and it stamps the records that follow, so this line must come before the
            // rows.
            date = Cut(Trim(After(line, kDate.size() + 1)), 9);
            StatementDate d{};
            CopyField(d.Date, date);
            lists.TongJiRiQi.push_back(d);
        }
        if (StartsWith(line, "出入金")) {
            double v[3] = {};
            // The first label must match for anything to be read. Only the first value is kept;
            // the other labels describe the rest of the line. An entry is added even when the
            // value is 0.
            Labelled(RemoveSpaces(line), {"出入金:", "客户权益:", "风险度:"}, v);
            lists.ChuRuJin.push_back(v[0]);
        }
        if (StartsWith(line, "手续费")) {
            double v[3] = {};
            Labelled(RemoveSpaces(line), {"手续费:", "保证金占用:", "追加保证金:"}, v);
            lists.ShouXuFei.push_back(v[0]);
            // The second figure of the fee line. It replaces the margin of the statement before,
            // while the fee gathers.
            lists.BaoZhengJin = {v[1]};
        }
        if (StartsWith(line, "转让盈亏")) {
            double v[3] = {};
            Labelled(RemoveSpaces(line), {"转让盈亏:", "交割保证金:", "追加保证金:"}, v);
            lists.PingCangYingKui.push_back(v[0]);
        }
        if (StartsWith(line, "上日结存")) Equities(line);
    }

    void Equities(std::string_view line) {
        // Taken before the loop, since the loop itself adds to PriceBegin. Testing the list inside
        // would let the day's closing balance decide whether a start is still wanted.
        const bool noStart = lists.PriceBegin.empty();
        const auto w = Words(line);
        // Word 0 is the label of the previous balance. From "上日结存: 1000 当日结存: 1200" in a first
        // statement, 1000 becomes the start and 1200 the day's end.
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string_view word = Trim(w[i]);
            if (StartsWith(word, "当日结存:")) {
                // Label and number are separate words, so the value is the next one. The loop then
                // visits that number too, and startTaken keeps it from becoming a start.
                if (i + 1 < w.size()) {
                    const double v = ValueOf(w[i + 1]);
                    lists.PriceEnd = {Point(date, v)};
                    lists.PriceBegin.push_back(Point(date, v));
                }
            } else if (StartsWith(word, "可用资金:")) {
                if (i + 1 < w.size()) lists.KeYongZiJin = {ValueOf(w[i + 1])};
            } else if (noStart && !startTaken) {
                // The starting point gets an empty date, unlike the closing points, which carry
                // the statement's date.
                lists.PriceBegin.push_back(Point("", ValueOf(word)));
                startTaken = true;
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Bar-table statements: rows between vertical bars, labels with a full-width colon.

struct BarParse {
    StatementLists& lists;
    StatementHolder& holder;
    ParserState st;
    std::string date;

    void TradeRow(std::string_view line) {
        const std::string row = RemoveSpaces(line);
        StatementTrade t = Zeroed<StatementTrade>(date);
        char product[32] = {}, month[32] = {};
        RowScanner s(row);
        // The row begins with a bar, so the chain does too. Product and month go to local buffers
        // first, because the record has a single field for both.
        s.Bar() && s.Text(t.TradeDate) && s.Bar() && s.Text(t.Exchange) && s.Bar() && s.Text(product) && s.Bar() &&
            s.Text(month) && s.Bar() && s.Text(t.Direction) && s.Bar() && s.Text(t.Hedge) && s.Bar() &&
            s.Number(t.Price) && s.Bar() && s.Whole(t.Volume) && s.Bar() && s.Number(t.Amount) && s.Bar() &&
            s.Text(t.OpenClose) && s.Bar() && s.Number(t.Fee) && s.Bar() && s.Number(t.CloseProfit) && s.Bar() &&
            s.Text(t.TradeNo);
        // Runs even if the scan stopped early. Buffers that were not reached are empty and add
        // nothing to the name.
        JoinContract(t.Contract, product, month);
        lists.ChengJiaoJiLu.push_back(t);
    }

    void CloseRow(std::string_view line) {
        const std::string row = RemoveSpaces(line);
        CloseDetail c = Zeroed<CloseDetail>(date);
        char product[32] = {}, month[32] = {};
        RowScanner s(row);
        // The columns run differently from the other layouts: open date before direction, volume
        // before the prices, and the closing price after the previous settlement.
        s.Bar() && s.Text(c.CloseDate) && s.Bar() && s.Text(c.Exchange) && s.Bar() && s.Text(product) && s.Bar() &&
            s.Text(month) && s.Bar() && s.Text(c.OpenDate) && s.Bar() && s.Text(c.Direction) && s.Bar() &&
            s.Whole(c.Volume) && s.Bar() && s.Number(c.OpenPrice) && s.Bar() && s.Number(c.PrevSettle) && s.Bar() &&
            s.Number(c.ClosePrice) && s.Bar() && s.Number(c.CloseProfit);
        JoinContract(c.Contract, product, month);
        lists.PingCangMingXi.push_back(c);
    }

    void HoldingRow(std::string_view line) {
        const std::string row = RemoveSpaces(line);
        // This record is of another type and goes to ChiCangMingXi, not to the list the other
        // parsers use for holdings. No date is written to it here.
        BarHolding h{};
        char product[32] = {}, month[32] = {};
        double ignored = 0;
        RowScanner s(row);
        // The two numbers between the selling average and the profit are read only to get past
        // them.
        s.Bar() && s.Text(product) && s.Bar() && s.Text(month) && s.Bar() && s.Whole(h.BuyVolume) && s.Bar() &&
            s.Number(h.BuyAverage) && s.Bar() && s.Whole(h.SellVolume) && s.Bar() && s.Number(h.SellAverage) &&
            s.Bar() && s.Number(ignored) && s.Bar() && s.Number(ignored) && s.Bar() && s.Number(h.PositionProfit) &&
            s.Bar() && s.Number(h.Margin) && s.Bar() && s.Text(h.Hedge);
        JoinContract(h.Contract, product, month);
        lists.ChiCangMingXi.push_back(h);
    }

    // The first word of the line whose value passes the test, before a word starting with stop.
    static bool FirstValue(const std::vector<std::string_view>& w, size_t from, std::string_view stop,
                           bool (*passes)(double), double& value, size_t* at = nullptr) {
        for (size_t i = from; i < w.size(); ++i) {
            // Tested before the value, so that the search does not run on into the next label's
            // figure when this label's own figure is missing or too small.
            if (!stop.empty() && StartsWith(w[i], stop)) return false;
            // Labels and lone bars have no leading number and give 0, which neither test accepts,
            // so they are passed over. For the words "手", "续", "费：" and "12.5" the result is 12.5.
            const double v = ValueOf(w[i]);
            if (passes(v)) {
                value = v;
                if (at) *at = i;
                return true;
            }
        }
        return false;
    }
    // The absolute value lets losses through: -250 passes, 0.00 does not. AboveOne differs only at
    // exactly 1 and -1.
    static bool AtLeastOne(double v) { return std::fabs(v) >= 1; }
    static bool AboveOne(double v) { return std::fabs(v) > 1; }

    // False when the statement was read before in this run.
    bool Totals(std::string_view line) {
        constexpr std::string_view kDate = "日期：";
        if (StartsWith(line, "日期")) {
            const std::string_view rest = Trim(After(line, kDate.size()));
            const long long value = strtoll(std::string(rest.substr(0, 32)).c_str(), nullptr, 10);
            // Dates are compared as numbers, so blanks or text after the digits make no
            // difference. A repeated date returns false, which makes Run stop before the totals of
            // that day are added a second time.
            for (const StatementDate& d : lists.TongJiRiQi)
                if (strtoll(d.Date, nullptr, 10) == value) return false;
            date = Cut(rest, 11);
            StatementDate d{};
            CopyField(d.Date, date);
            lists.TongJiRiQi.push_back(d);
        }
        const auto w = Words(line);
        double v = 0;
        // The opening balance counts only while the curve is still empty, so in a run it comes
        // from the first statement that supplies one.
        if (StartsWith(line, "期初结存") && FirstValue(w, 0, "", AboveOne, v) && lists.PriceBegin.empty())
            lists.PriceBegin.push_back(Point(date, v));
        if (StartsWith(line, "持仓盯市盈亏") && FirstValue(w, 0, "", AtLeastOne, v)) lists.ChiCangYingKui = {v};
        // The search ends at a word starting with "质", so a figure belonging to that label is not
        // taken as the closing profit.
        if (StartsWith(line, "转让盈亏") && FirstValue(w, 0, "质", AtLeastOne, v)) lists.PingCangYingKui.push_back(v);
        if (StartsWith(line, "手 续 费")) {
            if (FirstValue(w, 0, "保证金占用", AtLeastOne, v)) lists.ShouXuFei.push_back(v);
            for (size_t i = 0; i < w.size(); ++i)
                if (StartsWith(w[i], "保证金占用")) {
                    // A second search on the same line, starting at the margin label itself and
                    // ending at the next label. Only the first such label is used.
                    if (FirstValue(w, i, "基础保证金", AboveOne, v)) lists.BaoZhengJin = {v};
                    break;
                }
        }
        if (StartsWith(line, "出 入 金")) {
            if (FirstValue(w, 0, "期末结存", AtLeastOne, v)) lists.ChuRuJin.push_back(v);
            // Stops one word early because the value is looked up in the word after the label.
            for (size_t i = 0; i + 1 < w.size(); ++i) {
                if (StartsWith(w[i], "期末结存")) {
                    const double end = ValueOf(w[i + 1]);
                    // A closing balance between -1 and 1 is not recorded: the curve gets no point
                    // for the day and PriceEnd keeps its earlier value.
                    if (std::fabs(end) > 1) {
                        lists.PriceBegin.push_back(Point(date, end));
                        lists.PriceEnd = {Point(date, end)};
                    }
                } else if (StartsWith(w[i], "可用资金")) {
                    const double available = ValueOf(w[i + 1]);
                    if (std::fabs(available) > 1) {
                        lists.KeYongZiJin = {available};
                        break;
                    }
                }
            }
        }
        return true;
    }

    void Run(std::string_view text) {
        lists.ChiCangMingXi.clear();
        LineReader reader(text, 4095);
        EmptyLineCount empties;
        std::string raw;
        while (reader.Next(raw)) {
            std::string line(Trim(raw));
            if (empties.Ends(line)) break;
            if (line.empty()) continue;
            if (Contains(line, "客户号")) {
                const size_t name = line.find("客户名称");
                if (name == std::string::npos) continue;
                // The name is copied out before the line is cut at it, and a name that cannot be
                // read leaves the holder unchanged.
                char field[32] = {};
                if (StartsWith(std::string_view(line).substr(name), "客户名称：") &&
                    RowScanner(After(line, name + strlen("客户名称："))).Word(field, sizeof field))
                    CopyField(holder.CustomerName, field);
                line.resize(name);
                char account[16] = {};
                if (StartsWith(line, "客户号：") &&
                    RowScanner(After(line, strlen("客户号："))).Word(account, sizeof account))
                    CopyField(holder.AccountNo, account);
            }
            // False comes from Totals when the date was already read in this run. The rest of this
            // statement is then left unread.
            if (!Chain(line)) break;
        }
    }

    // A section's rows: its title opens it, "|共" closes it, its header and rules are skipped. True when the line
    // was the section's own mark and nothing after may read it.
    template <class Row>
    static bool Section(const std::string& line, std::string_view title, std::string_view header, bool& open, Row row) {
        // Tested before the open flag, so a repeated title is harmless and is never handed to the
        // row parser.
        if (StartsWith(line, title)) {
            open = true;
            return true;
        }
        // A closed section does not claim the line, so Chain can offer it to the next one.
        if (!open) return false;
        if (StartsWith(line, "|共")) {
            open = false;
            return true;
        }
        if (Contains(line, header) || StartsWith(line, "-")) return true;
        row(line);
        // A row that was read is not claimed: it goes on to the later sections and to Totals. A
        // section must therefore be closed by "|共" before the next opens, or both would store the
        // same row.
        return false;
    }

    // False when the statement ends here.
    bool Chain(const std::string& line) {
        if (Section(line, "成交", "成交日期", st.TradesOpen, [this](std::string_view l) { TradeRow(l); })) return true;
        if (Section(line, "转让明", "转让日期", st.ClosesOpen, [this](std::string_view l) { CloseRow(l); }))
            return true;
        if (Section(line, "持仓汇总", "品种", st.PositionsOpen, [this](std::string_view l) { HoldingRow(l); }))
            return true;
        // Reached by lines that no section claimed, so titles, headings and closing lines never
        // get here.
        return Totals(line);
    }
};

}  // namespace

void CopyField(char* field, size_t width, std::string_view text) {
    // With a width of 0, width - 1 below would wrap round to a huge number and there would be no
    // room for the NUL.
    if (width == 0) return;
    size_t n = 0;
    while (n < text.size() && text[n] != '\0') {
        // A byte from 0x81 up starts a two-byte character, so both bytes are taken or neither. Two
        // such characters copied into a field of width 4 leave just the first, since 2 + 2 exceeds
        // the 3 usable bytes.
        const size_t step = static_cast<unsigned char>(text[n]) >= 0x81 ? 2 : 1;
        if (n + step > width - 1 || n + step > text.size()) break;
        n += step;
    }
    if (n > 0) memcpy(field, text.data(), n);  // an empty view may carry no pointer at all
    // Clears the whole tail and not just one byte, so the field is terminated and nothing of a
    // longer earlier text remains.
    memset(field + n, 0, width - n);
}

// PriceBegin and PriceEnd keep their contents. The parsers take a starting equity only while
// PriceBegin is empty, so a fresh run needs that list emptied separately.
void StatementLists::ClearAfterRun() {
    ChengJiaoJiLu.clear();
    PingCangMingXi.clear();
    ChiCangMingXi.clear();
    ChiCangMingXiJsd.clear();
    PingCangTongJi.clear();
    TongJiRiQi.clear();
    KeYongZiJin.clear();
    ChuRuJin.clear();
    ShouXuFei.clear();
    PingCangYingKui.clear();
    BaoZhengJin.clear();
    ChiCangYingKui.clear();
    DingShiYingKuiHuiZong.clear();
}

StatementLayout StatementLayoutOf(int value) {
    if (value == 0) return StatementLayout::BarTable;
    if (value == 1) return StatementLayout::Spaced;
    // Whatever is neither 0 nor 1 lands here, negative numbers included, so an unknown setting
    // still selects a parser.
    return StatementLayout::Customer;
}

void ParseCustomerStatement(std::string_view text, StatementLists& lists, StatementHolder& holder) {
    // The braces fill the members in the order they are declared, so moving a member of the struct
    // would break this. A new object per call gives each statement its own flags, headings and
    // totals.
    CustomerParse p{lists, holder, {}, {}};
    if (!p.Run(text)) ParseFloatingStatement(text, lists, holder);
}

void ParseFloatingStatement(std::string_view text, StatementLists& lists, StatementHolder& holder) {
    FloatingParse{lists, holder, {}, {}}.Run(text);
}

void ParseSpacedStatement(std::string_view text, StatementLists& lists, StatementHolder& holder) {
    SpacedParse{lists, holder, {}, {}}.Run(text);
}

void ParseBarStatement(std::string_view text, StatementLists& lists, StatementHolder& holder) {
    BarParse{lists, holder, {}, {}}.Run(text);
}

// All the parsers add to the same lists. The equity curve grows in the order of the calls and
// PriceEnd comes from the latest one, so statements must be passed in date order.
void ParseStatement(StatementLayout layout, std::string_view text, StatementLists& lists, StatementHolder& holder) {
    switch (layout) {
        case StatementLayout::BarTable:
            ParseBarStatement(text, lists, holder);
            break;
        case StatementLayout::Spaced:
            ParseSpacedStatement(text, lists, holder);
            break;
        default:
            ParseCustomerStatement(text, lists, holder);
            break;
    }
}

bool ReadStatementFile(const char* path, std::string& text) {
    text.clear();
    // Binary mode delivers the bytes as they are, so carriage returns arrive too and LineReader
    // removes them.
    FILE* f = VxFopen(path, "rb");
    if (!f) return false;
    char chunk[16384];
    size_t n = 0;
    bool ok = true;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before appending, so the text never exceeds the limit. A file of exactly that
        // size is accepted, and a larger one is refused as a whole instead of being cut.
        if (text.size() + n > kStatementSizeLimit) {
            ok = false;
            break;
        }
        text.append(chunk, n);
    }
    // fread returns 0 both at the end of the file and on an error. ferror tells them apart and has
    // to be asked before the file is closed.
    if (ferror(f)) ok = false;
    fclose(f);
    // On failure the caller gets an empty text, so half a statement cannot be parsed by mistake.
    if (!ok) text.clear();
    return ok;
}
