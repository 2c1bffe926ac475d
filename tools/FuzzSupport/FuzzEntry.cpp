/*
 * Keeps a linked list of static registration objects and answers lookups by name over it. Each
 * constructor pushes its object at the head, so a walk from First() meets the latest registration
 * first. An entry's run, start-up and cleanup sit in separate nodes under one name, and
 * FindFuzzEntry gathers them into one result.
 */
#include "tools/FuzzSupport/FuzzEntry.h"

#include <cstring>

namespace
{
// Zero before any constructor runs, so registrations may come in any order.
const FuzzEntryRegistration* s_FirstFuzzEntryRegistration = nullptr;
} // namespace

FuzzEntryRegistration::FuzzEntryRegistration(const char* name, FuzzEntryFunction run, FuzzInitializeFunction initialize,
                                             FuzzCleanupFunction cleanup)
    : m_Name(name), m_Run(run), m_Initialize(initialize), m_Cleanup(cleanup), m_Next(s_FirstFuzzEntryRegistration)
{
    s_FirstFuzzEntryRegistration = this;
}

FuzzEntryRegistration::FuzzEntryRegistration(const char* name, FuzzSeedWriterFunction writeSeeds)
    : FuzzEntryRegistration(name, nullptr, nullptr, nullptr)
{
    m_WriteSeeds = writeSeeds;
}

const FuzzEntryRegistration* FuzzEntryRegistration::First()
{
    return s_FirstFuzzEntryRegistration;
}

bool FindFuzzEntry(const char* name, FoundFuzzEntry& out)
{
    out = FoundFuzzEntry();
    for (const FuzzEntryRegistration* r = FuzzEntryRegistration::First(); r != nullptr; r = r->Next())
    {
        if (strcmp(r->Name(), name) != 0)
            continue;
        // Only set functions are copied, so a node that holds just the cleanup leaves a run found
        // earlier in place.
        if (r->Run() != nullptr)
            out.run = r->Run();
        if (r->Initialize() != nullptr)
            out.initialize = r->Initialize();
        if (r->Cleanup() != nullptr)
            out.cleanup = r->Cleanup();
    }
    // A name known only as a start-up, a cleanup or a seed writer counts as not found.
    return out.run != nullptr;
}

FuzzSeedWriterFunction FindFuzzSeedWriter(const char* name)
{
    for (const FuzzEntryRegistration* r = FuzzEntryRegistration::First(); r != nullptr; r = r->Next())
    {
        if (r->WriteSeeds() != nullptr && strcmp(r->Name(), name) == 0)
            return r->WriteSeeds();
    }
    return nullptr;
}
