#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Threads/AtomicNode.h"

class DirectorPlayer;
class Playable;

// The per-frame timing record of a bound graph, owned by its play record and
// handed to every prepare and process step of the graph.
struct FrameData
{
    // Bit 0 of m_Flags: the graph under the bound playable changed this frame.
    static constexpr uint32_t kGraphChanged = 1u << 0;

    uint32_t m_UpdateId = 0;
    double m_Time = 0.0;
    double m_LastTime = 0.0;
    float m_TimeScale = 0.0f;
    uint32_t m_Flags = 0;
    ScriptingObjectPtr m_PlayerData = nullptr;
};

// FrameData as a script's callbacks receive it; the field order and types are
// the managed structure's.
struct ManagedFrameData
{
    int32_t updateId;
    double time;
    double lastTime;
    float timeScale;
};

// One input port: its weight and the playable connected to it (null: empty).
struct PlayableInput
{
    float weight;
    Playable* source;
};

// One output port: a word kept for the layout, and the playable it feeds
// (null: free).
struct PlayableOutput
{
    uint32_t unused;
    Playable* target;
};

// The ports of one playable, pooled in five size classes: a node of class n
// has room for 4 << n entries in each array. The pool owns it and lends it to
// one playable at a time.
struct PlayableNode : AtomicNode
{
    static constexpr int32_t kSizeClassCount = 5;
    static constexpr int32_t CapacityOf(int32_t sizeClass) { return 4 << sizeClass; }

    dynamic_array<PlayableInput> inputs{MemLabel::DynamicArray};
    dynamic_array<PlayableOutput> outputs{MemLabel::DynamicArray};
    int32_t sizeClass = 0;
};

// The one pool of port nodes. Any thread may acquire and release; the
// counters change with atomic adds and the refill request with a
// compare-and-swap. The refill and Create/Destroy run on the main thread.
// Nodes and the bookkeeping are under the label Director.
namespace PlayableNodePool
{
void Create();
// Frees the free nodes and the free lists; nodes still lent are the
// playables' (each returns its own).
void Destroy();
bool IsCreated();

// A node of the class with both arrays empty.
PlayableNode* Acquire(int32_t sizeClass);
// The node for one more input: the next class with both arrays copied (the old
// node goes back to its free list), or class 4 doubled in place.
PlayableNode* Grow(PlayableNode* node);
void Release(PlayableNode* node);
// Once a frame: a class whose free list ran empty gets as many new nodes as it
// has in all. Only when a new node was made since the last refill.
void Refill();

int32_t GetAllocatedCount(int32_t sizeClass);
int32_t GetInUseCount(int32_t sizeClass);
int32_t GetFreeCount(int32_t sizeClass);
bool IsRefillRequested();
} // namespace PlayableNodePool

// A node of a playable graph: input ports with weights and the one output
// port, port 0. Graph editing runs on the main thread; a graph whose playables
// all may run in jobs is prepared on a job worker.
class Playable
{
public:
    // m_ApiRestrictions bits: what the managed API may not do to the playable.
    static constexpr uint32_t kCannotChangeInputs = 1u << 0;
    static constexpr uint32_t kCannotSetWeights = 1u << 1;
    static constexpr uint32_t kCannotDestroy = 1u << 2;
    // The play state the graph walk treats as playing.
    static constexpr uint32_t kPlayStatePlaying = 1;
    // m_ScriptCallbacksIndex: not resolved yet; the class has none of the five.
    static constexpr int16_t kCallbacksUnresolved = 0;
    static constexpr int16_t kNoCallbacks = -1;

    Playable() = default;
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Returns the node to the pool.
    virtual ~Playable();
    // True while no managed counterpart has resolved callbacks. Inline, as
    // are the play state and the check before a script's PrepareFrame: every
    // playable of every walk asks, and the compiler can then skip the calls of
    // these base versions.
    virtual bool CanRunInJobs() const { return m_ScriptCallbacksIndex == kCallbacksUnresolved; }
    virtual void PrepareFrame(const FrameData& frameData, Playable* /*parent*/)
    {
        if (ScriptCallback(kPrepareFrameSlot) != nullptr)
            InvokePrepareFrame(frameData);
    }
    virtual void SetDuration(double duration);
    virtual double GetDuration() const;
    // Script "OnSetTime", then every connected input.
    virtual void SetTime(double time);
    virtual double GetTime() const;
    // Stores the state, script "OnSetPlayState", then every connected input.
    virtual void SetPlayState(uint32_t state);
    virtual uint32_t GetPlayState() const { return m_PlayState; }
    // Forwards to every connected input; nothing calls it.
    virtual void BroadcastToInputs(void* first, void* second);
    virtual void ProcessFrame(int32_t outputPort, const FrameData& frameData, DirectorPlayer* player, void* extra);
    // The class of the managed counterpart; without one, the managed Playable.
    virtual ScriptingClassPtr GetScriptClass() const;
    virtual bool IsOfScriptClass(ScriptingClassPtr klass) const;
    // Script "OnDestroy", then lets the managed counterpart go.
    virtual void OnDestroy();
    // Port -1 appends an input of weight 1; a port below the count is
    // overwritten; any other port answers false without a message.
    virtual bool SetInputConnection(Playable* source, int32_t port);
    // Port -1 means 0. Logs and answers false for any other port and for a
    // taken port; a taken port is not freed through here, even with null.
    virtual bool SetOutputConnection(Playable* target, int32_t port);

    // With a class, makes its managed counterpart without running its
    // constructor and resolves its callbacks.
    void Init(ScriptingClassPtr klass, uint32_t passThrough);
    // Attaches a handle record on the first call.
    PlayableHandle GetHandle();
    PlayableHandleRecord* GetHandleRecord() const { return m_HandleRecord; }

    // Sets the source's output and the target's input; undoes the output when
    // the input is refused. A null target changes nothing and answers true.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // Empties the input port and frees its source's output; the count and the
    // weight stay.
    static void Disconnect(Playable& target, int32_t inputPort);
    // Destroys the playable and its input subtree: the director manager deletes
    // them at its next phase run.
    static void Destroy(Playable* playable);
    // A managed object of the class holding the playable's handle, or null
    // when the playable is not of that class.
    static ScriptingObjectPtr CastTo(Playable& playable, ScriptingClassPtr klass);

    // Ignores negative weights and ports outside the inputs.
    void SetInputWeight(int32_t port, float weight);
    // -1 for a port outside the inputs.
    float GetInputWeight(int32_t port) const;

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Node->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Node->outputs.size()); }
    // The playable at a port below the count; null for an empty port.
    Playable* GetInput(int32_t port) const { return m_Node->inputs[static_cast<size_t>(port)].source; }
    Playable* GetOutput(int32_t port) const { return m_Node->outputs[static_cast<size_t>(port)].target; }
    const PlayableNode* GetNode() const { return m_Node; }

    uint32_t GetPassThrough() const { return m_PassThrough; }
    uint32_t GetApiRestrictions() const { return m_ApiRestrictions; }
    void SetApiRestrictions(uint32_t restrictions) { m_ApiRestrictions = restrictions; }
    bool IsDestroying() const { return (m_Flags & kFlagDestroying) != 0; }
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    int16_t GetScriptCallbacksIndex() const { return m_ScriptCallbacksIndex; }

protected:
    // Stores the play state without telling the inputs or the script.
    void StorePlayState(uint32_t state) { m_PlayState = state; }

private:
    static constexpr uint16_t kFlagDestroying = 1u << 0;
    // The table slot of "PrepareFrame".
    static constexpr int32_t kPrepareFrameSlot = 0;
    friend class DirectorManager;

    // The method of a callback slot (0 to 4) of the resolved entry, or null.
    // Inline: every native playable of a walk asks.
    ScriptingMethodPtr ScriptCallback(int32_t slot) const
    {
        return m_ScriptCallbacksIndex < 1 || m_ScriptObject == nullptr ? nullptr : ResolvedScriptCallback(slot);
    }
    ScriptingMethodPtr ResolvedScriptCallback(int32_t slot) const;
    void InvokePrepareFrame(const FrameData& frameData);

    ScriptingObjectPtr m_ScriptObject = nullptr;
    PlayableNode* m_Node = nullptr;
    uint32_t m_PlayState = kPlayStatePlaying;
    uint32_t m_PassThrough = 0;
    PlayableHandleRecord* m_HandleRecord = nullptr;
    int16_t m_ScriptCallbacksIndex = kCallbacksUnresolved;
    ScriptingGCHandle m_ScriptObjectHandle = kNoScriptingGCHandle;
    // Unset until SetDuration: 0.
    double m_Duration = 0.0;
    uint32_t m_ApiRestrictions = 0;
    uint16_t m_Flags = 0;
};

// A depth-first walk over a graph that calls the callback on every playable it
// reaches through a positive weight (the root always), once per path, and sums
// a hash of the reached ports on the way. Re-entrant: one visitor per walk.
struct PlayableGraphVisitor
{
    using Callback = void (*)(void* userData, Playable& playable, Playable* parent, void* first, void* second, void* third);

    // The multiplier of a port's hash term.
    static constexpr uint64_t kHashMultiplier = 0x106689D45497FDB5ull;

    Callback callback = nullptr;
    bool allJobSafe = true;
    uint64_t graphHash = 0;
    // Walk a playing input even at weight 0 (its callback still waits for a
    // positive weight product).
    bool followPlayingInputs = false;

    static void Traverse(PlayableGraphVisitor& visitor, void* userData, Playable* playable, Playable* parent, void* first, void* second,
                         void* third, float weight);
    // Traverse with the callback known to the compiler: visit (playable,
    // parent) is called where Traverse would call the callback. The engine's
    // own walks use it; their callbacks inline.
    template <class Visit>
    static void Walk(PlayableGraphVisitor& visitor, Playable* playable, Playable* parent, float weight, Visit&& visit);
};

namespace PlayableWalkDetail
{
// A playable of the walk's current path and the next of its ports to read.
struct Frame
{
    Playable* playable;
    size_t nextPort;
    float weight;
};

// The parents of the current playable live in a fixed array for the usual
// depths; a deeper path moves them to a temporary array. Returns where the
// frames are now, with room for twice the capacity.
Frame* Spill(Frame* frames, size_t& capacity, dynamic_array<Frame>& spilled);

inline uint64_t PortHash(const Playable* source, size_t port)
{
    const uint64_t term = reinterpret_cast<uintptr_t>(source) * PlayableGraphVisitor::kHashMultiplier;
    const uint32_t rotation = static_cast<uint32_t>((port + 1) % 64);
    return rotation == 0 ? term : (term << rotation) | (term >> (64 - rotation));
}
} // namespace PlayableWalkDetail

template <class Visit>
void PlayableGraphVisitor::Walk(PlayableGraphVisitor& visitor, Playable* playable, Playable* parent, float weight, Visit&& visit)
{
    if (playable == nullptr)
        return;
    if (parent == nullptr)
    {
        visitor.graphHash = 0;
        visitor.allJobSafe = playable->CanRunInJobs();
    }
    else if (visitor.allJobSafe)
    {
        visitor.allJobSafe = playable->CanRunInJobs();
    }
    if (weight > 0.0f)
        visit(*playable, parent);
    // The order of a recursion: a playable's ports are read after its
    // callback, one at a time, so a callback that edits the graph is seen where
    // a recursion would see it. The visitor's fields are written before each
    // callback, which may read them.
    const bool followPlayingInputs = visitor.followPlayingInputs;
    constexpr size_t kInlineDepth = 64;
    PlayableWalkDetail::Frame inlineFrames[kInlineDepth];
    dynamic_array<PlayableWalkDetail::Frame> spilled(MemLabel::TempAlloc);
    PlayableWalkDetail::Frame* parents = inlineFrames;
    size_t depth = 0;
    size_t capacity = kInlineDepth;
    PlayableWalkDetail::Frame current{playable, 0, weight};
    for (;;)
    {
        const PlayableNode* node = current.playable->GetNode();
        if (current.nextPort >= node->inputs.size())
        {
            if (depth == 0)
                break;
            current = parents[--depth];
            continue;
        }
        const size_t k = current.nextPort++;
        const PlayableInput input = node->inputs[k];
        if (input.source == nullptr)
            continue;
        visitor.graphHash ^= PlayableWalkDetail::PortHash(input.source, k);
        // The weight first: it spares the play-state call on most inputs.
        if (!(input.weight > 0.0f || (followPlayingInputs && input.source->GetPlayState() == Playable::kPlayStatePlaying)))
            continue;
        const float sourceWeight = input.weight * current.weight;
        if (visitor.allJobSafe)
            visitor.allJobSafe = input.source->CanRunInJobs();
        if (sourceWeight > 0.0f)
            visit(*input.source, current.playable);
        // Read after its callback, as the source's own step would: a source
        // without inputs has nothing more to walk.
        if (input.source->GetNode()->inputs.empty())
            continue;
        if (depth == capacity)
            parents = PlayableWalkDetail::Spill(parents, capacity, spilled);
        parents[depth++] = current;
        current = {input.source, 0, sourceWeight};
    }
}
