#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/SerializedFileWriter/SerializedFileWriter.h"

class Object;

// The fuzz entry of the global managers: opens the bytes as a serialized file
// held in memory and reads every object whose class the engine builds (input
// manager, time manager, player and build settings, the managers without
// fields) as that class, then repairs and wakes it as loading does. Refused
// build settings end no process: the exit hook records the request.
int GlobalManagersFuzzerEntry(const uint8_t* data, size_t size);

// A "globalgamemanagers" our writer makes: the settings with values in every
// list, in the chosen byte order, with or without type trees; the layout says
// where each object's bytes begin (the objects in local-identifier order: player
// settings, input manager, time manager, build settings, then the managers
// without fields).
struct GlobalManagersSeed
{
    std::vector<uint8_t> bytes;
    SerializedFileWriteLayout layout;
};
GlobalManagersSeed MakeGlobalManagersSeed(bool bigEndian, bool typeTrees);
// Every seed layout, plus files of older stored forms: the seed corpus.
std::vector<std::vector<uint8_t>> MakeGlobalManagersSeedCorpus();

// Called with every object the entry read, after its wake-up, before it goes.
using GlobalManagersFuzzObserver = void (*)(Object& object, void* userData);
void SetGlobalManagersFuzzObserver(GlobalManagersFuzzObserver observer, void* userData);
// The exits asked for since the last call.
int TakeGlobalManagersFuzzExits();

// Undoes the start-up the entry did on its first call.
void ShutdownGlobalManagersFuzzer();
