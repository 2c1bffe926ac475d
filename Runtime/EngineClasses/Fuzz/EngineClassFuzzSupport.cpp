/*
 * Brings up the real engine classes plus three classes of its own for the fuzz entries, and makes
 * and writes objects for them and their seed writers. Starting registers classes, converters and
 * transfer functions, then probes which classes can be both read and made; the resulting list is
 * what an entry's class byte indexes. The started flag and that list are the shared state, so the
 * list is empty before the start and after the stop. Objects come in two kinds, registered ones
 * for seeds and unregistered ones for reads, and they are not interchangeable.
 */
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"

#include <algorithm>
#include <map>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Settings/ProcessExit.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/FuzzSupport/FuzzSupport.h"

KORVA_IMPLEMENT_OBJECT_CLASS(FuzzBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(FuzzAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(FuzzCurveAsset)

namespace
{
// Makes a repeated start or an unmatched stop return at once, so entries can call the start for
// every input.
bool s_EngineStarted = false;
std::vector<const ClassRecord*> s_Classes;

// Builds the class record from the type itself: the base comes from T::Super, the size from T and
// the factory from ProduceObject. A class added here also needs its transfer functions registered
// in the start, or the class list leaves it out.
template <class T> void RegisterFuzzClass(ClassRegistry& registry, int32_t classID, const char* name)
{
    ClassRegistration registration;
    registration.record.base = &T::Super::GetClassRecordStatic();
    registration.record.factory = &ProduceObject<T>;
    registration.record.className = name;
    registration.record.classID = classID;
    registration.record.size = sizeof(T);
    registration.staticRecord = &T::s_ClassRecord;
    registry.RegisterClass(registration);
}

void RegisterFuzzClasses(ClassRegistry& registry, void*)
{
    RegisterFuzzClass<FuzzBehaviour>(registry, kFuzzBehaviourClassID, "FuzzBehaviour");
    RegisterFuzzClass<FuzzAsset>(registry, kFuzzAssetClassID, "FuzzAsset");
    RegisterFuzzClass<FuzzCurveAsset>(registry, kFuzzCurveAssetClassID, "FuzzCurveAsset");
}

// Build settings of another engine end the player; here the read just stops.
void IgnoreProcessExit(int)
{
}

} // namespace

void StartEngineClassFuzzing()
{
    if (s_EngineStarted)
        return;
    s_EngineStarted = true;
    SilenceEngineConsole();
    // In place before anything is read, since a read that asks for the process to end would
    // otherwise take the fuzzer with it.
    SetProcessExitHook(&IgnoreProcessExit);
    InitializeEngineClasses(&RegisterFuzzClasses, nullptr);
    RegisterDefaultTypeConverters();
    RegisterObjectTransferFunctions(kFuzzBehaviourClassID, ObjectTransfersOf<FuzzBehaviour>::Get());
    RegisterObjectTransferFunctions(kFuzzAssetClassID, ObjectTransfersOf<FuzzAsset>::Get());
    RegisterObjectTransferFunctions(kFuzzCurveAssetClassID, ObjectTransfersOf<FuzzCurveAsset>::Get());
    RegisterGameManagerTransferFunctions();

    // Comes after all transfer registrations because the loop below selects by them; a class whose
    // functions are registered later would never be fuzzed.
    dynamic_array<const ClassRecord*> all(MemLabel::TempAlloc);
    FindAllDerivedClasses(Object::GetClassRecordStatic(), all, true);
    for (const ClassRecord* record : all)
    {
        if (FindObjectTransferFunctions(record->classID) == nullptr)
            continue;
        // Stand-ins below a real class are listed but cannot be made.
        Object* probe = ProduceUnregisteredObject(*record);
        if (probe == nullptr)
            continue;
        // The probe only shows that the factory works, so it is freed at once and the record alone
        // is kept.
        DestructAndFreeObject(probe);
        s_Classes.push_back(record);
    }
    // Sorting by identifier makes a class byte mean the same class whatever order the registry
    // lists them in. Adding or removing a class still shifts the indices after it, and with them
    // the meaning of stored inputs.
    std::sort(s_Classes.begin(), s_Classes.end(), [](const ClassRecord* a, const ClassRecord* b) { return a->classID < b->classID; });
}

void StopEngineClassFuzzing()
{
    if (!s_EngineStarted)
        return;
    // Without this a later start would append every class a second time.
    s_Classes.clear();
    UnregisterGameManagerTransferFunctions();
    UnregisterObjectTransferFunctions(kFuzzAssetClassID);
    UnregisterObjectTransferFunctions(kFuzzCurveAssetClassID);
    UnregisterObjectTransferFunctions(kFuzzBehaviourClassID);
    ClearTypeConverters();
    CleanupEngineClasses();
    SetProcessExitHook(nullptr);
    RestoreEngineConsole();
    s_EngineStarted = false;
}

const std::vector<const ClassRecord*>& FuzzedEngineClasses()
{
    return s_Classes;
}

// Gives each object the same fixed identifier, which works because none of them enters the
// registry. The fields are not reset to defaults here; a caller that needs that does it itself, as
// the converting read of the class fuzzer does.
Object* ProduceUnregisteredObject(const ClassRecord& record)
{
    // An identifier no object of the process is given: the fuzzed object is never registered.
    constexpr InstanceID kUnregisteredInstanceID = 0x7FFFFFF0;
    return CreateObjectFromClassRecord(&record, kUnregisteredInstanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
}

Object* MakeRegisteredObject(const ClassRecord& record)
{
    Object* object = CreateObjectFromClassRecord(&record, 0, MemLabel::BaseObject, kCreateObjectDefault);
    // A failed creation is passed on as null, so callers test the result before using it.
    if (object != nullptr)
        object->ResetToDefaults();
    return object;
}

bool WriteObjectStreamBytes(Object& object, uint32_t transferFlags, std::vector<uint8_t>& out)
{
    return WriteObjectThroughTransfers(object, transferFlags, out);
}

bool WriteFuzzFile(const SerializedFileWriterSettings& settings, const std::vector<FuzzFileObject>& objects,
                   const std::vector<FuzzFileObject>& elsewhere, const std::vector<std::string>& externalPaths, std::vector<uint8_t>& out,
                   SerializedFileWriteLayout* layout)
{
    // Copies the entries into the writer's own type, field by field. Only the object pointers are
    // copied, so the objects must stay alive until the write returns.
    const auto convert = [](const std::vector<FuzzFileObject>& from)
    {
        std::vector<SerializedFileObject> to;
        for (const FuzzFileObject& entry : from)
            to.push_back({entry.object, entry.fileID, entry.pathID});
        return to;
    };
    return WriteObjectsToSerializedFile(settings, convert(objects), convert(elsewhere), externalPaths, out, layout);
}

// The given class must derive from Transform, since the cast below does not check it. The
// transform is attached before it is reset and woken, and activation comes last, when the object
// already has its component.
GameObject* MakeFuzzGameObject(const char* name, const ClassRecord& transformClass)
{
    GameObject* gameObject = static_cast<GameObject*>(MakeRegisteredObject(GameObject::GetClassRecordStatic()));
    Transform* transform = static_cast<Transform*>(MakeRegisteredObject(transformClass));
    if (gameObject == nullptr || transform == nullptr)
        return nullptr;
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    gameObject->AddComponentInternal(*transform);
    transform->ResetAndNotify();
    transform->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    gameObject->Activate();
    return gameObject;
}
