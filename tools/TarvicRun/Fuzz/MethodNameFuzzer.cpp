// The fuzz entry of tvrun's method-name reader: any text is read or refused
// without a fault, and a name read once reads back the same from its text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TarvicRun/MethodName.h"

using tarvic::run::MethodName;

KORVA_FUZZ_ENTRY(MethodNameFuzzer)(const uint8_t* data, size_t size)
{
    MethodName name;
    std::string error;
    if (!tarvic::run::ParseMethodName(std::string_view(reinterpret_cast<const char*>(data), size), name, error))
        return 0;
    MethodName again;
    if (!tarvic::run::ParseMethodName(tarvic::run::FormatMethodName(name), again, error) || again.namespaze != name.namespaze ||
        again.classNames != name.classNames || again.method != name.method || again.parameterTypes != name.parameterTypes)
        std::abort();
    return 0;
}
