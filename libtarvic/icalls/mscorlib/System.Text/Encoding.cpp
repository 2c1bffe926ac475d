/*
 * Maps the system's character-set name to a small code by looking it up in a grouped alias table.
 * A code is the position of the alias's group, counted from 1, so inserting or reordering groups
 * changes the codes that managed code receives.
 */
#include "libtarvic/icalls/mscorlib/System.Text/Encoding.h"

#include <cstring>
#include <string>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/String.h"
#include "os/Environment.h"

namespace tarvic::icalls::mscorlib::System::Text
{
namespace
{
// Aliases of the code page groups; a null entry starts the next group.
const char* const kAliases[] = {
    "ascii",
    "us_ascii",
    "us",
    "ansi_x3.4_1968",
    "ansi_x3.4_1986",
    "cp367",
    "csascii",
    "ibm367",
    "iso_ir_6",
    "iso646_us",
    "iso_646.irv:1991",
    nullptr,
    "utf_7",
    "csunicode11utf7",
    "unicode_1_1_utf_7",
    "unicode_2_0_utf_7",
    "x_unicode_1_1_utf_7",
    "x_unicode_2_0_utf_7",
    nullptr,
    "utf_8",
    "unicode_1_1_utf_8",
    "unicode_2_0_utf_8",
    "x_unicode_1_1_utf_8",
    "x_unicode_2_0_utf_8",
    nullptr,
    "utf_16",
    "UTF_16LE",
    "ucs_2",
    "unicode",
    "iso_10646_ucs2",
    nullptr,
    "unicodefffe",
    "utf_16be",
    nullptr,
    "iso_8859_1",
};
constexpr int32_t kUtf8Bit = 0x10000000;
} // namespace

// Folds the name to lower case and underscores, then scans the table. "UTF-8" becomes "utf_8",
// matches in group 3 and gives 0x10000003; "ISO-8859-1" gives 6.
int32_t Encoding::CodePageOf(const char* characterSet)
{
    std::string name = characterSet;
    for (char& c : name)
    {
        // Only ASCII letters are folded, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '-')
            c = '_';
    }
    int32_t code = -1;
    int32_t group = 1;
    for (const char* alias : kAliases)
    {
        if (alias == nullptr)
            ++group;
        else if (name == alias)
        {
            code = group;
            break;
        }
    }
    // This is a substring test, so it also runs for names that matched no alias. Their code stays
    // -1, because all its bits are set already.
    if (name.find("utf_8") != std::string::npos)
        code |= kUtf8Bit;
    return code;
}

System_String* Encoding::GetInternalCodePage(int32_t* codePage)
{
    // The request must be read before the same variable is overwritten with the code.
    const bool wantName = *codePage != 0;
    const std::string characterSet = os::Environment::GetDefaultCharacterSet();
    *codePage = CodePageOf(characterSet.c_str());
    if (wantName && *codePage == -1)
        return detail::Str(vm::String::New(characterSet.c_str()));
    return nullptr;
}
} // namespace tarvic::icalls::mscorlib::System::Text
