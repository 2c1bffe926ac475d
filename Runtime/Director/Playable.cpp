/*
 * Keeps the connections of playables in pooled nodes, runs their script callbacks, and links,
 * unlinks and destroys the graph they form. A playable takes a node in Init, trades it for a
 * larger one when its inputs outgrow it, and gives it back in its destructor, so the pool has to
 * outlive the playables. Time and play state are pushed recursively from a playable to its inputs,
 * while frame processing reaches each playable through the visitor at the end. Destroy only
 * unlinks and queues; the director manager does the deletion later.
 */
#include "Runtime/Director/Playable.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/AtomicStack.h"

// ---- Node pool --------------------------------------------------------------

namespace
{
constexpr float kPlayableNodeGrowthFactor = 1.0f;

// One free list and two counters per size class. The refill flag is shared by the classes, so
// Refill looks at each of them when it is set.
struct PlayableNodePoolState
{
    AtomicStack* free[PlayableNode::kSizeClassCount] = {};
    std::atomic<int32_t> allocated[PlayableNode::kSizeClassCount] = {};
    std::atomic<int32_t> inUse[PlayableNode::kSizeClassCount] = {};
    std::atomic<uint32_t> refillRequested{0};
    bool created = false;
};
PlayableNodePoolState s_PlayableNodePool;

// Reserves both lists up front, so connections within the class capacity need no further
// allocation. The caller does the counting.
PlayableNode* MakePlayableNode(int32_t sizeClass)
{
    auto* node = KORVA_NEW(PlayableNode, MemLabel::Director);
    node->sizeClass = sizeClass;
    node->inputs.reserve(static_cast<size_t>(PlayableNode::CapacityOf(sizeClass)));
    node->outputs.reserve(static_cast<size_t>(PlayableNode::CapacityOf(sizeClass)));
    return node;
}

void PushFreePlayableNode(PlayableNode* node)
{
    s_PlayableNodePool.free[node->sizeClass]->Push(node);
}

// Raises the flag only; the new nodes are made when Refill next runs.
void RequestPlayableNodeRefill()
{
    uint32_t expected = s_PlayableNodePool.refillRequested.load();
    while (!s_PlayableNodePool.refillRequested.compare_exchange_weak(expected, 1u))
    {
    }
}
} // namespace

void PlayableNodePool::Create()
{
    KORVA_ASSERT(!s_PlayableNodePool.created);
    for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
    {
        // The stack is built in separately aligned storage, which is why Destroy calls the
        // destructor by hand and then frees the memory.
        void* storage = KORVA_MALLOC_ALIGNED(MemLabel::Director, sizeof(AtomicStack), alignof(AtomicStack));
        s_PlayableNodePool.free[n] = new (storage) AtomicStack();
        s_PlayableNodePool.allocated[n] = 0;
        s_PlayableNodePool.inUse[n] = 0;
    }
    s_PlayableNodePool.refillRequested = 0;
    s_PlayableNodePool.created = true;
}

// Deletes only the nodes on the free lists. Lent nodes must be back before this, because a later
// Release would push onto a list that is gone.
void PlayableNodePool::Destroy()
{
    if (!s_PlayableNodePool.created)
        return;
    for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
    {
        while (AtomicNode* free = s_PlayableNodePool.free[n]->Pop())
            KORVA_DELETE(static_cast<PlayableNode*>(free), MemLabel::Director);
        s_PlayableNodePool.free[n]->~AtomicStack();
        KORVA_FREE(MemLabel::Director, s_PlayableNodePool.free[n]);
        s_PlayableNodePool.free[n] = nullptr;
    }
    s_PlayableNodePool.created = false;
}

bool PlayableNodePool::IsCreated()
{
    return s_PlayableNodePool.created;
}

// Never returns an empty result for lack of free nodes: when the list is empty it makes a node on
// the spot and asks for a refill, so that later calls find one ready.
PlayableNode* PlayableNodePool::Acquire(int32_t sizeClass)
{
    KORVA_ASSERT(s_PlayableNodePool.created && sizeClass >= 0 && sizeClass < PlayableNode::kSizeClassCount);
    PlayableNode* node = static_cast<PlayableNode*>(s_PlayableNodePool.free[sizeClass]->Pop());
    if (node != nullptr)
    {
        s_PlayableNodePool.inUse[sizeClass].fetch_add(1);
    }
    else
    {
        node = MakePlayableNode(sizeClass);
        s_PlayableNodePool.allocated[sizeClass].fetch_add(1);
        s_PlayableNodePool.inUse[sizeClass].fetch_add(1);
        RequestPlayableNodeRefill();
    }
    // Release leaves the old connections in the node, so they are dropped here before the next
    // owner sees them.
    node->inputs.clear();
    node->outputs.clear();
    return node;
}

// Returns the node to use from now on, which may not be the one passed in; the caller must store
// the result.
PlayableNode* PlayableNodePool::Grow(PlayableNode* node)
{
    // There is no larger class to move to, so the last class doubles its lists in place. The node
    // keeps its class and later returns to the same free list.
    if (node->sizeClass == PlayableNode::kSizeClassCount - 1)
    {
        node->inputs.reserve(node->inputs.capacity() * 2);
        node->outputs.reserve(node->outputs.capacity() * 2);
        return node;
    }
    PlayableNode* grown = Acquire(node->sizeClass + 1);
    grown->inputs.assign(node->inputs.begin(), node->inputs.end());
    grown->outputs.assign(node->outputs.begin(), node->outputs.end());
    // The copy must be finished by now: once released, the node can be handed out again and
    // cleared.
    Release(node);
    return grown;
}

void PlayableNodePool::Release(PlayableNode* node)
{
    s_PlayableNodePool.inUse[node->sizeClass].fetch_sub(1);
    PushFreePlayableNode(node);
}

// Adds nodes to the classes that have been used and have run dry. With a growth factor of 1, a
// class with 8 nodes allocated and none free gets 8 more, making 16; a class that was never used,
// or still has a free node, gets none.
void PlayableNodePool::Refill()
{
    if (!s_PlayableNodePool.created || s_PlayableNodePool.refillRequested.load() == 0)
        return;
    for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
    {
        // Read once before the loop, which raises the same counter, so the number of new nodes
        // stays fixed.
        const int32_t allocated = s_PlayableNodePool.allocated[n].load();
        if (allocated < 1 || !s_PlayableNodePool.free[n]->IsEmpty())
            continue;
        const auto count = static_cast<int32_t>(static_cast<float>(allocated) * kPlayableNodeGrowthFactor);
        for (int32_t i = 0; i < count; ++i)
        {
            s_PlayableNodePool.allocated[n].fetch_add(1);
            PushFreePlayableNode(MakePlayableNode(n));
        }
    }
    s_PlayableNodePool.refillRequested = 0;
}

int32_t PlayableNodePool::GetAllocatedCount(int32_t sizeClass)
{
    return s_PlayableNodePool.allocated[sizeClass].load();
}

int32_t PlayableNodePool::GetInUseCount(int32_t sizeClass)
{
    return s_PlayableNodePool.inUse[sizeClass].load();
}

// With 16 nodes allocated and 5 lent the result is 11. The two counters are read separately and
// change just before a node is pushed, so while other threads use the pool the result is only a
// snapshot.
int32_t PlayableNodePool::GetFreeCount(int32_t sizeClass)
{
    // Every node of a class is either lent or on its free list.
    return s_PlayableNodePool.allocated[sizeClass].load() - s_PlayableNodePool.inUse[sizeClass].load();
}

bool PlayableNodePool::IsRefillRequested()
{
    return s_PlayableNodePool.refillRequested.load() != 0;
}

// ---- Playable ---------------------------------------------------------------

namespace
{
// Errors without object context or file, as the engine logs its own.
void LogPlayableError(const EngineString& message, int32_t line)
{
    LogMessage(message, 0, "", line, kLogModeError);
}

// Calls one of the five script callbacks; an exception is logged.
void InvokePlayableCallback(ScriptingInvocation& invocation)
{
    // The exception stops here and callers are not told of it, so a throwing script does not keep
    // SetTime or SetPlayState from going on to the inputs.
    ScriptingExceptionPtr exception = nullptr;
    invocation.SetLogException(true);
    invocation.Invoke(&exception);
}

// The player data is not part of the struct; ProcessFrame passes it as a second argument.
ManagedFrameData ToManagedFrameData(const FrameData& frameData)
{
    return {static_cast<int32_t>(frameData.m_UpdateId), frameData.m_Time, frameData.m_LastTime, frameData.m_TimeScale};
}
} // namespace

Playable::~Playable()
{
    // The node is null when Init never ran.
    if (m_Node != nullptr)
    {
        PlayableNodePool::Release(m_Node);
        m_Node = nullptr;
    }
}

// Must run before the connection methods, which use the node without checking it. With a null
// class the playable has no script object and its callbacks index stays unresolved.
void Playable::Init(ScriptingClassPtr klass, uint32_t passThrough)
{
    m_ScriptObject = nullptr;
    m_PlayState = kPlayStatePlaying;
    m_PassThrough = passThrough;
    m_HandleRecord = nullptr;
    m_ScriptCallbacksIndex = kCallbacksUnresolved;
    m_ScriptObjectHandle = kNoScriptingGCHandle;
    m_Duration = 0.0;
    m_ApiRestrictions = 0;
    m_Flags = 0;
    if (m_Node == nullptr)
        m_Node = PlayableNodePool::Acquire(0);
    // Each playable starts with one unconnected output, the port 0 that a port of -1 stands for in
    // SetOutputConnection. Without it, Connect would refuse this playable as a source.
    m_Node->outputs.push_back({0, nullptr});
    if (klass == nullptr)
        return;
    m_ScriptObject = scripting_object_new(klass);
    if (m_ScriptObject == nullptr)
        return;
    // The handle keeps the script object alive for the garbage collector, since the raw pointer
    // beside it does not. OnDestroy frees it.
    m_ScriptObjectHandle = scripting_gchandle_new(m_ScriptObject);
    m_ScriptCallbacksIndex = GetDirectorManager().GetScriptCallbacksIndex(klass);
}

// The record is acquired on the first call and reused afterwards, so handles taken from one
// playable share it. The version is copied into the handle, so a later change of the record's
// version can be told from it.
PlayableHandle Playable::GetHandle()
{
    if (m_HandleRecord == nullptr)
    {
        m_HandleRecord = DirectorManager::AcquireHandleRecord();
        m_HandleRecord->playable = this;
    }
    return {m_HandleRecord, m_HandleRecord->version};
}

// Gives null when the manager is gone, which callers treat as having no callback.
ScriptingMethodPtr Playable::ResolvedScriptCallback(int32_t slot) const
{
    const DirectorManager* manager = GetDirectorManagerPtr();
    return manager != nullptr ? manager->GetScriptCallbacks(m_ScriptCallbacksIndex)[slot] : nullptr;
}

void Playable::InvokePrepareFrame(const FrameData& frameData)
{
    // The slot number is declared in two classes; this stops the build if they drift apart.
    static_assert(kPrepareFrameSlot == DirectorManager::kPrepareFrame);
    ScriptingMethodPtr method = ScriptCallback(kPrepareFrameSlot);
    ManagedFrameData managed = ToManagedFrameData(frameData);
    ScriptingInvocation invocation(m_ScriptObject, method);
    invocation.AddStruct(&managed);
    InvokePlayableCallback(invocation);
}

void Playable::SetDuration(double duration)
{
    m_Duration = duration;
}

double Playable::GetDuration() const
{
    return m_Duration;
}

// Calls this playable's script first and then its inputs, depth first. A source connected to two
// inputs is reached twice and gets the callback twice.
void Playable::SetTime(double time)
{
    if (ScriptingMethodPtr method = ScriptCallback(DirectorManager::kOnSetTime))
    {
        ScriptingInvocation invocation(m_ScriptObject, method);
        // The script receives a float, so large times lose precision: 16777217.0 arrives as
        // 16777216. The inputs still get the full double.
        invocation.AddFloat(static_cast<float>(time));
        InvokePlayableCallback(invocation);
    }
    for (const PlayableInput& input : m_Node->inputs)
        if (input.source != nullptr)
            input.source->SetTime(time);
}

// The base playable keeps no time of its own; SetTime above only forwards the value.
double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(uint32_t state)
{
    // Stored before the callback, so code that the script reaches already sees the new state.
    m_PlayState = state;
    if (ScriptingMethodPtr method = ScriptCallback(DirectorManager::kOnSetPlayState))
    {
        ScriptingInvocation invocation(m_ScriptObject, method);
        invocation.AddEnum(static_cast<int32_t>(state));
        InvokePlayableCallback(invocation);
    }
    for (const PlayableInput& input : m_Node->inputs)
        if (input.source != nullptr)
            input.source->SetPlayState(state);
}

void Playable::BroadcastToInputs(void* first, void* second)
{
    for (const PlayableInput& input : m_Node->inputs)
        if (input.source != nullptr)
            input.source->BroadcastToInputs(first, second);
}

void Playable::ProcessFrame(int32_t /*outputPort*/, const FrameData& frameData, DirectorPlayer* /*player*/, void* /*extra*/)
{
    // Covers a playable that has a script object but whose index was never looked up. The result
    // is kept, so the lookup is not repeated once it has given a resolved index.
    if (m_ScriptCallbacksIndex == kCallbacksUnresolved && m_ScriptObject != nullptr)
        m_ScriptCallbacksIndex = GetDirectorManager().GetScriptCallbacksIndex(scripting_object_get_class(m_ScriptObject));
    ScriptingMethodPtr method = ScriptCallback(DirectorManager::kProcessFrame);
    if (method == nullptr)
        return;
    ManagedFrameData managed = ToManagedFrameData(frameData);
    ScriptingInvocation invocation(m_ScriptObject, method);
    invocation.AddStruct(&managed);
    invocation.AddObject(frameData.m_PlayerData);
    InvokePlayableCallback(invocation);
}

ScriptingClassPtr Playable::GetScriptClass() const
{
    if (m_ScriptObject != nullptr)
        return scripting_object_get_class(m_ScriptObject);
    return GetCommonScriptingClasses().playable;
}

// Compares for the exact class: a playable of a derived class does not match its base.
bool Playable::IsOfScriptClass(ScriptingClassPtr klass) const
{
    return GetScriptClass() == klass;
}

void Playable::OnDestroy()
{
    // The script is called while the handle still holds its object; after the free below the
    // object may be collected.
    if (ScriptingMethodPtr method = ScriptCallback(DirectorManager::kOnDestroy))
    {
        ScriptingInvocation invocation(m_ScriptObject, method);
        InvokePlayableCallback(invocation);
    }
    if (m_ScriptObjectHandle != kNoScriptingGCHandle)
    {
        scripting_gchandle_free(m_ScriptObjectHandle);
        m_ScriptObjectHandle = kNoScriptingGCHandle;
    }
}

// A port of -1 appends an input of weight 1, and a null source then makes an empty slot. Any other
// port must already exist, and replacing its source keeps its weight.
bool Playable::SetInputConnection(Playable* source, int32_t port)
{
    dynamic_array<PlayableInput>& inputs = m_Node->inputs;
    if (port == -1)
    {
        // Grows one step early: with a capacity of 4, the fourth input already triggers it, since
        // 3 + 1 >= 4.
        if (inputs.size() + 1 >= inputs.capacity())
            m_Node = PlayableNodePool::Grow(m_Node);
        // Goes through m_Node again because Grow may have moved the lists to another node, leaving
        // the local reference on the released one.
        m_Node->inputs.push_back({1.0f, source});
        return true;
    }
    if (port < 0 || port >= static_cast<int32_t>(inputs.size()))
        return false;
    inputs[static_cast<size_t>(port)].source = source;
    return true;
}

bool Playable::SetOutputConnection(Playable* target, int32_t port)
{
    const int32_t p = port == -1 ? 0 : port;
    if (p < 0 || p >= GetOutputCount())
    {
        LogPlayableError("attempting to explicitely set an output connection to a non-existing port", __LINE__);
        return false;
    }
    PlayableOutput& output = m_Node->outputs[static_cast<size_t>(p)];
    // An output feeds one target at most, so an occupied one is refused rather than redirected.
    if (output.target != nullptr)
    {
        LogPlayableError(
            Format("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", p),
            __LINE__);
        return false;
    }
    output.target = target;
    return true;
}

// Sets the output side first, as that side can refuse an occupied port, then the input side. A
// null target counts as success and changes nothing; a null source only touches the target's
// input.
bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (target == nullptr)
        return true;
    if (source != nullptr && !source->SetOutputConnection(target, sourceOutputPort))
        return false;
    if (target->SetInputConnection(source, targetInputPort))
        return true;
    // Takes the output back so that a failed call leaves no half connection. For example, input
    // port 2 on a target with two inputs fails after the output was already set.
    if (source != nullptr)
        source->m_Node->outputs[static_cast<size_t>(sourceOutputPort == -1 ? 0 : sourceOutputPort)].target = nullptr;
    return false;
}

void Playable::Disconnect(Playable& target, int32_t inputPort)
{
    // The unsigned comparison also rejects negative ports, as -1 becomes 4294967295.
    if (static_cast<uint32_t>(inputPort) >= static_cast<uint32_t>(target.GetInputCount()))
    {
        LogPlayableError(Format("Attempt to disconnect invalid input (%d)", inputPort), __LINE__);
        return;
    }
    PlayableInput& input = target.m_Node->inputs[static_cast<size_t>(inputPort)];
    if (input.source != nullptr && input.source->GetOutputCount() >= 1)
        input.source->m_Node->outputs[0].target = nullptr;
    // The slot is emptied, not removed, so the other inputs keep their port numbers.
    input.source = nullptr;
}

// Destroys the playable and, recursively, everything that feeds it. Sources are queued before the
// playable they feed.
void Playable::Destroy(Playable* playable)
{
    if (playable == nullptr || playable->IsDestroying())
        return;
    // Set before the recursion, so a playable reached again through a second path or a cycle
    // returns at once and is queued only once.
    playable->m_Flags |= kFlagDestroying;
    // A target that stays must not keep naming this playable once it is freed.
    for (PlayableOutput& output : playable->m_Node->outputs)
    {
        Playable* target = output.target;
        if (target == nullptr || target->IsDestroying())
            continue;
        for (PlayableInput& input : target->m_Node->inputs)
            if (input.source == playable)
                input.source = nullptr;
        output.target = nullptr;
    }
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
    {
        Playable* source = playable->GetInput(i);
        if (source == nullptr)
            continue;
        // Unlinking leaves the input count unchanged, so the index stays valid while the loop
        // runs.
        Disconnect(*playable, i);
        Destroy(source);
    }
    // Deletion waits for the manager because its phase lists hold plain pointers to playables.
    DirectorManager::QueuePlayableForDelete(*playable);
}

// Wraps the playable in a new script object of exactly its own class. Returns null when the class
// differs, the object cannot be made or its constructor throws.
ScriptingObjectPtr Playable::CastTo(Playable& playable, ScriptingClassPtr klass)
{
    if (!playable.IsOfScriptClass(klass))
        return nullptr;
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    const PlayableHandle handle = playable.GetHandle();
    if (scripting_class_is_valuetype(klass))
    {
        // A boxed value type: the handle is its first two fields.
        std::memcpy(scripting_object_unbox(object), &handle, sizeof(handle));
    }
    else if (ScriptingMethodPtr setHandle = scripting_class_get_method_from_name(klass, "SetHandle", -1))
    {
        // SetHandle(int version, IntPtr record).
        ScriptingInvocation invocation(object, setHandle);
        invocation.AddInt(static_cast<int32_t>(handle.version));
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(handle.record));
        InvokePlayableCallback(invocation);
    }
    ScriptingExceptionPtr exception = nullptr;
    // The constructor runs after the handle has been written, so it can already use it.
    scripting_runtime_object_init_exception(object, &exception);
    return exception == nullptr ? object : nullptr;
}

// Silently ignores a negative weight or a port that does not exist.
void Playable::SetInputWeight(int32_t port, float weight)
{
    if (weight < 0.0f || static_cast<uint32_t>(port) >= static_cast<uint32_t>(GetInputCount()))
        return;
    m_Node->inputs[static_cast<size_t>(port)].weight = weight;
}

float Playable::GetInputWeight(int32_t port) const
{
    if (static_cast<uint32_t>(port) >= static_cast<uint32_t>(GetInputCount()))
        return -1.0f;
    return m_Node->inputs[static_cast<size_t>(port)].weight;
}

// ---- Graph walk -------------------------------------------------------------

void PlayableGraphVisitor::Traverse(PlayableGraphVisitor& visitor, void* userData, Playable* playable, Playable* parent, void* first,
                                    void* second, void* third, float weight)
{
    // Adapts the plain function pointer to the walk's callable. The three extra pointers are
    // passed on untouched, so their meaning is agreed between the caller and its callback.
    const Callback callback = visitor.callback;
    Walk(visitor, playable, parent, weight,
         [=](Playable& reached, Playable* reachedParent) { callback(userData, reached, reachedParent, first, second, third); });
}

// Doubles the walk's frame stack when it is full. The caller must go on with the returned pointer,
// since the frames may have moved, and with the updated capacity.
PlayableWalkDetail::Frame* PlayableWalkDetail::Spill(Frame* frames, size_t& capacity, dynamic_array<Frame>& spilled)
{
    // The first time, the frames still lie outside the array and have to be copied in; later the
    // resize itself carries them over. Starting from a capacity of 32, the first call copies 32
    // frames into 64 slots and the next one grows to 128.
    if (frames != spilled.data())
    {
        spilled.resize(capacity * 2);
        std::memcpy(spilled.data(), frames, capacity * sizeof(Frame));
    }
    else
    {
        spilled.resize(capacity * 2);
    }
    capacity *= 2;
    return spilled.data();
}
