// The fuzz entry of the type-name parser: the bytes as a type name in each
// mode the runtime parses with, and as an assembly name. A parse must never
// read past the text; a name that parses whole must parse again the same way.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "libtarvic/include/vm/TypeNameParser.h"
#include "tools/FuzzSupport/FuzzEntry.h"

using tarvic::vm::TypeNameParseInfo;
using tarvic::vm::TypeNameParser;

namespace
{
size_t CountArguments(const TypeNameParseInfo& info)
{
    size_t count = info.typeArguments.size();
    for (const TypeNameParseInfo& argument : info.typeArguments)
        count += CountArguments(argument);
    return count;
}
} // namespace

KORVA_FUZZ_ENTRY(TypeNameFuzzer)(const uint8_t* data, size_t size)
{
    // Exactly the bytes given, with no terminator behind them.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool allowTrailing : {false, true})
    {
        for (const bool parseAssembly : {true, false})
        {
            TypeNameParseInfo info;
            const bool parsed = TypeNameParser(text, info, allowTrailing).Parse(parseAssembly);
            if (parsed && !allowTrailing)
            {
                TypeNameParseInfo again;
                if (!TypeNameParser(text, again, false).Parse(parseAssembly) || again.name != info.name ||
                    again.modifiers != info.modifiers || CountArguments(again) != CountArguments(info))
                    std::abort();
            }
        }
    }
    TypeNameParseInfo assembly;
    TypeNameParser(text, assembly, false).ParseAssembly();
    return 0;
}
