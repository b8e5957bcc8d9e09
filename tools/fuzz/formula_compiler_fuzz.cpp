// Fuzz target: random bytes as formula text for the compiler, with and without the contract check, and as a lone
// expression, a function call and a reference to another contract.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formula/expression_parser.h"
#include "formula/formula_compiler.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);

    CVxIndex index;
    CVxIndexParam n{};
    std::strcpy(n.name, "N");
    index.AddParam(n);
    const bool compiled = CompileFormulaText(&index, text.data(), size % 2 == 0);
    int32_t position = 0, length = 0;
    index.GetError(nullptr, &position, &length);
    // A failure's span lies within the text.
    if (!compiled && (position < 0 || length < 0 || static_cast<size_t>(position) + length > size)) __builtin_trap();
    if (compiled) {
        // A compiled formula compiles again from its own upper-cased buffer.
        CVxIndex copy;
        CopyAndCompile(&copy, &index);
    }

    CVxIndex bare;
    CVxIndexExpression expression;
    ParseExpression(&bare, text.data(), &expression, true, nullptr);
    CVxIndexFunction call;
    ParseFunctionArgs(&bare, text.data(), &call, true, nullptr);
    if (text[0] == '"') {
        CVxIndexRefother reference;
        ParseCrossReference(&bare, text.data(), &reference, false);
    }
    return 0;
}
