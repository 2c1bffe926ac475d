#include "tools/ShaderBake/MslCpp.h"

#include <cctype>

namespace
{
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A preprocessing number from its first character: digits, letters, '_',
// '.', and a sign after an exponent letter.
size_t NumberEnd(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size())
    {
        const char c = text[end];
        if ((c == '+' || c == '-') && end > at &&
            (text[end - 1] == 'e' || text[end - 1] == 'E' || text[end - 1] == 'p' || text[end - 1] == 'P'))
            ++end;
        else if (IsIdentifierChar(c) || c == '.')
            ++end;
        else
            break;
    }
    return end;
}

std::string RewriteNumber(const std::string& number)
{
    if (number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return number;
    bool floating = false;
    for (const char c : number)
        floating = floating || c == '.' || c == 'e' || c == 'E';
    if (!floating)
        return number;
    const char last = number.back();
    if (last == 'f' || last == 'F')
        return number;
    if (last == 'h' || last == 'H')
        return number.substr(0, number.size() - 1) + "f";
    return number + "f";
}
} // namespace

std::string RewriteMslForCpp(const std::string& source)
{
    std::string out;
    out.reserve(source.size() + source.size() / 8);
    size_t at = 0;
    bool lineStart = true;
    while (at < source.size())
    {
        const char c = source[at];
        if (lineStart && (c == ' ' || c == '\t'))
        {
            out += c;
            ++at;
            continue;
        }
        if (lineStart && c == '#')
        {
            // The library include is dropped; other directives are rewritten
            // as code is, so that a macro's literals are float too.
            const size_t end = source.find('\n', at);
            std::string words;
            for (size_t i = at; i < (end == std::string::npos ? source.size() : end); ++i)
                if (source[i] != ' ' && source[i] != '\t' && source[i] != '\r')
                    words += source[i];
            if (words == "#include<metal_stdlib>")
            {
                at = end == std::string::npos ? source.size() : end;
                continue;
            }
        }
        lineStart = c == '\n';
        if (c == '/' && at + 1 < source.size() && (source[at + 1] == '/' || source[at + 1] == '*'))
        {
            const bool line = source[at + 1] == '/';
            const size_t close = line ? source.find('\n', at) : source.find("*/", at + 2);
            const size_t end = close == std::string::npos ? source.size() : (line ? close : close + 2);
            out.append(source, at, end - at);
            at = end;
            continue;
        }
        if (IsIdentifierChar(c) && !IsDigit(c))
        {
            size_t end = at;
            while (end < source.size() && IsIdentifierChar(source[end]))
                ++end;
            out.append(source, at, end - at);
            at = end;
            continue;
        }
        if (IsDigit(c) || (c == '.' && at + 1 < source.size() && IsDigit(source[at + 1])))
        {
            const size_t end = NumberEnd(source, at);
            out += RewriteNumber(source.substr(at, end - at));
            at = end;
            continue;
        }
        out += c;
        ++at;
    }
    return out;
}
