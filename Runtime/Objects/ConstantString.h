#pragma once

#include "Runtime/Allocator/MemoryLabel.h"

// An immutable, shared string: one pointer to characters that lie either in the
// common string block (never counted, never freed; two common names are equal
// exactly when their pointers are) or in a reference-counted heap record
// {count, label, characters, NUL} that starts 8 bytes before the characters.
//
// Counts change atomically, so values may be copied and released on any thread;
// one variable must not be assigned from two threads at once.
class ConstantString
{
public:
    // The block's empty string; needs no table.
    ConstantString();
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    // The block's copy when the common string table knows the text, else a new
    // heap record under the label. A null text is taken as the empty string.
    void Create(const char* text, MemoryLabel label);
    // Shares the other's characters.
    void Assign(const ConstantString& other);
    void CopyFrom(const ConstantString& other) { Assign(other); }

    const char* c_str() const { return m_String != nullptr ? m_String : ""; }
    bool empty() const { return m_String == nullptr || *m_String == '\0'; }
    // Whether the characters lie in the common string block.
    bool IsCommonString() const;

    // Pointer equality between common names; otherwise by characters.
    bool operator==(const ConstantString& other) const;
    bool operator!=(const ConstantString& other) const { return !(*this == other); }

private:
    void Release();

    const char* m_String;
};
