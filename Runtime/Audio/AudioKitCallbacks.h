#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Allocator/MemoryLabel.h"

// What the audio manager gives the kit at start-up: its allocations go to the
// engine's allocator under the label of their memory type, and it reads every
// file through the engine's file system. Any thread.
MemoryLabel LabelForFMODMemoryType(FMOD_MEMORY_TYPE type);
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type);
void* FMODMemoryRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type);
void FMODMemoryFree(void* pointer, FMOD_MEMORY_TYPE type);
FMOD_RESULT FMODFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD_RESULT FMODFileClose(void* handle, void* userData);
FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
FMOD_RESULT FMODFileSeek(void* handle, unsigned int position, void* userData);
// The opens the kit asked for since start-up.
uint64_t GetFMODFileOpenCount();
