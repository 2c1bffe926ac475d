#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

// The fuzzed bytes as the fuzz entries over serialized files read them: a copy
// in blocks of 256, served by a memory source. It must outlive the source.
class FuzzInput
{
public:
    static constexpr uint64_t kBlockSize = 256;

    FuzzInput(const uint8_t* data, size_t size) : m_Bytes(data, data + size)
    {
        for (size_t at = 0; at < m_Bytes.size(); at += kBlockSize)
            m_Blocks.push_back(m_Bytes.data() + at);
    }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    // Owned by whoever opens it.
    CacheReaderBase* MakeSource() { return KORVA_NEW(MemoryCacherReadBlocks, MemLabel::File, m_Blocks.data(), m_Bytes.size(), kBlockSize); }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Blocks;
};
