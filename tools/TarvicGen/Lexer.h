#pragma once

// Tokens of the declaration language: C# without bodies.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/TarvicGen/Diagnostics.h"

namespace tvgen
{
enum class TokenKind
{
    Identifier,
    Integer,
    Real,
    String,
    Char,
    Punct,
    End,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text; // identifier, punctuation, or the decoded string/char value (UTF-8)
    uint64_t integer = 0;
    bool integerUnsigned = false;
    bool integerLong = false;
    double real = 0;
    bool realIsFloat = false;
    int line = 0;
};

// Splits a whole file; a malformed token fails with its line.
std::vector<Token> Tokenize(const std::string& file, const std::string& text);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);
} // namespace tvgen
