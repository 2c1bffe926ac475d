#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassRecord.h"

// The registered engine classes besides Object, in class ID order: one list for
// the registration, its count check, the class ID enumeration (ClassIDs.h) and
// the tests. Columns: class ID, C++ type, class name (an identifier, so that the
// enumerators are named from it; strung where a name is read), namespace, base
// (by name, for reading), abstract, flag 2, and the class callbacks the class
// registers (I initialize, P post-initialize, C cleanup). A type in
// ObjectStandIns is a stand-in until its real class is built; NoStandIn marks a
// class whose real code lives in a higher module, which installs it at start-up
// (SetClassImplementation). A program that does not install it still registers
// the class under its ID, name and base, but refuses to create it.
#define KORVA_REGISTERED_CLASS_LIST(X)                                                                                                     \
    X(1, ObjectStandIns::GameObject, GameObject, "", EditorExtension, false, false, kClassI | kClassC)                                     \
    X(2, ObjectStandIns::Korva::Component, Component, "Korva", EditorExtension, false, false, kClassNone)                                  \
    X(3, ObjectStandIns::LevelGameManager, LevelGameManager, "", GameManager, true, false, kClassNone)                                     \
    X(4, ObjectStandIns::Transform, Transform, "", Component, false, false, kClassI | kClassC)                                             \
    X(5, ObjectStandIns::TimeManager, TimeManager, "", GlobalGameManager, false, false, kClassNone)                                        \
    X(6, ObjectStandIns::GlobalGameManager, GlobalGameManager, "", GameManager, true, false, kClassNone)                                   \
    X(8, ObjectStandIns::Behaviour, Behaviour, "", Component, true, false, kClassI | kClassC)                                              \
    X(9, ObjectStandIns::GameManager, GameManager, "", Object, true, false, kClassNone)                                                    \
    X(11, ObjectStandIns::AudioManager, AudioManager, "", GlobalGameManager, false, false, kClassI | kClassC)                              \
    X(13, ObjectStandIns::InputManager, InputManager, "", GlobalGameManager, false, false, kClassI | kClassC)                              \
    X(18, EditorExtension, EditorExtension, "", Object, true, false, kClassNone)                                                           \
    X(19, ObjectStandIns::Physics2DSettings, Physics2DSettings, "", GlobalGameManager, false, false, kClassI | kClassC)                    \
    X(20, NoStandIn, Camera, "", Behaviour, false, true, kClassI | kClassC)                                                                \
    X(21, NoStandIn, Material, "", NamedObject, false, false, kClassI | kClassC)                                                           \
    X(23, NoStandIn, MeshRenderer, "", Renderer, false, true, kClassI)                                                                     \
    X(25, NoStandIn, Renderer, "", Component, true, false, kClassI | kClassP | kClassC)                                                    \
    X(27, ObjectStandIns::Texture, Texture, "", NamedObject, true, false, kClassI | kClassC)                                               \
    X(28, ObjectStandIns::Texture2D, Texture2D, "", Texture, false, false, kClassI | kClassC)                                              \
    X(30, ObjectStandIns::GraphicsSettings, GraphicsSettings, "", GlobalGameManager, false, false, kClassI | kClassC)                      \
    X(43, NoStandIn, Mesh, "", NamedObject, false, false, kClassNone)                                                                      \
    X(47, ObjectStandIns::QualitySettings, QualitySettings, "", GlobalGameManager, false, false, kClassI | kClassC)                        \
    X(48, NoStandIn, Shader, "", NamedObject, false, false, kClassNone)                                                                    \
    X(49, NoStandIn, TextAsset, "", NamedObject, false, false, kClassNone)                                                                 \
    X(50, NoStandIn, Rigidbody2D, "", Component, false, true, kClassI | kClassC)                                                           \
    X(53, NoStandIn, Collider2D, "", Behaviour, true, false, kClassI | kClassC)                                                            \
    X(55, ObjectStandIns::PhysicsManager, PhysicsManager, "", GlobalGameManager, false, false, kClassI | kClassC)                          \
    X(56, NoStandIn, Collider, "", Component, true, false, kClassI | kClassC)                                                              \
    X(58, NoStandIn, CircleCollider2D, "", Collider2D, false, true, kClassNone)                                                            \
    X(60, NoStandIn, PolygonCollider2D, "", Collider2D, false, true, kClassI | kClassC)                                                    \
    X(61, NoStandIn, BoxCollider2D, "", Collider2D, false, true, kClassNone)                                                               \
    X(78, ObjectStandIns::TagManager, TagManager, "", GlobalGameManager, false, true, kClassNone)                                          \
    X(81, NoStandIn, AudioListener, "", AudioBehaviour, false, false, kClassI | kClassC)                                                   \
    X(82, NoStandIn, AudioSource, "", AudioBehaviour, false, false, kClassI | kClassC)                                                     \
    X(83, NoStandIn, AudioClip, "", SampleClip, false, false, kClassI | kClassC)                                                           \
    X(84, ObjectStandIns::RenderTexture, RenderTexture, "", Texture, false, false, kClassI | kClassC)                                      \
    X(89, ObjectStandIns::Cubemap, Cubemap, "", Texture2D, false, false, kClassI | kClassC)                                                \
    X(92, NoStandIn, GUILayer, "", Behaviour, false, false, kClassI | kClassC)                                                             \
    X(93, NoStandIn, RuntimeAnimatorController, "", NamedObject, true, false, kClassNone)                                                  \
    X(94, ObjectStandIns::ScriptMapper, ScriptMapper, "", GlobalGameManager, false, false, kClassNone)                                     \
    X(95, NoStandIn, Animator, "", DirectorPlayer, false, false, kClassI | kClassC)                                                        \
    X(96, NoStandIn, TrailRenderer, "", Renderer, false, false, kClassI | kClassC)                                                         \
    X(98, ObjectStandIns::DelayedCallManager, DelayedCallManager, "", GlobalGameManager, false, false, kClassNone)                         \
    X(102, NoStandIn, TextMesh, "TextRenderingPrivate", Component, false, false, kClassI | kClassC)                                        \
    X(104, NoStandIn, RenderSettings, "", LevelGameManager, false, false, kClassI | kClassP | kClassC)                                     \
    X(114, ObjectStandIns::MonoBehaviour, MonoBehaviour, "", Behaviour, false, true, kClassI | kClassC)                                    \
    X(115, NoStandIn, MonoScript, "", TextAsset, false, false, kClassNone)                                                                 \
    X(116, ObjectStandIns::MonoManager, MonoManager, "", GlobalGameManager, false, false, kClassNone)                                      \
    X(117, ObjectStandIns::Texture3D, Texture3D, "", Texture, false, false, kClassI | kClassC)                                             \
    X(124, NoStandIn, FlareLayer, "", Behaviour, false, false, kClassI | kClassC)                                                          \
    X(128, ObjectStandIns::TextRendering::Font, Font, "TextRendering", NamedObject, false, false, kClassI | kClassC)                       \
    X(129, ObjectStandIns::PlayerSettings, PlayerSettings, "", GlobalGameManager, false, false, kClassI | kClassP | kClassC)               \
    X(130, ObjectStandIns::NamedObject, NamedObject, "", EditorExtension, true, false, kClassNone)                                         \
    X(141, ObjectStandIns::BuildSettings, BuildSettings, "", GlobalGameManager, false, false, kClassNone)                                  \
    X(142, NoStandIn, AssetBundle, "", NamedObject, false, false, kClassNone)                                                              \
    X(147, ObjectStandIns::ResourceManager, ResourceManager, "", GlobalGameManager, false, false, kClassNone)                              \
    X(148, ObjectStandIns::NetworkView, NetworkView, "", Behaviour, false, false, kClassI | kClassC)                                       \
    X(149, ObjectStandIns::NetworkManager, NetworkManager, "", GlobalGameManager, false, false, kClassI | kClassC)                         \
    X(150, ObjectStandIns::PreloadData, PreloadData, "", NamedObject, false, false, kClassNone)                                            \
    X(155, ObjectStandIns::MasterServerInterface, MasterServerInterface, "", GlobalGameManager, false, false, kClassNone)                  \
    X(157, ObjectStandIns::LightmapSettings, LightmapSettings, "", LevelGameManager, false, false, kClassI | kClassC)                      \
    X(180, NoStandIn, AudioBehaviour, "", Behaviour, true, false, kClassNone)                                                              \
    X(187, ObjectStandIns::Texture2DArray, Texture2DArray, "", Texture, false, false, kClassI | kClassC)                                   \
    X(212, NoStandIn, SpriteRenderer, "", Renderer, false, true, kClassI | kClassC)                                                        \
    X(213, ObjectStandIns::Sprite, Sprite, "", NamedObject, false, false, kClassI | kClassC)                                               \
    X(222, ObjectStandIns::UI::CanvasRenderer, CanvasRenderer, "UI", Component, false, true, kClassI | kClassC)                            \
    X(223, ObjectStandIns::UI::Canvas, Canvas, "UI", Behaviour, false, true, kClassI | kClassC)                                            \
    X(224, ObjectStandIns::UI::RectTransform, RectTransform, "UI", Transform, false, true, kClassI | kClassC)                              \
    X(225, ObjectStandIns::UI::CanvasGroup, CanvasGroup, "UI", Behaviour, false, true, kClassI | kClassC)                                  \
    X(271, NoStandIn, SampleClip, "", NamedObject, false, false, kClassI | kClassC)                                                        \
    X(300, ObjectStandIns::RuntimeInitializeOnLoadManager, RuntimeInitializeOnLoadManager, "", GlobalGameManager, false, false,            \
      kClassI | kClassC)                                                                                                                   \
    X(301, ObjectStandIns::CloudWebServicesManager, CloudWebServicesManager, "", GlobalGameManager, false, false, kClassNone)              \
    X(303, ObjectStandIns::KorvaAnalyticsManager, KorvaAnalyticsManager, "", GlobalGameManager, false, false, kClassNone)                  \
    X(310, ObjectStandIns::KorvaConnectSettings, KorvaConnectSettings, "", GlobalGameManager, false, false, kClassNone)                    \
    X(320, NoStandIn, DirectorPlayer, "", Behaviour, true, false, kClassNone)

// The C++ type column of a class without a stand-in.
struct NoStandIn;

// The record a class without a stand-in is registered with while no
// implementation of it is installed; a message whose parameter is such a class
// names it, and names the installed class's record once there is one.
template <int32_t ClassID> inline constinit ClassRecord s_ListedClassRecord{};

// Which class callbacks a class registers.
enum ClassCallbackBits : uint32_t
{
    kClassNone = 0,
    kClassI = 1, // initialize
    kClassP = 2, // post-initialize
    kClassC = 4, // cleanup
};

class ClassRegistry;
struct ClassImplementation;

// The class registration list: the twelve pseudo-types, then every class above,
// with their factories and callbacks. Object registered itself at start-up.
// A class with an installed implementation is registered with its factory, size,
// record and callbacks; every other class with its stand-in, or, without one,
// with its listed record, the size of its nearest stand-in base and a factory
// that logs "Class <name> cannot be created: no implementation of it is
// installed in this program." and makes nothing. A class whose C++
// bases are not the classes registered as its bases (a stand-in below a replaced
// class, or a real class above a stand-in) keeps its place in the numbering but
// its factory makes nothing, so no object can pass a type test its C++ type fails.
// Message parameter classes that name a replaced stand-in name the real class.
void RegisterAllClasses(ClassRegistry& registry);

// Installs the real class behind a listed class, before RegisterAllClasses; a
// later call for the same ID replaces the earlier. Refused, with an error, for a
// class ID the list does not hold, a name other than the list's, an incomplete
// implementation, or callbacks other than those the list registers. Main thread,
// start-up only.
bool SetClassImplementation(int32_t classID, const char* className, const ClassImplementation& implementation);
// Back to the stand-ins for every class (for a process that starts over).
void ResetClassImplementations();

// 74 classes above plus Object.
constexpr int kRegisteredClassCount = 75;
