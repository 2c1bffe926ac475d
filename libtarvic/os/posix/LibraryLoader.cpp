/*
 * Offers a fixed table of name prefixes and suffixes for libraries, and closes the recorded
 * library handles at cleanup.
 */
#include "os/LibraryLoader.h"

#include <dlfcn.h>

#include <map>

namespace tarvic::os
{
namespace
{
// Keep the entries equal to the count: an extra one does not compile, and a missing one leaves
// null pointers.
constexpr std::pair<const char*, const char*> kNameVariants[LibraryLoader::kNameVariantCount] = {
    {"", ".so"}, {"", ".dll"}, {"", ".dylib"}, {"", ".bundle"}, {"lib", ".so"}, {"lib", ".dll"}, {"lib", ".dylib"}, {"lib", ".bundle"},
};

// Only read at shutdown.
std::map<std::string, void*>& LoadedLibraries()
{
    static std::map<std::string, void*>* const s_Libraries = new std::map<std::string, void*>();
    return *s_Libraries;
}
} // namespace

const std::pair<const char*, const char*>* LibraryLoader::GetNameVariants()
{
    return kNameVariants;
}

void LibraryLoader::CleanupLoadedLibraries()
{
    for (const auto& library : LoadedLibraries())
    {
        if (library.second != nullptr)
            dlclose(library.second);
    }
    // Emptied so that a second cleanup does not close the same handles again.
    LoadedLibraries().clear();
}
} // namespace tarvic::os
