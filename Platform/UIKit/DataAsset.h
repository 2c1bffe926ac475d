#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stand-in for the platform's data-asset class of the application's asset
// catalog. An asset is the file of its name in the "AssetCatalog" folder of the
// bundle folder (Platform/Foundation's FileManager), or an entry that a test put
// into the in-memory catalog, which is searched first. A name that could leave the
// catalog folder (a "." or ".." component, a leading "/", a backslash) names no
// asset. Thread-safe; one asset object is used by one thread at a time.
class DataAsset
{
public:
    // Whether the platform has the data-asset class (on the device: from iOS 9).
    static bool IsClassAvailable();
    // For tests: a platform with (true, the default) or without data assets.
    static void SetClassAvailable(bool available);

    // The asset of that name with its data, or null when the catalog has none.
    // The caller holds the one reference and gives it back with Release.
    static DataAsset* Create(const char* name);
    void Release();

    uint64_t Length() const;
    // Copies the bytes of the range; the part of the range past the data is not touched.
    void GetBytes(void* buffer, uint64_t location, uint64_t length) const;

    // The in-memory catalog of tests.
    static void AddTestAsset(const char* name, std::vector<uint8_t> bytes);
    static void RemoveTestAssets();

    // The bundle's folder of data assets.
    static std::string CatalogFolder();

private:
    explicit DataAsset(std::shared_ptr<const std::vector<uint8_t>> data) : m_Data(std::move(data)) {}

    std::shared_ptr<const std::vector<uint8_t>> m_Data;
};
