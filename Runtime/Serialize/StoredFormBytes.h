#pragma once

// The type tree and stream bytes of a stored form described by a plain struct
// with a Transfer template: older layouts that no class keeps, for fuzz seeds
// and the tests of converting reads.

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

template <class T> void BuildStoredFormTree(T& stored, const char* typeName, TypeTree& tree)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, 0, &stored, sizeof(stored));
    transfer.BeginTransfer("Base", typeName, nullptr, 0);
    stored.Transfer(transfer);
    transfer.EndTransfer();
}

template <class T> std::vector<uint8_t> WriteStoredFormBytes(T& stored)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(0, StreamWriteTransfer::kUnknownTarget);
    transfer.GetCachedWriter().InitWrite(memory);
    stored.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(memory.GetFileLength());
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    ReadFileCache(source, bytes.data(), 0, bytes.size());
    return bytes;
}
