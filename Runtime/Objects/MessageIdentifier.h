#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"

template <class T> class dynamic_array;
struct ClassRecord;

// One engine message: a named notification with at most one typed argument.
struct MessageIdentifier
{
    enum Options : uint32_t
    {
        kNoOptions = 0,
        // Script behaviours may receive it through their class's default handler.
        kSendToScripts = 1,
        // Not entered in the message table; keeps index -1 and is never sent.
        kNotInMessageTable = 2,
        // Script behaviours that are not enabled do not receive it.
        kSkipDisabledScripts = 4,
    };

    // Also the name of the script method that receives it.
    const char* name;
    // The managed type scripts receive instead of the native parameter, or null.
    const char* scriptParameterType;
    // Position in the message table; -1 until numbered.
    int32_t messageIndex;
    // The class or pseudo-type of the argument; null for no argument.
    const ClassRecord* parameterClass;
    uint32_t options;
};

// The engine's messages in declaration order. Columns: identifier, name, parameter
// class (a stand-in's or the listed record until its class is built), script
// parameter type, options.
#define KORVA_MESSAGE_LIST(X)                                                                                                              \
    X(kOnTriggerEnter, "OnTriggerEnter", &s_ListedClassRecord<ClassID::kCollider>, nullptr, kS)                                            \
    X(kOnTriggerExit, "OnTriggerExit", &s_ListedClassRecord<ClassID::kCollider>, nullptr, kS)                                              \
    X(kOnTriggerStay, "OnTriggerStay", &s_ListedClassRecord<ClassID::kCollider>, nullptr, kS)                                              \
    X(kOnCollisionEnter, "OnCollisionEnter", &PseudoTypes::Collision, nullptr, kS)                                                         \
    X(kOnCollisionExit, "OnCollisionExit", &PseudoTypes::Collision, nullptr, kS)                                                           \
    X(kOnCollisionStay, "OnCollisionStay", &PseudoTypes::Collision, nullptr, kS)                                                           \
    X(kOnCollisionEnter2D, "OnCollisionEnter2D", &PseudoTypes::Collision2D, nullptr, kS)                                                   \
    X(kOnCollisionExit2D, "OnCollisionExit2D", &PseudoTypes::Collision2D, nullptr, kS)                                                     \
    X(kOnCollisionStay2D, "OnCollisionStay2D", &PseudoTypes::Collision2D, nullptr, kS)                                                     \
    X(kOnTriggerEnter2D, "OnTriggerEnter2D", &s_ListedClassRecord<ClassID::kCollider2D>, nullptr, kS)                                      \
    X(kOnTriggerExit2D, "OnTriggerExit2D", &s_ListedClassRecord<ClassID::kCollider2D>, nullptr, kS)                                        \
    X(kOnTriggerStay2D, "OnTriggerStay2D", &s_ListedClassRecord<ClassID::kCollider2D>, nullptr, kS)                                        \
    X(kOnJointBreak2D, "OnJointBreak2D", &s_Joint2DClassRecord, nullptr, kS)                                                               \
    X(kOnJointBreak, "OnJointBreak", &PseudoTypes::Float, nullptr, kS)                                                                     \
    X(kOnTransformChanged, "OnTransformChanged", &PseudoTypes::Int, nullptr, kN)                                                           \
    X(kOnBeforeTransformParentChanged, "OnBeforeTransformParentChanged", nullptr, nullptr, kS)                                             \
    X(kOnTransformParentChanged, "OnTransformParentChanged", nullptr, nullptr, kS)                                                         \
    X(kOnTransformChildrenChanged, "OnTransformChildrenChanged", nullptr, nullptr, kS)                                                     \
    X(kOnParticleCollision, "OnParticleCollision", &ObjectStandIns::GameObject::s_ClassRecord, nullptr, kS)                                \
    X(kOnParticleTrigger, "OnParticleTrigger", nullptr, nullptr, kS)                                                                       \
    X(kOnDidModifyMeshValidity, "OnDidModifyMeshValidity", nullptr, nullptr, kN)                                                           \
    X(kOnDidModifyMeshDelete, "OnDidModifyMeshDelete", &s_ListedClassRecord<ClassID::kMesh>, nullptr, kN)                                  \
    X(kOnDidModifyMeshBounds, "OnDidModifyMeshBounds", nullptr, nullptr, kN)                                                               \
    X(kOnDidModifyMesh, "OnDidModifyMesh", nullptr, nullptr, kN)                                                                           \
    X(kOnLayersChanged, "OnLayersChanged", nullptr, nullptr, kN)                                                                           \
    X(kOnDestroyedComponent, "OnDestroyedComponent", nullptr, nullptr, kT)                                                                 \
    X(kOnDidAddComponent, "OnDidAddComponent", &ObjectStandIns::Korva::Component::s_ClassRecord, nullptr, kN)                              \
    X(kOnDidRemoveComponent, "OnDidRemoveComponent", &ObjectStandIns::Korva::Component::s_ClassRecord, nullptr, kN)                        \
    X(kOnBecameVisible, "OnBecameVisible", nullptr, nullptr, kS)                                                                           \
    X(kOnBecameInvisible, "OnBecameInvisible", nullptr, nullptr, kS)                                                                       \
    X(kOnWillRenderObject, "OnWillRenderObject", nullptr, nullptr, kSD)                                                                    \
    X(kOnPreCull, "OnPreCull", nullptr, nullptr, kSD)                                                                                      \
    X(kOnPostRender, "OnPostRender", nullptr, nullptr, kSD)                                                                                \
    X(kOnPreRender, "OnPreRender", nullptr, nullptr, kSD)                                                                                  \
    X(kOnControllerColliderHit, "OnControllerColliderHit", &PseudoTypes::MonoObject, nullptr, kS)                                          \
    X(kOnAnimatorMove, "OnAnimatorMove", nullptr, nullptr, kSD)                                                                            \
    X(kOnAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", &PseudoTypes::RootMotionData, nullptr, kN)                                          \
    X(kOnAnimatorIK, "OnAnimatorIK", &PseudoTypes::Int, nullptr, kSD)                                                                      \
    X(kForceRecreateCollider, "ForceRecreateCollider", nullptr, nullptr, kN)                                                               \
    X(kOnServerInitialized, "OnServerInitialized", &PseudoTypes::Int, "NetworkPlayer", kS)                                                 \
    X(kOnPlayerConnected, "OnPlayerConnected", &PseudoTypes::Int, "NetworkPlayer", kS)                                                     \
    X(kOnConnectedToServer, "OnConnectedToServer", nullptr, nullptr, kS)                                                                   \
    X(kOnPlayerDisconnected, "OnPlayerDisconnected", &PseudoTypes::Int, "NetworkPlayer", kS)                                               \
    X(kOnDisconnectedFromServer, "OnDisconnectedFromServer", &PseudoTypes::Int, "NetworkDisconnection", kS)                                \
    X(kOnFailedToConnect, "OnFailedToConnect", &PseudoTypes::Int, "NetworkConnectionError", kS)                                            \
    X(kOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", &PseudoTypes::Int, "NetworkConnectionError", kS)                \
    X(kOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", &PseudoTypes::Int, "NetworkDisconnection", kS)                    \
    X(kOnMasterServerEvent, "OnMasterServerEvent", &PseudoTypes::Int, "MasterServerEvent", kS)                                             \
    X(kOnLevelWasLoaded, "OnLevelWasLoaded", &PseudoTypes::Int, nullptr, kS)                                                               \
    X(kOnApplicationPause, "OnApplicationPause", &PseudoTypes::Bool, nullptr, kS)                                                          \
    X(kOnApplicationFocus, "OnApplicationFocus", &PseudoTypes::Bool, nullptr, kS)                                                          \
    X(kOnApplicationQuit, "OnApplicationQuit", nullptr, nullptr, kS)                                                                       \
    X(kOnTerrainChanged, "OnTerrainChanged", &PseudoTypes::Int, "TerrainChangedFlags", kS)                                                 \
    X(kOnDidModifyAnimatorController, "OnDidModifyAnimatorController", nullptr, nullptr, kN)                                               \
    X(kOnDidModifyMotion, "OnDidModifyMotion", nullptr, nullptr, kN)                                                                       \
    X(kOnDidDeleteMotion, "OnDidDeleteMotion", nullptr, nullptr, kN)                                                                       \
    X(kOnDidVelocityChange, "OnDidVelocityChange", &PseudoTypes::Vector3f, nullptr, kD)                                                    \
    X(kOnDidModifyAvatar, "OnDidModifyAvatar", nullptr, nullptr, kN)                                                                       \
    X(kOnRectTransformRemoved, "OnRectTransformRemoved", nullptr, nullptr, kS)                                                             \
    X(kOnDidModifyAudioMixer, "OnDidModifyAudioMixer", nullptr, nullptr, kN)                                                               \
    X(kOnChangeAudioMixerFloat, "OnChangeAudioMixerFloat", &PseudoTypes::AudioMixerLiveUpdateFloat, nullptr, kN)                           \
    X(kOnChangeAudioMixerMute, "OnChangeAudioMixerMute", &PseudoTypes::AudioMixerLiveUpdateBool, nullptr, kN)                              \
    X(kOnChangeAudioMixerSolo, "OnChangeAudioMixerSolo", &PseudoTypes::AudioMixerLiveUpdateBool, nullptr, kN)                              \
    X(kOnChangeAudioMixerBypassGroupEffects, "OnChangeAudioMixerBypassGroupEffects", &PseudoTypes::AudioMixerLiveUpdateBool, nullptr, kN)  \
    X(kOnChangeAudioMixerBypassSingleEffect, "OnChangeAudioMixerBypassSingleEffect", &PseudoTypes::AudioMixerLiveUpdateBool, nullptr, kN)  \
    X(kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", nullptr, nullptr, kS)                                           \
    X(kOnMovieEvent, "OnMovieEvent", &PseudoTypes::Int, nullptr, kS)                                                                       \
    X(kOnCanvasGroupChanged, "OnCanvasGroupChanged", nullptr, nullptr, kS)                                                                 \
    X(kOnCanvasHierarchyChanged, "OnCanvasHierarchyChanged", nullptr, nullptr, kS)                                                         \
    X(kOnSetPolygon2D, "OnSetPolygon2D", &PseudoTypes::Polygon2D, nullptr, kN)                                                             \
    X(kOnMeshFilterChanged, "OnMeshFilterChanged", nullptr, nullptr, kN)

#define KORVA_DECLARE_MESSAGE(identifier, name, parameterClass, scriptParameterType, options) extern MessageIdentifier identifier;
KORVA_MESSAGE_LIST(KORVA_DECLARE_MESSAGE)
#undef KORVA_DECLARE_MESSAGE

constexpr int kMessageIdentifierCount = 71;

using MessageIdentifierList = dynamic_array<MessageIdentifier*>;

// The identifiers in declaration order; built at runtime start by the start-up
// registry (empty before), freed at runtime shut-down.
void BuildMessageIdentifierList(void* = nullptr);
void DestroyMessageIdentifierList(void* = nullptr);
const MessageIdentifierList& GetMessageIdentifierList();

// Byte-wise name order; a name that begins another comes first.
struct MessageNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using MessageNameMap = std::map<const char*, MessageIdentifier, MessageNameLess,
                                stl_allocator<std::pair<const char* const, MessageIdentifier>, MemLabel::BaseObject>>;

// Copies of the identifiers of the list whose kNotInMessageTable bit equals the
// group, by name. Of duplicates the first stays; each difference to it is logged.
MessageNameMap BuildMessageNameMap(const MessageIdentifierList& list, uint32_t group);
