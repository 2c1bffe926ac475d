/*
 * Builds a type tree from nested begin and end calls, with m_Current as the cursor: BeginTransfer
 * adds a node and moves onto it, EndTransfer folds that node into its parent and moves back up. A
 * node's size is therefore complete only when it closes, and -1 stands for a size that varies. The
 * array, typeless and reference helpers are fixed sequences of these calls, so every begin needs
 * its matching end.
 */
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart, size_t objectSize,
                                             const void* secondStart, size_t secondSize)
    : m_Flags(flags), m_Tree(tree), m_Current(kNoNode), m_ObjectStart(static_cast<const uint8_t*>(objectStart)), m_ObjectSize(objectSize),
      m_SecondStart(static_cast<const uint8_t*>(secondStart)), m_SecondSize(secondSize), m_NextIndex(0)
{
}

void TypeTreeBuildTransfer::BeginTransfer(const char* name, const char* type, const void* data, uint32_t metaFlags)
{
    uint32_t index;
    if (m_Current == kNoNode)
    {
        m_Tree.Reset();
        index = 0;
        m_Tree.GetNode(0).m_MetaFlag = metaFlags;
    }
    else
    {
        const uint32_t parentFlags = m_Tree.GetNode(m_Current).m_MetaFlag;
        index = m_Tree.AddChildNode(TypeTreeIterator(&m_Tree, m_Current)).GetIndex();
        // The parent may already carry the child-aligns bit from an earlier sibling, which says
        // nothing about this node, so the bit is not inherited.
        m_Tree.GetNode(index).m_MetaFlag = (parentFlags | metaFlags) & ~static_cast<uint32_t>(kMetaFlagAnyChildAligns);
    }
    m_Tree.SetNodeType(index, type);
    m_Tree.SetNodeName(index, name);

    TypeTreeNode& node = m_Tree.GetNode(index);
    node.m_ByteSize = 0;
    const bool excluded = (node.m_MetaFlag & kMetaFlagNoIndex) != 0 && (m_Flags & kTransferNoIndexForFlaggedNodes) != 0;
    // An excluded node uses up no index: three nodes with the second excluded get 0, -1 and 1.
    node.m_Index = excluded ? -1 : m_NextIndex++;

    const uint8_t* address = static_cast<const uint8_t*>(data);
    // A null address, or one outside both ranges such as a temporary array element, records no
    // offset. The top bit marks the second range: offset 0x10 there is stored as 0x80000010.
    if (address != nullptr && m_ObjectStart != nullptr)
    {
        if (address >= m_ObjectStart && address < m_ObjectStart + m_ObjectSize)
            m_Tree.SetDataOffset(index, static_cast<int32_t>(address - m_ObjectStart));
        else if (m_SecondStart != nullptr && address >= m_SecondStart && address < m_SecondStart + m_SecondSize)
            m_Tree.SetDataOffset(index, static_cast<int32_t>(static_cast<uint32_t>(address - m_SecondStart) | 0x80000000u));
    }
    m_Current = index;
}

void TypeTreeBuildTransfer::EndTransfer()
{
    const TypeTreeIterator child(&m_Tree, m_Current);
    const TypeTreeIterator parent = child.Father();
    // Closing the root clears the cursor, so a further BeginTransfer would reset the tree and
    // start again.
    if (parent.IsNull())
    {
        m_Current = kNoNode;
        return;
    }
    const TypeTreeNode& childNode = m_Tree.GetNode(child.GetIndex());
    TypeTreeNode& parentNode = m_Tree.GetNode(parent.GetIndex());
    // Children of 4 and 8 bytes give 12; one child of -1 makes the parent -1, and later children
    // cannot undo that.
    if (parentNode.m_ByteSize != -1 && childNode.m_ByteSize != -1)
        parentNode.m_ByteSize += childNode.m_ByteSize;
    else
        parentNode.m_ByteSize = -1;
    if ((childNode.m_MetaFlag & kMetaFlagAnyChildAligns) != 0)
        parentNode.m_MetaFlag |= kMetaFlagAnyChildAligns;
    m_Current = parent.GetIndex();
}

void TypeTreeBuildTransfer::BeginArrayTransfer(const char* name, const char* type, const void* size, uint32_t metaFlags)
{
    BeginTransfer(name, type, nullptr, metaFlags);
    m_Tree.GetNode(m_Current).m_IsArray = 1;
    BeginTransfer("size", "int", size, kNoTransferMetaFlags);
    SetByteSize(4);
    EndTransfer();
}

void TypeTreeBuildTransfer::EndArrayTransfer()
{
    // Replaces the sum of the size field and one element, since the real length depends on the
    // element count; closing then passes -1 on to the ancestors.
    SetByteSize(-1);
    EndTransfer();
}

void TypeTreeBuildTransfer::SetVersion(int32_t version)
{
    if (m_Current != kNoNode)
        m_Tree.GetNode(m_Current).m_Version = static_cast<uint16_t>(version);
}

// Call it after the child is closed and while its parent is still open.
void TypeTreeBuildTransfer::Align()
{
    if (m_Current == kNoNode)
        return;
    const TypeTreeIterator children = TypeTreeIterator(&m_Tree, m_Current).Children();
    if (children.IsNull())
        return;
    m_Tree.GetNode(children.Last().GetIndex()).m_MetaFlag |= kMetaFlagAlignAfter;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kMetaFlagAnyChildAligns;
}

void TypeTreeBuildTransfer::TransferTypeless(int32_t* size, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, kNoTransferMetaFlags);
    SetByteSize(1);
    EndTransfer();
    EndArrayTransfer();
    // The cursor is back on the parent here, so the mark lands on the whole typeless array and not
    // on its bytes.
    Align();
}

// Adds 12 bytes to the open node. The addresses are null because the two fields do not exist
// separately in the instance ID.
void TypeTreeBuildTransfer::TransferPPtr(int32_t&)
{
    BeginTransfer("m_FileID", "int", nullptr, kMetaFlagHidden);
    SetByteSize(4);
    EndTransfer();
    BeginTransfer("m_PathID", "SInt64", nullptr, kMetaFlagHidden);
    SetByteSize(8);
    EndTransfer();
}
