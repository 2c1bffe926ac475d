#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

// Describes the visited fields as a type tree: one node per field in visiting
// order, with names, byte sizes, alignment marks, indices and, for fields inside
// the object (or the second range), their byte offsets. Arrays are described by
// one element.
class TypeTreeBuildTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    // The tree is filled from its root on; the object range (and a second range,
    // the managed fields of a script behaviour, or null and 0) gives the offsets.
    TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart, size_t objectSize, const void* secondStart = nullptr,
                          size_t secondSize = 0);
    TypeTreeBuildTransfer(const TypeTreeBuildTransfer&) = delete;
    TypeTreeBuildTransfer& operator=(const TypeTreeBuildTransfer&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    TypeTree& GetTypeTree() { return m_Tree; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T> void TransferBasicData(T&) { m_Tree.GetNode(m_Current).m_ByteSize = static_cast<int32_t>(sizeof(T)); }
    // The open leaf as a basic value of 1, 2 or 4 bytes, any other size as 8.
    void TransferBasicDataOfSize(int32_t size) { m_Tree.GetNode(m_Current).m_ByteSize = size == 1 || size == 2 || size == 4 ? size : 8; }

    template <class Container> void TransferSTLStyleArray(Container&, uint32_t metaFlags)
    {
        using Element = typename Container::value_type;
        BeginArrayTransfer("Array", "Array", nullptr, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template <class Container> void TransferSTLStyleMap(Container&, uint32_t metaFlags)
    {
        using Element = typename SerializeDetail::StoredElement<Container>::Type;
        BeginArrayTransfer("Array", "Array", nullptr, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    void TransferPPtr(int32_t& instanceID);

    // Opens a node: the root first, then children of the current node, which take
    // its meta flags (without the child-aligns bit) with their own.
    void BeginTransfer(const char* name, const char* type, const void* data, uint32_t metaFlags);
    // Closes the current node; its byte size and child-aligns bit reach the parent.
    void EndTransfer();
    // An array node and its "size" child; the caller then transfers one "data".
    void BeginArrayTransfer(const char* name, const char* type, const void* size, uint32_t metaFlags);
    void EndArrayTransfer();
    void SetVersion(int32_t version);
    // Marks the last closed child as aligned after, and the current node as holding one.
    void Align();
    void TransferTypeless(int32_t* size, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t, const void*, uint32_t = kNoTransferMetaFlags) {}

private:
    static constexpr uint32_t kNoNode = UINT32_MAX;

    void SetByteSize(int32_t size) { m_Tree.GetNode(m_Current).m_ByteSize = size; }

    uint32_t m_Flags;
    TypeTree& m_Tree;
    uint32_t m_Current;
    const uint8_t* m_ObjectStart;
    size_t m_ObjectSize;
    const uint8_t* m_SecondStart;
    size_t m_SecondSize;
    int32_t m_NextIndex;
};

// The type tree of a serialisable value: the root "Base" with the type's name,
// then its fields. The value's own bytes are the range its data offsets refer to.
template <class T> void GenerateTypeTree(T& data, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, flags, &data, sizeof(T));
    transfer.BeginTransfer("Base", SerializeTraits<T>::GetTypeString(), nullptr, kNoTransferMetaFlags);
    SerializeTraits<T>::Transfer(data, transfer);
    transfer.EndTransfer();
}
