/*
 * Looks a data asset up by name, first in a mutex-guarded map and then as a file under the catalog
 * folder, and hands out a heap object that shares immutable bytes. Create reads the whole file up
 * front, so Length and GetBytes work on memory alone and take no lock. An object made from the map
 * holds its own shared_ptr, so RemoveTestAssets does not pull the bytes from under it.
 */
#include "Platform/UIKit/DataAsset.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/Foundation/FileManager.h"

namespace
{
std::atomic<bool> s_ClassAvailable{true};

// Lock order: a leaf.
std::mutex s_TestAssetsMutex;
std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> s_TestAssets;

// The catalog is one flat folder of names; anything that would step out of it is no name.
bool IsCatalogName(const char* name)
{
    if (name[0] == '\0' || name[0] == '/' || strchr(name, '\\') != nullptr)
        return false;
    // Checks the name one component at a time: "a/b" passes, "a//b" and "a/" fail on an empty
    // component, and "a/../b" fails on "..". A component such as "..a" is three characters long
    // and passes.
    for (const char* component = name;;)
    {
        const char* end = strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : strlen(component);
        if (length == 0 || (length == 1 && component[0] == '.') || (length == 2 && component[0] == '.' && component[1] == '.'))
            return false;
        if (end == nullptr)
            return true;
        component = end + 1;
    }
}

std::shared_ptr<const std::vector<uint8_t>> ReadWholeFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    uint8_t buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + count);
    // fread returns 0 both at the end of the file and on an error, so the stream is asked which it
    // was, before fclose ends it. A failed read gives null instead of truncated data, while an
    // empty file gives an asset of length 0.
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed)
        return nullptr;
    return bytes;
}
} // namespace

bool DataAsset::IsClassAvailable()
{
    return s_ClassAvailable.load();
}

void DataAsset::SetClassAvailable(bool available)
{
    s_ClassAvailable.store(available);
}

std::string DataAsset::CatalogFolder()
{
    return FileManager::GetFolderPath(FileManager::Folder::Bundle) + "/AssetCatalog";
}

DataAsset* DataAsset::Create(const char* name)
{
    if (name == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(s_TestAssetsMutex);
        auto it = s_TestAssets.find(name);
        if (it != s_TestAssets.end())
            return new DataAsset(it->second);
    }
    // Checked after the map lookup, because a map key never becomes a path.
    if (!IsCatalogName(name))
        return nullptr;
    std::shared_ptr<const std::vector<uint8_t>> data = ReadWholeFile(CatalogFolder() + "/" + name);
    return data != nullptr ? new DataAsset(std::move(data)) : nullptr;
}

void DataAsset::Release()
{
    // Create makes the object with new, so it can free itself; the pointer is dead after this
    // call.
    delete this;
}

uint64_t DataAsset::Length() const
{
    return m_Data->size();
}

void DataAsset::GetBytes(void* buffer, uint64_t location, uint64_t length) const
{
    // Leaving here keeps the subtraction below from wrapping around. With 10 bytes, location 8 and
    // length 5, available is 2 and two bytes are copied.
    if (location >= m_Data->size())
        return;
    const uint64_t available = m_Data->size() - location;
    memcpy(buffer, m_Data->data() + location, static_cast<size_t>(length < available ? length : available));
}

void DataAsset::AddTestAsset(const char* name, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(s_TestAssetsMutex);
    // An entry of the same name is replaced; assets created earlier keep the old bytes.
    s_TestAssets[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void DataAsset::RemoveTestAssets()
{
    std::lock_guard<std::mutex> lock(s_TestAssetsMutex);
    s_TestAssets.clear();
}
