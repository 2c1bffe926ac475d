#pragma once

#include "Runtime/Files/FileSystemHandler.h"

// Serves the data assets of the application's asset catalog, read-only, under a
// path prefix ("res:" in the player): the prefix followed by a name, with or
// without "/" between them, opens the data asset of that name. Write-type requests
// answer false, most with error code 15 (not supported). The handler has no lock:
// each call makes its own platform objects, so calls may come from any thread,
// one thread per open entry. Mounted by the application shell at start-up and
// unmounted before it is destroyed.
class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override = default;

#include "Runtime/Files/FileSystemHandlerOverrides.inl"

private:
    // The path without the prefix and the "/" that follow it.
    const char* AssetName(const char* path) const;

    FileString m_Prefix;
};
