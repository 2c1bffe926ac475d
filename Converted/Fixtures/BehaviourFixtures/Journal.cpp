// The journal the fixture methods write to.

#include <string>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
std::string JournalUtf8(const System_String* text)
{
    return tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}
} // namespace

TV_BODY(Fixtures_Journal_Add)
{
    TV_METHOD_INIT(Fixtures_Journal_Add);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal));
    std::string text = JournalUtf8(statics->s_Text);
    text += JournalUtf8(line);
    text += '\n';
    statics->s_Text = reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

TV_BODY(Fixtures_Journal_Text)
{
    TV_METHOD_INIT(Fixtures_Journal_Text);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal))->s_Text;
}

TV_BODY(Fixtures_Journal_Clear)
{
    TV_METHOD_INIT(Fixtures_Journal_Clear);
    (void)method;
    tarvic::codegen::StaticFieldsOf<Fixtures_Journal_StaticFields>(TV_CLASS(Fixtures.Journal))->s_Text = nullptr;
}
