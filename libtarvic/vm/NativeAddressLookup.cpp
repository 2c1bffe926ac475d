// Runtime::MethodFromNativeAddress: the load slide and the optional symbol
// map are taken once, by the first lookup, then every lookup goes to the
// method address table.

#include <mutex>
#include <string>

#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MethodAddressMap.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/Image.h"

namespace tarvic::vm
{
namespace
{
constexpr const char* kSymbolMapFileName = "SymbolMap-64";

// Loaded by the first lookup, on whichever thread raises first.
struct AddressLookup
{
    std::once_flag loaded;
    uint64_t slide = 0;
    SymbolMap map;
};

AddressLookup& Lookup()
{
    static AddressLookup* s_Lookup = new AddressLookup();
    return *s_Lookup;
}

void LoadOnce(AddressLookup& lookup)
{
    lookup.slide = uint64_t(os::Image::GetImageBase());
    const std::string executable = os::Environment::GetExecutablePath();
    if (!executable.empty() && MethodAddressMap::MapSymbolFile(
                                   utils::PathUtils::Combine(utils::PathUtils::DirectoryName(executable), kSymbolMapFileName), lookup.map))
        return;
    const std::string& data = MetadataLoader::GetDataDirectory();
    if (!data.empty())
        MethodAddressMap::MapSymbolFile(utils::PathUtils::Combine(data, kSymbolMapFileName), lookup.map);
}
} // namespace

const TarvicMethodInfo* Runtime::MethodFromNativeAddress(const void* address)
{
    AddressLookup& lookup = Lookup();
    std::call_once(lookup.loaded, LoadOnce, std::ref(lookup));
    size_t count = 0;
    const MethodAddressEntry* table = MetadataCache::GetMethodAddressTable(&count);
    const int32_t index =
        MethodAddressMap::FindMethodIndex(table, count, lookup.map, lookup.slide, uint64_t(reinterpret_cast<uintptr_t>(address)));
    return index != -1 ? MetadataCache::MethodFromDefinitionIndex(index) : nullptr;
}
} // namespace tarvic::vm
