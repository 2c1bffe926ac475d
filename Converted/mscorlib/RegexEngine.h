#pragma once

// The regular-expression engine of System.Text.RegularExpressions.Regex, in
// plain C++ over UTF-16 code units: a parser of the supported subset, a
// compiler to a program of int32 words and a Pike machine that runs every
// thread of the automaton in step, so a search takes time linear in the
// input (times the program's size) whatever the pattern.
//
// Subset: literals and escaped metacharacters, \t \n \r \f \v \e \xHH \uHHHH,
// `.`, classes with ranges and negation, \d \w \s and their negations (as the
// Unicode categories of the class library), `^` `$`, greedy `* + ? {m} {m,}
// {m,n}`, `|`, `( )` and `(?: )`. Anything else fails with its offset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corelib::regex
{
// Counts and program size beyond which a pattern is refused: the automaton's
// work per input unit grows with the program.
constexpr int32_t kMaxRepeat = 1000;
constexpr size_t kMaxInstructions = 5000;

struct CompileError
{
    size_t offset = 0;
    std::string reason;
};

// The general category of a code unit as the class library numbers them
// (System.Globalization.UnicodeCategory); set once before matching.
using CategoryOf = uint8_t (*)(char16_t);
void SetCategories(CategoryOf categories);

bool Compile(std::u16string_view pattern, std::vector<int32_t>* program, CompileError* error);

struct Match
{
    size_t start = 0;
    size_t end = 0;
};

// The leftmost-first match starting at `from` or later.
bool Search(const int32_t* program, size_t size, std::u16string_view input, size_t from, Match* match);

// Every match replaced by `replacement`, taken literally; after an empty
// match the next search starts one unit later. `matched` tells whether
// anything matched.
std::u16string Replace(const int32_t* program, size_t size, std::u16string_view input, std::u16string_view replacement,
                       bool* matched = nullptr);

// The replacement text a pattern's Replace inserts: "$$" stands for "$",
// everything else is literal.
std::u16string LiteralReplacement(std::u16string_view replacement);
} // namespace corelib::regex
