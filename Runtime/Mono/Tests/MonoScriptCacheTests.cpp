// The message-method cache of script classes over the EngineScripts program: the
// slot table, the fixed slots with their parameter, coroutine and signature
// rules, the registered engine messages, the kind codes, the execution order,
// sharing and release through the scripting manager's map, the class error
// texts, the RPC pass, and what every entry of the log carries.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using behaviour_testing::EngineClass;
using behaviour_testing::FixtureClass;
using behaviour_testing::Manager;

constexpr const char* kCacheNamespace = "Fixtures.Cache";

// Looks a fixture class up by name. The check is an EXPECT because gtest's ASSERT macros return
// without a value and so only fit void functions. After a failed lookup the caller still receives
// null, with the name already in the failure text.
ScriptingClassPtr CacheClass(const char* name)
{
    ScriptingClassPtr klass = FixtureClass(kCacheNamespace, name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// ---- The log ----------------------------------------------------------------

// One log entry as the stack-trace provider sees it: the log's only hook that
// is handed the entry's file, mode and instance ID (the identifier reaches no
// hook).
struct SeenLogEntry
{
    // Message and file are copied into std::string, so an entry stays readable after the logging
    // call has returned and its EngineString arguments are gone.
    std::string message;
    std::string file;
    // The flag word the entry was logged with. Builder errors are compared with
    // kScriptCacheErrorMode, the OnLevelWasLoaded entry with kLogWarning.
    uint32_t mode;
    int32_t instanceID;
};

// Guards s_Seen, which the provider appends to and CacheLog clears and copies.
std::mutex s_SeenMutex;
// Global because the provider is a plain function pointer that has no argument for handing in the
// collecting object. One CacheLog at a time can therefore use it, and each new one starts by
// emptying it.
std::vector<SeenLogEntry> s_Seen;

// Matches the stack-trace provider signature. The parameters left unnamed are not touched, so the
// provider only observes the entry and writes no trace text of its own.
void RecordSeenLogEntry(const EngineString& message, EngineString&, EngineString&, int32_t, EngineString& file, int32_t&, uint32_t mode,
                        int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(s_SeenMutex);
    s_Seen.push_back({message.c_str(), file.c_str(), mode, instanceID});
}

// The log captured while it lives: the entries' messages and types through
// LogCapture, their file, mode and instance ID through the provider. Puts the
// manager's managed stack-trace provider back afterwards.
class CacheLog
{
public:
    // The capture has to begin before the provider is replaced, so that the recorder is the last
    // one installed. Clearing s_Seen in between drops what an earlier CacheLog recorded. Errors
    // and warnings are the two severities these tests expect, so both get a stack-trace type under
    // which the provider is asked.
    CacheLog()
    {
        m_Capture.emplace();
        {
            std::lock_guard<std::mutex> lock(s_SeenMutex);
            s_Seen.clear();
        }
        SetStackTraceLogType(kLogTypeError, kStackTraceScriptOnly);
        SetStackTraceLogType(kLogTypeWarning, kStackTraceScriptOnly);
        SetStackTraceProvider(&RecordSeenLogEntry);
    }
    ~CacheLog()
    {
        // The capture's end clears the provider; the manager's goes back after it.
        m_Capture.reset();
        SetStackTraceProvider(&AppendManagedStackTraceToLog);
    }
    CacheLog(const CacheLog&) = delete;
    CacheLog& operator=(const CacheLog&) = delete;

    // Reads through LogCapture's static accessors, so the result belongs to the capture that is
    // running now. The object itself holds no messages.
    std::vector<std::string> Messages() const { return LogCapture::Messages(); }
    std::vector<LogCapture::Entry> Entries() const { return LogCapture::Entries(); }
    // Returns a copy taken under the lock. Callers can loop over it or index it without holding
    // the mutex, and entries logged afterwards do not show up in it.
    std::vector<SeenLogEntry> Seen() const
    {
        std::lock_guard<std::mutex> lock(s_SeenMutex);
        return s_Seen;
    }

private:
    // Optional so that the destructor can end the capture at a chosen moment. A plain member would
    // be destroyed after the destructor body, and its end would then clear the provider that the
    // body had just put back.
    std::optional<LogCapture> m_Capture;
};

// Every entry is a cache-builder error: mode 0x804, the cache's file, the context's instance ID.
void ExpectCacheErrors(const CacheLog& log, int32_t instanceID)
{
    // The provider saw each entry the capture did.
    EXPECT_EQ(log.Seen().size(), log.Entries().size());
    // With an empty log both loops run zero times and only the size comparison counts, so cases
    // that expect no error can call this function too.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.type, kLogTypeError) << entry.message;
    // The two logs are checked apart because neither holds everything: the captured entries give
    // the type, the provider's entries give mode, file and instance ID.
    for (const SeenLogEntry& seen : log.Seen())
    {
        SCOPED_TRACE(seen.message);
        EXPECT_EQ(seen.mode, kScriptCacheErrorMode);
        EXPECT_EQ(seen.file, "Runtime/Mono/MonoScriptCache");
        EXPECT_EQ(seen.instanceID, instanceID);
    }
}

// ---- Caches -----------------------------------------------------------------

// A cache built for the test alone (never registered), released at the end.
class BuiltCache
{
public:
    // The class lookup and its error messages happen inside this constructor. A CacheLog must
    // already be alive at that point or the messages are missed, which is why the tests declare
    // the log before the cache.
    BuiltCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder = 0)
        : m_Cache(BuildMonoScriptCache(klass, context, executionOrder))
    {
    }
    // A freshly built cache has a reference count of 1, its creation reference. Releasing that one
    // frees the cache, so no pointer taken from it may be used after this object ends.
    ~BuiltCache() { ReleaseMonoScriptCache(*m_Cache); }
    BuiltCache(const BuiltCache&) = delete;
    BuiltCache& operator=(const BuiltCache&) = delete;

    MonoScriptCache* operator->() const { return m_Cache; }
    MonoScriptCache& operator*() const { return *m_Cache; }

private:
    // Owns the single creation reference. Copying is deleted because two owners would release the
    // same reference twice.
    MonoScriptCache* m_Cache;
};

// The engine object whose instance ID the log entries carry.
class ContextObject
{
public:
    // The object is created per test and destroyed in the destructor, so it must be declared
    // before the log and the cache that refer to it. Reverse destruction order then ends it last.
    ContextObject() : m_Object(NewTestObject<TextAsset>()) {}
    ~ContextObject() { DestroySingleObject(m_Object); }
    ContextObject(const ContextObject&) = delete;
    ContextObject& operator=(const ContextObject&) = delete;

    Object* Get() const { return m_Object; }
    int32_t InstanceID() const { return m_Object->GetInstanceID(); }

private:
    Object* m_Object;
};

// Turns a message name into its index in a cache's methods array. The registered messages follow
// the fixed slots, so the message with handler index 4 sits at kScriptCacheFirstRegisteredMessage
// + 4.
int32_t RegisteredEntry(const char* message)
{
    const int32_t index = GetMessageHandler().GetMessageIndex(message);
    EXPECT_GE(index, 0) << message;
    return kScriptCacheFirstRegisteredMessage + index;
}

// Names the class that declares the method, not the class the cache was built for. That is how an
// inherited method is told from an overriding one: LateUpdate of UpdateDerived yields
// "UpdateBase". A null method gives "(none)", which keeps string comparisons and failure texts
// readable.
const char* DeclaringClassName(ScriptingMethodPtr method)
{
    return method.IsNull() ? "(none)" : scripting_class_get_name(scripting_method_get_class(method));
}

// ---- The slot table ---------------------------------------------------------

TEST(ScriptMessageTable, FixedSlotsHoldTheirNamesAndChecks)
{
    // One expected row of the table: the slot constant, the method name looked up for it, and the
    // function that judges the signature. A null check means the slot has no signature function.
    struct Slot
    {
        int32_t slot;
        const char* name;
        MessageSignatureCheck check;
    };
    // Rows must stay in slot order, since the loop below uses the row index as the slot number.
    // Start and Main are listed twice on purpose: the plain slot is left empty for a coroutine,
    // while the coroutine slot takes the method in either form.
    const Slot slots[] = {
        {kScriptMessageUpdate, "Update", nullptr},
        {kScriptMessageLateUpdate, "LateUpdate", nullptr},
        {kScriptMessageFixedUpdate, "FixedUpdate", nullptr},
        {kScriptMessageAwake, "Awake", nullptr},
        {kScriptMessageInternalAwake, "__internalAwake", nullptr},
        {kScriptMessageStart, "Start", nullptr},
        {kScriptMessageMain, "Main", nullptr},
        {kScriptMessageOnRenderObject, "OnRenderObject", nullptr},
        {kScriptMessageOnEnable, "OnEnable", nullptr},
        {kScriptMessageOnDisable, "OnDisable", nullptr},
        {kScriptMessageOnDisableInternal, "OnDisableINTERNAL", nullptr},
        {kScriptMessageCoroutineStart, "Start", nullptr},
        {kScriptMessageCoroutineMain, "Main", nullptr},
        {kScriptMessageOnRenderImage, "OnRenderImage", &CheckOnRenderImageSignature},
        {kScriptMessageOnDrawGizmos, "OnDrawGizmos", nullptr},
        {kScriptMessageOnGUI, "OnGUI", nullptr},
        {kScriptMessageOnValidate, "OnValidate", nullptr},
        {kScriptMessageOnSerializeNetworkView, "OnSerializeNetworkView", &CheckOnSerializeNetworkViewSignature},
        {kScriptMessageOnNetworkInstantiate, "OnNetworkInstantiate", &CheckOnNetworkInstantiateSignature},
        {kScriptMessageOnDestroy, "OnDestroy", nullptr},
        {kScriptMessageOnAudioFilterRead, "OnAudioFilterRead", &CheckOnAudioFilterReadSignature},
        {kScriptMessageOnDidApplyAnimationProperties, "OnDidApplyAnimationProperties", nullptr},
    };
    const ScriptMessageTable& table = GetScriptMessageTable();
    // 22 rows cover slots 0 to 21, which is exactly the range below kScriptMessageOnStateEnter. A
    // new fixed slot therefore needs a row here and moves the numbers checked further down.
    ASSERT_EQ(std::size(slots), 22u);
    for (size_t i = 0; i < std::size(slots); ++i)
    {
        SCOPED_TRACE(slots[i].name);
        // Pins the numeric value of each constant, because the methods array is indexed with it.
        // Inserting a slot in the middle of the enumeration fails here for the rows after it.
        EXPECT_EQ(slots[i].slot, static_cast<int32_t>(i));
        ASSERT_NE(table.slots[i].name, nullptr);
        EXPECT_STREQ(table.slots[i].name, slots[i].name);
        EXPECT_EQ(table.slots[i].check, slots[i].check);
    }
    // The state machine slots run from 22 to 28, seven in all, and the slot count is one past the
    // last of them.
    EXPECT_EQ(kScriptMessageOnStateEnter, 22);
    EXPECT_EQ(kScriptMessageOnStateMachineExit, 28);
    EXPECT_EQ(kScriptMessageSlotCount, 29);
    // The animation module's, entered when the engine's classes started.
    const char* const stateMachineMessages[] = {"OnStateEnter", "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                                                "OnStateIK",    "OnStateMachineEnter", "OnStateMachineExit"};
    // Subtracting the first state machine slot gives the position in the name list: slot 25 gives
    // 25 - 22 = 3, which is "OnStateMove".
    for (int32_t slot = kScriptMessageOnStateEnter; slot < kScriptMessageSlotCount; ++slot)
    {
        EXPECT_STREQ(table.slots[slot].name, stateMachineMessages[slot - kScriptMessageOnStateEnter]) << slot;
        // Only the presence of a check is tested here. What it accepts is covered by the tests
        // that build a cache for StateMachine.
        EXPECT_NE(table.slots[slot].check, nullptr) << slot;
    }
    EXPECT_STREQ(kOnLevelWasLoadedMessageName, "OnLevelWasLoaded");
    EXPECT_STREQ(kOnLevelWasLoadedDeprecationText,
                 "This message has been deprecated and will be removed in a later version of Korva.\n"
                 "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
}

// ---- Fixed slots ------------------------------------------------------------

struct FixedSlotCase
{
    const char* className;
    // Index into the methods array of the built cache. A class can have several rows, one for each
    // slot of interest, and a new cache is built for every row.
    int32_t slot;
    // The class whose method fills the slot; null for an empty slot.
    const char* filledBy;
    // The one error logged, if any.
    const char* error;
};

// Texts are compared character by character, and the two failure forms differ in one space. A
// wrong parameter count gives "Script error (Fx)", a wrong parameter type gives "Script
// error(ImageWrongClass)". The count is judged first, so a method with the wrong number of
// parameters gets only the count message.
const FixedSlotCase kFixedSlotCases[] = {
    // The derived method of a name beats the base's; static methods are skipped.
    {"UpdateDerived", kScriptMessageUpdate, "UpdateDerived", nullptr},
    {"UpdateDerived", kScriptMessageLateUpdate, "UpdateBase", nullptr},
    {"UpdateDerived", kScriptMessageFixedUpdate, "UpdateBase", nullptr},
    {"StaticUpdate", kScriptMessageUpdate, nullptr, nullptr},
    // Of one class's overloads the first listed counts.
    {"OverloadsFirstPlain", kScriptMessageUpdate, "OverloadsFirstPlain", nullptr},
    {"OverloadsFirstWithParameter", kScriptMessageUpdate, nullptr,
     "Script error (OverloadsFirstWithParameter): Update() can not take parameters."},
    // Coroutines.
    {"CoroutineStart", kScriptMessageStart, nullptr, nullptr},
    {"CoroutineStart", kScriptMessageMain, nullptr, nullptr},
    {"CoroutineStart", kScriptMessageCoroutineStart, "CoroutineStart", nullptr},
    {"CoroutineStart", kScriptMessageCoroutineMain, "CoroutineStart", nullptr},
    {"PlainStart", kScriptMessageStart, "PlainStart", nullptr},
    {"PlainStart", kScriptMessageCoroutineStart, "PlainStart", nullptr},
    {"PlainStart", kScriptMessageAwake, "PlainStart", nullptr},
    {"PlainStart", kScriptMessageOnGUI, "PlainStart", nullptr},
    {"PlainStart", kScriptMessageUpdate, nullptr, nullptr},
    {"CoroutineUpdate", kScriptMessageUpdate, nullptr, "Script error (CoroutineUpdate): Update() can not be a coroutine."},
    {"UpdateWithParameter", kScriptMessageUpdate, nullptr, "Script error (UpdateWithParameter): Update() can not take parameters."},
    // OnRenderImage: (RenderTexture, RenderTexture) or bases of it.
    {"Fx", kScriptMessageOnRenderImage, nullptr,
     "Script error (Fx): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."},
    {"ImageWrongClass", kScriptMessageOnRenderImage, nullptr,
     "Script error(ImageWrongClass): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and RenderTexture.\n"
     "The function will be ignored."},
    {"ImageExact", kScriptMessageOnRenderImage, "ImageExact", nullptr},
    {"ImageBases", kScriptMessageOnRenderImage, "ImageBases", nullptr},
    // OnAudioFilterRead: (float[], int); System.Object accepts any class.
    {"AudioFilterObject", kScriptMessageOnAudioFilterRead, "AudioFilterObject", nullptr},
    {"AudioFilterExact", kScriptMessageOnAudioFilterRead, "AudioFilterExact", nullptr},
    {"AudioFilterWrong", kScriptMessageOnAudioFilterRead, nullptr,
     "Script error(AudioFilterWrong): OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\n"
     "The function will be ignored."},
    // OnSerializeNetworkView: (BitStream) for one parameter, else (BitStream, NetworkMessageInfo).
    {"NetworkViewOne", kScriptMessageOnSerializeNetworkView, "NetworkViewOne", nullptr},
    {"NetworkViewTwo", kScriptMessageOnSerializeNetworkView, "NetworkViewTwo", nullptr},
    {"NetworkViewThree", kScriptMessageOnSerializeNetworkView, nullptr,
     "Script error (NetworkViewThree): OnSerializeNetworkView.\nThe function must have exactly 2 parameters.\nThe function will be "
     "ignored."},
    {"NetworkViewOneWrong", kScriptMessageOnSerializeNetworkView, nullptr,
     "Script error(NetworkViewOneWrong): OnSerializeNetworkView.\nThe function parameters have to be of type: BitStream.\n"
     "The function will be ignored."},
    // OnNetworkInstantiate: (NetworkMessageInfo).
    {"NetworkInstantiate", kScriptMessageOnNetworkInstantiate, "NetworkInstantiate", nullptr},
    {"NetworkInstantiateNone", kScriptMessageOnNetworkInstantiate, nullptr,
     "Script error (NetworkInstantiateNone): OnNetworkInstantiate.\nThe function must have exactly 1 parameters.\nThe function will be "
     "ignored."},
};

// Each row builds its class afresh, then looks at one slot and at the complete log. A rejected
// method must leave both traces: an empty slot and its message.
TEST(MonoScriptCache, FixedSlotsFollowTheParameterCoroutineAndSignatureRules)
{
    for (const FixedSlotCase& c : kFixedSlotCases)
    {
        SCOPED_TRACE(std::string(c.className) + " slot " + std::to_string(c.slot));
        // The declaration order matters. The context must exist before the build can name it, and
        // the log must be running before the cache's constructor writes to it.
        ContextObject context;
        CacheLog log;
        BuiltCache cache(CacheClass(c.className), context.Get());
        // The fixed slots are only filled for a valid kind. If the fixture were classified
        // differently its methods array would be empty, so this stops the test before the array is
        // indexed.
        ASSERT_EQ(cache->scriptType, kScriptKindMonoBehaviour);
        // Makes the indexing on the next line valid, whichever fixed slot the row names.
        ASSERT_GE(cache->methods.size(), static_cast<size_t>(kScriptMessageSlotCount));
        // A default-constructed ScriptingMethodPtr marks an empty slot, and the entry is compared
        // with it when the row expects none.
        const ScriptingMethodPtr entry = cache->methods[static_cast<size_t>(c.slot)];
        if (c.filledBy == nullptr)
            EXPECT_EQ(entry, ScriptingMethodPtr()) << DeclaringClassName(entry);
        else
            EXPECT_STREQ(DeclaringClassName(entry), c.filledBy);
        // A class declares only the methods of its rows, so its one error is the row's.
        if (c.error != nullptr)
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.error});
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{});
        // Runs for rows without an error as well. There it confirms that the provider saw nothing
        // either.
        ExpectCacheErrors(log, context.InstanceID());
    }
}

// The context is optional. With a null context the errors are logged the same way, but the entry
// has instance ID 0 in place of an object's ID.
TEST(MonoScriptCache, LogEntriesWithoutContextCarryInstanceIDZero)
{
    CacheLog log;
    BuiltCache cache(CacheClass("Fx"), nullptr);
    // Stops here if the log does not hold exactly one entry, because the next statement reads
    // element 0.
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0].message,
              "Script error (Fx): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.");
    ExpectCacheErrors(log, 0);
}

// Follows the path from a script asset to its cache: Init stores which class is meant,
// AwakeAfterLoadThreaded builds and registers the cache with the script as context, and destroying
// the script removes it from the manager's map again.
TEST(MonoScriptCache, AScriptAssetIsTheContextOfItsCache)
{
    CacheLog log;
    // Created without a ContextObject, because the script has to be destroyed in the middle of the
    // test and its own instance ID is the one expected in the log.
    MonoScript* script = NewTestObject<MonoScript>();
    script->Init("CoroutineUpdate", kCacheNamespace, "BehaviourFixtures.dll", 0, Hash128(), false);
    script->AwakeAfterLoadThreaded();
    // Stops the test if waking the script gave no cache. The class and map checks below rely on
    // it.
    ASSERT_NE(script->GetScriptCache(), nullptr);
    EXPECT_EQ(script->GetClass(), CacheClass("CoroutineUpdate"));
    // The map entry and the script's cache are the same object, so the script holds a registered
    // cache and not a private one.
    EXPECT_EQ(Manager().FindScriptCache(script->GetClass()), script->GetScriptCache());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Script error (CoroutineUpdate): Update() can not be a coroutine."});
    // Has to come before the script is destroyed, since the expected ID is read from the script
    // itself.
    ExpectCacheErrors(log, script->GetInstanceID());
    // The class pointer is kept apart because the script can no longer be asked once it is
    // destroyed, and the map lookup after that still needs the key.
    ScriptingClassPtr klass = script->GetClass();
    DestroySingleObject(script);
    // The script was the only holder, so its end drops the last retained reference and the class
    // is no longer found.
    EXPECT_EQ(Manager().FindScriptCache(klass), nullptr);
}

TEST(MonoScriptCache, MethodReturnsIEnumeratorTellsCoroutines)
{
    const CoreLibraryClasses& core = Manager().GetCoreLibraryClasses();
    // The count of -1 finds a method by name with whatever number of parameters it has. Fx needs
    // that, because its OnRenderImage does not have the two parameters the message calls for.
    const auto find = [](const char* className, const char* methodName)
    { return scripting_class_get_method_from_name(CacheClass(className), methodName, -1); };
    EXPECT_TRUE(MethodReturnsIEnumerator(find("CoroutineStart", "Start"), core));
    EXPECT_TRUE(MethodReturnsIEnumerator(find("CoroutineUpdate", "Update"), core));
    EXPECT_FALSE(MethodReturnsIEnumerator(find("PlainStart", "Start"), core));
    EXPECT_FALSE(MethodReturnsIEnumerator(find("Fx", "OnRenderImage"), core));
}

// ---- Slots of the animation module and the shared check ---------------------

ScriptingMethodPtr CheckStateEnterForTest(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    // Adapts the shared check, which returns a bool and logs its own error, to the form a slot
    // needs. Returning the method keeps it in the slot, and returning an empty pointer leaves the
    // slot empty.
    const bool accepted = CheckMessageMethodSignature3(method, klass, EngineClass("Animator"), EngineClass("AnimatorStateInfo"),
                                                       Manager().GetCoreLibraryClasses().int32, context, &Manager());
    return accepted ? method : ScriptingMethodPtr();
}

// Asks for two parameters where the animation module's own check asks for four. The fixture's
// OnStateExit has two, so this check passes the count and fails on the types, which brings out the
// other error text.
ScriptingMethodPtr CheckStateExitForTest(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    const bool accepted =
        CheckMessageMethodSignature2(method, klass, EngineClass("Animator"), EngineClass("AnimatorStateInfo"), context, &Manager());
    return accepted ? method : ScriptingMethodPtr();
}

// Slot checks run while a cache is being built, so the slots have to be replaced before
// StateMachine is built. The table is shared by the whole process, hence the copy made first and
// the restoration at the end.
TEST(MonoScriptCache, SlotsSetAtStartAreResolvedThroughTheirChecks)
{
    // The animation module's entries come back afterwards.
    ScriptMessageTableEntry saved[kScriptMessageSlotCount];
    // Copies name and check of all 29 slots. Only the state machine entries, 22 to 28, are written
    // back, because only those are replaced here.
    std::copy(std::begin(GetScriptMessageTable().slots), std::end(GetScriptMessageTable().slots), saved);
    SetScriptMessageSlot(kScriptMessageOnStateEnter, &CheckStateEnterForTest, "OnStateEnter");
    SetScriptMessageSlot(kScriptMessageOnStateExit, &CheckStateExitForTest, "OnStateExit");
    // The engine's base class has the callbacks too, empty: what a script does
    // not override resolves to them.
    SetScriptMessageSlot(kScriptMessageOnStateUpdate, &CheckStateEnterForTest, "OnStateUpdate");
    EXPECT_STREQ(GetScriptMessageTable().slots[kScriptMessageOnStateEnter].name, "OnStateEnter");
    EXPECT_EQ(GetScriptMessageTable().slots[kScriptMessageOnStateEnter].check, &CheckStateEnterForTest);
    {
        ContextObject context;
        CacheLog log;
        BuiltCache cache(CacheClass("StateMachine"), context.Get());
        // State machine behaviours count as scriptable objects, not as MonoBehaviours. Both are
        // valid kinds, so the methods array is filled and can be indexed.
        ASSERT_EQ(cache->scriptType, kScriptKindScriptableObject);
        // The three slots show the three outcomes: OnStateEnter is overridden and accepted,
        // OnStateExit is found but rejected, and OnStateUpdate is inherited, so its declaring
        // class is the engine's base.
        EXPECT_STREQ(DeclaringClassName(cache->methods[kScriptMessageOnStateEnter]), "StateMachine");
        EXPECT_EQ(cache->methods[kScriptMessageOnStateExit], ScriptingMethodPtr());
        EXPECT_STREQ(DeclaringClassName(cache->methods[kScriptMessageOnStateUpdate]), "StateMachineBehaviour");
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Script error(StateMachine): OnStateExit.\nThe function parameters have to be "
                                                           "of type: Animator and AnimatorStateInfo.\nThe function will be ignored."});
        ExpectCacheErrors(log, context.InstanceID());
    }
    // Writes back the saved check and name of each state machine slot.
    // KindCodesAndNoMethodsForInvalidClasses depends on this, since it expects the animation
    // module's message about four parameters.
    for (int32_t slot = kScriptMessageOnStateEnter; slot < kScriptMessageSlotCount; ++slot)
        SetScriptMessageSlot(slot, saved[slot].check, saved[slot].name);
    // Out of range: ignored.
    SetScriptMessageSlot(kScriptMessageSlotCount, nullptr, "Nothing");
    // Index 29 is one past the last slot and -1 is one before the first. Slot 0 still holding
    // "Update" shows that the negative index did not reach it.
    SetScriptMessageSlot(-1, nullptr, "Nothing");
    EXPECT_STREQ(GetScriptMessageTable().slots[0].name, "Update");
}

// Calls the check functions directly on one method, without building a cache, so the log holds
// only what these calls write. OnStateEnter takes Animator, AnimatorStateInfo and Int32.
TEST(MonoScriptCache, SharedCheckCountsFirstAndNamesEveryRequiredClass)
{
    ScriptingClassPtr klass = CacheClass("StateMachine");
    ScriptingMethodPtr enter = scripting_class_get_method_from_name(klass, "OnStateEnter", -1);
    ScriptingClassPtr animator = EngineClass("Animator");
    ScriptingClassPtr info = EngineClass("AnimatorStateInfo");
    ScriptingClassPtr int32 = Manager().GetCoreLibraryClasses().int32;
    ContextObject context;
    CacheLog log;
    EXPECT_TRUE(CheckMessageMethodSignature3(enter, klass, animator, info, int32, context.Get(), &Manager()));
    // The method has 3 parameters and 4 are asked for, so the count fails and the types are never
    // named in the message.
    EXPECT_FALSE(CheckMessageMethodSignature4(enter, klass, animator, info, int32, int32, context.Get(), &Manager()));
    // The count of 3 fits but the second class does not: Animator is required where the method
    // takes AnimatorStateInfo. The message lists all three required classes, not just the one that
    // failed.
    EXPECT_FALSE(CheckMessageMethodSignature3(enter, klass, animator, animator, int32, context.Get(), &Manager()));
    // The array form takes the same requirement as pointer and length. It must agree with the
    // first call and accept the method without adding to the log.
    const ScriptingClassPtr required[] = {animator, info, int32};
    EXPECT_TRUE(CheckMessageMethodSignature(enter, klass, required, 3, context.Get(), &Manager()));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Script error (StateMachine): OnStateEnter.\nThe function must have exactly 4 parameters.\nThe function "
                                  "will be ignored.",
                                  "Script error(StateMachine): OnStateEnter.\nThe function parameters have to be of type: Animator and "
                                  "Animator and Int32.\nThe function will be ignored.",
                              }));
    ExpectCacheErrors(log, context.InstanceID());
}

// ---- Registered engine messages ----------------------------------------------

struct RegisteredCase
{
    const char* className;
    const char* message;
    // Whether the entry of the message is filled. False does not imply an error: OnLayersChanged
    // is not sent to scripts, so its entry stays empty and nothing is logged.
    bool accepted;
    // The complete text of the one expected entry, or null for an empty log. Unlike the errors of
    // the fixed slots, these texts name the message but not the class.
    const char* error;
};

// A registered message may always be received without its parameter, as CollisionNone shows. With
// one parameter the declared type must be the message's type or a base of it: Collision and Object
// pass for OnCollisionEnter, Int32 does not. Two parameters fail on the count.
const RegisteredCase kRegisteredCases[] = {
    {"CollisionExact", "OnCollisionEnter", true, nullptr},
    {"CollisionObject", "OnCollisionEnter", true, nullptr},
    {"CollisionNone", "OnCollisionEnter", true, nullptr},
    {"CollisionInt", "OnCollisionEnter", false,
     "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored."},
    {"CollisionTwo", "OnCollisionEnter", false,
     "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
    {"VisibleWithParameter", "OnBecameVisible", false,
     "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored."},
    {"PauseBool", "OnApplicationPause", true, nullptr},
    {"PauseFloat", "OnApplicationPause", false,
     "Script error: OnApplicationPause\nThis message parameter has to be of type: bool\nThe message will be ignored."},
    // The MonoObject pseudo-type takes any class.
    {"ControllerHitAnyClass", "OnControllerColliderHit", true, nullptr},
    // A native parameter class: the declared class may name a base of it.
    {"ParticleGameObject", "OnParticleCollision", true, nullptr},
    {"ParticleBase", "OnParticleCollision", true, nullptr},
    {"ParticleWrong", "OnParticleCollision", false,
     "Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\nThe message will be ignored."},
    // Not sent to scripts: no entry and no check.
    {"LayersChanged", "OnLayersChanged", false, nullptr},
};

// Each fixture class declares one engine message, so one entry may be filled and the rest of the
// registered range has to stay empty.
TEST(MonoScriptCache, RegisteredMessagesCheckTheirOneParameter)
{
    // Read once, as the number of registered messages fixes both the size of the methods array and
    // the range of the loop below. The check above zero keeps that loop from passing without
    // testing anything.
    const size_t messageCount = GetMessageHandler().GetMessageCount();
    ASSERT_GT(messageCount, 0u);
    for (const RegisteredCase& c : kRegisteredCases)
    {
        SCOPED_TRACE(c.className);
        ContextObject context;
        CacheLog log;
        BuiltCache cache(CacheClass(c.className), context.Get());
        // The array holds the fixed part followed by one entry for each registered message,
        // including those that are not sent to scripts. An index from the message handler can
        // therefore be used without a lookup table.
        ASSERT_EQ(cache->methods.size(), kScriptCacheFirstRegisteredMessage + messageCount);
        const ScriptingMethodPtr entry = cache->methods[static_cast<size_t>(RegisteredEntry(c.message))];
        if (c.accepted)
            EXPECT_STREQ(DeclaringClassName(entry), c.className);
        else
            EXPECT_EQ(entry, ScriptingMethodPtr());
        if (c.error != nullptr)
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.error});
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{});
        ExpectCacheErrors(log, context.InstanceID());
        // Every other registered entry stays empty.
        for (size_t k = 0; k < messageCount; ++k)
        {
            // Skips the entry of the row's own message, already checked above. The cast is needed
            // because k is unsigned while RegisteredEntry returns a signed index.
            if (static_cast<int32_t>(kScriptCacheFirstRegisteredMessage + k) != RegisteredEntry(c.message))
            {
                EXPECT_EQ(cache->methods[kScriptCacheFirstRegisteredMessage + k], ScriptingMethodPtr()) << k;
            }
        }
    }
}

// This message is reported but not rejected: the method keeps its entry and will be called, while
// the log gets a warning. ExpectCacheErrors does not fit here, because it demands the error type
// and the builder's error mode.
TEST(MonoScriptCache, OnLevelWasLoadedWarnsAndStaysInUse)
{
    ContextObject context;
    CacheLog log;
    BuiltCache cache(CacheClass("LevelLoaded"), context.Get());
    EXPECT_STREQ(DeclaringClassName(cache->methods[static_cast<size_t>(RegisteredEntry("OnLevelWasLoaded"))]), "LevelLoaded");
    // The text is a first line naming message and class, followed by the fixed deprecation text,
    // which FixedSlotsHoldTheirNamesAndChecks pins word for word.
    const std::string expected = std::string("OnLevelWasLoaded was found on LevelLoaded\n") + kOnLevelWasLoadedDeprecationText;
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, expected);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeWarning);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0].instanceID, context.InstanceID());
    // The provider gets the plain warning mode, not kScriptCacheErrorMode as for the rejected
    // methods.
    EXPECT_EQ(log.Seen()[0].mode, kLogWarning);
}

// ---- Kinds --------------------------------------------------------------------

TEST(MonoScriptCache, KindCodesAndNoMethodsForInvalidClasses)
{
    // The class derives from a closed generic, so its parent is the instantiated generic that one
    // of the rows needs. The child is a valid script even though that parent, taken by itself, is
    // refused as generic.
    ScriptingClassPtr closedChild = CacheClass("ClosedGenericChild");
    struct Case
    {
        const char* label;
        ScriptingClassPtr klass;
        int32_t kind;
        bool stateMachine;
        bool shared;
    };
    // An interface is reported as abstract, not with the separate interface code. The order of the
    // rows goes from refused classes to accepted ones, and the last three share the scriptable
    // object kind and differ only in the two animation flags.
    const Case cases[] = {
        {"no class", nullptr, kScriptKindMissing, false, false},
        {"abstract", CacheClass("AbstractBehaviour"), kScriptKindAbstract, false, false},
        {"interface", CacheClass("IScript"), kScriptKindAbstract, false, false},
        {"generic definition", CacheClass("GenericBehaviour`1"), kScriptKindGeneric, false, false},
        {"instantiated generic", closedChild != nullptr ? scripting_class_get_parent(closedChild) : nullptr, kScriptKindGeneric, false,
         false},
        {"neither base", CacheClass("Plain"), kScriptKindNotAScript, false, false},
        {"engine Transform", EngineClass("Transform"), kScriptKindNotAScript, false, false},
        {"MonoBehaviour itself", EngineClass("MonoBehaviour"), kScriptKindMonoBehaviour, false, false},
        {"child of a closed generic", closedChild, kScriptKindMonoBehaviour, false, false},
        {"ScriptableObject", CacheClass("Scriptable"), kScriptKindScriptableObject, false, false},
        {"StateMachineBehaviour", CacheClass("StateMachine"), kScriptKindScriptableObject, true, false},
        {"shared between animators", CacheClass("SharedStateMachine"), kScriptKindScriptableObject, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Only the "no class" row may have a null class. For the others a null would silently
        // build the missing kind, so the test stops first.
        if (c.kind != kScriptKindMissing)
        {
            ASSERT_NE(c.klass, nullptr);
        }
        CacheLog log;
        // The order 3 is not zero, so it is stored as given and the attribute helper plays no part
        // in this test.
        BuiltCache cache(c.klass, nullptr, 3);
        EXPECT_EQ(cache->scriptType, c.kind);
        // Validity follows from the sign for the codes listed here: refusals are negative,
        // MonoBehaviour and ScriptableObject are not.
        EXPECT_EQ(IsValidScriptType(cache->scriptType), c.kind >= 0);
        EXPECT_EQ(cache->scriptClass, c.klass);
        // Both class fields are set even for a refused class and for a cache that was never
        // entered in the manager's map.
        EXPECT_EQ(cache->registeredClass, c.klass);
        // Building gives the creation reference and nothing more, so BuiltCache's single release
        // is enough.
        EXPECT_EQ(cache->GetRefCount(), 1);
        EXPECT_EQ(cache->executionOrder, 3);
        EXPECT_EQ(cache->transferCommands, nullptr);
        EXPECT_EQ(cache->isStateMachineBehaviour, c.stateMachine);
        EXPECT_EQ(cache->hasSharedBetweenAnimators, c.shared);
        // A refused class gets no array at all, not one of empty entries. Code that indexes
        // methods must check the kind first.
        if (IsValidScriptType(c.kind))
            EXPECT_EQ(cache->methods.size(), kScriptCacheFirstRegisteredMessage + GetMessageHandler().GetMessageCount());
        else
            EXPECT_TRUE(cache->methods.empty());
        // Holds for the empty array as well, so the memory label is set whether or not the array
        // is ever filled.
        EXPECT_EQ(cache->methods.get_memory_label(), MemLabel::DynamicArray);
        // The animation module's lookup reports an exit of two parameters.
        if (std::string(c.label) == "StateMachineBehaviour")
            EXPECT_EQ(log.Messages(), std::vector<std::string>{"Script error (StateMachine): OnStateExit.\nThe function must have "
                                                               "exactly 4 parameters.\nThe function will be ignored."});
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{});
    }
}

// Tries the codes on both sides of the valid range. 3 lies just above it, so a test for "not
// negative" alone would not pass.
TEST(MonoScriptCache, ValidKindsAreZeroOneAndTwo)
{
    const std::pair<int32_t, bool> cases[] = {
        {3, false},  {2, true},   {1, true},   {0, true},   {-1, false}, {-2, false},
        {-3, false}, {-4, false}, {-5, false}, {-6, false}, {-7, false},
    };
    for (const auto& [kind, valid] : cases)
        EXPECT_EQ(IsValidScriptType(kind), valid) << kind;
}

// The text is chosen by the code, and the class name is put in only where the sentence has a place
// for it. A null or empty name becomes 'Unknown'.
TEST(MonoScriptCache, FormatScriptClassErrorForEveryCode)
{
    struct Case
    {
        int32_t kind;
        const char* className;
        const char* text;
    };
    // Valid kinds and a code outside the known range, such as -8, both give an empty string. An
    // empty result therefore does not prove that the class is usable.
    const Case cases[] = {
        {kScriptKindMissing, "Mover", "The referenced script on this Behaviour is missing!"},
        {kScriptKindMissing, "", "The referenced script on this Behaviour is missing!"},
        {kScriptKindGeneric, "Mover", "The class named 'Mover' is generic. Generic MonoBehaviours are not supported!"},
        {kScriptKindInterface, "Mover", "The class named 'Mover' is an interface. The script can't be an interface!"},
        {kScriptKindAbstract, "Mover", "The class named 'Mover' is abstract. The script class can't be abstract!"},
        {kScriptKindClassNotFound, "Mover", "The class named 'Mover' does not exist!"},
        {kScriptKindNotAScript, "Mover", "The class named 'Mover' is not derived from MonoBehaviour or ScriptableObject!"},
        {kScriptKindNotAScript, "", "The class named 'Unknown' is not derived from MonoBehaviour or ScriptableObject!"},
        {kScriptKindNotAScript, nullptr, "The class named 'Unknown' is not derived from MonoBehaviour or ScriptableObject!"},
        {kScriptKindNotBuilt, "Mover", "The class named 'Mover' is not yet initialized!"},
        {kScriptKindMonoBehaviour, "Mover", ""},
        {kScriptKindScriptableObject, "Mover", ""},
        {kScriptKindOtherValid, "Mover", ""},
        {-8, "Mover", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatScriptClassError(c.kind, c.className), c.text) << c.kind;
}

// ---- Execution order ----------------------------------------------------------

TEST(MonoScriptCache, ExecutionOrderOfASharedCache)
{
    ScriptingClassPtr klass = CacheClass("PlainStart");
    // The first call builds the cache but does not register it. The later calls return the same
    // pointer only because of the retain that follows.
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    // The first retain enters the cache in the manager's map and raises the count from 1 to 2.
    RetainMonoScriptCache(*cache);
    EXPECT_EQ(cache->executionOrder, 0);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 0), cache);
    EXPECT_EQ(cache->executionOrder, 0);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 5), cache);
    EXPECT_EQ(cache->executionOrder, 5);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 0), cache);
    EXPECT_EQ(cache->executionOrder, 5);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, -3), cache);
    EXPECT_EQ(cache->executionOrder, -3);
    // Asking never takes a reference.
    EXPECT_EQ(cache->GetRefCount(), 2);
    // One release balances the one retain. The count falls back to the creation reference, which
    // is not a holder, and the cache leaves the map and is freed.
    ReleaseMonoScriptCache(*cache);
    EXPECT_EQ(Manager().FindScriptCache(klass), nullptr);
}

TEST(MonoScriptCache, OrderZeroAsksTheAttributeHelper)
{
    // The attribute manager may already exist. It is created only when absent and destroyed only
    // if created here, so the test leaves that state as it found it.
    const bool made = GetManagedAttributeManager() == nullptr;
    if (made)
        CreateManagedAttributeManager();
    ASSERT_TRUE(GetCommonScriptingClasses().getDefaultExecutionOrderFor);
    {
        CacheLog log;
        // An order of 0 at build time makes the builder ask the attribute helper for a default. A
        // class without one keeps 0, and asking must not leave an error in the log.
        BuiltCache asked(CacheClass("PlainStart"), nullptr, 0);
        // The engine assembly's helper knows no order attribute yet: 0, without an exception.
        EXPECT_EQ(asked->executionOrder, 0);
        // A given order wins: 7 is stored as it is.
        BuiltCache given(CacheClass("PlainStart"), nullptr, 7);
        EXPECT_EQ(given->executionOrder, 7);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{});
    }
    if (made)
        DestroyManagedAttributeManager();
    // Without the attribute manager the order stays 0.
    if (GetManagedAttributeManager() == nullptr)
    {
        // Reached only when no attribute manager is left. If one existed before the test, this
        // part does not run.
        BuiltCache unasked(CacheClass("PlainStart"), nullptr, 0);
        EXPECT_EQ(unasked->executionOrder, 0);
    }
}

// ---- Sharing and release ------------------------------------------------------

TEST(MonoScriptCache, RetainTwiceReleaseTwice)
{
    MonoManager& manager = Manager();
    ScriptingClassPtr klass = CacheClass("ImageExact");
    // The counts below only hold if no one else has this class's cache, so a leftover registration
    // stops the test here.
    ASSERT_EQ(manager.FindScriptCache(klass), nullptr);
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    EXPECT_EQ(cache->GetRefCount(), 1);
    // Created but not yet held: the count is 1 and the map does not know the class. Only a retain
    // makes the cache visible to others.
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);
    RetainMonoScriptCache(*cache);
    RetainMonoScriptCache(*cache);
    // Two holders and the creation reference make 3.
    EXPECT_EQ(cache->GetRefCount(), 3);
    EXPECT_EQ(manager.FindScriptCache(klass), cache);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 0), cache);

    ReleaseMonoScriptCache(*cache);
    // One holder remains, count 2, so the cache stays registered and alive.
    EXPECT_EQ(manager.FindScriptCache(klass), cache);
    EXPECT_EQ(cache->GetRefCount(), 2);
    ReleaseMonoScriptCache(*cache);
    // The second release brings the count to the creation reference alone, which ends the cache.
    // The old pointer must not be read any more, so the map is asked instead.
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);

    // The next holder gets a new cache.
    MonoScriptCache* next = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    // The new cache is checked through the map and not against the old pointer, since the
    // allocator may hand out the same address again.
    RetainMonoScriptCache(*next);
    EXPECT_EQ(manager.FindScriptCache(klass), next);
    ReleaseMonoScriptCache(*next);
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);
}

// Blocks held by the allocator of the cache records' label.
uint32_t ScriptManagerAllocations()
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::ScriptManager);
    return allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
}

// Allocation counts stand in for the map here, because a cache that is in no map leaves no other
// trace when it is freed.
TEST(MonoScriptCache, WithoutAManagerTheLastHolderFreesTheCache)
{
    MonoManager& manager = Manager();
    ScriptingClassPtr klass = CacheClass("ImageBases");
    // The blocks of one cache, once the first build's lazy set-up of the class is done.
    ReleaseMonoScriptCache(*BuildMonoScriptCache(klass, nullptr, 0));
    const uint32_t beforeOne = ScriptManagerAllocations();
    MonoScriptCache* one = BuildMonoScriptCache(klass, nullptr, 0);
    // Measured and not written down as a number, so the test does not depend on how many blocks a
    // cache is made of. It must be above zero, or the comparisons after the releases would hold
    // without anything being freed.
    const uint32_t blocksPerCache = ScriptManagerAllocations() - beforeOne;
    ASSERT_GT(blocksPerCache, 0u);
    ReleaseMonoScriptCache(*one);
    ASSERT_EQ(ScriptManagerAllocations(), beforeOne);

    // Built and held while no manager is in the table: never in any map.
    ClearGameManagerFromTable(&manager);
    ASSERT_EQ(GetMonoManager(), nullptr);
    const uint32_t beforeUnregistered = ScriptManagerAllocations();
    // With no manager there is no map to search or to enter, so this builds a new cache, and the
    // retains only count.
    MonoScriptCache* unregistered = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    RetainMonoScriptCache(*unregistered);
    RetainMonoScriptCache(*unregistered);
    EXPECT_EQ(unregistered->GetRefCount(), 3);
    ReleaseMonoScriptCache(*unregistered);
    EXPECT_EQ(unregistered->GetRefCount(), 2);
    // The last holder's release frees it.
    ReleaseMonoScriptCache(*unregistered);
    EXPECT_EQ(ScriptManagerAllocations(), beforeUnregistered);

    // Held in the map of a manager that is destroyed before its holders let go.
    MonoManager* passing = NewTestObject<MonoManager>();
    ASSERT_EQ(GetMonoManager(), passing);
    MonoScriptCache* orphaned = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    RetainMonoScriptCache(*orphaned);
    RetainMonoScriptCache(*orphaned);
    EXPECT_EQ(passing->FindScriptCache(klass), orphaned);
    // The manager goes while two holders remain. It must not free the cache with its map, since
    // the holders still have their pointers.
    DestroySingleObject(passing);
    ASSERT_EQ(GetMonoManager(), nullptr);
    // Read only after the manager is destroyed, so the blocks it gave back are not mistaken for
    // those of the cache.
    const uint32_t beforeOrphanedReleases = ScriptManagerAllocations();
    ReleaseMonoScriptCache(*orphaned);
    // Reading the count is still allowed here, because one holder is left. After the next release
    // it is not.
    EXPECT_EQ(orphaned->GetRefCount(), 2);
    ReleaseMonoScriptCache(*orphaned);
    EXPECT_EQ(ScriptManagerAllocations(), beforeOrphanedReleases - blocksPerCache);

    // The table entry and the stack-trace provider are both process-wide and outlive this test.
    // They are set back so that the following tests work with the environment's manager again.
    SetGameManagerInTable(ScriptingManager::kManagerTableIndex, &manager);
    SetStackTraceProvider(&AppendManagedStackTraceToLog);
    ASSERT_EQ(GetMonoManager(), &manager);
    // The manager was out of the table while the caches were held, so its map has no entry for the
    // class.
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);
}

// ---- RPC ------------------------------------------------------------------------

std::vector<std::pair<std::string, uint8_t>> s_RPCMethods;

void RecordRPCMethod(const char* name, uint8_t tag)
{
    s_RPCMethods.emplace_back(name, tag);
}

// The RPC walk happens during the build and only while a callback is set. Each part below
// therefore builds its own cache after changing the callback.
TEST(MonoScriptCache, RPCPassReportsInstanceMethodsWithTheAttribute)
{
    // Without the attribute class there would be nothing to look for, and the empty results below
    // would say nothing.
    ASSERT_NE(GetCommonScriptingClasses().rpc, nullptr);
    s_RPCMethods.clear();
    {
        // No callback is set yet, so building the class reports no methods.
        BuiltCache cache(CacheClass("RPCDerived"), nullptr);
        EXPECT_TRUE(s_RPCMethods.empty());
    }
    SetRPCMethodCallback(&RecordRPCMethod);
    {
        BuiltCache cache(CacheClass("RPCDerived"), nullptr);
        // The class's own methods come before those of its base, so Ping precedes BasePing. The
        // vectors are compared in order, and a duplicate report would fail too.
        const std::vector<std::pair<std::string, uint8_t>> expected = {{"Ping", 0}, {"BasePing", 0}};
        EXPECT_EQ(s_RPCMethods, expected);
    }
    // Emptied by hand, since the callback only appends and the next check expects nothing new.
    s_RPCMethods.clear();
    {
        // Invalid classes are not walked.
        BuiltCache cache(CacheClass("Plain"), nullptr);
        EXPECT_TRUE(s_RPCMethods.empty());
    }
    // Clears the global callback, so that caches built from now on are not reported to this test's
    // recorder. The list is still empty, so the last build can be judged by it directly.
    SetRPCMethodCallback(nullptr);
    {
        BuiltCache cache(CacheClass("RPCDerived"), nullptr);
        EXPECT_TRUE(s_RPCMethods.empty());
    }
}
} // namespace
