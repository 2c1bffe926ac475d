#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Threads/Thread.h"

// The record given to kit objects as user data, so that the kit's callbacks
// find their owner: a type tag (the CRC-32 of the type's signature text), the
// owner and that text. A callback accepts the record only when the tag is the
// one of the type it expects.
template <class T> struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    T* owner = nullptr;
    const char* typeName = nullptr;

    static const char* GetUserDataString();
    // Computed once, on first use.
    static uint32_t GetTag()
    {
        static const uint32_t s_Tag = CRC32End(UpdateCRC32(CRC32Begin(), GetUserDataString(), std::strlen(GetUserDataString())));
        return s_Tag;
    }

    void Set(T* newOwner)
    {
        tag = GetTag();
        owner = newOwner;
        typeName = GetUserDataString();
    }

    // The owner when the record is one of T, else null.
    static T* OwnerOf(const void* userData)
    {
        const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
        return record != nullptr && record->tag == GetTag() ? record->owner : nullptr;
    }
};

// The sound layer's main-thread rule: a call from another thread logs
// "Function %s may only be called from main thread!" with the signature; with
// fatal set it then stops the program. True on the main thread. Inline, as
// every channel setter runs it.
bool SoundReportWrongThread(const char* signature, bool fatal);
inline bool SoundCheckMainThread(const char* signature, bool fatal)
{
    // The answer per thread, asked of the thread layer once: the main thread
    // is recorded at start-up, before any sound exists.
    static thread_local int8_t s_SoundOnMainThread = -1;
    if (s_SoundOnMainThread < 0)
        s_SoundOnMainThread = Thread::CurrentThreadIsMainThread() ? 1 : 0;
    return s_SoundOnMainThread == 1 || SoundReportWrongThread(signature, fatal);
}
