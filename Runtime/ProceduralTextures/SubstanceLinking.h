#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Substance/Substance.h"

// A package of procedural graphs (the kit's assembly bytes) shared by the
// materials made from it, with the linked bytes it keeps for single materials.
// Reference counted: materials and their data copies hold counted references.
class SubstancePackage
{
public:
    explicit SubstancePackage(std::vector<uint8_t> assembly) : m_Assembly(std::move(assembly)) {}

    void AddRef() { m_References.fetch_add(1); }
    void Release();

    const std::vector<uint8_t>& GetAssembly() const { return m_Assembly; }
    // Linked bytes kept under a material's name; null when none.
    const std::vector<uint8_t>* FindLinkedData(const std::string& name) const;
    bool SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t size);

    // The state of one PackSubstances.
    bool m_Pushed = false;
    std::set<std::string> m_PushedNames;

private:
    ~SubstancePackage() = default;
    std::atomic<int32_t> m_References{1};
    std::vector<uint8_t> m_Assembly;
    std::map<std::string, std::vector<uint8_t>> m_LinkedData;
};

// One link's blob and the engine handle on it, shared by the batch of
// materials linked together.
struct SubstanceLinkedData
{
    const uint8_t* bytes = nullptr;
    // The bytes when they are the record's own (not the package's).
    std::vector<uint8_t> ownBytes;
    Substance::EngineHandle* engineHandle = nullptr;
    std::atomic<int32_t> references{1};
    std::atomic<int32_t> users{0};
    bool packageOwned = false;
    int32_t budgetStep = 0;
    int32_t cacheSizeSetting = 4;

    void AddRef() { references.fetch_add(1); }
    // The last reference releases the engine handle and the bytes.
    static void Release(SubstanceLinkedData* record);
    bool CopyData(const uint8_t* data, size_t size);
};
