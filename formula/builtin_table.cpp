// The built-in functions of the formula language, sorted by name, and the drawing keywords the function picker
// lists.
#include "formula/builtin_table.h"

#include <cstring>
#include <string.h>

#include "formula/builtin_procs.h"

// Answers what a built-in name means (its argument limits, flags, evaluator, category and help
// text) from one constant table. FindRecord does a binary search on it, so the rows must stay in
// ascending order under CompareName, or some names stop being found. The NUL-terminated lookups
// measure the name and pass it to the span lookups, which check the length and call FindRecord; no
// call changes any state. Aliases are separate rows sharing an evaluator, as C and CLOSE share
// ProcC, so an evaluator does not identify a name. A new row also changes the array extent, the
// count and the last index, 99, used below.
const BuiltinFunctionInfo BuiltinFunctionTable[100] = {
    {"ABS", 0, 1, 1, ProcABS, 2, "求绝对值。\n用法：ABS(X)\n参数：X可为变量或常数。\n示例：ABS(-17)返回17。"},
    {"ACOS", 0, 1, 1, ProcACOS, 3, "求反余弦值。\n用法：ACOS(X)\n参数：X可为变量或常数。"},
    {"AMOUNT", 0, 0, 0, ProcAMOUNT, 1, "求持仓量（期货）或成交金额（股票）。\n用法：AMOUNT\n参数：无。"},
    {"ASIN", 0, 1, 1, ProcASIN, 3, "求反正弦值。\n用法：ASIN(X)\n参数：X可为变量或常数。"},
    {"ATAN", 0, 1, 1, ProcATAN, 3, "求反正切值。\n用法：ATAN(X)\n参数：X可为变量或常数。"},
    {"AVEDEV", 0, 2, 2, ProcAVEDEV, 7, "求平均绝对偏差。\n用法：AVEDEV(X,N)\n参数：X、N可为变量或常数。"},
    {"BACKSET", 3, 2, 2, ProcBACKSET, 8,
     "逆向赋值。注意：此函数为未来函数。\n用法：BACKSET(X,N)\n参数：X、N可为变量或常数。"},
    {"BARPOS", 0, 0, 0, ProcBARPOS, 5, "求当前周期的位置。\n用法：BARPOS\n参数：无。"},
    {"BARSCOUNT", 0, 0, 1, ProcBARSCOUNT, 8,
     "求到当前周期为止有效的周期数。\n用法：BARSCOUNT或BARSCOUNT(N)\n参数：N为周期数，可省略。"},
    {"BARSLAST", 0, 1, 1, ProcBARSLAST, 8,
     "求上一次条件成立到当前的周期数。\n用法：BARSLAST(X)\n参数：X可为变量或常数。"},
    {"BARSSINCE", 0, 1, 1, ProcBARSSINCE, 8,
     "求第一次条件成立到当前的周期数，如返回0表示条件从未成立。\n用法：BARSSINCE(X)\n参数：X可为变量或常数。"},
    {"BARSTATUS", 0, 0, 0, ProcBARSTATUS, 5, "求当前周期的位置状态。\n用法：BARSTATUS\n参数：无。"},
    {"BETWEEN", 0, 3, 3, ProcBETWEEN, 6, "求是否介于两个数之间。\n用法：BETWEEN(X,A,B)\n参数：X、A、B可为变量或常数。"},
    {"BONDSINFO", 0, 1, 1, ProcBONDSINFO, 8,
     "取当前品种对应序号Index的债券信息数据。\n用法：BONDSINFO(X)\n参数：X可为变量或常数。"},
    {"BONDSINFO2", 0, 2, 2, ProcBONDSINFO2, 8,
     "取指定品种对应序号Index的债券信息数据。\n用法：BONDSINFO2(X,N)\n参数：X、N可为变量或常数。"},
    {"BONDYIELD", 0, 0, 0, ProcBONDYIELD, 8, "取当前周期的债券到期收益率（%）。\n用法：BONDYIELD\n参数：无。"},
    {"C", 0, 0, 0, ProcC, 1, "求收盘价。\n用法：C\n参数：无。"},
    {"CEILING", 0, 1, 1, ProcCEILING, 2, "向上取整函数。\n用法：CEILING(X)\n参数：X可为变量或常数。"},
    {"CLOSE", 0, 0, 0, ProcC, 1, "求收盘价。\n用法：CLOSE\n参数：无。"},
    {"COLORRGB", 0, 3, 3, ProcCOLORRGB, 4, "计算颜色值。\n用法：COLORRGB(R,G,B)\n参数：R、G、B可为变量或常数。"},
    {"COS", 0, 1, 1, ProcCOS, 3, "求余弦值。\n用法：COS(X)\n参数：X可为变量或常数。"},
    {"COUNT", 0, 2, 2, ProcCOUNT, 8, "求满足条件的周期数。\n用法：COUNT(X,N)\n参数：X、N可为变量或常数。"},
    {"CROSS", 0, 2, 2, ProcCROSS, 6, "判断是否交叉。\n用法：CROSS(A,B)\n参数：A、B可为变量或常数。"},
    {"CURRENTDATE", 0, 0, 0, ProcCURRENTDATE, 5, "求当前（计算时）的年月日。\n用法：CURRENTDATE\n参数：无。"},
    {"CURRENTTIME", 0, 0, 0, ProcCURRENTTIME, 5, "求当前（计算时）的时分秒。\n用法：CURRENTTIME\n参数：无。"},
    {"DATACOUNT", 0, 0, 0, ProcDATACOUNT, 8, "求总周期数。\n用法：DATACOUNT\n参数：无。"},
    {"DATAPERIOD", 0, 0, 0, ProcDATAPERIOD, 10, "取当前周期。\n用法：DATAPERIOD\n参数：无。"},
    {"DATE", 0, 0, 0, ProcDATE, 5, "求当前周期的年月日。\n用法：DATE\n参数：无。"},
    {"DAY", 0, 0, 0, ProcDAY, 5, "求当前周期的日期。\n用法：DAY\n参数：无。"},
    {"DAYSTOEXPIRED", 0, 1, 1, ProcDAYSTOEXPIRED, 5,
     "取期货商品距离最后交易日的天数，包含最后交易日。\n用法：DAYSTOEXPIRED(X)\n参数：X可为变量或常数。"},
    {"DEVSQ", 0, 2, 2, ProcDEVSQ, 7, "求数据偏差平方和。\n用法：DEVSQ(X,N)\n参数：X、N可为变量或常数。"},
    {"DMA", 0, 2, 2, ProcDMA, 8, "求动态移动平均。\n用法：DMA(X,N)\n参数：X、N可为变量或常数。"},
    {"EMA", 0, 2, 2, ProcEMA, 8, "求指数平滑移动平均。\n用法：EMA(X,N)\n参数：X、N可为变量或常数。"},
    {"EMA2", 0, 2, 2, ProcEMA2, 8, "求加权移动平均。\n用法：EMA2(X,N)\n参数：X、N可为变量或常数。"},
    {"EXP", 0, 1, 1, ProcEXP, 3, "求指数。\n用法：EXP(X)\n参数：X可为变量或常数。"},
    {"EXPIREDATE", 0, 1, 1, ProcEXPIREDATE, 5,
     "取期货商品的最后交易日。\n用法：EXPIREDATE(X)\n参数：X可为变量或常数。"},
    {"FILTER", 2, 2, 2, ProcFILTER, 8, "信号过滤。\n用法：FILTER(X,N)\n参数：X、N可为变量或常数。"},
    {"FLOOR", 0, 1, 1, ProcFLOOR, 2, "向下取整函数。\n用法：FLOOR(X)\n参数：X可为变量或常数。"},
    {"FRACPART", 0, 1, 1, ProcFRACPART, 2, "取小数部分。\n用法：FRACPART(X)\n参数：X可为变量或常数。"},
    {"H", 0, 0, 0, ProcH, 1, "求最高价。\n用法：H\n参数：无。"},
    {"HHV", 0, 2, 2, ProcHHV, 8, "求最高值。\n用法：HHV(X,N)\n参数：X、N可为变量或常数。"},
    {"HIGH", 0, 0, 0, ProcH, 1, "求最高价。\n用法：HIGH\n参数：无。"},
    {"HISEXPDATE", 0, 0, 0, ProcHISEXPDATE, 5, "取当前周期期货商品的最后交易日。\n用法：HISEXPDATE\n参数：无。"},
    {"HISEXPDAYS", 0, 0, 0, ProcHISEXPDAYS, 5,
     "取当前周期期货商品距离最后交易日的天数。\n用法：HISEXPDAYS\n参数：无。"},
    {"HOUR", 0, 0, 0, ProcHOUR, 5, "求当前周期的小时数。\n用法：HOUR\n参数：无。"},
    {"IF", 0, 3, 3, ProcIF, 6, "条件取值函数。\n用法：IF(X,A,B)\n参数：X、A、B可为变量或常数。"},
    {"IFELSE", 0, 3, 3, ProcIF, 6, "条件取值函数。\n用法：IFELSE(X,A,B)\n参数：X、A、B可为变量或常数。"},
    {"INTPART", 0, 1, 1, ProcINTPART, 2, "取整函数。\n用法：INTPART(X)\n参数：X可为变量或常数。"},
    {"ISCONTRACT", 0, 1, 1, ProcISCONTRACT, 10, "当前是否为指定的品种。\n用法：ISCONTRACT(X)\n参数：X可为变量或常数。"},
    {"ISDOWN", 0, 0, 0, ProcISDOWN, 6, "当前周期是否收阴。\n用法：ISDOWN\n参数：无。"},
    {"ISEQUAL", 0, 0, 0, ProcISEQUAL, 6, "当前周期是否平盘。\n用法：ISEQUAL\n参数：无。"},
    {"ISLASTBAR", 0, 0, 0, ProcISLASTBAR, 6, "当前周期是否最后一个周期。\n用法：ISLASTBAR\n参数：无。"},
    {"ISLASTPERIOD", 0, 0, 0, ProcISLASTBAR, 6,
     "当前周期是否最后一个周期，同ISLASTBAR。\n用法：ISLASTPERIOD\n参数：无。"},
    {"ISSTOCK", 0, 1, 1, ProcISCONTRACT, 10, "当前是否为指定的品种。\n用法：ISSTOCK(X)\n参数：X可为变量或常数。"},
    {"ISUP", 0, 0, 0, ProcISUP, 6, "当前周期是否收阳。\n用法：ISUP\n参数：无。"},
    {"L", 0, 0, 0, ProcL, 1, "求最低价。\n用法：L\n参数：无。"},
    {"LLV", 0, 2, 2, ProcLLV, 8, "求最低值。\n用法：LLV(X,N)\n参数：X、N可为变量或常数。"},
    {"LN", 0, 1, 1, ProcLN, 3, "求自然对数。\n用法：LN(X)\n参数：X可为变量或常数。"},
    {"LOG", 0, 1, 1, ProcLOG, 3, "求以10为底的对数。\n用法：LOG(X)\n参数：X可为变量或常数。"},
    {"LONGCROSS", 0, 3, 3, ProcLONGCROSS, 6, "维持交叉函数。\n用法：LONGCROSS(X,A,B)\n参数：X、A、B可为变量或常数。"},
    {"LOW", 0, 0, 0, ProcL, 1, "求最低价。\n用法：LOW\n参数：无。"},
    {"MA", 0, 2, 2, ProcMA, 8, "求简单移动平均。\n用法：MA(X,N)\n参数：X、N可为变量或常数。"},
    {"MAX", 0, 2, 16, ProcMAX, 2, "求最大值。\n用法：MAX(A,B,...)\n参数：A、B等可为变量或常数，最多16个。"},
    {"MIN", 0, 2, 16, ProcMIN, 2, "求最小值。\n用法：MIN(A,B,...)\n参数：A、B等可为变量或常数，最多16个。"},
    {"MINUTE", 0, 0, 0, ProcMINUTE, 5, "求当前周期的分钟数。\n用法：MINUTE\n参数：无。"},
    {"MOD", 0, 2, 2, ProcMOD, 2, "求模（求余）。\n用法：MOD(A,B)\n参数：A、B可为变量或常数。"},
    {"MONTH", 0, 0, 0, ProcMONTH, 5, "求当前周期的月份。\n用法：MONTH\n参数：无。"},
    {"NOT", 0, 1, 1, ProcNOT, 6, "求逻辑非（逻辑取反）。\n用法：NOT(X)\n参数：X可为变量或常数。"},
    {"O", 0, 0, 0, ProcO, 1, "求开盘价。\n用法：O\n参数：无。"},
    {"OPEN", 0, 0, 0, ProcO, 1, "求开盘价。\n用法：OPEN\n参数：无。"},
    {"POW", 0, 2, 2, ProcPOW, 3, "求幂。\n用法：POW(A,B)\n参数：A、B可为变量或常数。"},
    {"RANGE", 0, 3, 3, ProcRANGE, 6, "范围判断。\n用法：RANGE(X,A,B)\n参数：X、A、B可为变量或常数。"},
    {"REF", 0, 2, 2, ProcREF, 8, "向前引用。\n用法：REF(X,N)\n参数：X、N可为变量或常数。"},
    {"REFX", 3, 2, 2, ProcREFX, 8, "向后引用。注意：此函数为未来函数。\n用法：REFX(X,N)\n参数：X、N可为变量或常数。"},
    {"REVERSE", 0, 1, 1, ProcREVERSE, 2, "求相反数。\n用法：REVERSE(X)\n参数：X可为变量或常数。"},
    {"SAR", 2, 3, 3, ProcSAR, 7, "抛物转向。\n用法：SAR(N,S,M)\n参数：N、S、M可为变量或常数。"},
    {"SAR_VEXA", 2, 3, 3, ProcSARVEXA, 7,
     "抛物转向（衡舟传统算法）。\n用法：SAR_VEXA(N,S,M)\n参数：N、S、M可为变量或常数。"},
    {"SETTLE", 0, 0, 0, ProcSETTLE, 1, "求结算价。\n用法：SETTLE\n参数：无。"},
    {"SGN", 0, 1, 1, ProcSGN, 2, "正负判断。\n用法：SGN(X)\n参数：X可为变量或常数。"},
    {"SIN", 0, 1, 1, ProcSIN, 3, "求正弦值。\n用法：SIN(X)\n参数：X可为变量或常数。"},
    {"SMA", 0, 3, 3, ProcSMA, 8, "求移动平均。\n用法：SMA(X,N,M)\n参数：X、N、M可为变量或常数。"},
    {"SQRT", 0, 1, 1, ProcSQRT, 3, "求平方根（开平方）。\n用法：SQRT(X)\n参数：X可为变量或常数。"},
    {"STD", 0, 2, 2, ProcSTD, 7, "求估算标准差。\n用法：STD(X,N)\n参数：X、N可为变量或常数。"},
    {"STDP", 0, 2, 2, ProcSTDP, 7, "求总体标准差。\n用法：STDP(X,N)\n参数：X、N可为变量或常数。"},
    {"STKTYPE", 0, 0, 0, ProcSTKTYPE, 10, "取市场类型。\n用法：STKTYPE\n参数：无。"},
    {"SUM", 0, 2, 2, ProcSUM, 8, "求和。\n用法：SUM(X,N)\n参数：X、N可为变量或常数。"},
    {"T0TOTIME", 0, 1, 1, ProcT0TOTIME, 5, "秒数转换为时间。\n用法：T0TOTIME(X)\n参数：X可为变量或常数。"},
    {"TAN", 0, 1, 1, ProcTAN, 3, "求正切值。\n用法：TAN(X)\n参数：X可为变量或常数。"},
    {"TIME", 0, 0, 0, ProcTIME, 5, "求当前周期的时分秒。\n用法：TIME\n参数：无。"},
    {"TIME0", 0, 0, 0, ProcTIME0, 5, "求当前周期自该日0点以来的秒数。\n用法：TIME0\n参数：无。"},
    {"TIMETOT0", 0, 1, 1, ProcTIMETOT0, 5, "时间转换为秒数。\n用法：TIMETOT0(X)\n参数：X可为变量或常数。"},
    {"V", 0, 0, 0, ProcV, 1, "求成交量。\n用法：V\n参数：无。"},
    {"VALUEWHEN", 0, 2, 2, ProcVALUEWHEN, 6, "条件更新函数。\n用法：VALUEWHEN(A,B)\n参数：A、B可为变量或常数。"},
    {"VAR", 0, 2, 2, ProcVAR, 7, "求估算样本方差。\n用法：VAR(X,N)\n参数：X、N可为变量或常数。"},
    {"VARP", 0, 2, 2, ProcVARP, 7, "求总体样本方差。\n用法：VARP(X,N)\n参数：X、N可为变量或常数。"},
    {"VOL", 0, 0, 0, ProcV, 1, "求成交量。\n用法：VOL\n参数：无。"},
    {"WEEKDAY", 0, 0, 0, ProcWEEKDAY, 5, "求当前周期的星期数。\n用法：WEEKDAY\n参数：无。"},
    {"WMA", 0, 2, 2, ProcEMA2, 8, "求加权移动平均。\n用法：WMA(X,N)\n参数：X、N可为变量或常数。"},
    {"YEAR", 0, 0, 0, ProcYEAR, 5, "求当前周期的年份。\n用法：YEAR\n参数：无。"},
    {"ZIG", 3, 2, 2, ProcZIG, 7, "之字转向。注意：此函数为未来函数。\n用法：ZIG(X,N)\n参数：X、N可为变量或常数。"},
};

// These rows carry descriptions only: each evaluator is null, and no lookup in this file searches
// them, so FindBuiltinFunction("DRAWTEXT") returns false. They are therefore free to stand in
// display order rather than by name. The flags keep their meaning here: POLYLINE and DRAWLINE have
// 2, kBuiltinWholeSeries, while BACKSET in the table above has 3, which is that bit plus
// kBuiltinFuture.
const BuiltinFunctionInfo DrawKeywordTable[43] = {
    {"DRAWTEXT", 0, 3, 3, nullptr, 4, "输出文字。"},
    {"DRAWICON", 0, 3, 3, nullptr, 4, "输出图标。"},
    {"DRAWBMP", 0, 3, 3, nullptr, 4, "输出图片。"},
    {"DRAWBKBMP", 0, 2, 2, nullptr, 4, "设置背景图片。"},
    {"DRAWGBK", 0, 4, 4, nullptr, 4, "设置渐变背景色。"},
    {"DRAWNUMBER", 0, 4, 4, nullptr, 4, "输出数值。"},
    {"FILLRGN", 0, 3, 3, nullptr, 4, "区间填充。"},
    {"PARTLINE", 0, 2, 2, nullptr, 4, "分段画线。"},
    {"POLYLINE", 2, 2, 2, nullptr, 4, "绘制折线。"},
    {"STICKLINE", 0, 5, 5, nullptr, 4, "绘制柱线。"},
    {"DRAWLINE", 2, 5, 5, nullptr, 4, "绘制直线。"},
    {"DRAWKLINE", 0, 4, 4, nullptr, 4, "绘制K线。"},
    {"DRAWBARLINE", 0, 4, 4, nullptr, 4, "绘制BAR线。"},
    {"DRAWSL", 0, 5, 5, nullptr, 4, "绘制斜线。"},
    {"VERTLINE", 0, 1, 1, nullptr, 4, "绘制垂直线。"},
    {"ALIGN", 0, 0, 0, nullptr, 4, "水平对齐方式。"},
    {"VALIGN", 0, 0, 0, nullptr, 4, "垂直对齐方式。"},
    {"FONTSIZE", 0, 0, 0, nullptr, 4, "字体大小。"},
    {"LINETHICK", 0, 0, 0, nullptr, 4, "输出线宽。"},
    {"CIRCLEDOT", 0, 0, 0, nullptr, 4, "小圆圈线。"},
    {"COLORSTICK", 0, 0, 0, nullptr, 4, "阴阳颜色柱线。"},
    {"CROSSDOT", 0, 0, 0, nullptr, 4, "斜叉线。"},
    {"POINTDOT", 0, 0, 0, nullptr, 4, "点线。"},
    {"STICK", 0, 0, 0, nullptr, 4, "柱线。"},
    {"VOLSTICK", 0, 0, 0, nullptr, 4, "成交量柱线。"},
    {"REFLINE", 0, 0, 0, nullptr, 4, "设定指标参考线。"},
    {"PRECIS", 0, 0, 0, nullptr, 4, "指定数值的输出精度（小数位数）。"},
    {"COLOR", 0, 0, 0, nullptr, 4, "指定指标线的颜色。"},
    {"()", 0, 0, 0, nullptr, 9, "括号。"},
    {"+", 0, 0, 0, nullptr, 9, "加（正）。\n说明：进行加法运算或定义一个正数。"},
    {"-", 0, 0, 0, nullptr, 9, "减（负）。"},
    {"*", 0, 0, 0, nullptr, 9, "乘。"},
    {"/", 0, 0, 0, nullptr, 9, "除。"},
    {"<", 0, 0, 0, nullptr, 9, "小于。"},
    {">", 0, 0, 0, nullptr, 9, "大于。"},
    {"<=", 0, 0, 0, nullptr, 9, "小于等于。"},
    {">=", 0, 0, 0, nullptr, 9, "大于等于。"},
    {"=", 0, 0, 0, nullptr, 9, "相等。"},
    {"<>", 0, 0, 0, nullptr, 9, "不等。"},
    {"AND", 0, 0, 0, nullptr, 9, "逻辑与。"},
    {"OR", 0, 0, 0, nullptr, 9, "逻辑或。"},
    {"{}", 0, 0, 0, nullptr, 9, "添加注释。"},
    {"\"\"", 0, 0, 0, nullptr, 9, "跨品种引用数据。"},
};

// The position is the category number stored in both tables, so reordering these names would
// relabel every row. For example, ABS has category 2 and falls under the third name. No row uses
// 0, because that entry stands for all categories together.
const char* const BuiltinCategoryNames[11] = {"全部", "行情", "算术", "数学",   "绘图", "时间",
                                              "逻辑", "统计", "引用", "运算符", "其它"};

namespace {

// Names compare with ASCII letters folded; a span stands in for a NUL-terminated name.
int CompareName(const char* recordName, const char* text, int length) {
    // The loop needs no bound of its own: the record name ends in a NUL, and at that position the
    // bytes either differ or are both zero, so one of the two returns is reached.
    for (int i = 0;; ++i) {
        // Going through unsigned char makes bytes of 0x80 and above sort after ASCII whether or
        // not plain char is signed, so the order is the same on every platform.
        unsigned char a = static_cast<unsigned char>(recordName[i]);
        // Past the end of the span a zero is supplied, so text is never read beyond length and a
        // shorter name sorts before a longer one it begins. With record "MAX" and text "MA", the
        // third step compares 'X' with 0 and returns 1.
        unsigned char b = i < length ? static_cast<unsigned char>(text[i]) : 0;
        // Folding goes to upper case, which places the underscore after 'Z'. A new name containing
        // an underscore must be sorted by that rule. The arithmetic ignores the locale, so lookups
        // do not vary with user settings.
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
        // The sign describes the record relative to the text: -1 means the record sorts first and
        // the search must move up, 1 means it must move down.
        if (a != b) return a < b ? -1 : 1;
        // The bytes are equal here, so a zero means both names ended together.
        if (!a) return 0;
    }
}

// Returns a pointer into the constant table, valid for the life of the program, or null when the
// name is absent. Callers must have ruled out a null text and a negative length, since the length
// is converted to size_t before the scan.
const BuiltinFunctionInfo* FindRecord(const char* text, int length) {
    constexpr int kLast = 99;
    // A NUL inside the span ends the name, as it would for a NUL-terminated one.
    length = static_cast<int>(strnlen(text, static_cast<size_t>(length)));
    // Names outside the span from ABS to ZIG are turned away before the search. An empty name
    // leaves here too, since "ABS" compares greater than it.
    if (CompareName(BuiltinFunctionTable[0].name, text, length) > 0 ||
        CompareName(BuiltinFunctionTable[kLast].name, text, length) < 0)
        return nullptr;
    // Both bounds are inclusive. Looking up "ma" probes index 49 (ISDOWN), then 74 (REVERSE), then
    // 61, which is MA.
    int low = 0, high = kLast;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int order = CompareName(BuiltinFunctionTable[mid].name, text, length);
        if (order == 0) return &BuiltinFunctionTable[mid];
        if (order > 0) {
            high = mid - 1;
            // The record at mid sorts after the name; if its lower neighbour sorts before it, the
            // name would have to lie between two adjacent rows and cannot exist. The index test
            // comes first so that the neighbour is never read below row 0.
            if (high >= 0 && CompareName(BuiltinFunctionTable[high].name, text, length) < 0) return nullptr;
        } else {
            low = mid + 1;
            // The same early exit upwards. For "ISE", row 49 (ISDOWN) sorts before it and row 50
            // (ISEQUAL) after it, so the search stops after one probe. This relies on the rows
            // being sorted just as the halving does.
            if (low <= kLast && CompareName(BuiltinFunctionTable[low].name, text, length) > 0) return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

int GetBuiltinFunctionCount() {
    // Must equal the table's extent, because callers can walk the indexes from 0 up to this count
    // with GetBuiltinFunctionAt.
    return 100;
}

bool GetBuiltinFunctionAt(int index, BuiltinFunctionInfo* record) {
    // Unlike the name lookups, this one requires a destination. On false the destination is left
    // untouched.
    if (index < 0 || index > 99 || !record) return false;
    *record = BuiltinFunctionTable[index];
    // The whole record has been copied, including the help buffer of 1024 bytes, so the caller
    // owns its copy.
    return true;
}

bool FindBuiltinFunction(const char* name, BuiltinFunctionInfo* record) {
    if (!name) return false;
    // The scan stops at 16 bytes, one more than the longest name a record can hold. A longer name
    // therefore measures 16 and is rejected by the span lookup instead of being cut to 15
    // characters and matched by mistake.
    return FindBuiltinFunctionN(name, static_cast<int>(strnlen(name, 16)), record);
}

bool FindBuiltinFunctionN(const char* text, int length, BuiltinFunctionInfo* record) {
    // A record name has 16 bytes including its NUL, so a span over 15 cannot match. The negative
    // test also protects the conversion to size_t in FindRecord.
    if (!text || length < 0 || length > 15) return false;
    const BuiltinFunctionInfo* found = FindRecord(text, length);
    if (!found) return false;
    // A null destination is allowed and turns the call into a plain test of whether the name
    // exists. The record is written only on success.
    if (record) *record = *found;
    return true;
}

// Gives the evaluator without copying a record of more than a kilobyte, which suits callers that
// need nothing else from the row.
BuiltinFunctionProc GetBuiltinFunctionProc(const char* name) {
    if (!name) return nullptr;
    return GetBuiltinFunctionProcN(name, static_cast<int>(strnlen(name, 16)));
}

BuiltinFunctionProc GetBuiltinFunctionProcN(const char* text, int length) {
    if (!text || length < 0 || length > 15) return nullptr;
    const BuiltinFunctionInfo* found = FindRecord(text, length);
    // Each row of the function table has an evaluator, so null here means that the name was not
    // found.
    return found ? found->proc : nullptr;
}
