#pragma once

#include <cstddef>
#include <string>

// Two texts of our JSON write, the second made by reading the first back:
// equal but where the first wrote null for a value that is not finite, which
// reads back as 0 (written "0" or "0.0"). Every other value, a number's bits
// included, must come back from the first write on.
inline bool JsonWrittenTextsAgree(const std::string& first, const std::string& second)
{
    size_t i = 0, j = 0;
    while (i < first.size() && j < second.size())
    {
        if (first[i] == second[j])
        {
            ++i;
            ++j;
            continue;
        }
        if (first.compare(i, 4, "null") != 0)
            return false;
        const size_t zero = second.compare(j, 3, "0.0") == 0 ? 3 : (second[j] == '0' ? 1 : 0);
        if (zero == 0)
            return false;
        i += 4;
        j += zero;
    }
    return i == first.size() && j == second.size();
}
