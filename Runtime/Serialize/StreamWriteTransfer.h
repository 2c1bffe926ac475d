#pragma once

#include <cstdint>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Writes the visited fields in code order, little-endian, through a CachedWriter.
// Names, type names and meta flags are not stored; alignment only where a transfer
// function asks for it.
class StreamWriteTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    // The build target a serialized file holds before it reads one; cloning passes it too.
    static constexpr int32_t kUnknownTarget = -2;

    StreamWriteTransfer() = default;
    StreamWriteTransfer(const StreamWriteTransfer&) = delete;
    StreamWriteTransfer& operator=(const StreamWriteTransfer&) = delete;

    void SetFlagsAndTarget(uint32_t flags, int32_t target)
    {
        m_Flags = flags;
        m_TargetIdentifier = target;
    }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetIdentifier() const { return m_TargetIdentifier; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    template <class T> void Transfer(T& data, const char*, uint32_t = kNoTransferMetaFlags) { SerializeTraits<T>::Transfer(data, *this); }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            const uint8_t byte = data ? 1 : 0;
            m_Cache.Write1(&byte);
        }
        else if constexpr (sizeof(T) == 1)
            m_Cache.Write1(&data);
        else if constexpr (sizeof(T) == 2)
            m_Cache.Write2(&data);
        else if constexpr (sizeof(T) == 4)
            m_Cache.Write4(&data);
        else
            m_Cache.Write8(&data);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t)
    {
        using Element = typename Container::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write4(&count);
        if constexpr (SerializeTraits<Element>::kIsPlainBytes)
            m_Cache.Write(data.data(), static_cast<uint64_t>(count) * sizeof(Element));
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    template <class Container> void TransferSTLStyleMap(Container& data, uint32_t)
    {
        using Element = typename SerializeDetail::StoredElement<Container>::Type;
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write4(&count);
        for (const auto& stored : data)
        {
            Element element(stored);
            Transfer(element, "data");
        }
    }

    // With kTransferFileIdentifiers the reference becomes the written file's pair;
    // otherwise the instance identifier is stored as the file identifier, with 0.
    void TransferPPtr(int32_t& instanceID);

    void Align() { m_Cache.Align4(); }
    void TransferTypeless(int32_t* size, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t byteCount, const void* data, uint32_t metaFlags = kNoTransferMetaFlags);

    // The stream stores no versions.
    void SetVersion(int32_t) {}

private:
    uint32_t m_Flags = 0;
    void* m_UserData = nullptr;
    CachedWriter m_Cache;
    int32_t m_TargetIdentifier = kUnknownTarget;
};
