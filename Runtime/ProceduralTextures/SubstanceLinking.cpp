#include "Runtime/ProceduralTextures/SubstanceLinking.h"

#include "Runtime/Logging/LogAssert.h"

void SubstancePackage::Release()
{
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

const std::vector<uint8_t>* SubstancePackage::FindLinkedData(const std::string& name) const
{
    const auto it = m_LinkedData.find(name);
    return it != m_LinkedData.end() ? &it->second : nullptr;
}

bool SubstancePackage::SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t size)
{
    if (m_LinkedData.count(name) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    m_LinkedData[name].assign(bytes, bytes + size);
    return true;
}

void SubstanceLinkedData::Release(SubstanceLinkedData* record)
{
    if (record == nullptr || record->references.fetch_sub(1) != 1)
        return;
    if (record->engineHandle != nullptr)
        Substance::ReleaseEngineHandle(record->engineHandle);
    delete record;
}

bool SubstanceLinkedData::CopyData(const uint8_t* data, size_t size)
{
    ownBytes.assign(data, data + size);
    bytes = ownBytes.data();
    return true;
}
