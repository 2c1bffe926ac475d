// The liveness walk. Between Begin and End every other managed thread is
// suspended, except while a list grows; the lists are sized in Begin from the
// engine's object count so that a walk of that size never has to restart the
// world to grow them.

#include "libtarvic/include/vm/Liveness.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/TypeRecords.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/vm/Internal/FatalError.h"

namespace tarvic::vm
{
namespace
{
constexpr uintptr_t kLivenessMark = 1;
constexpr size_t kLivenessMinimumCount = 1000;
// The pending stack is drained after this many elements of an array.
constexpr uint32_t kLivenessArrayDrainInterval = 64;
// Bitmap descriptors (tag 1 in the low bits) describe words 0 to 61, word i in
// bit 63 - i.
constexpr uintptr_t kLivenessBitmapTag = 1;
constexpr uintptr_t kLivenessDescriptorTagBits = 3;

bool IsLivenessMarked(const TarvicObject* object)
{
    return (reinterpret_cast<uintptr_t>(object->klass) & kLivenessMark) != 0;
}

void SetLivenessMark(TarvicObject* object, bool marked)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(object->klass);
    object->klass = reinterpret_cast<TarvicClass*>(marked ? word | kLivenessMark : word & ~kLivenessMark);
}

TarvicClass* LivenessClassOf(const TarvicObject* object)
{
    return reinterpret_cast<TarvicClass*>(reinterpret_cast<uintptr_t>(object->klass) & ~kLivenessMark);
}

// The class is the filter or derives from it. Read from the hierarchy as it
// stands: nothing may be set up while the world is stopped.
bool MatchesLivenessFilter(const TarvicClass* klass, const TarvicClass* filter)
{
    if (filter == nullptr)
        return true;
    TarvicClass** hierarchy = LoadPublished(klass->typeHierarchy);
    const uint8_t depth = filter->typeHierarchyDepth;
    return hierarchy != nullptr && depth != 0 && klass->typeHierarchyDepth >= depth && hierarchy[depth - 1] == filter;
}

void MakeLivenessList(LivenessList& list, size_t capacity)
{
    list.items = static_cast<TarvicObject**>(gc::GarbageCollector::AllocateFixed(capacity * sizeof(TarvicObject*), 0));
    if (list.items == nullptr)
        FatalError("out of memory for the liveness walk's lists");
    list.count = 0;
    list.capacity = capacity;
}

void SetLivenessMarks(LivenessState* state, bool marked)
{
    for (size_t i = 0; i < state->processed.count; ++i)
        SetLivenessMark(state->processed.items[i], marked);
}

// Taking the class lock around the stop means that no suspended thread is
// halfway through a class set-up, so the walk may read the static-class list
// and the class records as they stand. The caller's locks (the engine's, which
// its walk code needs) rank after the class lock, so they are taken inside it.
void StopWorldForLiveness(LivenessState* state)
{
    os::FastAutoLock lock(&ClassLock());
    if (state->worldStopping != nullptr)
        state->worldStopping();
    gc::GarbageCollector::StopWorld();
}

void StartWorldAfterLiveness(LivenessState* state)
{
    gc::GarbageCollector::StartWorld();
    if (state->worldStarted != nullptr)
        state->worldStarted();
}

// Memory may be taken only while the world runs, and the collector must not
// see marked class words then.
void GrowLivenessList(LivenessState* state, LivenessList& list)
{
    SetLivenessMarks(state, false);
    StartWorldAfterLiveness(state);
    LivenessList grown;
    MakeLivenessList(grown, list.capacity * 2);
    std::memcpy(grown.items, list.items, list.count * sizeof(TarvicObject*));
    grown.count = list.count;
    gc::GarbageCollector::FreeFixed(list.items);
    list = grown;
    StopWorldForLiveness(state);
    SetLivenessMarks(state, true);
}

void PushLiveness(LivenessState* state, LivenessList& list, TarvicObject* object)
{
    if (list.count == list.capacity)
        GrowLivenessList(state, list);
    list.items[list.count++] = object;
}

TarvicObject* LivenessReferenceAt(const uint8_t* address)
{
    TarvicObject* object = nullptr;
    std::memcpy(&object, address, sizeof(object));
    return object;
}

// The class of a struct-typed field; a generic instance's only when it exists.
TarvicClass* LivenessStructClass(const TarvicType* type)
{
    if (type->type == TarvicTypeEnum::GenericInst)
        return type->data.genericClass->cachedClass;
    return Class::FromType(type);
}

// A static or instance field whose value is read and added. Reference values
// are read straight from their word: the field reader would look up a generic
// instance's class, which may take the class lock and memory.
bool IsLivenessReferenceField(const TarvicFieldInfo& field)
{
    return (field.type->attrs & kFieldAttributeLiteral) == 0 && field.type->type != TarvicTypeEnum::String &&
           Type::IsReference(field.type) && field.offset != -1;
}

void TraverseLivenessFields(uint8_t* address, bool inValue, TarvicClass* klass, LivenessState* state);

// A field at base (an object's start or a static block): a struct's fields
// walked in place, a reference added.
void AddLivenessField(uint8_t* base, const TarvicFieldInfo& field, LivenessState* state)
{
    if (Type::IsStruct(field.type))
        TraverseLivenessFields(base + field.offset, true, LivenessStructClass(field.type), state);
    else if (IsLivenessReferenceField(field))
        Liveness::AddProcessed(LivenessReferenceAt(base + field.offset), state);
}

void TraverseLivenessFields(uint8_t* address, bool inValue, TarvicClass* klass, LivenessState* state)
{
    if (klass == nullptr || !HasClassFlag(klass, ClassFlag::Initialized))
        return;
    // Offsets count the object header, which a value lacks.
    uint8_t* base = inValue ? address - sizeof(TarvicObject) : address;
    for (TarvicClass* current = klass; current != nullptr; current = current->parent)
    {
        const TarvicFieldInfo* fields = LoadPublished(current->fields);
        for (uint16_t i = 0; fields != nullptr && i < current->fieldCount; ++i)
        {
            const TarvicFieldInfo& field = fields[i];
            if ((field.type->attrs & kFieldAttributeStatic) == 0)
                AddLivenessField(base, field, state);
        }
    }
}

void TraverseLivenessObject(TarvicObject* object, LivenessState* state);

void DrainLivenessPending(LivenessState* state)
{
    while (state->pending.count != 0)
        TraverseLivenessObject(state->pending.items[--state->pending.count], state);
}

void TraverseLivenessArray(TarvicArray* array, TarvicClass* element, LivenessState* state)
{
    if (element == nullptr)
        return;
    const bool values = HasClassFlag(element, ClassFlag::ValueType);
    const size_t elementSize = values ? size_t(Class::GetArrayElementSize(element)) : sizeof(TarvicObject*);
    const uint32_t length = Array::GetLength(array);
    uint8_t* data = Array::GetFirstElementAddress(array);
    for (uint32_t i = 0; i < length; ++i)
    {
        uint8_t* slot = data + size_t(i) * elementSize;
        if (values)
            TraverseLivenessFields(slot, true, element, state);
        else
            Liveness::AddProcessed(LivenessReferenceAt(slot), state);
        if ((i + 1) % kLivenessArrayDrainInterval == 0)
            DrainLivenessPending(state);
    }
}

void TraverseLivenessObject(TarvicObject* object, LivenessState* state)
{
    TarvicClass* klass = LivenessClassOf(object);
    // Only a root can get here without references; an array's flag says
    // whether its elements hold any.
    if (!HasClassFlag(klass, ClassFlag::HasReferences))
        return;
    const uintptr_t descriptor = reinterpret_cast<uintptr_t>(klass->gcDescriptor);
    if ((descriptor & kLivenessDescriptorTagBits) == kLivenessBitmapTag)
    {
        auto* words = reinterpret_cast<const uint8_t*>(object);
        for (uint64_t bits = descriptor & ~uint64_t(kLivenessDescriptorTagBits); bits != 0;)
        {
            const int word = std::countl_zero(bits);
            bits &= ~(uint64_t(1) << (63 - word));
            Liveness::AddProcessed(LivenessReferenceAt(words + size_t(word) * sizeof(void*)), state);
        }
    }
    else if (klass->rank != 0)
        TraverseLivenessArray(reinterpret_cast<TarvicArray*>(object), klass->elementClass, state);
    else
        TraverseLivenessFields(reinterpret_cast<uint8_t*>(object), false, klass, state);
}

void ReportLiveness(LivenessState* state)
{
    if (state->report == nullptr)
        return;
    // On the stack: nothing may be allocated while the world is stopped.
    TarvicObject* batch[Liveness::kReportBatchSize];
    int32_t batchCount = 0;
    for (size_t i = state->firstReported; i < state->processed.count; ++i)
    {
        TarvicObject* object = state->processed.items[i];
        if (!MatchesLivenessFilter(LivenessClassOf(object), state->filter))
            continue;
        batch[batchCount++] = object;
        if (batchCount == Liveness::kReportBatchSize)
        {
            state->report(batch, batchCount, state->userData);
            batchCount = 0;
        }
    }
    if (batchCount != 0)
        state->report(batch, batchCount, state->userData);
}

void BeginLivenessWalk(LivenessState* state)
{
    state->firstReported = state->processed.count;
    state->pending.count = 0;
}
} // namespace

LivenessState* Liveness::Begin(TarvicClass* filter, int32_t maxCount, LivenessReportCallback report, void* userData,
                               LivenessWorldCallback worldStarted, LivenessWorldCallback worldStopping)
{
    if (filter != nullptr)
        Class::SetupTypeHierarchy(filter);
    const size_t count = std::max(size_t(std::max(maxCount, 0)), kLivenessMinimumCount);
    auto* state = new LivenessState{};
    MakeLivenessList(state->processed, count * 4);
    MakeLivenessList(state->pending, count);
    state->filter = filter;
    state->userData = userData;
    state->report = report;
    state->worldStarted = worldStarted;
    state->worldStopping = worldStopping;
    StopWorldForLiveness(state);
    return state;
}

void Liveness::AddProcessed(TarvicObject* object, LivenessState* state)
{
    if (object == nullptr || IsLivenessMarked(object))
        return;
    TarvicClass* klass = LivenessClassOf(object);
    const bool hasReferences = HasClassFlag(klass, ClassFlag::HasReferences);
    // Such an object can neither be reported nor lead further.
    if (!hasReferences && !MatchesLivenessFilter(klass, state->filter))
        return;
    PushLiveness(state, state->processed, object);
    SetLivenessMark(object, true);
    if (hasReferences)
        PushLiveness(state, state->pending, object);
}

void Liveness::FromRoot(TarvicObject* root, LivenessState* state)
{
    BeginLivenessWalk(state);
    PushLiveness(state, state->pending, root);
    DrainLivenessPending(state);
    ReportLiveness(state);
}

void Liveness::FromStatics(LivenessState* state)
{
    BeginLivenessWalk(state);
    const std::vector<TarvicClass*>& classes = Class::GetStaticClassList();
    // By index: a growth lets other threads append classes meanwhile.
    for (size_t c = 0; c < classes.size(); ++c)
    {
        TarvicClass* klass = classes[c];
        if (klass->image == g_CoreClasses.corlib || !HasClassFlag(klass, ClassFlag::SizeInited))
            continue;
        auto* block = static_cast<uint8_t*>(LoadPublished(klass->staticFields));
        const TarvicFieldInfo* fields = LoadPublished(klass->fields);
        for (uint16_t i = 0; block != nullptr && fields != nullptr && i < klass->fieldCount; ++i)
        {
            const TarvicFieldInfo& field = fields[i];
            if ((field.type->attrs & kFieldAttributeStatic) != 0 && (field.type->attrs & kFieldAttributeLiteral) == 0 && field.offset != -1)
                AddLivenessField(block, field, state);
        }
    }
    DrainLivenessPending(state);
    ReportLiveness(state);
}

void Liveness::End(LivenessState* state)
{
    SetLivenessMarks(state, false);
    StartWorldAfterLiveness(state);
    gc::GarbageCollector::FreeFixed(state->processed.items);
    gc::GarbageCollector::FreeFixed(state->pending.items);
    delete state;
}
} // namespace tarvic::vm
