/*
 * Feeds fuzz input to the engine as the serialized fields of a managed object, then uses what was
 * read in two ways: invoking its event and sending its tracked list through an analytics tracker.
 * The scripting runtime, the script manager and a printing analytics service are started once and
 * shared by later inputs through two static pointers. An input passes through a block reader and
 * StreamReadTransfer into the object's fields before any managed code is called on them. Journals
 * and the send count are cleared at the end of each run so that one input does not affect the
 * next.
 */
#include "Runtime/ScriptingBindings/Fuzz/StoredListenersFuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Services/Analytics.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

namespace
{
constexpr uint64_t kStoredListenersBlockSize = 256;
// Doubles as the started flag: Start returns at once when it is set, and Stop returns at once when
// it is null.
MonoManager* s_StoredListenersManager = nullptr;
PrintingAnalyticsServices* s_StoredListenersAnalytics = nullptr;

ScriptingClassPtr StoredListenersClass(const char* assembly, const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = s_StoredListenersManager->GetScriptingClass(assembly, namespaze, name);
    // The class names are fixed in this harness, so a failed lookup means a broken setup and not a
    // finding about the input. Aborting makes that visible at once.
    if (klass == nullptr)
        abort();
    return klass;
}

ScriptingObjectPtr StoredListenersField(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    if (field == nullptr)
        abort();
    ScriptingObjectPtr value = nullptr;
    // Copies a reference straight out of the object at the field's offset. This is right only for
    // fields that hold an object reference; a value-type field would have its bytes taken for a
    // pointer.
    std::memcpy(&value, reinterpret_cast<char*>(object) + scripting_field_get_offset(field), sizeof(value));
    return value;
}

struct StoredListenersFields
{
    ScriptingObjectPtr instance;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The object's own class drives the transfer, so the fields of the fixture class decide
        // how the input bytes are read.
        TransferScriptObject(transfer, instance, scripting_object_get_class(instance), nullptr);
    }
};

// A managed call whose exception, if any, is the input's business.
void StoredListenersCall(ScriptingInvocation& call)
{
    ScriptingExceptionPtr exception = nullptr;
    // The exception is caught in a local variable and dropped, so a managed throw does not end the
    // run and the next step still follows.
    call.Invoke(&exception);
}
} // namespace

void StartStoredListenersFuzzing()
{
    if (s_StoredListenersManager != nullptr)
        return;
    SilenceEngineConsole();
    InitializeEngineClasses();
    static const char* const kArguments[] = {"StoredListenersFuzzer"};
    if (!InitializeScriptingRuntime(KORVA_STORED_LISTENERS_FUZZ_DATA "/Managed", KORVA_STORED_LISTENERS_FUZZ_DATA "/Managed", 1,
                                    kArguments))
        abort();
    s_StoredListenersManager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The names are set before the manager is woken. The three assemblies listed are the ones that
    // the class lookups in this harness name, plus the engine's own.
    s_StoredListenersManager->SetAssemblyNames({"KorvaEngine.dll", "KorvaAnalytics.dll", "BehaviourFixtures.dll"});
    s_StoredListenersManager->AwakeAfterLoad(kDidLoadFromDisk);
    s_StoredListenersAnalytics = new PrintingAnalyticsServices();
    SetAnalyticsServices(s_StoredListenersAnalytics);
}

void StopStoredListenersFuzzing()
{
    if (s_StoredListenersManager == nullptr)
        return;
    // Teardown runs against the order of use: the analytics pointer is withdrawn before its object
    // is deleted, and the manager is destroyed while the scripting runtime is still up.
    SetAnalyticsServices(nullptr);
    DestroySingleObject(s_StoredListenersManager);
    s_StoredListenersManager = nullptr;
    ShutdownScriptingRuntime();
    CleanupEngineClasses();
    delete s_StoredListenersAnalytics;
    s_StoredListenersAnalytics = nullptr;
}

void RunStoredListenersFuzzInput(const uint8_t* data, size_t size)
{
    StartStoredListenersFuzzing();
    // The input is copied because it is const, while the block table needs pointers to writable
    // bytes. The copy must outlive the transfer, since the blocks point into it.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    // Cuts the copy into blocks of 256 bytes: 600 bytes give blocks at 0, 256 and 512, the last
    // holding 88. The blocks.empty() test adds one block even for empty input, so the table is
    // never empty; the real size is passed separately.
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kStoredListenersBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kStoredListenersBlockSize);
    ScriptingObjectPtr object = scripting_object_new(StoredListenersClass("BehaviourFixtures.dll", "Fixtures.Events", "StoredListeners"));
    StreamReadTransfer transfer;
    transfer.SetFlags(0);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    StoredListenersFields fields{object};
    fields.Transfer(transfer);
    transfer.GetCachedReader().End();

    // EventProbe.Invoke(onChange, 3): the stored listeners are bound now.
    ScriptingInvocation invoke(StoredListenersClass("BehaviourFixtures.dll", "Fixtures.Events", "EventProbe"), "Invoke");
    invoke.AddObject(StoredListenersField(object, "onChange"));
    invoke.AddInt(3);
    StoredListenersCall(invoke);

    // A tracker (its managed object alone) sends the read list.
    ScriptingClassPtr trackerClass = StoredListenersClass("KorvaAnalytics.dll", "KorvaEngine.Analytics", "AnalyticsTracker");
    ScriptingObjectPtr tracker = scripting_object_new(trackerClass);
    // The tracker's constructor is invoked explicitly, before its properties are set. The
    // StoredListeners object gets no such call here; its fields come from the transfer.
    ScriptingInvocation construct(tracker, scripting_class_get_method_from_name(trackerClass, ".ctor", 0));
    StoredListenersCall(construct);
    ScriptingInvocation setName(tracker, scripting_class_get_method_from_name(trackerClass, "set_EventName", 1));
    // The event name is constant, so what varies between inputs is the parameter list. Both
    // properties are set before TriggerEvent uses the tracker.
    setName.AddObject(reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper("fuzz")));
    StoredListenersCall(setName);
    ScriptingInvocation setList(tracker, scripting_class_get_method_from_name(trackerClass, "set_TrackedParameters", 1));
    setList.AddObject(StoredListenersField(object, "tracked"));
    StoredListenersCall(setList);
    ScriptingInvocation send(tracker, scripting_class_get_method_from_name(trackerClass, "TriggerEvent", 0));
    StoredListenersCall(send);

    // The fixtures' listeners journal each call; the journals and the hour's
    // count start empty for each input.
    ScriptingInvocation clear(StoredListenersClass("BehaviourFixtures.dll", "Fixtures", "Journal"), "Clear");
    StoredListenersCall(clear);
    // The native journal and count live in the shared service object, which Start creates only
    // once, so they are reset by hand after the managed journal.
    s_StoredListenersAnalytics->journal.clear();
    s_StoredListenersAnalytics->sentThisHour = 0;
}
