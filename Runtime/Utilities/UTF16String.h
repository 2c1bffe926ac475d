#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Utilities/ManagedStrings.h"

// A UTF-16 text under a memory label that either owns its code units (freed
// with the string) or borrows a managed string's (valid only while that
// string lives). No terminating zero is kept. One thread at a time.
class UTF16String
{
public:
    // Converts zero-terminated UTF-8; an empty or null text owns nothing.
    explicit UTF16String(const char* utf8 = "", MemoryLabel label = MemLabel::UTF16String);
    // An owned copy under the given label, whether the other owns or borrows.
    UTF16String(const UTF16String& other, MemoryLabel label = MemLabel::UTF16String);
    ~UTF16String();
    // Assignment would have to choose between sharing and copying; neither is
    // wanted, so it does not exist.
    UTF16String& operator=(const UTF16String&) = delete;

    // Frees owned data, then points at the managed string's characters
    // without owning them; a null or empty string leaves this empty.
    void BorrowManagedString(TarvicString* managed);

    const UTF16Char* GetData() const { return m_Data; }
    int32_t GetLength() const { return m_Length; }
    bool OwnsData() const { return m_Owns; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    void FreeOwned();

    UTF16Char* m_Data;
    int32_t m_Length;
    bool m_Owns;
    MemoryLabel m_Label;
};
