#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Tags/NamedObject.h"

// Object 1 of every shared-assets file: the objects to load before the scene of
// the same build index, and the asset-bundle files they come from. The unused-
// asset collection does not follow its references.
class PreloadData : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kPreloadData;

    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    bool IgnoreInDependencyTracking() const override { return true; }

    static void RegisterTransfers();
    static void UnregisterTransfers();
    // The second managers pass's question: the listed assets' instance
    // identifiers in stored order; nothing for an object of another class.
    static void QueryAssets(Object& preloadData, dynamic_array<InstanceID>& out);

    // The name, then "m_Assets", then "m_Dependencies".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    dynamic_array<PPtr<Object>> m_Assets{MemLabel::DynamicArray};
    std::vector<ConstantString> m_Dependencies;
};

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    // Stored as strings, held interned. A read starts from the current list, so
    // a converting read of data without the field keeps it.
    std::vector<EngineString> dependencies;
    dependencies.reserve(m_Dependencies.size());
    for (const ConstantString& dependency : m_Dependencies)
        dependencies.emplace_back(dependency.c_str());
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Dependencies.clear();
        m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].Create(dependencies[i].c_str(), MemLabel::String);
        // A stream that ran past its object (reported as corruption) leaves
        // half-read lists: preload nothing rather than some of them.
        if constexpr (requires { transfer.GetCachedReader().IsOutOfBounds(); })
        {
            if (transfer.GetCachedReader().IsOutOfBounds())
            {
                m_Assets.clear();
                m_Dependencies.clear();
            }
        }
    }
}
