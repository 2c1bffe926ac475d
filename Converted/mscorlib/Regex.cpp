// Hand-written bodies of System.Text.RegularExpressions.Regex over the
// linear-time engine of RegexEngine.h. A Regex keeps its compiled program in
// an int[]; the static calls compile theirs for the call.

#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "CoreSupport.h"
#include "RegexEngine.h"
#include "StreamSupport.h"
#include "tarvic-program.h"

namespace
{
// The character tables the runtime hands out (System.Char's categories).
const uint8_t* s_RegexCategoryTable = nullptr;
// 0x11800 is 71680, beyond 65535, the highest index a char16_t can form.
constexpr uint32_t kRegexCategoryLength = 0x11800;

// The table covers every UTF-16 unit, so no bound check is needed.
static_assert(kRegexCategoryLength > 0xFFFF);

// Handed to the engine as its category lookup. It reads the table pointer unchecked, so it must
// not be called before UseCharacterTables has set that pointer.
uint8_t RegexCategory(char16_t c)
{
    return s_RegexCategoryTable[c];
}

// Fetches the tables on first use and registers RegexCategory with the engine. Compiling, matching
// and replacing all call it first; after the first time it costs almost nothing.
void UseCharacterTables()
{
    // The initializer of a static local runs once, even with several threads arriving together,
    // and its outcome is kept: a null table is not asked for again.
    static const bool s_Loaded = []
    {
        uint8_t* categories = nullptr;
        uint8_t* numeric = nullptr;
        double* numericValues = nullptr;
        uint16_t* lowerLow = nullptr;
        uint16_t* lowerHigh = nullptr;
        uint16_t* upperLow = nullptr;
        uint16_t* upperHigh = nullptr;
        System_Char_GetDataTablePointers(&categories, &numeric, &numericValues, &lowerLow, &lowerHigh, &upperLow, &upperHigh, nullptr);
        if (categories == nullptr)
            return false;
        // Set before the callback is registered, so the engine cannot reach RegexCategory while
        // the pointer is still null.
        s_RegexCategoryTable = categories;
        corelib::regex::SetCategories(RegexCategory);
        return true;
    }();
    (void)s_Loaded;
}

// The program of the pattern; ArgumentException naming the offset when it is
// outside the engine's subset.
std::vector<int32_t> CompilePattern(System_String* pattern)
{
    if (pattern == nullptr)
        corelib::RaiseArgumentNull("pattern");
    UseCharacterTables();
    std::vector<int32_t> program;
    corelib::regex::CompileError error;
    if (!corelib::regex::Compile(corelib::View(pattern), &program, &error))
    {
        const std::string message = "Invalid pattern '" + corelib::Utf8Of(corelib::View(pattern)) + "' at offset " +
                                    std::to_string(error.offset) + ": " + error.reason;
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(nullptr, message.c_str()));
    }
    return program;
}

// Gives the stored program of a constructed Regex in the form the engine takes. The size counts
// 32-bit words, not bytes, and the pointer is valid only as long as the array is.
const int32_t* ProgramOf(System_Text_RegularExpressions_Regex* self, size_t* size)
{
    *size = size_t(corelib::LengthOf(self->program));
    return reinterpret_cast<const int32_t*>(corelib::BytesOf(self->program));
}

// Shared by the instance and static Replace. The replacement goes in through LiteralReplacement,
// and both arguments are checked before the engine runs.
System_String* ReplaceWith(const int32_t* program, size_t size, System_String* input, System_String* replacement)
{
    if (input == nullptr)
        corelib::RaiseArgumentNull("input");
    if (replacement == nullptr)
        corelib::RaiseArgumentNull("replacement");
    UseCharacterTables();
    bool matched = false;
    const std::u16string replaced = corelib::regex::Replace(program, size, corelib::View(input),
                                                            corelib::regex::LiteralReplacement(corelib::View(replacement)), &matched);
    // Without a match the caller gets the very same input object back, and no new string is made.
    return matched ? corelib::NewString(replaced) : input;
}

bool MatchesWith(const int32_t* program, size_t size, System_String* input)
{
    if (input == nullptr)
        corelib::RaiseArgumentNull("input");
    UseCharacterTables();
    // Search needs somewhere to report the match, but only its yes or no is used here.
    corelib::regex::Match match;
    return corelib::regex::Search(program, size, corelib::View(input), 0, &match);
}
} // namespace

TV_BODY(System_Text_RegularExpressions_Regex_ctor_String)
{
    TV_METHOD_INIT(System_Text_RegularExpressions_Regex_ctor_String);
    (void)method;
    // Passes options 0, the one value the other constructor accepts, so both share a single path.
    System_Text_RegularExpressions_Regex_ctor_String_RegexOptions(
        self, pattern, 0,
        TV_METHOD(System.Text.RegularExpressions.Regex::.ctor(System.String, System.Text.RegularExpressions.RegexOptions)));
}

// RegexOptions.None only: the other options change what a pattern means.
TV_BODY(System_Text_RegularExpressions_Regex_ctor_String_RegexOptions)
{
    TV_METHOD_INIT(System_Text_RegularExpressions_Regex_ctor_String_RegexOptions);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Options are refused before the pattern is looked at, so a call with both wrong reports the
    // options.
    if (options != 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("Only RegexOptions.None is supported."));
    // Raises on a bad pattern, which happens before any field is assigned.
    const std::vector<int32_t> program = CompilePattern(pattern);
    TarvicArray* words = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.int32Class, int32_t(program.size()));
    // The vector ends with this constructor, so its words are copied into a managed array that the
    // object can keep. The byte count is the word count times 4.
    std::memcpy(corelib::BytesOf(words), program.data(), program.size() * sizeof(int32_t));
    self->pattern = pattern;
    self->roptions = options;
    self->program = words;
}

TV_BODY(System_Text_RegularExpressions_Regex_IsMatch_String)
{
    (void)method;
    size_t size = 0;
    const int32_t* program = ProgramOf(self, &size);
    return MatchesWith(program, size, input);
}

TV_BODY(System_Text_RegularExpressions_Regex_IsMatch_String_String)
{
    (void)method;
    // Checked ahead of the compile so that a null input is reported before a bad pattern;
    // MatchesWith tests it again for the instance path.
    if (input == nullptr)
        corelib::RaiseArgumentNull("input");
    // Has to stay alive until the match is done, as only a raw pointer to its words is passed on.
    const std::vector<int32_t> program = CompilePattern(pattern);
    return MatchesWith(program.data(), program.size(), input);
}

TV_BODY(System_Text_RegularExpressions_Regex_Replace_String_String)
{
    (void)method;
    size_t size = 0;
    const int32_t* program = ProgramOf(self, &size);
    return ReplaceWith(program, size, input, replacement);
}

TV_BODY(System_Text_RegularExpressions_Regex_Replace_String_String_String)
{
    (void)method;
    // Fixes the order of complaints: input first, then the pattern, and the replacement last,
    // inside ReplaceWith.
    if (input == nullptr)
        corelib::RaiseArgumentNull("input");
    const std::vector<int32_t> program = CompilePattern(pattern);
    return ReplaceWith(program.data(), program.size(), input, replacement);
}

TV_BODY(System_Text_RegularExpressions_Regex_ToString)
{
    (void)method;
    // The pattern as it was given to the constructor; the compiled program is not turned back into
    // text.
    return self->pattern;
}
