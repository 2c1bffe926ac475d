#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTree.h"

class CacheReaderBase;

// Reads an object whose stored layout, described by its stored type tree, may
// differ from the running class: each field the class asks for is looked up by
// name among the stored children of the open field (following renames), read at
// its stored byte position, converted when its stored type differs, or left as it
// is when it is not stored. Stored fields nobody asks for are skipped.
//
// Every position comes from the stored tree and stored counts; reads outside the
// object's bytes give zeros and the cursor's one corruption report, and no walk
// over stored data goes on past the object's end whatever count the data claims.
// The walks do work bounded by the object's bytes: an element that takes no bytes
// ends a walk over its array, every child position found is kept while its field
// is open so that no search skips a child twice, and elements that take no bytes
// may number at most the object's size in one read. One thread, one object.
class ConvertingReadTransfer
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    // BeginTransfer's answers.
    enum FieldMatch : int32_t
    {
        kFieldTypeDiffers = -1, // found, stored as another type: convert or leave
        kFieldNotStored = 0,    // nothing opened
        kFieldMatches = 1,      // found with the asked type: transfer it field by field
        kFieldMatchesFixed = 2, // as 1, and of fixed size without alignment: may be read directly
    };

    ConvertingReadTransfer();
    ConvertingReadTransfer(const ConvertingReadTransfer&) = delete;
    ConvertingReadTransfer& operator=(const ConvertingReadTransfer&) = delete;

    // Reads the object stored in [position, position + size) of the source with the
    // stored tree (which must outlive the read).
    void SetupRead(const TypeTree& storedTree, CacheReaderBase& source, uint64_t position, uint64_t size, uint32_t flags,
                   MemoryLabel label);
    // The byte position the cursor reached (the creator compares it with the size).
    uint64_t EndRead() { return m_Cache.End(); }

    uint32_t GetFlags() const { return m_Flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    CachedReader& GetCachedReader() { return m_Cache; }
    bool IsSwapped() const { return (m_Flags & kTransferSwapEndianess) != 0; }
    // A per-read rename map, consulted with the global one (null for none).
    void SetRenameMap(const FieldRenameMap* renames) { m_Renames = renames; }
    // Names the next lookup of the field may also find it under (a list ended by
    // null, kept alive by the caller): taken by the next BeginTransfer of that
    // name only, so the members read inside the field are not affected.
    void SetFieldAlternatives(const char* fieldName, const char* const* alternatives)
    {
        m_AlternativesField = fieldName;
        m_Alternatives = alternatives;
    }

    // The object itself: the root "Base" with the type's name, any stored type accepted.
    template <class T> void TransferRoot(T& data) { TransferField(data, "Base", true); }

    template <class T> void Transfer(T& data, const char* name, uint32_t = kNoTransferMetaFlags) { TransferField(data, name, false); }
    // The same, answering whether the field was stored (a field stored as another
    // type without a converter counts as stored and leaves the value).
    template <class T> bool TransferIfStored(T& data, const char* name) { return TransferField(data, name, false); }

    // Any stored type is accepted; offset, size and path are read where stored.
    void Transfer(StreamingInfo& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);

    // The open field's value at its stored position.
    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            data = ReadStoredValue<uint8_t>() != 0;
        else
            data = ReadStoredValue<T>();
    }

    // sizeof(T) bytes at the open field's stored position, swapped when the data is
    // of the other byte order.
    template <class T> T ReadStoredValue()
    {
        T value;
        ReadStoredBytes(&value, sizeof(T), GetCurrentPosition());
        return value;
    }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t)
    {
        using Element = typename Container::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = CheckedElementCount(count);
        if constexpr (requires { data.set_memory_label(MemoryLabel{}); })
            data.set_memory_label(GetMemoryLabel());
        data.resize(static_cast<size_t>(count));
        if (data.size() == static_cast<size_t>(count))
        {
            size_t first = 0;
            if constexpr (SerializeTraits<Element>::kIsPlainBytes)
            {
                if (count > 0 && TryReadPlainElements(data.data(), sizeof(Element), static_cast<uint32_t>(count),
                                                      SerializeTraits<Element>::GetTypeString()))
                    first = static_cast<size_t>(count);
            }
            for (size_t i = first; i < data.size(); ++i)
                Transfer(data[i], "data");
        }
        EndArrayTransfer();
    }

    template <class Container> void TransferSTLStyleMap(Container& data, uint32_t)
    {
        using Element = typename SerializeDetail::StoredElement<Container>::Type;
        int32_t count = 0;
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = CheckedElementCount(count);
        data.clear();
        for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(data.end(), std::move(element));
        }
        EndArrayTransfer();
    }

    void TransferPPtr(int32_t& instanceID);

    // Positions come from the stored tree, so there is nothing to align.
    void Align() {}
    // The stored byte count (0 when not stored or when it does not fit); the cursor
    // is left where the bytes begin.
    void TransferTypeless(int32_t* size, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // Reads the bytes at the cursor when there are any and a buffer for them.
    void TransferTypelessData(uint32_t byteCount, void* data, uint32_t metaFlags = kNoTransferMetaFlags);

    // Opens a field of the open one; the answer says what was found (FieldMatch).
    // With the converter out-parameter, a field of another type gets the registered
    // converter or null. Every non-zero answer must be closed with EndTransfer.
    int32_t BeginTransfer(const char* name, const char* typeName, TypeConverter* converter, bool acceptAnyType);
    void EndTransfer();
    // Opens an array field and reads its "size" into size (left as it was when the
    // size is not stored). False, with nothing opened, when the array is not stored.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    void SetVersion(int32_t version);
    bool IsCurrentVersion() const;
    bool IsVersion(int32_t version) const;
    bool IsVersionAtMost(int32_t version) const;
    void SetCurrentTypeName(const char* typeName);
    bool DidReadLastField() const { return m_DidReadLastField; }

    // For converters: the open field's stored node and absolute byte position.
    TypeTreeIterator GetCurrentStoredNode() const;
    int64_t GetCurrentPosition() const;

    // A stored count, made 0 (and reported) when it cannot fit in the object's bytes.
    int32_t CheckedElementCount(int32_t count);
    // With the first element stored as the same plain type of the same size, every
    // element is read in one bulk copy; false when the elements need opening.
    bool TryReadPlainElements(void* data, size_t elementSize, uint32_t count, const char* elementType);

    // Stored nodes visited by the skips, searches and size checks of this read
    // so far: the measure of its work, for tests and fuzzing.
    uint64_t GetWalkSteps() const { return m_WalkSteps; }

private:
    // Opens the named field; reads it field by field when stored as asked, through
    // the registered converter when stored as another type. False when not stored.
    template <class T> bool TransferField(T& data, const char* name, bool acceptAnyType)
    {
        TypeConverter converter = nullptr;
        const int32_t match = BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &converter, acceptAnyType);
        if (match == kFieldNotStored)
            return false;
        if (match == kFieldTypeDiffers)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
        return true;
    }

    struct StackEntry
    {
        TypeTreeIterator node;
        const char* typeName;
        int64_t position;
        int32_t version;
        int64_t cachedPosition;
        TypeTreeIterator cachedChild;
        // The cached child's place among the node's children.
        uint32_t cachedOrdinal;
        // Where this entry's known child positions begin in m_ChildPositions;
        // the top entry's run to the end of it.
        uint32_t knownBegin;
    };

    struct ArrayEntry
    {
        int32_t elementIndex;
        int64_t cachedPosition;
        int32_t cachedElementIndex;
    };

    // The position after a stored field that starts at the position.
    int64_t SkipStoredField(const TypeTreeIterator& node, int64_t position);
    // Moves a walk over the top entry's children on by one child: the next
    // position comes from the known ones, or from skipping the child once.
    void StepToNextChild(TypeTreeIterator& child, uint32_t& ordinal, int64_t& position);
    // The fewest bytes a stored field can take (at most a little past the object's size).
    int64_t MinimumStoredSize(const TypeTreeIterator& node);
    void ReadStoredBytes(void* out, int width, int64_t position);
    void PushEntry(const TypeTreeIterator& node, const char* typeName, int64_t position);
    int64_t ObjectEnd() const { return m_BasePosition + m_BaseSize; }

    uint32_t m_Flags;
    void* m_UserData;
    MemoryLabel m_MemoryLabel;
    CachedReader m_Cache;
    int64_t m_BasePosition;
    int64_t m_BaseSize;
    TypeTreeIterator m_OldBaseType;
    dynamic_array<StackEntry> m_Stack;
    dynamic_array<ArrayEntry> m_Arrays;
    // The byte positions of the children of the open fields reached so far, one
    // run per stack entry (the first child's position first).
    dynamic_array<int64_t> m_ChildPositions;
    // How many more stored elements that take no bytes this read may open.
    int64_t m_EmptyElementBudget;
    // How many more stored elements of any kind this read may open.
    int64_t m_ElementBudget;
    uint64_t m_WalkSteps;
    bool m_DidReadLastField;
    const FieldRenameMap* m_Renames;
    const char* m_AlternativesField;
    const char* const* m_Alternatives;
};
