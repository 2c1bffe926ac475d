#include "libtarvic/include/vm/Assembly.h"

#include <cstdio>
#include <cstring>

#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"

namespace tarvic::vm
{
namespace
{
// Appended during single-threaded start-up only, read without a lock after.
std::vector<const TarvicAssemblyDefinition*>& AssemblyList()
{
    static std::vector<const TarvicAssemblyDefinition*>* s_List = new std::vector<const TarvicAssemblyDefinition*>();
    return *s_List;
}

bool EndsWith(const char* text, size_t length, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

const TarvicAssemblyDefinition* LoadExact(const char* name)
{
    if (const TarvicAssemblyDefinition* assembly = Assembly::GetLoadedAssembly(name))
        return assembly;
    const size_t length = std::strlen(name);
    if (length > 3 && (EndsWith(name, length, ".dll") || EndsWith(name, length, ".exe")))
    {
        for (const TarvicAssemblyDefinition* assembly : AssemblyList())
        {
            const TarvicImage* image = Assembly::GetImage(assembly);
            if (image != nullptr && std::strcmp(image->name, name) == 0)
                return assembly;
        }
        return nullptr;
    }
    return nullptr;
}
} // namespace

void Assembly::Register(const TarvicAssemblyDefinition* assembly)
{
    AssemblyList().push_back(assembly);
}

const TarvicAssemblyDefinition* Assembly::GetLoadedAssembly(const char* name)
{
    for (const TarvicAssemblyDefinition* assembly : AssemblyList())
        if (std::strcmp(MetadataCache::StringFromIndex(assembly->aname.nameIndex), name) == 0)
            return assembly;
    return nullptr;
}

const TarvicAssemblyDefinition* Assembly::Load(const char* name)
{
    if (const TarvicAssemblyDefinition* assembly = LoadExact(name))
        return assembly;
    const size_t length = std::strlen(name);
    if (length > 3 && (EndsWith(name, length, ".dll") || EndsWith(name, length, ".exe")))
        return nullptr;
    if (const TarvicAssemblyDefinition* assembly = LoadExact((std::string(name) + ".dll").c_str()))
        return assembly;
    return LoadExact((std::string(name) + ".exe").c_str());
}

const TarvicImage* Assembly::GetImage(const TarvicAssemblyDefinition* assembly)
{
    return MetadataCache::ImageFromIndex(assembly->imageIndex);
}

const std::vector<const TarvicAssemblyDefinition*>& Assembly::GetAllAssemblies()
{
    return AssemblyList();
}

std::string AssemblyName::AssemblyNameToString(const TarvicAssemblyNameDefinition& name)
{
    std::string text = MetadataCache::StringFromIndex(name.nameIndex);
    text += ", Version=" + std::to_string(name.major) + "." + std::to_string(name.minor) + "." + std::to_string(name.build) + "." +
            std::to_string(name.revision);
    text += ", Culture=";
    text += name.cultureIndex == -1 ? "neutral" : MetadataCache::StringFromIndex(name.cultureIndex);
    text += ", PublicKeyToken=";
    if (name.publicKeyToken[0] == 0)
        text += "null";
    else
    {
        char digits[17];
        for (int i = 0; i < 8; ++i)
            std::snprintf(digits + 2 * i, 3, "%02x", name.publicKeyToken[i]);
        text += digits;
    }
    if ((name.flags & 0x100) != 0)
        text += ", Retargetable=Yes";
    return text;
}
} // namespace tarvic::vm
