#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Visits the fields only to hand every object reference, with its field's meta
// flags, to a GenerateIDFunctor; with the apply flag each answer is stored back.
// Nothing else is read or changed.
class PPtrRemapTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    PPtrRemapTransfer();
    PPtrRemapTransfer(const PPtrRemapTransfer&) = delete;
    PPtrRemapTransfer& operator=(const PPtrRemapTransfer&) = delete;

    void SetFlagsAndFunctor(uint32_t flags, GenerateIDFunctor* functor, bool apply)
    {
        m_Flags = flags;
        m_Functor = functor;
        m_Apply = apply;
    }
    uint32_t GetFlags() const { return m_Flags; }
    // Whether the remapped references are stored back.
    bool IsApplying() const { return m_Apply; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T> void Transfer(T& data, const char*, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        // Basic values hold no references: nothing to visit.
        if constexpr (!SerializeTraits<T>::kIsBasicType)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template <class T> void TransferBasicData(T&) {}

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t)
    {
        using Element = typename Container::value_type;
        if constexpr (!SerializeTraits<Element>::kIsBasicType)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // Keys may hold references too, so the container is rebuilt from remapped copies.
    template <class Container> void TransferSTLStyleMap(Container& data, uint32_t)
    {
        using Element = typename SerializeDetail::StoredElement<Container>::Type;
        if constexpr (!SerializeTraits<Element>::kIsBasicType)
        {
            Container remapped(data.key_comp(), data.get_allocator());
            for (const auto& stored : data)
            {
                Element element(stored);
                Transfer(element, "data");
                remapped.insert(remapped.end(), std::move(element));
            }
            data.swap(remapped);
        }
    }

    void TransferPPtr(int32_t& instanceID)
    {
        const int32_t answer = m_Functor != nullptr ? m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags) : instanceID;
        if (m_Apply)
            instanceID = answer;
    }

    // The current flags become (top OR flags).
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();

    void Align() {}
    void TransferTypeless(int32_t*, const char*, uint32_t = kNoTransferMetaFlags) {}
    void TransferTypelessData(uint32_t, void*, uint32_t = kNoTransferMetaFlags) {}
    void SetVersion(int32_t) {}

private:
    uint32_t m_Flags = 0;
    void* m_UserData = nullptr;
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_Apply = false;
};
