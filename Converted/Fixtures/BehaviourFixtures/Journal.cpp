// The journal the fixture methods write to.

#include <cstring>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Keeps all journal lines in one static managed string, each ended by a newline. Add builds a new
// string from the old text and the new line and then replaces the static reference, Text returns
// that reference, and Clear sets it to null. A null string counts as length 0 here, so the first
// Add after Clear needs no special case.
int32_t JournalLength(const TarvicString* text)
{
    return text != nullptr ? tarvic::vm::String::GetLength(text) : 0;
}
} // namespace

TV_BODY(Fixtures_Journal_Add)
{
    TV_METHOD_INIT(Fixtures_Journal_Add);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal));
    // The characters are copied as they are: a long journal is not re-encoded
    // at every line.
    const auto* before = reinterpret_cast<const TarvicString*>(statics->s_Text);
    const auto* added = reinterpret_cast<const TarvicString*>(line);
    const int32_t beforeLength = JournalLength(before);
    const int32_t addedLength = JournalLength(added);
    // The extra character is the newline: old text "ab\n" and line "c" need 3 + 1 + 1 = 5.
    TarvicString* text = tarvic::vm::String::NewSize(beforeLength + addedLength + 1);
    char16_t* chars = tarvic::vm::String::GetChars(text);
    // The length test also keeps GetChars away from a null string.
    if (beforeLength > 0)
        std::memcpy(chars, tarvic::vm::String::GetChars(before), size_t(beforeLength) * sizeof(char16_t));
    if (addedLength > 0)
        std::memcpy(chars + beforeLength, tarvic::vm::String::GetChars(added), size_t(addedLength) * sizeof(char16_t));
    chars[beforeLength + addedLength] = u'\n';
    statics->s_Text = reinterpret_cast<System_String*>(text);
}

TV_BODY(Fixtures_Journal_Text)
{
    TV_METHOD_INIT(Fixtures_Journal_Text);
    (void)method;
    // Gives null, not an empty string, when nothing was added since Clear.
    return tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal))->s_Text;
}

TV_BODY(Fixtures_Journal_Clear)
{
    TV_METHOD_INIT(Fixtures_Journal_Clear);
    (void)method;
    tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal))->s_Text = nullptr;
}
