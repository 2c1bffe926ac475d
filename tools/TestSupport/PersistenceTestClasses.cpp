/*
 * Registers the persistence test classes with a class registry and keeps the state behind
 * AwakeLog. RegisterPersistenceTestClasses runs one Register template per class; it fills a
 * ClassRegistration from the C++ type and, for classes marked as stored, also registers their
 * transfer functions under the same class ID. Script behaviours get field-less transfer functions
 * unless some are registered already. The awake handlers of the test classes report to AwakeLog,
 * whose list and counter live here for the whole process, so entries carry over from test to test
 * until the list is cleared.
 */
#include "tools/TestSupport/PersistenceTestClasses.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::TestAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::TestAbstractAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::SceneGameObject)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::SceneTransform)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::SceneComponent)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::SharedAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::TestPreloadData)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::RecordingManager)
KORVA_IMPLEMENT_OBJECT_CLASS(PersistenceTests::FollowingAsset)

namespace PersistenceTests
{
namespace
{
// Counts awakes that came with a mode other than kDidLoadFromDisk. Nothing sets it back to zero,
// so a count covers the process so far.
int s_WrongModes = 0;

// The engine's script behaviour stores no fields of its own in these tests.
void NoFieldsRead(Object&, StreamReadTransfer&)
{
}
void NoFieldsReadSwapped(Object&, StreamReadSwappedTransfer&)
{
}
void NoFieldsConvertingRead(Object& object, ConvertingReadTransfer& transfer)
{
    // A zero result means the node was not entered, and EndTransfer must then be left out to keep
    // begin and end paired.
    if (transfer.BeginTransfer("Base", object.GetClassRecord().className, nullptr, true) != 0)
        transfer.EndTransfer();
}
void NoFieldsTypeTree(Object& object, TypeTree& tree, uint32_t transferFlags)
{
    // Whatever the tree held before is dropped, so the result is a lone root named after the
    // object's class.
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, transferFlags, &object, sizeof(Object));
    transfer.BeginTransfer("Base", object.GetClassRecord().className, nullptr, kNoTransferMetaFlags);
    transfer.EndTransfer();
}

// The class ID given here keys both the class record and the transfer functions, so the two
// registrations must agree on it.
template <class T> void Register(ClassRegistry& registry, int32_t classID, const char* name, bool isAbstract, bool stored)
{
    ClassRegistration registration;
    ClassRecord& record = registration.record;
    // The record points at the static record of the superclass, which therefore has to be the
    // T::Super that the class declaration names.
    record.base = &T::Super::GetClassRecordStatic();
    record.factory = isAbstract ? &ProduceAbstractObject : &ProduceObject<T>;
    record.className = name;
    record.classID = classID;
    record.size = static_cast<int32_t>(sizeof(T));
    record.isAbstract = isAbstract;
    registration.staticRecord = &T::s_ClassRecord;
    registry.RegisterClass(registration);
    // For a type without a usable Transfer the block is discarded at compile time, so
    // ObjectTransfersOf<T> is not instantiated for it. The stored flag then decides at run time.
    if constexpr (requires(T & t, StreamReadTransfer & transfer) { t.Transfer(transfer); })
    {
        if (stored)
            RegisterObjectTransferFunctions(classID, ObjectTransfersOf<T>::Get());
    }
}
} // namespace

std::vector<InstanceID>& AwakeLog::Order()
{
    static std::vector<InstanceID> s_Order;
    return s_Order;
}

void AwakeLog::Record(const Object& object, AwakeFromLoadMode mode)
{
    Order().push_back(object.GetInstanceID());
    if (mode != kDidLoadFromDisk)
        ++s_WrongModes;
}

int AwakeLog::WrongModeCount()
{
    return s_WrongModes;
}

void RegisterPersistenceTestClasses(ClassRegistry& registry)
{
    Register<TestAsset>(registry, kTestAssetClassID, "PersistenceTestAsset", false, false);
    Register<TestAbstractAsset>(registry, kAbstractClassID, "PersistenceTestAbstractAsset", true, false);
    Register<SceneGameObject>(registry, kSceneGameObjectClassID, "SceneGameObject", false, true);
    Register<SceneTransform>(registry, kSceneTransformClassID, "SceneTransform", false, true);
    Register<SceneComponent>(registry, kSceneComponentClassID, "SceneComponent", false, true);
    Register<SharedAsset>(registry, kSharedAssetClassID, "SharedAsset", false, true);
    Register<TestPreloadData>(registry, kTestPreloadDataClassID, "TestPreloadData", false, true);
    Register<RecordingManager>(registry, kRecordingManagerClassID, "RecordingManager", false, false);
    Register<FollowingAsset>(registry, kFollowingAssetClassID, "FollowingAsset", false, true);
    // Functions that are already registered stay in force; the empty ones fill in for a program
    // that has none.
    if (FindObjectTransferFunctions(ClassID::kMonoBehaviour) == nullptr)
    {
        ObjectTransferFunctions functions;
        functions.streamRead = &NoFieldsRead;
        functions.streamReadSwapped = &NoFieldsReadSwapped;
        functions.convertingRead = &NoFieldsConvertingRead;
        functions.generateTypeTree = &NoFieldsTypeTree;
        RegisterObjectTransferFunctions(ClassID::kMonoBehaviour, functions);
    }
}
} // namespace PersistenceTests
