#pragma once

// The liveness walk: with every other managed thread suspended, it follows the
// references from roots the engine names, or from the static fields of the
// converted program, marks each object it reaches and hands the reached
// objects of one class to the engine in batches. The engine's unused-asset
// collection uses it to learn which assets scripts still refer to.
//
// The mark is bit 0 of the object's class word, so between Begin and End every
// read of a possibly reached object's class masks that bit. End clears every
// mark before the world runs again. The walk allocates no managed memory and
// takes no memory at all while the world is stopped.

#include <cstddef>
#include <cstdint>

struct TarvicClass;
struct TarvicObject;

namespace tarvic::vm
{
using LivenessReportCallback = void (*)(TarvicObject** objects, int32_t count, void* userData);
using LivenessWorldCallback = void (*)();

// A growable array of object pointers. Its block is fixed collector memory, so
// what it holds stays alive while the world runs for a growth.
struct LivenessList
{
    TarvicObject** items;
    size_t count;
    size_t capacity;
};

// One walk, owned by the engine from Begin to End.
struct LivenessState
{
    size_t firstReported;   // the processed count when the current walk began
    LivenessList processed; // every object reached and marked so far
    TarvicClass* filter;    // null: every reached object is reported
    LivenessList pending;   // reached objects with references, not yet traversed
    void* userData;
    LivenessReportCallback report;
    LivenessWorldCallback worldStarted;
    LivenessWorldCallback worldStopping;
};

class Liveness
{
public:
    // Objects per report call; the last batch of a walk may be smaller.
    static constexpr int32_t kReportBatchSize = 64;

    // Sets up the filter's type hierarchy, makes the state with room for
    // max(maxCount, 1000) * 4 processed and max(maxCount, 1000) pending objects,
    // then calls worldStopping and stops the world. Null callbacks are skipped.
    static LivenessState* Begin(TarvicClass* filter, int32_t maxCount, LivenessReportCallback report, void* userData,
                                LivenessWorldCallback worldStarted, LivenessWorldCallback worldStopping);
    // Walks what the root reaches and reports the objects first reached now.
    // The root itself is reported only when the walk leads back to it.
    static void FromRoot(TarvicObject* root, LivenessState* state);
    // Walks what the static fields of classes outside the core library reach
    // and reports the objects first reached now.
    static void FromStatics(LivenessState* state);
    // Clears every mark, restarts the world, calls worldStarted and frees the
    // state.
    static void End(LivenessState* state);

    // One object into the walk: marked and recorded unless null, already
    // marked, or neither reportable nor holding references.
    static void AddProcessed(TarvicObject* object, LivenessState* state);
};
} // namespace tarvic::vm
