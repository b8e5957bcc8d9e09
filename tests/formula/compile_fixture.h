// Compiling formulas for the tests: an indicator with parameters, the postfix text of a compiled line, and the
// compiler's error as text, position and length.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "formula/formula_compiler.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"

namespace vxtest {

// Parameters get indexes in the order of the names, and Postfix turns those indexes back into
// names. Each has the value 5 and the maximum 100. The zeroed struct and the copy of one byte less
// than the field keep a long name terminated, though cut.
inline void AddParams(CVxIndex& index, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        CVxIndexParam p{};
        std::strncpy(p.name, name, sizeof p.name - 1);
        p.maximum = 100;
        p.defaultValue = p.value = 5;
        index.AddParam(p);
    }
}

// Postfix tokens separated by blanks: operators by their spelling, numbers as %g, names as written, the line being
// defined as SELF, calls by name, references as "code$", texts quoted.
inline std::string Postfix(const CVxIndex& index, const CVxIndexExpression* e) {
    // Indexed by the operator code in the token's first value byte: code 4 is "*", code 15 is
    // "OR". Codes 1 to 3 have no spelling here and print as "?", as does a code of 16 or more.
    static const char* const ops[] = {"(", "?", "?",  "?",  "*", "/",  "+",   "-",
                                      "<", ">", "<=", ">=", "=", "<>", "AND", "OR"};
    std::string out;
    // A null expression gives an empty string.
    for (uint32_t i = 0; e && i < e->tokenCount; ++i) {
        const FormulaToken& t = e->tokens[i];
        std::string word;
        switch (t.kind) {
            case kTokenOperator:
                word = t.value[0] < 16 ? ops[t.value[0]] : "?";
                break;
            case kTokenNumber: {
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%g", TokenNumber(t));
                word = buffer;
                break;
            }
            case kTokenParam:
                word = index.params[TokenIndex(t)].name;
                break;
            case kTokenFunction:
                word = e->GetFunction(TokenIndex(t))->name;
                break;
            case kTokenVariable:
                // Index -1 marks the line being defined, so it is caught before GetVariable is
                // asked for it.
                word = TokenIndex(t) == -1 ? "SELF" : index.GetVariable(TokenIndex(t))->name;
                break;
            case kTokenReference:
                word = std::string(e->GetReference(TokenIndex(t))->code) + "$";
                break;
            case kTokenString:
                word = "'" + std::string(reinterpret_cast<const char*>(t.value)) + "'";
                break;
            default:
                word = "?";
                break;
        }
        // The blank goes before each word but the first, so a parameter N times 2 reads "N 2 *"
        // with no blank at either end.
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

struct CompileError {
    std::string text;
    int32_t position;
    int32_t length;
};

inline CompileError ErrorOf(const CVxIndex& index) {
    char text[64];
    CompileError e{};
    index.GetError(text, &e.position, &e.length);
    e.text = text;
    return e;
}

// gtest prints a failed comparison through this operator.
inline std::ostream& operator<<(std::ostream& os, const CompileError& e) {
    return os << "error at " << e.position << " length " << e.length;
}

inline bool operator==(const CompileError& a, const CompileError& b) {
    return a.text == b.text && a.position == b.position && a.length == b.length;
}

// Follows the next links to the end of the list; null when the index has no variables.
inline CVxIndexVariable* LastVariable(const CVxIndex& index) {
    CVxIndexVariable* v = index.variables;
    while (v && v->next) v = v->next;
    return v;
}

}  // namespace vxtest
