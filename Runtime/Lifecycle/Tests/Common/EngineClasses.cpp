/*
 * Provides the class set, the message hook and the managers that lifecycle tests run against. The
 * environment's start-up enters the classes first, then the message callbacks, and only then
 * creates the managers, because objects are made through their registered class records. Shutdown
 * goes the other way, with the batch worker stopped before the managers are destroyed. Destruction
 * counts are kept apart from this, in counters that any thread may raise.
 */
#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"

#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/MessageIdentifier.h"

namespace TestClasses
{
KORVA_IMPLEMENT_OBJECT_CLASS(PlainBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(RectTransform)
KORVA_IMPLEMENT_OBJECT_CLASS(Renderer)
KORVA_IMPLEMENT_OBJECT_CLASS(MeshRenderer)
KORVA_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)
KORVA_IMPLEMENT_OBJECT_CLASS(TextMesh)
KORVA_IMPLEMENT_OBJECT_CLASS(Camera)
KORVA_IMPLEMENT_OBJECT_CLASS(FlareLayer)
KORVA_IMPLEMENT_OBJECT_CLASS(GUILayer)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioSource)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioListener)
KORVA_IMPLEMENT_OBJECT_CLASS(Canvas)
KORVA_IMPLEMENT_OBJECT_CLASS(Tracker)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioFilter)
KORVA_IMPLEMENT_OBJECT_CLASS(Hooked)
KORVA_IMPLEMENT_OBJECT_CLASS(ScriptBehaviour)

void DestructionCounter::Record()
{
    // Each destruction is counted, and those outside the worker are counted a second time, so an
    // off-worker count of zero shows that every recorded release ran on the worker.
    s_Count.fetch_add(1);
    if (!CurrentThreadIsBatchDeleteThread())
        s_OffWorker.fetch_add(1);
}

// A true template argument also registers the class's InitializeClass and CleanupClass. A true
// function argument marks the class abstract and gives it ProduceAbstractObject in place of a
// normal factory; Behaviour has both.
void RegisterAll(ClassRegistry& registry)
{
    RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
    RegisterClassForTest<GameObject, true>(registry, ClassID::kGameObject, "GameObject");
    RegisterClassForTest<Korva::Component>(registry, ClassID::kComponent, "Component", false, "Korva");
    RegisterClassForTest<Transform, true>(registry, ClassID::kTransform, "Transform");
    RegisterClassForTest<Behaviour, true>(registry, Behaviour::kClassID, "Behaviour", true);
    RegisterClassForTest<Renderer>(registry, ClassID::kRenderer, "Renderer", true);
    RegisterClassForTest<MeshRenderer>(registry, ClassID::kMeshRenderer, "MeshRenderer");
    RegisterClassForTest<SpriteRenderer>(registry, ClassID::kSpriteRenderer, "SpriteRenderer");
    RegisterClassForTest<TextMesh>(registry, ClassID::kTextMesh, "TextMesh", false, "TextRenderingPrivate");
    RegisterClassForTest<Camera>(registry, ClassID::kCamera, "Camera");
    RegisterClassForTest<FlareLayer>(registry, ClassID::kFlareLayer, "FlareLayer");
    RegisterClassForTest<GUILayer>(registry, ClassID::kGUILayer, "GUILayer");
    RegisterClassForTest<AudioBehaviour>(registry, ClassID::kAudioBehaviour, "AudioBehaviour", true);
    RegisterClassForTest<AudioSource>(registry, ClassID::kAudioSource, "AudioSource");
    RegisterClassForTest<AudioListener>(registry, ClassID::kAudioListener, "AudioListener");
    RegisterClassForTest<Canvas>(registry, ClassID::kCanvas, "Canvas", false, "UI");
    RegisterClassForTest<RectTransform>(registry, ClassID::kRectTransform, "RectTransform", false, "UI");
    RegisterClassForTest<ProbeBehaviour>(registry, ProbeBehaviour::kClassID, "ProbeBehaviour");
    RegisterClassForTest<PlainBehaviour>(registry, 1101, "PlainBehaviour", true);
    RegisterClassForTest<Tracker>(registry, 1102, "Tracker");
    RegisterClassForTest<Hooked>(registry, 1103, "Hooked");
    RegisterClassForTest<AudioFilter>(registry, 164, "AudioFilter");
    // The registered name and ID differ from the C++ type's name. Lookups such as
    // GetComponentByClassIDOrScript go by this ID, so the test class has to carry it.
    RegisterClassForTest<ScriptBehaviour>(registry, ClassID::kMonoBehaviour, "MonoBehaviour");
    // Both managers need a class record here, since AfterStartup creates them from it.
    RegisterClassForTest<TagManager>(registry, TagManager::kClassID, "TagManager");
    RegisterClassForTest<DelayedCallManager>(registry, DelayedCallManager::kClassID, "DelayedCallManager");
}
} // namespace TestClasses

void LifecycleEnvironment::RegisterMessages(MessageHandler& handler)
{
    handler.RegisterMessageCallback(
        TestClasses::Tracker::GetClassRecordStatic(), kOnDidModifyMeshBounds,
        [](Object* receiver, int32_t, MessageData&)
        {
            // Without a hook set by a test the message has no effect. The cast holds because the
            // callback is registered for Tracker's class record.
            if (TestClasses::s_OnTrackerMessage)
                TestClasses::s_OnTrackerMessage(*static_cast<TestClasses::Tracker*>(receiver));
        },
        nullptr);
}

void LifecycleEnvironment::AfterStartup()
{
    SetGameManagerInTable(TagManager::kManagerTableIndex, NewTestObject<TagManager>());
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, NewTestObject<DelayedCallManager>());
}

void LifecycleEnvironment::BeforeShutdown()
{
    // Stopping the worker first lets pending batches finish while the managers still exist.
    ShutdownBatchDelete();
    // The table forgets a destroyed manager by itself.
    DestroySingleObject(GetDelayedCallManagerPtr());
    DestroySingleObject(GetTagManagerPtr());
}
