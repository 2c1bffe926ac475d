/*
 * Round-trips objects through the serialization transfers in memory, and remaps their references,
 * for tests. MemoryStream keeps the written bytes in a block cache; each read builds a fresh
 * source over those blocks and starts at position 0, so one write can be read several times and in
 * different ways. The remaining helpers give the expected bytes of a string and run the remapping
 * transfer with a recording map.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

// Bytes written by a stream transfer, kept in memory blocks for reading back.
class MemoryStream
{
public:
    MemoryStream() : m_Memory(MemLabel::Serialization) {}

    template <class T> void Write(T& object, uint32_t flags = 0)
    {
        // The transfer is local, but its writer targets m_Memory, so the bytes outlive this call.
        StreamWriteTransfer transfer;
        transfer.SetFlagsAndTarget(flags, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(m_Memory);
        object.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }

    // Returns the position the read reached.
    template <class T> uint64_t Read(T& object, uint32_t flags = 0)
    {
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        StreamReadTransfer transfer;
        transfer.SetFlags(flags);
        transfer.GetCachedReader().InitRead(source, 0, m_Memory.GetFileLength());
        object.Transfer(transfer);
        // Comparing this with the size of Bytes() shows whether the read consumed everything.
        return transfer.GetCachedReader().End();
    }

    // Reads the bytes by the layout in storedTree, which must describe what was written; T's own
    // layout may differ. Unlike Read, it reports no end position.
    template <class T> void ConvertingRead(T& object, const TypeTree& storedTree, uint32_t flags = 0)
    {
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        ConvertingReadTransfer transfer;
        transfer.SetupRead(storedTree, source, 0, m_Memory.GetFileLength(), flags, MemLabel::Serialization);
        transfer.TransferRoot(object);
        transfer.EndRead();
    }

    std::string Bytes()
    {
        std::string bytes(m_Memory.GetFileLength(), '\0');
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        ReadFileCache(source, bytes.data(), 0, bytes.size());
        return bytes;
    }

private:
    BlockMemoryCacheWriter m_Memory;
};

// A string as the stream transfers store it: a 32-bit length, the bytes and
// zero padding to a multiple of 4.
inline std::string StoredStringBytes(const std::string& bytes)
{
    // The length counts neither itself nor the padding, and is in the machine's own byte order.
    // Five bytes give 4 + 5 + 3 = 12 in all. The outer modulo keeps a size of 4 from gaining four
    // more zeros, and an empty string is just its zero length.
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    std::string out(reinterpret_cast<const char*>(&length), 4);
    out += bytes;
    out.append((4 - bytes.size() % 4) % 4, '\0');
    return out;
}

// An identifier map for the remapping transfer, recording the meta flags seen.
class MapFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Recorded before the lookup, so unmapped and repeated identifiers appear too, in call
        // order.
        seen.emplace_back(instanceID, metaFlags);
        // The first matching pair wins if an identifier is listed twice.
        for (const auto& [from, to] : map)
        {
            if (from == instanceID)
                return to;
        }
        // An unmapped identifier is kept as it is, not cleared.
        return instanceID;
    }
    std::vector<std::pair<int32_t, int32_t>> map;
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

template <class T> void Remap(T& object, GenerateIDFunctor& functor)
{
    PPtrRemapTransfer transfer;
    transfer.SetFlagsAndFunctor(0, &functor, true);
    object.Transfer(transfer);
}
