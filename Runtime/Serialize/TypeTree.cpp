/*
 * Builds, stores, reads back and compares layout trees kept as a flat node array in depth-first
 * order. There are no child or parent links: the iterators derive the structure from the order and
 * level of the nodes, so both must stay consistent. Names are offsets into the common block or the
 * tree's own buffer and become text through GetString. The compact and the legacy reader both
 * finish with Validate, which checks what navigation and name lookup rely on, and move the
 * caller's cursor after success.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/CommonStringTable.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Both limits apply to the legacy form. 5000 children of one node pass and 5001 fail; depths 0 to
// 49 pass, which also keeps the levels well inside uint8_t.
constexpr uint32_t kMaxLegacyChildCount = 5000;
constexpr int kMaxLegacyDepth = 50;

// Name offset 0 reads as "" while the own buffer is empty, but names its first string once one is
// stored. A new node therefore needs both names set, and Validate refuses a tree whose names are
// unset and whose buffer is empty.
TypeTreeNode MakeNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

bool ReadU32(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t& out)
{
    // Comparing the remaining length avoids forming a pointer beyond the end. On failure neither
    // the cursor nor the output changes.
    if (end - cursor < 4)
        return false;
    // The data may start at any address, so the value is copied instead of read through a uint32_t
    // pointer.
    memcpy(&out, cursor, 4);
    if (swap)
        out = __builtin_bswap32(out);
    cursor += 4;
    return true;
}

bool ReadI32(const uint8_t*& cursor, const uint8_t* end, bool swap, int32_t& out)
{
    uint32_t bits;
    if (!ReadU32(cursor, end, swap, bits))
        return false;
    out = static_cast<int32_t>(bits);
    return true;
}

// A NUL-terminated string that ends before the end of the data.
const char* ReadCString(const uint8_t*& cursor, const uint8_t* end)
{
    // The result points into the input data and is not a copy; the legacy reader interns it while
    // that data is still there. At the end of the data the length is 0 and the search fails.
    const void* terminator = memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (terminator == nullptr)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(terminator) + 1;
    return text;
}

void ReportInvalidHeader()
{
    LogMessage("Fatal error while reading file. Header is invalid!", 0, "", __LINE__, kLogModeError);
}
} // namespace

TypeTreeIterator TypeTreeIterator::Children() const
{
    // In depth-first order a first child can only be the very next node. If that node is not
    // exactly one level deeper, this node is a leaf.
    const uint32_t next = m_Index + 1;
    if (m_Tree == nullptr || next >= m_Tree->GetNodeCount() || m_Tree->GetNode(next).m_Level != GetNode().m_Level + 1)
        return TypeTreeIterator();
    return TypeTreeIterator(m_Tree, next);
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    const uint32_t count = m_Tree->GetNodeCount();
    uint32_t i = m_Index + 1;
    // Skips the subtree. With levels 0, 1, 2, 2, 1, the scan from node 1 passes nodes 2 and 3 and
    // stops at node 4, its sibling; from node 3 it stops at once on a shallower level, so there is
    // no sibling.
    while (i < count && m_Tree->GetNode(i).m_Level > level)
        ++i;
    if (i < count && m_Tree->GetNode(i).m_Level == level)
        return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    if (m_Tree == nullptr || GetNode().m_Level == 0)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    // The nearest earlier node one level up is the parent, because another node of that level in
    // between would have started a subtree of its own.
    for (uint32_t i = m_Index; i > 0; --i)
    {
        if (m_Tree->GetNode(i - 1).m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i - 1);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    // Needs a non-null iterator, as do Name, Type and GetDataOffset; the moves above test the tree
    // first.
    return m_Tree->GetNode(m_Index);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

int32_t TypeTreeIterator::GetDataOffset() const
{
    return m_Tree->GetDataOffset(m_Index);
}

TypeTree::TypeTree(MemoryLabel label) : m_Label(label), m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    Reset();
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Label(other.m_Label), m_Nodes(other.m_Nodes), m_StringBuffer(other.m_StringBuffer), m_ByteOffsets(other.m_ByteOffsets)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    // m_Label is not assigned. Iterators taken from the other tree keep pointing at that tree, not
    // at this copy.
    if (this != &other)
    {
        m_Nodes = other.m_Nodes;
        m_StringBuffer = other.m_StringBuffer;
        m_ByteOffsets = other.m_ByteOffsets;
    }
    return *this;
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(MakeNode(0));
}

TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    // The parent is recorded only through the level, so the append position matters: a child of B
    // added after B's sibling C would be found under C. The push can also move the array, which
    // ends references obtained from GetNode.
    m_Nodes.push_back(MakeNode(static_cast<uint8_t>(GetNode(parent.GetIndex()).m_Level + 1)));
    return TypeTreeIterator(this, GetNodeCount() - 1);
}

uint32_t TypeTree::InternString(const char* name)
{
    if (const CommonStringTable* table = GetCommonStringTable())
    {
        // Bit 31 marks the common block: a name found 100 bytes into it gets 0x80000064. Without a
        // table, or for a name it lacks, the own buffer is used.
        if (const char* common = table->Find(name))
            return static_cast<uint32_t>(common - GetCommonStringBlockStart()) | kCommonStringOffsetBit;
    }
    // Hops from string to string. With "foo" and "bar" stored, "bar" is found at 4 and a new name
    // is appended at 8. The search relies on the buffer ending with a NUL, and growing it can
    // invalidate text pointers returned earlier.
    const size_t size = m_StringBuffer.size();
    for (size_t offset = 0; offset < size;)
    {
        const char* text = m_StringBuffer.data() + offset;
        if (strcmp(text, name) == 0)
            return static_cast<uint32_t>(offset);
        offset += strlen(text) + 1;
    }
    const size_t length = strlen(name) + 1;
    m_StringBuffer.resize(size + length);
    memcpy(m_StringBuffer.data() + size, name, length);
    return static_cast<uint32_t>(size);
}

void TypeTree::SetDataOffset(uint32_t index, int32_t offset)
{
    // Fills the gap with "none recorded": setting index 3 in an empty array first stores four -1
    // entries, then replaces the last.
    while (m_ByteOffsets.size() <= index)
        m_ByteOffsets.push_back(-1);
    m_ByteOffsets[index] = offset;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if ((offset & kCommonStringOffsetBit) != 0)
    {
        const uint32_t common = offset & ~kCommonStringOffsetBit;
        return common < kCommonStringBlockSize ? GetCommonStringBlockStart() + common : "";
    }
    // The buffer ends with a NUL (checked when read), so every offset inside it
    // names a terminated string.
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

bool TypeTree::Validate() const
{
    const uint64_t stringSize = m_StringBuffer.size();
    if (m_Nodes.empty() || (stringSize > 0 && m_StringBuffer[stringSize - 1] != '\0'))
        return false;
    auto offsetValid = [stringSize](uint32_t offset)
    {
        if ((offset & kCommonStringOffsetBit) != 0)
            return (offset & ~kCommonStringOffsetBit) < kCommonStringBlockSize;
        return offset < stringSize;
    };
    // Levels 0, 1, 2, 1 pass. Levels 0, 2 fail because the second node would have no parent, and a
    // second 0 fails because it would be another root.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        // One root, and every node at most one level below the one before it.
        const bool levelValid = i == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= m_Nodes[i - 1].m_Level + 1;
        if (!levelValid || !offsetValid(node.m_TypeStrOffset) || !offsetValid(node.m_NameStrOffset) || node.m_ByteSize < -1)
            return false;
    }
    return true;
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    const uint8_t* read = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadU32(read, end, swap, nodeCount) || !ReadU32(read, end, swap, stringSize))
        return false;
    // Computed in 64 bits: 178956971 nodes take 4294967304 bytes, which would wrap to 8 in 32 bits
    // and pass the check below. Testing first also means that no more is allocated than the data
    // can fill.
    const uint64_t bodySize = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (bodySize > static_cast<uint64_t>(end - read))
        return false;

    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.resize(nodeCount);
    m_StringBuffer.resize(stringSize);
    if (m_Nodes.size() != nodeCount || m_StringBuffer.size() != stringSize)
    {
        Reset();
        return false;
    }
    // An empty array may have no storage at all; memcpy must not see its null pointer.
    if (nodeCount != 0)
        memcpy(m_Nodes.data(), read, size_t(nodeCount) * sizeof(TypeTreeNode));
    read += size_t(nodeCount) * sizeof(TypeTreeNode);
    if (stringSize != 0)
        memcpy(m_StringBuffer.data(), read, stringSize);
    read += stringSize;

    // Level, array flag and string bytes are single bytes and need no swap. This has to come
    // before Validate, which compares the offsets and sizes as numbers.
    if (swap)
    {
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = __builtin_bswap16(node.m_Version);
            node.m_TypeStrOffset = __builtin_bswap32(node.m_TypeStrOffset);
            node.m_NameStrOffset = __builtin_bswap32(node.m_NameStrOffset);
            node.m_ByteSize = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_ByteSize)));
            node.m_Index = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_Index)));
            node.m_MetaFlag = __builtin_bswap32(node.m_MetaFlag);
        }
    }
    if (!Validate())
    {
        Reset();
        return false;
    }
    cursor = read;
    return true;
}

void TypeTree::WriteBlob(dynamic_array<uint8_t>& out) const
{
    const uint32_t nodeCount = GetNodeCount();
    const uint32_t stringSize = static_cast<uint32_t>(m_StringBuffer.size());
    const size_t start = out.size();
    // Appends after what the buffer already holds; 3 nodes and 10 string bytes add 8 + 72 + 10 =
    // 90 bytes. The write pointer is taken after the resize, which may move the storage. Values go
    // out in native byte order, and the data offsets are not stored.
    out.resize(start + 8 + size_t(nodeCount) * sizeof(TypeTreeNode) + stringSize);
    uint8_t* write = out.data() + start;
    memcpy(write, &nodeCount, 4);
    memcpy(write + 4, &stringSize, 4);
    memcpy(write + 8, m_Nodes.data(), size_t(nodeCount) * sizeof(TypeTreeNode));
    if (stringSize > 0)
        memcpy(write + 8 + size_t(nodeCount) * sizeof(TypeTreeNode), m_StringBuffer.data(), stringSize);
}

bool TypeTree::ReadLegacy(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    Reset();
    // Node 0 already exists after Reset, so the recursion fills the root instead of adding it.
    const uint8_t* read = cursor;
    // The same checks as the compact form's, so that both forms accept the same trees.
    if (!ReadLegacyNode(read, end, version, swap, 0, 0) || !Validate())
    {
        Reset();
        return false;
    }
    cursor = read;
    return true;
}

bool TypeTree::ReadLegacyNode(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap, uint32_t index, int depth)
{
    if (depth >= kMaxLegacyDepth)
    {
        ReportInvalidHeader();
        return false;
    }
    const char* type = ReadCString(cursor, end);
    const char* name = type != nullptr ? ReadCString(cursor, end) : nullptr;
    if (name == nullptr)
        return false;
    // Maps these two spellings to the names under which the default converters are registered.
    if (strcmp(type, "SInt32") == 0)
        type = "int";
    else if (strcmp(type, "UInt32") == 0)
        type = "unsigned int";
    SetNodeType(index, type);
    SetNodeName(index, name);

    // After the two strings, version 2 stores seven 4-byte values, version 3 stores four and other
    // versions six, child count included. The reads must keep this order, since the position of a
    // value is its sole identification.
    int32_t byteSize = 0;
    int32_t nodeIndex = -1;
    int32_t isArray = 0;
    int32_t nodeVersion = 1;
    int32_t metaFlags = 0;
    int32_t ignored = 0;
    if (!ReadI32(cursor, end, swap, byteSize))
        return false;
    if (version == 2 && !ReadI32(cursor, end, swap, ignored))
        return false;
    if (version != 3 && !ReadI32(cursor, end, swap, nodeIndex))
        return false;
    if (!ReadI32(cursor, end, swap, isArray) || !ReadI32(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadI32(cursor, end, swap, metaFlags))
        return false;

    // Taken after the names are set and not used past the child loop's start, because AddChildNode
    // can move the node array.
    TypeTreeNode& node = GetNode(index);
    node.m_ByteSize = byteSize;
    node.m_IsArray = static_cast<uint8_t>(isArray & 0xFF);
    node.m_Version = static_cast<uint16_t>(nodeVersion);
    if (version != 3)
    {
        node.m_Index = nodeIndex;
        node.m_MetaFlag = static_cast<uint32_t>(metaFlags);
    }

    uint32_t childCount = 0;
    if (!ReadU32(cursor, end, swap, childCount))
        return false;
    if (childCount > kMaxLegacyChildCount)
    {
        ReportInvalidHeader();
        return false;
    }
    for (uint32_t i = 0; i < childCount; ++i)
    {
        // Adding a child just before reading it places its whole subtree directly behind it, ahead
        // of the next sibling. A failure leaves a partial tree, which ReadLegacy resets.
        const uint32_t child = AddChildNode(TypeTreeIterator(this, index)).GetIndex();
        if (!ReadLegacyNode(cursor, end, version, swap, child, depth + 1))
            return false;
    }
    return true;
}

bool TypeTree::EqualNodes(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& left = a.GetNode();
    const TypeTreeNode& right = b.GetNode();
    // Names are compared as text because equal names can sit at different offsets in two trees.
    // Index, array flag and the other meta flags do not count: 0x8000 against 0 is still equal.
    if (left.m_ByteSize != right.m_ByteSize || left.m_Version != right.m_Version ||
        (left.m_MetaFlag & kMetaFlagAlignAfter) != (right.m_MetaFlag & kMetaFlagAlignAfter) || strcmp(a.Type(), b.Type()) != 0 ||
        strcmp(a.Name(), b.Name()) != 0)
        return false;
    TypeTreeIterator leftChild = a.Children();
    TypeTreeIterator rightChild = b.Children();
    while (!leftChild.IsNull() && !rightChild.IsNull())
    {
        if (!EqualNodes(leftChild, rightChild))
            return false;
        leftChild = leftChild.Next();
        rightChild = rightChild.Next();
    }
    // Both lists must end together; two children against three is a mismatch even when the first
    // two agree.
    return leftChild.IsNull() && rightChild.IsNull();
}
