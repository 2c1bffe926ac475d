#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"

// One field of a serialized layout, 24 bytes, the same in memory and in the
// compact stored form. A name offset with bit 31 set points into the common
// string block, otherwise into the tree's own string buffer.
struct TypeTreeNode
{
    uint16_t m_Version; // 1 unless the class sets another
    uint8_t m_Level;    // 0 for the root, children one deeper
    uint8_t m_IsArray;  // an array node: its children are "size" and "data"
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize; // -1 when variable
    int32_t m_Index;    // order in which the fields were opened, -1 when excluded
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the stored node is 24 bytes");

constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;

class TypeTree;

// A node of a tree by position; a null iterator has no tree. Moves by scanning the
// flat node array by level.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetIndex() const { return m_Index; }
    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Index == other.m_Index);
    }

    // The first child, or null.
    TypeTreeIterator Children() const;
    // The next sibling, or null.
    TypeTreeIterator Next() const;
    // The parent, or null for the root.
    TypeTreeIterator Father() const;
    // The last of this node's siblings from here on (this node when it has no next sibling).
    TypeTreeIterator Last() const;

    const TypeTreeNode& GetNode() const;
    const char* Name() const;
    const char* Type() const;
    // -1 when none is recorded.
    int32_t GetDataOffset() const;

private:
    const TypeTree* m_Tree;
    uint32_t m_Index;
};

// The serialized layout of one class: one node per visited field in depth-first
// order (a node is followed by its whole subtree), the names not in the common
// block, and the byte offsets of the fields inside a live object where known.
// Built or read by one thread; read-only afterwards.
class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = MemLabel::TypeTree);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a single root: version 1, level 0, no names, byte size -1, index -1.
    void Reset();

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    // Appends a child of the parent (children must be added in depth-first order).
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);
    TypeTreeNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }

    // The offset of a name: in the common block when it holds it, else the first
    // equal name of the own buffer, else the name appended to it.
    uint32_t InternString(const char* name);
    void SetNodeType(uint32_t index, const char* type) { m_Nodes[index].m_TypeStrOffset = InternString(type); }
    void SetNodeName(uint32_t index, const char* name) { m_Nodes[index].m_NameStrOffset = InternString(name); }
    void SetDataOffset(uint32_t index, int32_t offset);
    int32_t GetDataOffset(uint32_t index) const { return index < m_ByteOffsets.size() ? m_ByteOffsets[index] : -1; }
    // The text of a name offset; "" for an offset that leads nowhere.
    const char* GetString(uint32_t offset) const;

    // The compact stored form: u32 node count, u32 string buffer size, the nodes,
    // the string buffer. Reading checks the tree before accepting it (sizes,
    // every name inside its buffer, one root at level 0 and no level climbing by
    // more than one, byte sizes of -1 or more); false leaves the tree reset.
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
    void WriteBlob(dynamic_array<uint8_t>& out) const;
    // The legacy recursive form of stored format version v. False, with "Fatal error
    // while reading file. Header is invalid!" for too many children or too deep a
    // nesting, and false for data that ends early or a tree the compact form's
    // checks refuse.
    bool ReadLegacy(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);

    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }

    // Byte size, version, both names, the align flag and, pairwise, the children.
    static bool EqualNodes(const TypeTreeIterator& a, const TypeTreeIterator& b);

private:
    bool ReadLegacyNode(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap, uint32_t index, int depth);
    bool Validate() const;

    MemoryLabel m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};
