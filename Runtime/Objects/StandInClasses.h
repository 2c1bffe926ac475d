#pragma once

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/Object.h"

// Minimal classes for the registered engine classes whose own code is not built
// yet. Each carries only the object header, its class record and empty class
// callbacks, so that the registry holds every class under its real name, ID and
// base and the numbering is the final one from the start. They live in their own
// namespace so that they never collide with the real classes; when a real class
// lands, its entry in ClassRegistrationList.h says NoStandIn and its stand-in
// here goes.
//
// Some classes with real code keep a stand-in, because dropping it needs a wider
// change: Component, Behaviour, NamedObject and Transform are the C++ bases of
// stand-ins that stay; GameObject, Transform and RectTransform are made and
// type-tested by the object model's own tests, which hold nothing above it; the
// global managers are loaded into their stand-ins by the persistence tests;
// MonoBehaviour and PreloadData are the C++ bases of lower modules' test doubles
// that must sort as those classes.
//
// Declared base first. Their records are inline variables, so they need no .cpp.
#define KORVA_STAND_IN_CLASS(ClassName, BaseName)                                                                                          \
    class ClassName : public BaseName                                                                                                      \
    {                                                                                                                                      \
    public:                                                                                                                                \
        using Super = BaseName;                                                                                                            \
        static inline constinit ClassRecord s_ClassRecord{};                                                                               \
        static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }                                                         \
        const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }                                                       \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : BaseName(label, mode) {}                                                   \
        static void InitializeClass() {}                                                                                                   \
        static void PostInitializeClass() {}                                                                                               \
        static void CleanupClass() {}                                                                                                      \
    };

namespace ObjectStandIns
{
KORVA_STAND_IN_CLASS(GameObject, EditorExtension)
namespace Korva
{
KORVA_STAND_IN_CLASS(Component, EditorExtension)
}
KORVA_STAND_IN_CLASS(NamedObject, EditorExtension)
KORVA_STAND_IN_CLASS(GameManager, Object)
KORVA_STAND_IN_CLASS(LevelGameManager, GameManager)
KORVA_STAND_IN_CLASS(GlobalGameManager, GameManager)

// Components.
KORVA_STAND_IN_CLASS(Transform, Korva::Component)
KORVA_STAND_IN_CLASS(Behaviour, Korva::Component)
namespace UI
{
KORVA_STAND_IN_CLASS(CanvasRenderer, Korva::Component)
KORVA_STAND_IN_CLASS(RectTransform, Transform)
} // namespace UI

// Behaviours.
KORVA_STAND_IN_CLASS(MonoBehaviour, Behaviour)
KORVA_STAND_IN_CLASS(NetworkView, Behaviour)
namespace UI
{
KORVA_STAND_IN_CLASS(Canvas, Behaviour)
KORVA_STAND_IN_CLASS(CanvasGroup, Behaviour)
} // namespace UI

// Assets.
KORVA_STAND_IN_CLASS(Texture, NamedObject)
KORVA_STAND_IN_CLASS(Texture2D, Texture)
KORVA_STAND_IN_CLASS(Cubemap, Texture2D)
KORVA_STAND_IN_CLASS(RenderTexture, Texture)
KORVA_STAND_IN_CLASS(Texture3D, Texture)
KORVA_STAND_IN_CLASS(Texture2DArray, Texture)
namespace TextRendering
{
KORVA_STAND_IN_CLASS(Font, NamedObject)
}
KORVA_STAND_IN_CLASS(PreloadData, NamedObject)
KORVA_STAND_IN_CLASS(Sprite, NamedObject)

// Managers.
KORVA_STAND_IN_CLASS(TimeManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(AudioManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(InputManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(Physics2DSettings, GlobalGameManager)
KORVA_STAND_IN_CLASS(GraphicsSettings, GlobalGameManager)
// Under the real class, so programs below the lighting settings still produce
// the manager the data holds.
KORVA_STAND_IN_CLASS(QualitySettings, GlobalGameManager)
KORVA_STAND_IN_CLASS(PhysicsManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(TagManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(ScriptMapper, GlobalGameManager)
KORVA_STAND_IN_CLASS(DelayedCallManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(MonoManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(PlayerSettings, GlobalGameManager)
KORVA_STAND_IN_CLASS(BuildSettings, GlobalGameManager)
KORVA_STAND_IN_CLASS(ResourceManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(NetworkManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(MasterServerInterface, GlobalGameManager)
KORVA_STAND_IN_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(CloudWebServicesManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(KorvaAnalyticsManager, GlobalGameManager)
KORVA_STAND_IN_CLASS(KorvaConnectSettings, GlobalGameManager)
KORVA_STAND_IN_CLASS(LightmapSettings, LevelGameManager)
} // namespace ObjectStandIns
