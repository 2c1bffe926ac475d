#include "Platform/Foundation/Bundle.h"

#include <memory>

namespace
{
std::map<std::string, std::unique_ptr<NSBundle>>& BundleTable()
{
    static std::map<std::string, std::unique_ptr<NSBundle>> table;
    return table;
}
} // namespace

NSBundle* NSBundle::BundleWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const auto found = BundleTable().find(path);
    return found != BundleTable().end() ? found->second.get() : nullptr;
}

NSBundle& NSBundle::RegisterBundle(const char* path)
{
    auto& slot = BundleTable()[path];
    slot = std::make_unique<NSBundle>();
    return *slot;
}

void NSBundle::RemoveBundle(const char* path)
{
    BundleTable().erase(path);
}

void* NSBundle::LookupFunction(const char* name) const
{
    const auto found = m_Functions.find(name);
    return m_Loaded && found != m_Functions.end() ? found->second : nullptr;
}

void* NSBundle::ClassNamed(const char* name) const
{
    const auto found = m_Classes.find(name);
    return m_Loaded && found != m_Classes.end() ? found->second : nullptr;
}
