#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

class Object;

// How a factory's caller deals with the object-creation lock.
enum ObjectCreationMode : int32_t
{
    // Main thread: the new object is registered under the object-creation lock.
    kCreateObjectDefault = 0,
    // Loading thread: an object made with a given identifier stays unregistered
    // until the persistent manager integrates it.
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the object-creation lock.
    kCreateObjectLockHeld = 2,
};

// Allocates an instance under the label and constructs it; null for abstract
// classes and when memory ran out.
using ObjectFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ClassCallback = void (*)();

constexpr int32_t kUnassignedRuntimeTypeIndex = INT32_MIN; // 0x80000000

// The static record of one engine class. Each class owns one as a static object,
// constant-initialised to the placeholder state so that it is valid before the
// class registers (and forever for classes that never register). The registry
// only points to it.
struct ClassRecord
{
    const ClassRecord* base = nullptr;
    ObjectFactory factory = nullptr;
    const char* className = "[UNREGISTERED]";
    const char* classNamespace = "";
    int32_t classID = -1;
    // Instance size in bytes; 0 for pseudo-types, -1 for placeholders.
    int32_t size = -1;
    // Pre-order position in the class tree; a class and its descendants occupy
    // [runtimeTypeIndex, runtimeTypeIndex + descendantCount).
    int32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    uint32_t descendantCount = 0;
    bool isAbstract = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    // Keeps the class out of the name table and the numbering.
    bool isExcluded = false;

    // The one type test: is the class at runtime type index `index` the class
    // `parent` or derived from it? Unassigned indices and placeholders never match
    // because the unsigned difference is then at least 0x80000000.
    static bool IsDerivedFrom(uint32_t index, const ClassRecord& parent)
    {
        return index - static_cast<uint32_t>(parent.runtimeTypeIndex) < parent.descendantCount;
    }
    bool IsDerivedFrom(const ClassRecord& parent) const { return IsDerivedFrom(static_cast<uint32_t>(runtimeTypeIndex), parent); }
};

// The three optional class callbacks, called at engine start-up and shutdown.
struct ClassCallbacks
{
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
};

// The argument of ClassRegistry::RegisterClass: the record's fields (with the
// numbering fields unassigned), the class's static record, and its callbacks.
struct ClassRegistration
{
    ClassRecord record;
    ClassRecord* staticRecord = nullptr;
    ClassCallbacks callbacks;
};
