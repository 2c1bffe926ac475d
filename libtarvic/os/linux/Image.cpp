/*
 * Finds a load address by walking the loader's list of images: VisitImage fills an ImageSearch,
 * and GetImageBase prefers the UserAssembly match to the main program and gives 0 when neither was
 * found.
 */
#include "os/Image.h"

#include <link.h>

#include <cstring>
#include <string>

#include "os/Environment.h"

namespace tarvic::os
{
namespace
{
struct ImageSearch
{
    std::string executablePath;
    uintptr_t userAssembly = 0;
    // A separate flag is needed because 0 is a possible load address, as for an executable that is
    // not position-independent.
    bool foundUserAssembly = false;
    uintptr_t executable = 0;
    bool foundExecutable = false;
};

int VisitImage(dl_phdr_info* info, size_t, void* context)
{
    ImageSearch& search = *static_cast<ImageSearch*>(context);
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    // In load order; for each kind the last match wins. The loader lists the
    // main program with an empty name.
    if (std::strstr(name, "UserAssembly.dylib") != nullptr)
    {
        search.userAssembly = static_cast<uintptr_t>(info->dlpi_addr);
        search.foundUserAssembly = true;
    }
    if (name[0] == '\0' || search.executablePath == name)
    {
        search.executable = static_cast<uintptr_t>(info->dlpi_addr);
        search.foundExecutable = true;
    }
    // Zero keeps dl_iterate_phdr going; any other value would end the walk at this image.
    return 0;
}
} // namespace

uintptr_t Image::GetImageBase()
{
    ImageSearch search;
    search.executablePath = Environment::GetExecutablePath();
    dl_iterate_phdr(&VisitImage, &search);
    if (search.foundUserAssembly)
        return search.userAssembly;
    return search.foundExecutable ? search.executable : 0;
}
} // namespace tarvic::os
