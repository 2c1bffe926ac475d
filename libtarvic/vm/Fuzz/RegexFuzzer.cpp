// The fuzz entry of the regular expressions over the Play program: the bytes
// before the first zero are the pattern, the rest the input, both UTF-8. The
// pattern is compiled, matched and replaced with; a managed exception (a
// pattern outside the subset) is an answer, a fault, a hang or a leak is not.

#include "libtarvic/vm/Fuzz/ClassLibraryExtrasFuzz.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_INITIALIZE(RegexFuzzer)(int*, char***)
{
    extrasfuzz::StartOnce();
    return 0;
}

KORVA_FUZZ_ENTRY(RegexFuzzer)(const uint8_t* data, size_t size)
{
    extrasfuzz::StartOnce();
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    // Each search is linear in the input, but a replace searches again after
    // every match, so a pattern whose preferred branch runs to the end before
    // failing costs the square of the input: inputs stay short enough for
    // that to finish far inside the one-second limit, long enough that a
    // search of more than linear time would not.
    if (split > 128 || size - split > 257)
        return 0;
    System_String* pattern = extrasfuzz::Text(data, split);
    System_String* input = extrasfuzz::Text(data + std::min(split + 1, size), size - std::min(split + 1, size));
    extrasfuzz::Answer(
        [&]
        {
            auto* regex =
                reinterpret_cast<System_Text_RegularExpressions_Regex*>(extrasfuzz::NewCore("System.Text.RegularExpressions", "Regex"));
            System_Text_RegularExpressions_Regex_ctor_String(regex, pattern, nullptr);
            const bool matches = System_Text_RegularExpressions_Regex_IsMatch_String(regex, input, nullptr);
            System_String* replaced = System_Text_RegularExpressions_Regex_Replace_String_String(
                regex, input, reinterpret_cast<System_String*>(tarvic::vm::String::New("$$")), nullptr);
            KORVA_FUZZ_CHECK(replaced != nullptr, "a replace gives a string");
            KORVA_FUZZ_CHECK(matches || replaced == input, "without a match the input comes back");
        });
    return 0;
}
