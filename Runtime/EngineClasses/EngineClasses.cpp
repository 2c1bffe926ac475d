/*
 * Brings the engine's built-in classes up and down around one shared class registry. Start-up has
 * three stages: the classes are installed and entered in the registry, then the first class
 * callbacks run and transfers are registered, then the second callbacks run and the message
 * handler is initialised. The stages pass nothing to one another; they meet in GetClassRegistry()
 * and GetMessageHandler(), so a stage depends on what the one before it left there. Clean-up drops
 * transfers and message tables before it runs the class clean-up callbacks.
 */
#include "Runtime/EngineClasses/EngineClasses.h"

#include "Runtime/Analytics/AnalyticsManager.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Lights/LensFlares.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/LightingSettings/QualitySettings.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Canvas/CanvasModule.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// Every entry ties a class ID and a plain class name to an implementation made from the C++ type.
// The braces hold up to three function addresses, in the order initialize, post-initialize,
// clean-up, with nullptr for a stage the class does not use. Naming them here does not run them:
// the registry calls them stage by stage later. A callback put in the wrong slot would therefore
// still compile but run at the wrong stage.
void RegisterEngineClassImplementations()
{
    // Each with the class callbacks its list entry registers. The managers
    // still derive from the GlobalGameManager stand-in, which stays registered,
    // so their bases agree.
    SetClassImplementation(ClassID::kGameObject, "GameObject",
                           MakeClassImplementation<GameObject>({&GameObject::InitializeClass, nullptr, &GameObject::CleanupClass}));
    // Empty parentheses mean that no class callbacks are passed. The name string leaves out the
    // C++ namespace: Korva::Component is entered as "Component", and UI::RectTransform further
    // down as "RectTransform".
    SetClassImplementation(ClassID::kComponent, "Component", MakeClassImplementation<Korva::Component>());
    SetClassImplementation(ClassID::kTransform, "Transform",
                           MakeClassImplementation<Transform>({&Transform::InitializeClass, nullptr, &Transform::CleanupClass}));
    SetClassImplementation(ClassID::kBehaviour, "Behaviour",
                           MakeClassImplementation<Behaviour>({&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass}));
    SetClassImplementation(ClassID::kTagManager, "TagManager", MakeClassImplementation<TagManager>());
    SetClassImplementation(ClassID::kDelayedCallManager, "DelayedCallManager", MakeClassImplementation<DelayedCallManager>());
    SetClassImplementation(ClassID::kTimeManager, "TimeManager", MakeClassImplementation<TimeManagerObject>());
    SetClassImplementation(ClassID::kInputManager, "InputManager",
                           MakeClassImplementation<InputManager>({&InputManager::InitializeClass, nullptr, &InputManager::CleanupClass}));
    // Uses all three slots. PostInitializeClass waits for PostInitializeEngineClasses, so work
    // placed there runs after the first callbacks of all registered classes and after the
    // transfers are in.
    SetClassImplementation(ClassID::kPlayerSettings, "PlayerSettings",
                           MakeClassImplementation<PlayerSettings>(
                               {&PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass}));
    SetClassImplementation(ClassID::kNamedObject, "NamedObject", MakeClassImplementation<NamedObject>());
    SetClassImplementation(PreloadData::kClassID, "PreloadData", MakeClassImplementation<PreloadData>());
    SetClassImplementation(AssetBundle::kClassID, "AssetBundle", MakeClassImplementation<AssetBundle>());
    SetClassImplementation(Shader::kClassID, "Shader", MakeClassImplementation<Shader>());
    // Entered through the class's own function instead of a SetClassImplementation call here. Its
    // transfers are still registered and unregistered by name in the callback stages below, as are
    // those of CloudWebServicesManager.
    ScriptMapper::RegisterClass();
    SetClassImplementation(Material::kClassID, "Material",
                           MakeClassImplementation<Material>({&Material::InitializeClass, nullptr, &Material::CleanupClass}));
    SetClassImplementation(ClassID::kBuildSettings, "BuildSettings", MakeClassImplementation<BuildSettings>());
    SetClassImplementation(KorvaConnectSettings::kClassID, "KorvaConnectSettings", MakeClassImplementation<KorvaConnectSettings>());
    SetClassImplementation(KorvaAnalyticsManager::kClassID, "KorvaAnalyticsManager", MakeClassImplementation<KorvaAnalyticsManager>());
    KorvaEngine::CloudWebService::CloudWebServicesManager::RegisterClass();
    SetClassImplementation(ResourceManager::kClassID, "ResourceManager", MakeClassImplementation<ResourceManager>());
    SetClassImplementation(RuntimeInitializeOnLoadManager::kClassID, "RuntimeInitializeOnLoadManager",
                           MakeClassImplementation<RuntimeInitializeOnLoadManager>(
                               {&RuntimeInitializeOnLoadManager::InitializeClass, nullptr, &RuntimeInitializeOnLoadManager::CleanupClass}));
    SetClassImplementation(TextAsset::kClassID, "TextAsset", MakeClassImplementation<TextAsset>());
    SetClassImplementation(Mesh::kClassID, "Mesh", MakeClassImplementation<Mesh>());
    SetClassImplementation(Sprite::kClassID, "Sprite",
                           MakeClassImplementation<Sprite>({&Sprite::InitializeClass, nullptr, &Sprite::CleanupClass}));
    SetClassImplementation(MonoScript::kClassID, "MonoScript", MakeClassImplementation<MonoScript>());
    SetClassImplementation(MonoManager::kClassID, "MonoManager", MakeClassImplementation<MonoManager>());
    SetClassImplementation(
        MonoBehaviour::kClassID, "MonoBehaviour",
        MakeClassImplementation<MonoBehaviour>({&MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass}));
    SetClassImplementation(
        ClassID::kRectTransform, "RectTransform",
        MakeClassImplementation<UI::RectTransform>({&UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass}));
    // The scene components held as data until their subsystems exist, and the
    // 2D physics classes.
    SetClassImplementation(Camera::kClassID, "Camera",
                           MakeClassImplementation<Camera>({&Camera::InitializeClass, nullptr, &Camera::CleanupClass}));
    SetClassImplementation(
        GraphicsSettings::kClassID, "GraphicsSettings",
        MakeClassImplementation<GraphicsSettings>({&GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass}));
    // These three also enter themselves, but unlike ScriptMapper they have no line in the transfer
    // list of InitializeEngineClassCallbacks.
    RenderSettings::RegisterClass();
    QualitySettings::RegisterClass();
    LightmapSettings::RegisterClass();
    SetClassImplementation(GUILayer::kClassID, "GUILayer",
                           MakeClassImplementation<GUILayer>({&GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass}));
    SetClassImplementation(FlareLayer::kClassID, "FlareLayer",
                           MakeClassImplementation<FlareLayer>({&FlareLayer::InitializeClass, nullptr, &FlareLayer::CleanupClass}));
    SetClassImplementation(Rigidbody2D::kClassID, "Rigidbody2D",
                           MakeClassImplementation<Rigidbody2D>({&Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass}));
    SetClassImplementation(Collider2D::kClassID, "Collider2D",
                           MakeClassImplementation<Collider2D>({&Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass}));
    // The box and circle colliders pass no callbacks, while the polygon collider names its own.
    // Take care when adding some: C++ finds an inherited static member through the derived name,
    // so naming InitializeClass on a class that does not declare one would pick up its base's, and
    // that function would then run once for the base and again for the derived class.
    SetClassImplementation(BoxCollider2D::kClassID, "BoxCollider2D", MakeClassImplementation<BoxCollider2D>());
    SetClassImplementation(CircleCollider2D::kClassID, "CircleCollider2D", MakeClassImplementation<CircleCollider2D>());
    SetClassImplementation(
        PolygonCollider2D::kClassID, "PolygonCollider2D",
        MakeClassImplementation<PolygonCollider2D>({&PolygonCollider2D::InitializeClass, nullptr, &PolygonCollider2D::CleanupClass}));
    SetClassImplementation(
        Physics2DSettings::kClassID, "Physics2DSettings",
        MakeClassImplementation<Physics2DSettings>({&Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass}));
    SetClassImplementation(
        PhysicsManager::kClassID, "PhysicsManager",
        MakeClassImplementation<PhysicsManager>({&PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass}));
    SetClassImplementation(Collider::kClassID, "Collider",
                           MakeClassImplementation<Collider>({&Collider::InitializeClass, nullptr, &Collider::CleanupClass}));
    SetClassImplementation(NetworkView::kClassID, "NetworkView",
                           MakeClassImplementation<NetworkView>({&NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass}));
    SetClassImplementation(
        NetworkManager::kClassID, "NetworkManager",
        MakeClassImplementation<NetworkManager>({&NetworkManager::InitializeClass, nullptr, &NetworkManager::CleanupClass}));
    SetClassImplementation(MasterServerInterface::kClassID, "MasterServerInterface", MakeClassImplementation<MasterServerInterface>());
    SetClassImplementation(AudioManager::kClassID, "AudioManager",
                           MakeClassImplementation<AudioManager>({&AudioManager::InitializeClass, nullptr, &AudioManager::CleanupClass}));
    SetClassImplementation(AudioBehaviour::kClassID, "AudioBehaviour", MakeClassImplementation<AudioBehaviour>());
    SetClassImplementation(
        AudioListener::kClassID, "AudioListener",
        MakeClassImplementation<AudioListener>({&AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass}));
    SetClassImplementation(AudioSource::kClassID, "AudioSource",
                           MakeClassImplementation<AudioSource>({&AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass}));
    SetClassImplementation(SampleClip::kClassID, "SampleClip",
                           MakeClassImplementation<SampleClip>({&SampleClip::InitializeClass, nullptr, &SampleClip::CleanupClass}));
    SetClassImplementation(AudioClip::kClassID, "AudioClip",
                           MakeClassImplementation<AudioClip>({&AudioClip::InitializeClass, nullptr, &AudioClip::CleanupClass}));
    // The director's player base and the controller base, both abstract.
    SetClassImplementation(DirectorPlayer::kClassID, "DirectorPlayer", MakeClassImplementation<DirectorPlayer>());
    SetClassImplementation(Animator::kClassID, "Animator",
                           MakeClassImplementation<Animator>({&Animator::InitializeClass, nullptr, &Animator::CleanupClass}));
    SetClassImplementation(RuntimeAnimatorController::kClassID, "RuntimeAnimatorController",
                           MakeClassImplementation<RuntimeAnimatorController>());
    // The text, canvas and texture modules install their own groups. The calls belong inside this
    // function because RegisterEngineClasses goes on to RegisterAllClasses as soon as it returns,
    // and implementations have to be in place by then.
    RegisterTextClassImplementations();
    RegisterCanvasClassImplementations();
    RegisterTextureClassImplementations();
    // The renderers held as data until rendering exists.
    SetClassImplementation(
        Renderer::kClassID, "Renderer",
        MakeClassImplementation<Renderer>({&Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass}));
    // Only the first slot is given, so this entry names neither a post-initialize nor a clean-up
    // callback.
    SetClassImplementation(MeshRenderer::kClassID, "MeshRenderer", MakeClassImplementation<MeshRenderer>({&MeshRenderer::InitializeClass}));
    SetClassImplementation(
        SpriteRenderer::kClassID, "SpriteRenderer",
        MakeClassImplementation<SpriteRenderer>({&SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass}));
    SetClassImplementation(
        TrailRenderer::kClassID, "TrailRenderer",
        MakeClassImplementation<TrailRenderer>({&TrailRenderer::InitializeClass, nullptr, &TrailRenderer::CleanupClass}));
}

// First stage. It fills the registry completely before anything is numbered, and runs none of the
// class callbacks. The extra function is called at most once, during this call, and neither it nor
// userData is kept here, so userData may be a local of the caller.
void RegisterEngineClasses(ExtraClassRegistration extra, void* userData)
{
    InitCleanupRegistry::InitializeAll();
    RegisterEngineClassImplementations();
    // The pointer is dereferenced without a check, so the registry must exist by this point in
    // start-up. Clean-up, by contrast, accepts a null one.
    ClassRegistry& registry = *GetClassRegistry();
    RegisterAllClasses(registry);
    // The caller's classes go in after the engine's own, so they can build on engine classes
    // already entered, and before the numbering, so they get type indices and message identifiers
    // like the rest. A class added after the next line would miss the numbering.
    if (extra != nullptr)
        extra(registry, userData);
    registry.AssignRuntimeTypeIndices();
    // Object's class record is handed over along with the registry. This runs after the extra
    // classes are in, so the messages of a test binary's classes are covered too.
    GetMessageHandler().InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
    InitializeGameManagerContext();
}

// Second stage; it needs the filled and numbered registry. Mesh shows the path of a class without
// callbacks: it is installed with empty parentheses, so the registry has no callback to run for
// it, and its transfers come from the explicit call below. A new class of that kind needs a line
// here and a matching one in CleanupEngineClassCallbacks.
void InitializeEngineClassCallbacks()
{
    GetClassRegistry()->CallInitializeClassCallbacks();
    // The classes without class callbacks register their transfers here.
    RegisterTimeManagerObjectClass();
    BuildSettings::RegisterTransfers();
    KorvaConnectSettings::RegisterTransfers();
    KorvaAnalyticsManager::RegisterTransfers();
    KorvaEngine::CloudWebService::CloudWebServicesManager::RegisterTransfers();
    PreloadData::RegisterTransfers();
    AssetBundle::RegisterTransfers();
    ResourceManager::RegisterTransfers();
    Shader::RegisterTransfers();
    ScriptMapper::RegisterTransfers();
    TextAsset::RegisterTransfers();
    Mesh::RegisterTransfers();
    TagManager::RegisterTransfers();
    MonoScript::RegisterTransfers();
    MonoManager::RegisterTransfers();
    // Set last, when PreloadData's transfers are already registered, and cleared first in
    // clean-up, so the query is installed only while those transfers exist.
    SetPreloadDataAssetQuery(&PreloadData::QueryAssets);
}

void PostInitializeEngineClasses()
{
    // Of the entries written out above, PlayerSettings and Renderer are the ones that supply a
    // callback for this round.
    GetClassRegistry()->CallPostInitializeClassCallbacks();
    // Follows both rounds of class callbacks, so whatever they register is in place before the
    // message matrix is built.
    GetMessageHandler().Initialize();
}

// Runs the three stages back to back, for callers with no work to do between them. Use either this
// or the separate stages, not both, or the classes would be entered twice.
void InitializeEngineClasses(ExtraClassRegistration extra, void* userData)
{
    RegisterEngineClasses(extra, userData);
    InitializeEngineClassCallbacks();
    PostInitializeEngineClasses();
}

// Every transfer registration made in InitializeEngineClassCallbacks has its counterpart here, so
// the two lists must change together. The order is only roughly reversed: TagManager registers
// after TextAsset and Mesh, yet is also removed after them.
void CleanupEngineClassCallbacks()
{
    SetPreloadDataAssetQuery(nullptr);
    MonoManager::UnregisterTransfers();
    MonoScript::UnregisterTransfers();
    Mesh::UnregisterTransfers();
    TextAsset::UnregisterTransfers();
    TagManager::UnregisterTransfers();
    ScriptMapper::UnregisterTransfers();
    Shader::UnregisterTransfers();
    ResourceManager::UnregisterTransfers();
    AssetBundle::UnregisterTransfers();
    PreloadData::UnregisterTransfers();
    KorvaConnectSettings::UnregisterTransfers();
    KorvaAnalyticsManager::UnregisterTransfers();
    KorvaEngine::CloudWebService::CloudWebServicesManager::UnregisterTransfers();
    BuildSettings::UnregisterTransfers();
    UnregisterTimeManagerObjectClass();
    // The message tables go before the class clean-up callbacks, so those callbacks must not count
    // on message dispatch.
    GetMessageHandler().Cleanup();
    // With no registry the class callbacks are skipped, but the transfers and message tables above
    // have been taken down all the same.
    if (ClassRegistry* registry = GetClassRegistry())
        registry->CallCleanupClassCallbacks();
}

// Includes CleanupEngineClassCallbacks, so a caller that has already run that function should not
// follow it with this one, which would unregister the transfers a second time.
void CleanupEngineClasses()
{
    CleanupEngineClassCallbacks();
    InitCleanupRegistry::CleanupAll();
    // Comes last so that the real classes stay installed while their clean-up callbacks and the
    // start-up registry's clean-up run.
    ResetClassImplementations();
}
