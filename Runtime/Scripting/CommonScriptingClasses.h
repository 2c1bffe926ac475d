/*
 * Describes each record once, as a list macro whose entries tie a C++ field to a managed class or
 * method, and lets the macros passed in as CLASS and METHOD decide what an entry becomes. Here the
 * lists expand into the fields of the record structs; the source file expands the same lists into
 * the lookups that fill those fields and into entry counts checked at compile time. Callers take a
 * record from its getter and read fields by name. A returned reference lasts until the next
 * rebuild, which frees the old record, so call the getter again after a wake.
 */
#pragma once

// The managed classes and methods the engine touches by name, each looked up
// once into a record: the common record for the engine core and one record per
// module. A getter builds its record on first use and registers the record's
// initialiser as a class cache; the scripting manager runs every registered
// initialiser at each wake, so a reload rebuilds every record that exists.
// Records are built and read on the main thread without a lock.
//
// Every entry is in "KorvaEngine.dll". Logged entries report a failed lookup
// ("Unable to find type [%s]%s.%s", "Unable to find method %s in [%s]%s.%s");
// silent ones stay null quietly. A method entry takes any argument count and
// searches the parents.

#include "Runtime/Scripting/ScriptingTypes.h"

// CLASS(field, namespace, class path, logged)
// METHOD(field, namespace, class path, method name, logged)
#define KORVA_COMMON_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                      \
    CLASS(androidJNIHelperInternal, "KorvaEngine", "_AndroidJNIHelper", false)                                                             \
    CLASS(androidJNIHelper, "KorvaEngine", "AndroidJNIHelper", false)                                                                      \
    CLASS(animationCurve, "KorvaEngine", "AnimationCurve", true)                                                                           \
    CLASS(animator, "KorvaEngine", "Animator", false)                                                                                      \
    METHOD(callLogCallback, "KorvaEngine", "Application", "CallLogCallback", true)                                                         \
    CLASS(assemblyIsEditorAssembly, "KorvaEngine", "AssemblyIsEditorAssembly", true)                                                       \
    CLASS(assetBundleCreateRequest, "KorvaEngine", "AssetBundleCreateRequest", true)                                                       \
    CLASS(assetBundleRequest, "KorvaEngine", "AssetBundleRequest", true)                                                                   \
    CLASS(asyncOperation, "KorvaEngine", "AsyncOperation", true)                                                                           \
    METHOD(checkIsEditorScript, "KorvaEngine", "AttributeHelperEngine", "CheckIsEditorScript", true)                                       \
    METHOD(getDefaultExecutionOrderFor, "KorvaEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor", true)                       \
    METHOD(getParentTypeDisallowingMultipleInclusion, "KorvaEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", \
           true)                                                                                                                           \
    METHOD(getRequiredComponents, "KorvaEngine", "AttributeHelperEngine", "GetRequiredComponents", true)                                   \
    METHOD(invokeOnAudioConfigurationChanged, "KorvaEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", true)                   \
    CLASS(bitStream, "KorvaEngine", "BitStream", true)                                                                                     \
    CLASS(boneWeight, "KorvaEngine", "BoneWeight", false)                                                                                  \
    CLASS(bounds, "KorvaEngine", "Bounds", false)                                                                                          \
    CLASS(cacheIndex, "KorvaEngine", "CacheIndex", false)                                                                                  \
    CLASS(camera, "KorvaEngine", "Camera", false)                                                                                          \
    METHOD(cameraFireOnPostRender, "KorvaEngine", "Camera", "FireOnPostRender", true)                                                      \
    METHOD(cameraFireOnPreCull, "KorvaEngine", "Camera", "FireOnPreCull", true)                                                            \
    METHOD(cameraFireOnPreRender, "KorvaEngine", "Camera", "FireOnPreRender", true)                                                        \
    CLASS(color, "KorvaEngine", "Color", false)                                                                                            \
    CLASS(color32, "KorvaEngine", "Color32", false)                                                                                        \
    CLASS(component, "KorvaEngine", "Component", true)                                                                                     \
    CLASS(coroutine, "KorvaEngine", "Coroutine", true)                                                                                     \
    METHOD(cullingGroupSendEvents, "KorvaEngine", "CullingGroup", "SendEvents", true)                                                      \
    CLASS(defaultExecutionOrder, "KorvaEngine", "DefaultExecutionOrder", false)                                                            \
    CLASS(diagnosticSwitch, "KorvaEngine", "DiagnosticSwitch", false)                                                                      \
    METHOD(appendDiagnosticSwitchToList, "KorvaEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList", false)                         \
    CLASS(display, "KorvaEngine", "Display", false)                                                                                        \
    METHOD(displayFireDisplaysUpdated, "KorvaEngine", "Display", "FireDisplaysUpdated", true)                                              \
    METHOD(displayRecreateDisplayList, "KorvaEngine", "Display", "RecreateDisplayList", true)                                              \
    METHOD(createEnumInfoFromNativeEnum, "KorvaEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum", false)                                 \
    CLASS(genericMixerPlayable, "KorvaEngine.Experimental.Director", "GenericMixerPlayable", true)                                         \
    CLASS(playable, "KorvaEngine.Experimental.Director", "Playable", false)                                                                \
    CLASS(scriptPlayable, "KorvaEngine.Experimental.Director", "ScriptPlayable", true)                                                     \
    CLASS(gradient, "KorvaEngine", "Gradient", true)                                                                                       \
    CLASS(gradientAlphaKey, "KorvaEngine", "GradientAlphaKey", false)                                                                      \
    CLASS(gradientColorKey, "KorvaEngine", "GradientColorKey", false)                                                                      \
    CLASS(hideInInspector, "KorvaEngine", "HideInInspector", false)                                                                        \
    CLASS(hostData, "KorvaEngine", "HostData", true)                                                                                       \
    CLASS(imageEffectOpaque, "KorvaEngine", "ImageEffectOpaque", false)                                                                    \
    CLASS(imageEffectTransformsToLDR, "KorvaEngine", "ImageEffectTransformsToLDR", false)                                                  \
    CLASS(localNotification, "KorvaEngine.iOS", "LocalNotification", true)                                                                 \
    CLASS(onDemandResourcesRequest, "KorvaEngine.iOS", "OnDemandResourcesRequest", false)                                                  \
    CLASS(remoteNotification, "KorvaEngine.iOS", "RemoteNotification", true)                                                               \
    CLASS(iSerializationCallbackReceiver, "KorvaEngine", "ISerializationCallbackReceiver", true)                                           \
    METHOD(onAfterDeserialize, "KorvaEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", false)                               \
    METHOD(onBeforeSerialize, "KorvaEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", false)                                 \
    CLASS(keyframe, "KorvaEngine", "Keyframe", true)                                                                                       \
    CLASS(layerMask, "KorvaEngine", "LayerMask", false)                                                                                    \
    CLASS(lightmapData, "KorvaEngine", "LightmapData", false)                                                                              \
    CLASS(lod, "KorvaEngine", "LOD", false)                                                                                                \
    CLASS(matrix4x4, "KorvaEngine", "Matrix4x4", false)                                                                                    \
    CLASS(monoBehaviour, "KorvaEngine", "MonoBehaviour", true)                                                                             \
    CLASS(networkMessageInfo, "KorvaEngine", "NetworkMessageInfo", true)                                                                   \
    CLASS(networkPlayer, "KorvaEngine", "NetworkPlayer", true)                                                                             \
    CLASS(networkViewID, "KorvaEngine", "NetworkViewID", true)                                                                             \
    CLASS(object, "KorvaEngine", "Object", true)                                                                                           \
    CLASS(preferBinarySerialization, "KorvaEngine", "PreferBinarySerialization", true)                                                     \
    CLASS(proceduralPropertyDescription, "KorvaEngine", "ProceduralPropertyDescription", false)                                            \
    CLASS(sampler, "KorvaEngine.Profiling", "Sampler", false)                                                                              \
    CLASS(quaternion, "KorvaEngine", "Quaternion", false)                                                                                  \
    CLASS(rect, "KorvaEngine", "Rect", false)                                                                                              \
    CLASS(rectOffset, "KorvaEngine", "RectOffset", false)                                                                                  \
    METHOD(sendReapplyDrivenProperties, "KorvaEngine", "RectTransform", "SendReapplyDrivenProperties", true)                               \
    CLASS(commandBuffer, "KorvaEngine.Rendering", "CommandBuffer", false)                                                                  \
    CLASS(graphicsDeviceType, "KorvaEngine.Rendering", "GraphicsDeviceType", false)                                                        \
    CLASS(reflectionProbeBlendInfo, "KorvaEngine.Rendering", "ReflectionProbeBlendInfo", false)                                            \
    CLASS(sphericalHarmonicsL2, "KorvaEngine.Rendering", "SphericalHarmonicsL2", false)                                                    \
    CLASS(renderTexture, "KorvaEngine", "RenderTexture", false)                                                                            \
    CLASS(resolution, "KorvaEngine", "Resolution", false)                                                                                  \
    CLASS(resourceRequest, "KorvaEngine", "ResourceRequest", true)                                                                         \
    CLASS(rpc, "KorvaEngine", "RPC", true)                                                                                                 \
    CLASS(sceneManager, "KorvaEngine.SceneManagement", "SceneManager", true)                                                               \
    METHOD(activeSceneChanged, "KorvaEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged", true)                         \
    METHOD(sceneLoaded, "KorvaEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded", true)                                       \
    METHOD(sceneUnloaded, "KorvaEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded", true)                                   \
    CLASS(scriptableObject, "KorvaEngine", "ScriptableObject", true)                                                                       \
    METHOD(doSendMouseEvents, "KorvaEngine", "SendMouseEvents", "DoSendMouseEvents", true)                                                 \
    METHOD(setMouseMoved, "KorvaEngine", "SendMouseEvents", "SetMouseMoved", true)                                                         \
    CLASS(formerlySerializedAsAttribute, "KorvaEngine.Serialization", "FormerlySerializedAsAttribute", true)                               \
    CLASS(serializeField, "KorvaEngine", "SerializeField", true)                                                                           \
    CLASS(serializePrivateVariables, "KorvaEngine", "SerializePrivateVariables", true)                                                     \
    CLASS(setupCoroutine, "KorvaEngine", "SetupCoroutine", true)                                                                           \
    METHOD(setupCoroutineInvokeMember, "KorvaEngine", "SetupCoroutine", "InvokeMember", true)                                              \
    METHOD(setupCoroutineInvokeMoveNext, "KorvaEngine", "SetupCoroutine", "InvokeMoveNext", true)                                          \
    CLASS(sharedBetweenAnimatorsAttribute, "KorvaEngine", "SharedBetweenAnimatorsAttribute", true)                                         \
    CLASS(gameCenterPlatform, kGameCenterNamespace, "GameCenterPlatform", true)                                                            \
    METHOD(gameCenterAchievementCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "AchievementCallbackWrapper", true)           \
    METHOD(gameCenterAuthenticateCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "AuthenticateCallbackWrapper", true)         \
    METHOD(gameCenterClearAchievementDescriptions, kGameCenterNamespace, "GameCenterPlatform", "ClearAchievementDescriptions", true)       \
    METHOD(gameCenterClearFriends, kGameCenterNamespace, "GameCenterPlatform", "ClearFriends", true)                                       \
    METHOD(gameCenterClearUsers, kGameCenterNamespace, "GameCenterPlatform", "ClearUsers", true)                                           \
    METHOD(gameCenterLeaderboardCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "LeaderboardCallbackWrapper", true)           \
    METHOD(gameCenterPopulateLocalUser, kGameCenterNamespace, "GameCenterPlatform", "PopulateLocalUser", true)                             \
    METHOD(gameCenterProgressCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "ProgressCallbackWrapper", true)                 \
    METHOD(gameCenterSafeSetUserImage, kGameCenterNamespace, "GameCenterPlatform", "SafeSetUserImage", true)                               \
    METHOD(gameCenterScoreCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "ScoreCallbackWrapper", true)                       \
    METHOD(gameCenterScoreLoaderCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "ScoreLoaderCallbackWrapper", true)           \
    METHOD(gameCenterSetAchievementDescription, kGameCenterNamespace, "GameCenterPlatform", "SetAchievementDescription", true)             \
    METHOD(gameCenterSetAchievementDescriptionImage, kGameCenterNamespace, "GameCenterPlatform", "SetAchievementDescriptionImage", true)   \
    METHOD(gameCenterSetFriendImage, kGameCenterNamespace, "GameCenterPlatform", "SetFriendImage", true)                                   \
    METHOD(gameCenterSetFriends, kGameCenterNamespace, "GameCenterPlatform", "SetFriends", true)                                           \
    METHOD(gameCenterSetUser, kGameCenterNamespace, "GameCenterPlatform", "SetUser", true)                                                 \
    METHOD(gameCenterSetUserImage, kGameCenterNamespace, "GameCenterPlatform", "SetUserImage", true)                                       \
    METHOD(gameCenterTriggerAchievementDescriptionCallback, kGameCenterNamespace, "GameCenterPlatform",                                    \
           "TriggerAchievementDescriptionCallback", true)                                                                                  \
    METHOD(gameCenterTriggerFriendsCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "TriggerFriendsCallbackWrapper", true)     \
    METHOD(gameCenterTriggerResetAchievementCallback, kGameCenterNamespace, "GameCenterPlatform", "TriggerResetAchievementCallback", true) \
    METHOD(gameCenterTriggerUsersCallbackWrapper, kGameCenterNamespace, "GameCenterPlatform", "TriggerUsersCallbackWrapper", true)         \
    CLASS(gcAchievementData, kGameCenterNamespace, "GcAchievementData", true)                                                              \
    CLASS(gcAchievementDescriptionData, kGameCenterNamespace, "GcAchievementDescriptionData", true)                                        \
    CLASS(gcScoreData, kGameCenterNamespace, "GcScoreData", true)                                                                          \
    CLASS(gcUserProfileData, kGameCenterNamespace, "GcUserProfileData", true)                                                              \
    METHOD(extractStackTrace, "KorvaEngine", "StackTraceUtility", "ExtractStackTrace", true)                                               \
    METHOD(postprocessStacktrace, "KorvaEngine", "StackTraceUtility", "PostprocessStacktrace", true)                                       \
    METHOD(extractStringFromExceptionInternal, "KorvaEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", true)             \
    METHOD(setProjectFolder, "KorvaEngine", "StackTraceUtility", "SetProjectFolder", true)                                                 \
    CLASS(stateMachineBehaviour, "KorvaEngine", "StateMachineBehaviour", true)                                                             \
    METHOD(registerUECatcher, "KorvaEngine", "UnhandledExceptionHandler", "RegisterUECatcher", true)                                       \
    CLASS(korvaException, "KorvaEngine", "KorvaException", true)                                                                           \
    CLASS(vector2, "KorvaEngine", "Vector2", false)                                                                                        \
    CLASS(vector3, "KorvaEngine", "Vector3", false)                                                                                        \
    CLASS(vector4, "KorvaEngine", "Vector4", false)                                                                                        \
    CLASS(waitForEndOfFrame, "KorvaEngine", "WaitForEndOfFrame", true)                                                                     \
    CLASS(waitForFixedUpdate, "KorvaEngine", "WaitForFixedUpdate", true)                                                                   \
    CLASS(waitForSeconds, "KorvaEngine", "WaitForSeconds", true)                                                                           \
    CLASS(www, "KorvaEngine", "WWW", false)

// Collision, ControllerColliderHit and the two Physics methods report a failed lookup, while
// ContactPoint and RaycastHit leave a null field with no message. A method is searched by name
// alone: the entry has no place for a signature, so it cannot tell apart overloads that share a
// name. To add an entry, end every line but the last with a backslash and raise this list's count
// in CommonScriptingClasses.cpp, here from 6 to 7, or the build stops at the static_assert.
#define KORVA_PHYSICS_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                     \
    CLASS(collision, "KorvaEngine", "Collision", true)                                                                                     \
    CLASS(contactPoint, "KorvaEngine", "ContactPoint", false)                                                                              \
    CLASS(controllerColliderHit, "KorvaEngine", "ControllerColliderHit", true)                                                             \
    METHOD(raycast, "KorvaEngine", "Physics", "Raycast", true)                                                                             \
    METHOD(raycastAll, "KorvaEngine", "Physics", "RaycastAll", true)                                                                       \
    CLASS(raycastHit, "KorvaEngine", "RaycastHit", false)

// The raycast field has the same name as the one in the physics list but is looked up in
// Physics2D. The two do not clash because each list expands into a struct of its own; repeating a
// field name within one list would declare a member twice and fail to compile. Code that handles
// both modules has to pick the right record, since the field name alone does not show which class
// the method belongs to. The two silent entries here are ContactPoint2D and RaycastHit2D.
#define KORVA_PHYSICS2D_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                   \
    CLASS(collision2D, "KorvaEngine", "Collision2D", true)                                                                                 \
    CLASS(contactPoint2D, "KorvaEngine", "ContactPoint2D", false)                                                                          \
    METHOD(raycast, "KorvaEngine", "Physics2D", "Raycast", true)                                                                           \
    METHOD(getRayIntersectionAll, "KorvaEngine", "Physics2D", "GetRayIntersectionAll", true)                                               \
    CLASS(raycastHit2D, "KorvaEngine", "RaycastHit2D", false)

// The field name and the managed name are independent: invokePCMReaderCallback holds the method
// called InvokePCMReaderCallback_Internal. When a managed method is renamed, the string must
// follow, and the compiler cannot check it; a mismatch shows up as a failed lookup at run time.
// invokeOnAudioConfigurationChanged is also in the common list, so the same method is looked up
// once for each of the two records. Change its strings in both places, or one record will find the
// method and the other will not.
#define KORVA_AUDIO_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                       \
    METHOD(invokePCMReaderCallback, "KorvaEngine", "AudioClip", "InvokePCMReaderCallback_Internal", true)                                  \
    METHOD(invokePCMSetPositionCallback, "KorvaEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal", true)                        \
    METHOD(invokeOnAudioConfigurationChanged, "KorvaEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", true)                   \
    CLASS(webCamDevice, "KorvaEngine", "WebCamDevice", false)

// This list has only CLASS entries, yet it keeps the METHOD parameter because every list is
// expanded with two macros. Ten of the sixteen entries are silent, among them six of the seven
// classes in KorvaEngine.Experimental.Director; CustomAnimationPlayable is the one there that
// reports a failure. The namespace string is part of the lookup, so a class that moves to another
// namespace needs its entry changed even if its name stays the same. animator also stands in the
// common list, silent in both, and each record holds its own copy of the result.
#define KORVA_ANIMATION_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                   \
    CLASS(animationEvent, "KorvaEngine", "AnimationEvent", true)                                                                           \
    CLASS(animationState, "KorvaEngine", "AnimationState", false)                                                                          \
    CLASS(animator, "KorvaEngine", "Animator", false)                                                                                      \
    CLASS(animatorClipInfo, "KorvaEngine", "AnimatorClipInfo", false)                                                                      \
    CLASS(animatorControllerParameter, "KorvaEngine", "AnimatorControllerParameter", false)                                                \
    CLASS(animatorStateInfo, "KorvaEngine", "AnimatorStateInfo", true)                                                                     \
    CLASS(animatorTransitionInfo, "KorvaEngine", "AnimatorTransitionInfo", true)                                                           \
    CLASS(animationClipPlayable, "KorvaEngine.Experimental.Director", "AnimationClipPlayable", false)                                      \
    CLASS(animationLayerMixerPlayable, "KorvaEngine.Experimental.Director", "AnimationLayerMixerPlayable", false)                          \
    CLASS(animationMixerPlayable, "KorvaEngine.Experimental.Director", "AnimationMixerPlayable", false)                                    \
    CLASS(animationOffsetPlayable, "KorvaEngine.Experimental.Director", "AnimationOffsetPlayable", false)                                  \
    CLASS(animationPlayable, "KorvaEngine.Experimental.Director", "AnimationPlayable", false)                                              \
    CLASS(animatorControllerPlayable, "KorvaEngine.Experimental.Director", "AnimatorControllerPlayable", false)                            \
    CLASS(customAnimationPlayable, "KorvaEngine.Experimental.Director", "CustomAnimationPlayable", true)                                   \
    CLASS(humanBone, "KorvaEngine", "HumanBone", true)                                                                                     \
    CLASS(skeletonBone, "KorvaEngine", "SkeletonBone", true)

// InvokeTextureRebuilt_Internal is the only entry that reports a failed lookup; the five classes
// stay null without a message. Code that uses one of those five fields therefore gets no hint in
// the log when the class is absent, and should test the field where that can happen. A method
// entry names its class by path, so Font needs no CLASS entry of its own for its method to be
// found.
#define KORVA_TEXT_RENDERING_SCRIPTING_CLASSES(CLASS, METHOD)                                                                              \
    CLASS(characterInfo, "KorvaEngine", "CharacterInfo", false)                                                                            \
    METHOD(invokeTextureRebuilt, "KorvaEngine", "Font", "InvokeTextureRebuilt_Internal", true)                                             \
    CLASS(textGenerator, "KorvaEngine", "TextGenerator", false)                                                                            \
    CLASS(uiCharInfo, "KorvaEngine", "UICharInfo", false)                                                                                  \
    CLASS(uiLineInfo, "KorvaEngine", "UILineInfo", false)                                                                                  \
    CLASS(uiVertex, "KorvaEngine", "UIVertex", false)

// With a single entry the expansions are easy to follow: the record becomes a struct with one
// ScriptingMethodPtr named sendWillRenderCanvases, the fill function becomes one LookUpMethod call
// with logged set to true, and the count becomes 0 +1, which equals 1. CLASS is unused but has to
// stay, since the list is always given two macros. Adding a second entry needs a backslash after
// this one and a count of 2 in the source file.
#define KORVA_UI_SCRIPTING_CLASSES(CLASS, METHOD) METHOD(sendWillRenderCanvases, "KorvaEngine", "Canvas", "SendWillRenderCanvases", true)

// Nine of the ten entries report a failed lookup; rectOffset is the silent one. It is in the
// common list as well, so a change to its strings belongs in both lists. The methods come from
// four classes, Event, GUI, GUITargetAttribute and GUIUtility, and none of these has a CLASS
// entry, because a method lookup gets the class path along with the method name. EndGUI and
// EndGUIFromException are separate managed methods with separate fields, so one can be missing
// while the other is found.
#define KORVA_IMGUI_SCRIPTING_CLASSES(CLASS, METHOD)                                                                                       \
    METHOD(makeMasterEventCurrent, "KorvaEngine", "Event", "Internal_MakeMasterEventCurrent", true)                                        \
    METHOD(callWindowDelegate, "KorvaEngine", "GUI", "CallWindowDelegate", true)                                                           \
    CLASS(guiSkin, "KorvaEngine", "GUISkin", true)                                                                                         \
    CLASS(guiStyle, "KorvaEngine", "GUIStyle", true)                                                                                       \
    METHOD(getGUITargetAttrValue, "KorvaEngine", "GUITargetAttribute", "GetGUITargetAttrValue", true)                                      \
    METHOD(endGUIFromException, "KorvaEngine", "GUIUtility", "EndGUIFromException", true)                                                  \
    METHOD(beginGUI, "KorvaEngine", "GUIUtility", "BeginGUI", true)                                                                        \
    METHOD(endGUI, "KorvaEngine", "GUIUtility", "EndGUI", true)                                                                            \
    CLASS(rectOffset, "KorvaEngine", "RectOffset", false)                                                                                  \
    CLASS(sliderState, "KorvaEngine", "SliderState", true)

// Keeps the field name and drops the other three arguments, so CLASS(bounds, "KorvaEngine",
// "Bounds", false) becomes ScriptingClassPtr bounds = nullptr; in the struct. The semicolon is
// part of the macro because the lists put nothing between entries. The null start matters during a
// fill: the record is already current then, and code that reads it sees null in each class field
// that has not been assigned yet.
#define KORVA_SCRIPTING_CLASS_FIELD(field, namespaze, classPath, logged) ScriptingClassPtr field = nullptr;
// Takes five arguments where the class macro takes four, as a method entry also carries the method
// name. An entry written with the wrong kind or with an argument missing is rejected by the
// preprocessor. There is no initialiser here, so until the fill assigns it the field holds what
// ScriptingMethodPtr gives by default. METHOD(beginGUI, ...) becomes ScriptingMethodPtr beginGUI;
// in the struct.
#define KORVA_SCRIPTING_METHOD_FIELD(field, namespaze, classPath, methodName, logged) ScriptingMethodPtr field;
// LIST is handed over as a bare macro name and expands only when the parentheses follow it in the
// body; the two field macros then take the places of CLASS and METHOD. Members appear in list
// order. The fill assigns by field name, so the order of entries does not affect which value goes
// where, but inserting or moving an entry can shift the offsets of the members after it.
// Everything compiled against this header has to be rebuilt together after such a change.
#define KORVA_SCRIPTING_CLASS_RECORD(Record, LIST)                                                                                         \
    struct Record                                                                                                                          \
    {                                                                                                                                      \
        LIST(KORVA_SCRIPTING_CLASS_FIELD, KORVA_SCRIPTING_METHOD_FIELD)                                                                    \
    };

// The assembly and the namespace of the Game Center glue's classes.
constexpr const char* kEngineAssemblyName = "KorvaEngine.dll";
// Shared by 26 entries of the common list: GameCenterPlatform, its 21 methods and the four Gc data
// classes. All 26 are logged, so a wrong value here gives 26 failed lookups each time the common
// record is built. The list mentions the name before this declaration, which works because a macro
// body is plain tokens until it is expanded. The struct expansion below discards the argument, and
// the fill expansion in the source file comes after this line.
constexpr const char* kGameCenterNamespace = "KorvaEngine.SocialPlatforms.GameCenter";

// Each line pairs a record name with its list, and the getter definitions in the source file must
// use the same pairs; a fill from another list would assign fields the struct does not have. A new
// module takes five steps: a list macro, a line here, a getter declaration below, and in
// CommonScriptingClasses.cpp a static_assert with the list's length and a
// KORVA_DEFINE_SCRIPTING_CLASS_GETTER line. UIScriptingClasses is the smallest result, a struct
// with one member, and CommonScriptingClasses the largest, with 129.
KORVA_SCRIPTING_CLASS_RECORD(CommonScriptingClasses, KORVA_COMMON_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(PhysicsScriptingClasses, KORVA_PHYSICS_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(Physics2DScriptingClasses, KORVA_PHYSICS2D_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(AudioScriptingClasses, KORVA_AUDIO_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(AnimationScriptingClasses, KORVA_ANIMATION_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(TextRenderingScriptingClasses, KORVA_TEXT_RENDERING_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(UIScriptingClasses, KORVA_UI_SCRIPTING_CLASSES)
KORVA_SCRIPTING_CLASS_RECORD(IMGUIScriptingClasses, KORVA_IMGUI_SCRIPTING_CLASSES)

// The records, each built on its first call. Build them only once the
// scripting manager has opened the assemblies: a record built before holds
// null entries until the next wake rebuilds it.
const CommonScriptingClasses& GetCommonScriptingClasses();
// The first call does six lookups and registers the record's callbacks; later calls test a pointer
// and return the record. Calling the getter at the point of use therefore costs little and avoids
// holding a reference across a rebuild.
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
// Independent of the physics record: calling this builds and registers the 2D record alone, and a
// wake rebuilds whichever of the two exist. Its raycast is the method of Physics2D, not of
// Physics.
const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
// Audio code has to call this on the main thread too. The test for an existing record and the
// build that follows are not guarded, so first calls from two threads could both find no record
// and both build one.
const AudioScriptingClasses& GetAudioScriptingClasses();
// The returned record is complete in its fields but not always in its values: ten of its sixteen
// lookups fail without a message. Test a silent field for null before using it where the class may
// be absent.
const AnimationScriptingClasses& GetAnimationScriptingClasses();
// A first call may come after a wake has already run. The record is then built at once from the
// current assemblies, and its initialiser joins the list, so the next wake refreshes it like the
// others.
const TextRenderingScriptingClasses& GetTextRenderingScriptingClasses();
// The lookup happens when the record is built, not when the field is read. If
// SendWillRenderCanvases is missing, the failure is reported once per build, so again at each
// wake, while the calls in between just return the null field.
const UIScriptingClasses& GetUIScriptingClasses();
// A rebuild replaces the whole record instead of updating it in place. A class or method pointer
// copied out of a field earlier is not refreshed by that, so copies kept for longer than one use
// have to be taken again after a wake.
const IMGUIScriptingClasses& GetIMGUIScriptingClasses();

// Class caches: up to 64 initialisers and as many cleanups, empty at start.
using ScriptingClassCacheCallback = void (*)();
// Adds one callback to each list and calls neither, so a cache needed right away has to be filled
// by its owner first, as the record getters do. Both parameters have the same type: swapped
// arguments compile, and each wake would then run the cleanup in place of the initialiser. The
// callbacks take no argument, so their state has to be reachable through statics. The records use
// the same lists; once all eight exist they take 8 of the 64 places and leave 56 for other caches.
void RegisterScriptingClassCache(ScriptingClassCacheCallback initializer, ScriptingClassCacheCallback cleanup);
// Rebuilds every record built so far. The scripting manager calls it when it
// fills its core-library table, before its own lookups.
void RunScriptingClassCacheInitializers();
