#include "Runtime/Objects/CommonStringTable.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
#define KORVA_COMMON_STRING_BYTES(name) name "\0"
// The literal's own terminating NUL is the block's final NUL, its empty string.
constexpr char kCommonStringBlock[] = KORVA_COMMON_STRING_LIST(KORVA_COMMON_STRING_BYTES);
#undef KORVA_COMMON_STRING_BYTES
static_assert(sizeof(kCommonStringBlock) == kCommonStringBlockSize, "the block is 1052 bytes");

#define KORVA_COUNT_COMMON_STRING(name) +1
static_assert(0 KORVA_COMMON_STRING_LIST(KORVA_COUNT_COMMON_STRING) == kCommonStringCount, "the block holds 100 names");
#undef KORVA_COUNT_COMMON_STRING

CommonStringTable* s_CommonStringTable = nullptr;

InitCleanupRegistration s_CommonStringTableRegistration(&BuildCommonStringTable, &DestroyCommonStringTable);
} // namespace

const char* GetCommonStringBlockStart()
{
    return kCommonStringBlock;
}

const char* GetCommonStringBlockEnd()
{
    return kCommonStringBlock + sizeof(kCommonStringBlock);
}

const char* GetCommonStringBlockEmptyString()
{
    return kCommonStringBlock + sizeof(kCommonStringBlock) - 1;
}

uint32_t CommonStringHash(const char* text)
{
    uint32_t hash = 0;
    for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p)
    {
        const uint32_t x = hash * 16 + static_cast<uint32_t>(static_cast<int32_t>(*p));
        // Clears the top four bits and folds them into bits 4 to 7.
        hash = x ^ ((x >> 28) * 0x10000010u);
    }
    return hash;
}

CommonStringTable::CommonStringTable()
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket = dynamic_array<Entry>(MemLabel::String);

    // Two passes, so each bucket is reserved at its exact size.
    uint32_t counts[kBucketCount] = {};
    for (const char* p = GetCommonStringBlockStart(); p < GetCommonStringBlockEnd(); p += std::strlen(p) + 1)
        ++counts[CommonStringHash(p) % kBucketCount];
    for (uint32_t i = 0; i < kBucketCount; ++i)
        m_Buckets[i].reserve(counts[i]);
    for (const char* p = GetCommonStringBlockStart(); p < GetCommonStringBlockEnd(); p += std::strlen(p) + 1)
    {
        const uint32_t hash = CommonStringHash(p);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, p});
    }
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    if (IsInCommonStringBlock(text))
        return text;
    const uint32_t hash = CommonStringHash(text);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}

CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}

void BuildCommonStringTable(void*)
{
    if (s_CommonStringTable == nullptr)
        s_CommonStringTable = KORVA_NEW(CommonStringTable, MemLabel::String);
}

void DestroyCommonStringTable(void*)
{
    KORVA_DELETE(s_CommonStringTable, MemLabel::String);
    s_CommonStringTable = nullptr;
}
