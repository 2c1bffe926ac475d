/*
 * Keeps immutable text behind a single pointer, which refers either into the common string block
 * or just past a heap record. Create picks between the two, Assign adds a holder to an existing
 * record, and Release drops one and frees the record with the last. Counting is guarded by
 * IsHeapString, so block memory is never treated as a record.
 */
#include "Runtime/Objects/ConstantString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/CommonStringTable.h"

namespace
{
// The heap record in front of the characters.
struct HeapRecord
{
    std::atomic<int32_t> referenceCount;
    MemoryLabel label;
};
static_assert(sizeof(HeapRecord) == 8, "the characters follow the 8-byte record header");

// Only for pointers that passed IsHeapString; in front of a block pointer there is no record to
// find.
HeapRecord* RecordOf(const char* characters)
{
    return reinterpret_cast<HeapRecord*>(const_cast<char*>(characters) - sizeof(HeapRecord));
}

bool IsHeapString(const char* characters)
{
    return characters != nullptr && !IsInCommonStringBlock(characters);
}
} // namespace

ConstantString::ConstantString() : m_String(GetCommonStringBlockEmptyString())
{
}

// Starts from null so that the Release inside Assign finds nothing to drop.
ConstantString::ConstantString(const ConstantString& other) : m_String(nullptr)
{
    Assign(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    Assign(other);
    return *this;
}

ConstantString::~ConstantString()
{
    Release();
}

void ConstantString::Release()
{
    if (IsHeapString(m_String))
    {
        HeapRecord* record = RecordOf(m_String);
        // fetch_sub returns the count before the decrement, so 1 marks the last holder.
        if (record->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // The label lives inside the record, so it is copied out before the record is
            // destroyed.
            const MemoryLabel label = record->label;
            record->~HeapRecord();
            FreeWithLabel(record, label);
        }
    }
    m_String = nullptr;
}

void ConstantString::Create(const char* text, MemoryLabel label)
{
    Release();
    if (text == nullptr)
    {
        ErrorString("ConstantString::Create was given no text; the string is left empty.");
        m_String = GetCommonStringBlockEmptyString();
        return;
    }
    if (*text == '\0')
    {
        m_String = GetCommonStringBlockEmptyString();
        return;
    }
    // Before the table exists a common name becomes a heap copy; equality still
    // holds because mixed comparisons compare characters.
    if (const CommonStringTable* table = GetCommonStringTable())
    {
        if (const char* common = table->Find(text))
        {
            m_String = common;
            return;
        }
    }

    const size_t length = std::strlen(text);
    // A three-letter text takes 12 bytes: 8 for the record, 3 characters and the NUL.
    void* storage = MallocWithLabel(length + sizeof(HeapRecord) + 1, 16, label, kAllocateOptionsNone, __FILE__, __LINE__);
    if (storage == nullptr)
    {
        // Already reported by the memory manager.
        m_String = GetCommonStringBlockEmptyString();
        return;
    }
    HeapRecord* record = new (storage) HeapRecord{{1}, label};
    char* characters = reinterpret_cast<char*>(record + 1);
    std::memcpy(characters, text, length + 1);
    m_String = characters;
}

void ConstantString::Assign(const ConstantString& other)
{
    if (this == &other)
        return;
    // Taken first: other may share this string's record.
    const char* shared = other.m_String;
    // If both strings already share a record with count 2, it goes to 3 here and back to 2 in
    // Release, never to zero in between.
    if (IsHeapString(shared))
        RecordOf(shared)->referenceCount.fetch_add(1, std::memory_order_acq_rel);
    Release();
    m_String = shared;
}

bool ConstantString::IsCommonString() const
{
    return m_String != nullptr && IsInCommonStringBlock(m_String);
}

bool ConstantString::operator==(const ConstantString& other) const
{
    // Null equals only null, and strcmp must not be given it.
    if (m_String == nullptr || other.m_String == nullptr)
        return m_String == other.m_String;
    if (IsInCommonStringBlock(m_String) && IsInCommonStringBlock(other.m_String))
        return m_String == other.m_String;
    return std::strcmp(m_String, other.m_String) == 0;
}
