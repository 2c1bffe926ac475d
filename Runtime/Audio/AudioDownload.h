#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"

// What a web download hands to a clip: the bytes received so far, guarded by
// the download's own lock. The kit reads it on its own threads, always between
// Lock and Unlock; the web-request subsystem implements it.
class AudioDownload
{
public:
    virtual ~AudioDownload() = default;
    virtual bool IsDone() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The expected length in bytes.
    virtual uint32_t GetTotalSize() const = 0;
    // The bytes received so far; valid while locked.
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDownloadedSize() const = 0;
};

// The kit's file callbacks over a download; the file name the kit passes is
// the download object itself. Kit threads.
FMOD_RESULT AudioDownloadOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD_RESULT AudioDownloadClose(void* handle, void* userData);
FMOD_RESULT AudioDownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userData);
FMOD_RESULT AudioDownloadSeek(void* handle, unsigned int position, void* userData);

// The kit's sound type of a URL's lower-cased extension (the text after the
// last "." of the last path component); 0 when unknown.
FMOD_SOUND_TYPE AudioTypeOfURL(const char* url);
bool IsTrackerSoundType(FMOD_SOUND_TYPE type);
