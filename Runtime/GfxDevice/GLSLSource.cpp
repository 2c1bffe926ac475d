/*
 * Cuts one stage's code out of a combined shader text by plain substring search, not by
 * preprocessing: comments, macros and "#else" get no special treatment. WrapGLSLInIfdef walks the
 * source front to back, counts nesting to pair an opening with its "#endif", and can collect the
 * text between blocks as it goes. The array-name test and the upper-casing are independent helpers
 * without state.
 */
#include "Runtime/GfxDevice/GLSLSource.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::string_view kGLSLEndif = "#endif";
constexpr std::string_view kGLSLIf = "#if";
// After an "#endif" the remainder resumes one character past it.
constexpr size_t kGLSLSkipAfterEndif = 7;

// A fixed ASCII set, so the result depends on neither the locale nor the sign of char.
bool IsGLSLSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

EngineString WrapGLSLInIfdef(std::string_view name, std::string_view source, EngineString* remainder)
{
    EngineString result;
    if (remainder != nullptr)
        remainder->clear();
    EngineString opening("#ifdef ");
    opening.append(name.data(), name.size());
    const std::string_view open(opening.data(), opening.size());

    bool foundAny = false;
    size_t previousEndif = 0;
    size_t search = 0;
    for (;;)
    {
        const size_t start = source.find(open, search);
        if (start == std::string_view::npos)
            break;
        const size_t bodyStart = start + open.size();
        // A longer name ("VERTEXCOLOR" for "VERTEX") is no match.
        if (bodyStart >= source.size() || !IsGLSLSpace(source[bodyStart]))
        {
            search = bodyStart;
            continue;
        }
        // "#if" also matches "#ifdef" and "#ifndef", but not "#elif". With one "#ifndef" block
        // inside, depth runs 1, 2, 1, 0, and the last "#endif" closes the body.
        int depth = 1;
        size_t cursor = bodyStart;
        size_t endif = std::string_view::npos;
        while (depth > 0)
        {
            const size_t nextEndif = source.find(kGLSLEndif, cursor);
            if (nextEndif == std::string_view::npos)
                break;
            const size_t nextIf = source.find(kGLSLIf, cursor);
            if (nextIf != std::string_view::npos && nextIf < nextEndif)
            {
                ++depth;
                cursor = nextIf + kGLSLIf.size();
                continue;
            }
            --depth;
            if (depth == 0)
                endif = nextEndif;
            else
                cursor = nextEndif + 1;
        }
        // An unclosed block ends the search, and its text stays in the remainder because
        // previousEndif has not moved.
        if (endif == std::string_view::npos)
            break;
        result.append(source.data() + bodyStart, endif - bodyStart);
        if (remainder != nullptr)
        {
            // In "#endif#ifdef HULL" the next block starts 6 characters on, before from at 7, so
            // nothing is appended.
            const size_t from = foundAny ? std::min(previousEndif + kGLSLSkipAfterEndif, source.size()) : 0;
            if (from < start)
                remainder->append(source.data() + from, start - from);
        }
        foundAny = true;
        previousEndif = endif;
        search = endif;
    }
    if (remainder != nullptr)
    {
        if (!foundAny)
        {
            remainder->assign(source.data(), source.size());
        }
        else
        {
            // Clamped: "#endif" may end the text.
            const size_t from = std::min(previousEndif + kGLSLSkipAfterEndif, source.size());
            remainder->append(source.data() + from, source.size() - from);
        }
    }
    return result;
}

bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* endsWithIndexZero)
{
    // The length test keeps the read inside the name and rejects a bare "[0]"; "a[0]" is the
    // shortest match.
    const bool indexZero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithIndexZero != nullptr)
        *endsWithIndexZero = indexZero;
    return indexZero || arraySize > 1;
}

EngineString ToUpper(std::string_view text)
{
    EngineString result(text.data(), text.size());
    for (char& c : result)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}
