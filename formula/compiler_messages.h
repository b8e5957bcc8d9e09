// The messages of the formula compiler, each stored in an indicator's 64-byte error field.
#pragma once

// Holds the formula compiler's error texts as shared constants and lists them again in an array,
// so that one check can measure them all. A new message must be added to the array as well, or
// that check will not see it. The limit is in bytes and includes the closing NUL, so the encoding
// of the string literals decides how many characters fit.
inline constexpr const char kMsgEmptyFormula[] = "指标公式不能为空。";
inline constexpr const char kMsgNoMemory[] = "内存不足。";
inline constexpr const char kMsgSyntax[] = "语法错误。";
// The 15 agrees with the 16-byte name field of BuiltinFunctionInfo, which keeps one byte for the
// NUL.
inline constexpr const char kMsgNameTooLong[] = "变量名太长，名称最长为 15 个字符。";
inline constexpr const char kMsgRefLineTwice[] = "参考线重复定义。";
inline constexpr const char kMsgNameIsParam[] = "变量名称与参数名称重复，请使用其它名称。";
inline constexpr const char kMsgNameIsVariable[] = "变量名称与已有变量相同，请使用其它名称。";
inline constexpr const char kMsgEmptyExpression[] = "变量的表达式不能为空。";
inline constexpr const char kMsgUnknownAttribute[] = "控制符不可识别或不可在此使用。";
inline constexpr const char kMsgBadColour[] = "颜色值格式不正确。";
// The bounds are written into the text, so a change of the accepted range must be made here and in
// the matching "too long" message together.
inline constexpr const char kMsgRange06[] = "此处需要十进制整数，取值范围 0 - 6 。";
inline constexpr const char kMsgLong06[] = "数值太长。此处取值范围为 0 - 6 。";
// The 0 to 7 range has three wordings, this one opening with a syntax error; all three carry the
// same bounds and must change together.
inline constexpr const char kMsgSyntaxRange07[] = "语法错误。此处需要十进制整数，取值范围 0 - 7 。";
inline constexpr const char kMsgRange07[] = "此处需要十进制整数，取值范围 0 - 7 。";
inline constexpr const char kMsgLong07[] = "数值太长。此处取值范围为 0 - 7 。";
inline constexpr const char kMsgRefLineNumber[] = "设置参考线时必须使用数值。";
inline constexpr const char kMsgBadNumber[] = "语法错误，数值格式不正确。";

inline constexpr const char kMsgBadChar[] = "错误字符。";
inline constexpr const char kMsgNoSuchFunction[] = "不支持此函数。";
inline constexpr const char kMsgUndefined[] = "变量未定义。";
inline constexpr const char kMsgDrawAlone[] = "绘图函数应单独使用，且不能有名称。";
// Among the longest texts: 31 full-width characters. At two bytes each that is 62 bytes plus the
// NUL, 63 of the 64 available; at three bytes each, as in UTF-8, it would need 94. Any extra
// wording here has to be weighed against that.
inline constexpr const char kMsgFunctionIsVariable[] = "由于已定义了同名的变量，此函数不再可用。请更改同名变量的名称。";
inline constexpr const char kMsgFunctionIsParam[] = "由于已定义了同名的参数，此函数不再可用。请更改同名参数的名称。";
// Concerns the single quote; the double quote has its own message, kMsgNoClosingDoubleQuote,
// because the two marks serve different purposes in a formula.
inline constexpr const char kMsgNoClosingQuote[] = "缺少对应的 ' 。";
inline constexpr const char kMsgNumberTooLong[] = "数值太长。";
inline constexpr const char kMsgOperatorMisused[] = "运算符使用有误。";
inline constexpr const char kMsgUnexpectedEnd[] = "表达式意外结束。";
inline constexpr const char kMsgBrackets[] = "括号不匹配。";
inline constexpr const char kMsgInternal[] = "内部错误。";
inline constexpr const char kMsgTooManyArgs[] = "函数参数过多。";
inline constexpr const char kMsgTooFewArgs[] = "函数缺少参数。";
// The escaped quote is stored as one byte, so the backslash does not count towards the field size.
inline constexpr const char kMsgNoClosingDoubleQuote[] = "语法错误，无与之匹配的 \" 。";
// Double quotes are the notation for data of another instrument, as the \"\" row of
// DrawKeywordTable also says, and this text tells the user that nothing else may stand in them.
inline constexpr const char kMsgOnlyCrossReference[] = "语法错误，目前仅支持跨品种数据调用。";
inline constexpr const char kMsgNoContractCode[] = "语法错误，请指定需要引用数据的品种代码。";
inline constexpr const char kMsgCodeTooLong[] = "语法错误，品种代码太长。";
inline constexpr const char kMsgNoSuchContract[] = "错误，指定的品种不存在。";
inline constexpr const char kMsgNoDataType[] = "语法错误，请指定需要引用的数据类型。";
inline constexpr const char kMsgNoSuchDataType[] = "语法错误，指定的数据类型不存在。";
inline constexpr const char kMsgDataTypeNotReferable[] = "语法错误，数据类型不可引用。";

inline constexpr const char kMsgStringExpected[] = "此处应使用字符串。";
inline constexpr const char kMsgEmptyText[] = "文字不能为空。";
inline constexpr const char kMsgEmptyPicture[] = "图片路径不能为空。";
// The text equates 256 with 128 Chinese characters, so the limit it states counts two units for
// each of them, not one per character.
inline constexpr const char kMsgTextTooLong[] = "文字长度不能超过256（128个汉字）。";
inline constexpr const char kMsgPictureTooLong[] = "图片路径长度不能超过 256。";
inline constexpr const char kMsgRange114[] = "此处需要十进制整数，取值范围 1 - 14 。";
inline constexpr const char kMsgLong114[] = "数值太长。此处取值范围为 1 - 14 。";
inline constexpr const char kMsgRange02[] = "此处需要十进制整数，取值范围 0 - 2 。";
inline constexpr const char kMsgLong02[] = "数值太长。此处取值范围为 0 - 2 。";
inline constexpr const char kMsgRange03[] = "此处需要十进制整数，取值范围 0 - 3 。";
inline constexpr const char kMsgLong03[] = "数值太长。此处取值范围为 0 - 3 。";
// As with 0 to 7, the 8 to 72 bounds appear in three texts that have to stay in step.
inline constexpr const char kMsgSyntaxRange872[] = "语法错误。此处需要十进制整数，取值范围 8 - 72 。";
inline constexpr const char kMsgRange872[] = "此处需要十进制整数，取值范围 8 - 72 。";
inline constexpr const char kMsgLong872[] = "数值太长。此处取值范围为 8 - 72 。";

// Every message above, for the check that each fits the error field.
inline constexpr const char* const kCompilerMessages[] = {
    kMsgEmptyFormula,
    kMsgNoMemory,
    kMsgSyntax,
    kMsgNameTooLong,
    kMsgRefLineTwice,
    kMsgNameIsParam,
    kMsgNameIsVariable,
    kMsgEmptyExpression,
    kMsgUnknownAttribute,
    kMsgBadColour,
    kMsgRange06,
    kMsgLong06,
    kMsgSyntaxRange07,
    kMsgRange07,
    kMsgLong07,
    kMsgRefLineNumber,
    kMsgBadNumber,
    kMsgBadChar,
    kMsgNoSuchFunction,
    kMsgUndefined,
    kMsgDrawAlone,
    kMsgFunctionIsVariable,
    kMsgFunctionIsParam,
    kMsgNoClosingQuote,
    kMsgNumberTooLong,
    kMsgOperatorMisused,
    kMsgUnexpectedEnd,
    kMsgBrackets,
    kMsgInternal,
    kMsgTooManyArgs,
    kMsgTooFewArgs,
    kMsgNoClosingDoubleQuote,
    kMsgOnlyCrossReference,
    kMsgNoContractCode,
    kMsgCodeTooLong,
    kMsgNoSuchContract,
    kMsgNoDataType,
    kMsgNoSuchDataType,
    kMsgDataTypeNotReferable,
    kMsgStringExpected,
    kMsgEmptyText,
    kMsgEmptyPicture,
    kMsgTextTooLong,
    kMsgPictureTooLong,
    kMsgRange114,
    kMsgLong114,
    kMsgRange02,
    kMsgLong02,
    kMsgRange03,
    kMsgLong03,
    kMsgSyntaxRange872,
    kMsgRange872,
    kMsgLong872,
};
