#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The two stream reads: fields in code order from data written in this layout,
// either in the platform's byte order or in the other one (every value of 2, 4 or
// 8 bytes swapped). A stored count is checked against the bytes the object has
// left before anything is allocated; a bad count is corruption (reported by the
// cursor) and reads as 0.
template <class Derived, bool Swap> class StreamReadTransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    // Which of the two reads this is, for types that read their bulk data directly.
    static constexpr bool kIsStreamRead = true;
    static constexpr bool kSwapsBytes = Swap;

    StreamReadTransferBase() = default;
    StreamReadTransferBase(const StreamReadTransferBase&) = delete;
    StreamReadTransferBase& operator=(const StreamReadTransferBase&) = delete;

    void SetFlags(uint32_t flags) { m_Flags = flags; }
    uint32_t GetFlags() const { return m_Flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    void SetMemoryLabel(MemoryLabel label) { m_MemoryLabel = label; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    CachedReader& GetCachedReader() { return m_Cache; }

    template <class T> void Transfer(T& data, const char*, uint32_t = kNoTransferMetaFlags) { SerializeTraits<T>::Transfer(data, Self()); }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Cache.Read1(&byte);
            data = byte != 0;
        }
        else if constexpr (sizeof(T) == 1)
            m_Cache.Read1(&data);
        else if constexpr (sizeof(T) == 2)
        {
            m_Cache.Read2(&data);
            SwapIfNeeded(data);
        }
        else if constexpr (sizeof(T) == 4)
        {
            m_Cache.Read4(&data);
            SwapIfNeeded(data);
        }
        else
        {
            m_Cache.Read8(&data);
            SwapIfNeeded(data);
        }
    }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t)
    {
        using Element = typename Container::value_type;
        const int32_t count = ReadCount(SerializeTraits<Element>::kMinimumStoredSize);
        if constexpr (requires { data.set_memory_label(MemoryLabel{}); })
            data.set_memory_label(GetMemoryLabel());
        data.resize(static_cast<size_t>(count));
        if (data.size() != static_cast<size_t>(count))
            return; // the memory could not be had; already reported
        if constexpr (SerializeTraits<Element>::kIsPlainBytes)
        {
            m_Cache.Read(data.data(), static_cast<uint64_t>(count) * sizeof(Element));
            if constexpr (Swap && sizeof(Element) > 1)
            {
                for (Element& element : data)
                    SwapIfNeeded(element);
            }
        }
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    template <class Container> void TransferSTLStyleMap(Container& data, uint32_t)
    {
        using Element = typename SerializeDetail::StoredElement<Container>::Type;
        const int32_t count = ReadCount(SerializeTraits<Element>::kMinimumStoredSize);
        data.clear();
        for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(data.end(), std::move(element));
        }
    }

    void TransferPPtr(int32_t& instanceID);

    void Align() { m_Cache.Align4(); }
    // The stored byte count; 0 when it does not fit in what the object has left.
    void TransferTypeless(int32_t* size, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // The bytes into the buffer, or skipped when it is null; nothing for a count of 0.
    void TransferTypelessData(uint32_t byteCount, void* data, uint32_t metaFlags = kNoTransferMetaFlags);

    // The stream has no version information.
    void SetVersion(int32_t) {}

protected:
    Derived& Self() { return static_cast<Derived&>(*this); }

    template <class T> static void SwapIfNeeded(T& value)
    {
        if constexpr (Swap && sizeof(T) > 1)
        {
            if constexpr (sizeof(T) == 2)
            {
                uint16_t bits;
                memcpy(&bits, &value, 2);
                bits = __builtin_bswap16(bits);
                memcpy(&value, &bits, 2);
            }
            else if constexpr (sizeof(T) == 4)
            {
                uint32_t bits;
                memcpy(&bits, &value, 4);
                bits = __builtin_bswap32(bits);
                memcpy(&value, &bits, 4);
            }
            else
            {
                uint64_t bits;
                memcpy(&bits, &value, 8);
                bits = __builtin_bswap64(bits);
                memcpy(&value, &bits, 8);
            }
        }
    }

    // A stored element count, refused (as corruption) when negative or when that
    // many elements of at least the given size would not fit.
    int32_t ReadCount(uint64_t minimumElementSize);

    uint32_t m_Flags = 0;
    void* m_UserData = nullptr;
    MemoryLabel m_MemoryLabel = MemLabel::Default;
    CachedReader m_Cache;
};

class StreamReadTransfer : public StreamReadTransferBase<StreamReadTransfer, false>
{
};

class StreamReadSwappedTransfer : public StreamReadTransferBase<StreamReadSwappedTransfer, true>
{
};
