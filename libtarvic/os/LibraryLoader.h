#pragma once

#include <string>
#include <utility>

namespace tarvic::os
{
// Native libraries. Platform invoke is bound when the generated code is built,
// so nothing here adds to the map of loaded libraries; shutdown closes whatever
// it holds.
class LibraryLoader
{
public:
    static constexpr int kNameVariantCount = 8;
    // (prefix, suffix) pairs tried around a library name, in order.
    static const std::pair<const char*, const char*>* GetNameVariants();
    static void CleanupLoadedLibraries();
};
} // namespace tarvic::os
