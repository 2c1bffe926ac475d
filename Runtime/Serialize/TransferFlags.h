#pragma once

#include <cstdint>

// Flags of one field, passed with every field a transfer function opens, stored in
// every type-tree node and handed to the reference-remapping functor. Bits other
// than these are stored and passed on unchanged.
enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // The "Array" node of every string and the two parts of every reference.
    kMetaFlagHidden = 0x1,
    // The references that hold a game-object hierarchy together; the reference
    // collector follows only these.
    kMetaFlagHierarchyReference = 0x40,
    // Excluded from the running node index when kTransferNoIndexForFlaggedNodes is set.
    kMetaFlagNoIndex = 0x1000,
    // The stream is aligned to 4 bytes after this field.
    kMetaFlagAlignAfter = 0x4000,
    // Some descendant of this field aligns: its stored size depends on its position.
    kMetaFlagAnyChildAligns = 0x8000,
};

// Flags of one transfer, set by its creator and read by the transfer functions.
// Other bits are passed through for the transfer functions of other subsystems.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are stored as (file identifier, path identifier) pairs of the
    // serialized file and translated through the persistent manager; without it
    // the instance identifier itself is stored.
    kTransferFileIdentifiers = 0x1,
    // The type-tree build gives index -1 to nodes flagged kMetaFlagNoIndex.
    kTransferNoIndexForFlaggedNodes = 0x20,
    // A component leaves out its game-object reference.
    kTransferSkipGameObjectReference = 0x40,
    kTransferReadFromSerializedFile = 0x100,
    // The stored data is in the other byte order (converting read).
    kTransferSwapEndianess = 0x200,
    kTransferCompareTypeTree = 0x2000,
    kTransferForCloning = 0x4000,
    kTransferLoadingThread = 0x800000,
    kTransferCloneRead = 0x10000000,
};
