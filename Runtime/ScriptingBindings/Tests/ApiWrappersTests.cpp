// The engine API's managed members over the generated wrappers
// (Converted/KorvaEngine) called as converted code calls them, over fakes of
// the modules' services (meshes are real ones behind the mesh page): cameras
// and canvases, audio and animation records, contact records and the bit
// stream, meshes and materials, notifications and message info, displays,
// culling groups and playables, and the record layouts against tvgen's
// listing. Each a table of the edge cases that matter.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/CoreLibraryClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::RaisedBy;
using module_bindings_testing::s_Log;
using module_bindings_testing::WrapperAs;

// The class handle the engine hands out and the runtime's TarvicClass are one pointer, so a cast
// is the whole conversion. The lookup takes a bare name; types in nested namespaces, such as
// KorvaEngine.iOS or KorvaEngine.Experimental.Director, are fetched through GetMonoManager() with
// their namespace instead.
TarvicClass* WrappersClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

// T must be the generated struct of the very class named: the string picks what is allocated, the
// template argument only how it is viewed, and nothing compares the two. No constructor is called
// here, so a test that depends on one calls the _ctor wrapper itself, as the AnimationEvent test
// does.
template <class T> T* WrappersNew(const char* engineClass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(WrappersClass(engineClass)));
}

// The pointer to member picks one cached class out of CoreLibraryClasses, for instance intPtr for
// the element type of a display array or int32 for boxing a hash.
TarvicClass* WrappersCoreClass(ScriptingClassPtr CoreLibraryClasses::*which)
{
    return reinterpret_cast<TarvicClass*>(GetScriptingManager()->GetCoreLibraryClasses().*which);
}

// Keeps one state for every canvas object, whichever one is passed in. The setters append to one
// list of strings, so a test can compare which calls were made and also their order across
// different setters.
class WrappersCanvas : public CanvasServices
{
public:
    bool GetBlocksRaycasts(Object&) override { return blocksRaycasts; }
    int32_t GetMaterialCount(Object&) override { return materialCount; }
    void SetMaterialCount(Object&, int32_t count) override
    {
        materialCount = count;
        calls.push_back("count " + std::to_string(count));
    }
    void SetMaterial(Object&, Object* material, int32_t index) override
    {
        // The index is part of the text, and a null material gets a text of its own, so an
        // expected "material 0" fails on a wrong slot as well as on a material lost on the way.
        calls.push_back(std::string(material != nullptr ? "material " : "null material ") + std::to_string(index));
    }
    void SetTexture(Object&, Object*) override { calls.push_back("texture"); }

    bool blocksRaycasts = false;
    int32_t materialCount = 0;
    std::vector<std::string> calls;
};

// Stores only the argument that the managed overloads fill in by default. Sources and clips are
// ignored, so a test sees how many calls arrived and with which numbers, not for whom.
class WrappersAudio : public IAudio
{
public:
    void PlayOneShot(AudioSource&, AudioClip&, float volumeScale) override { volumes.push_back(volumeScale); }
    void Play(AudioSource&, double time) override { plays.push_back(time); }

    std::vector<float> volumes;
    std::vector<double> plays;
};

class WrappersShaders : public ShaderServices
{
public:
    // Every name gets the same ID, so whatever property a test sets by name lands in floats[70]
    // and a later set overwrites an earlier one. Tests therefore check the entry straight after
    // each call.
    int32_t ShaderPropertyNameToID(ScriptingStringPtr) override { return 70; }
    void MaterialSetFloat(Material&, int32_t propertyID, float value) override { floats[propertyID] = value; }

    std::map<int32_t, float> floats;
};

// The fake's stream: its direction, what a read gives and what was sent.
struct WrappersStream
{
    bool reading = false;
    bool flag = false;
    // Starts at a value that none of the tests pass as a delta, so an expected delta can only come
    // from a call that really arrived.
    float maximumDelta = -1.0f;
};

class WrappersNetworking : public NetworkingServices
{
public:
    bool BitStreamIsReading(const BitStream& stream) override { return Of(stream).reading; }
    // One entry point serves both directions, as the caller's bool is taken by reference: when
    // reading, the stream's flag overwrites it; when writing, it is stored in the flag and left as
    // it was.
    void BitStreamSerializeb(BitStream& stream, bool& value) override
    {
        WrappersStream& fake = Of(stream);
        if (fake.reading)
            value = fake.flag;
        else
            fake.flag = value;
    }
    // The number itself is neither read nor changed in this overload and the next; only the delta
    // is kept, because that is what the managed overloads with and without it differ in.
    void BitStreamSerializef(BitStream& stream, float&, float maximumDelta) override { Of(stream).maximumDelta = maximumDelta; }
    void BitStreamSerializev(BitStream& stream, Vector3f&, float maximumDelta) override { Of(stream).maximumDelta = maximumDelta; }

private:
    // The BitStream is never used as one: its address is that of a WrappersStream which the test
    // put into the managed object with StoreRecord. The cast holds only while each stream that
    // reaches this fake was set up that way.
    static WrappersStream& Of(const BitStream& stream) { return *reinterpret_cast<WrappersStream*>(const_cast<BitStream*>(&stream)); }
};

// Nodes of the playable graph: each input a node or none (disconnected),
// with its weight.
struct WrappersNode
{
    // The handle record lives inside the node, and the managed values point at it, so a node must
    // outlive every handle made from it and must not be moved while one is in use.
    PlayableHandleRecord record;
    std::vector<WrappersNode*> inputs;
    std::vector<float> weights;
};

// Plays the engine's side of the graph. A Playable pointer is the address of a WrappersNode in
// disguise, made in HandleOf and GetInput and undone in Of. The managed side holds the address of
// the node's record plus a version, and GetHandleRecord leads from the playable back to that same
// record.
class WrappersAnimation : public AnimationServices
{
public:
    // A live handle of the node, as the managed value holds it.
    KorvaEngine_Experimental_Director_Playable HandleOf(WrappersNode& fake)
    {
        // Sets the version back to 1 on each call. Asking for a handle again would therefore bring
        // a destroyed node's old handles back to life, so tests call this once per node, before
        // they use it.
        fake.record.version = 1;
        fake.record.playable = reinterpret_cast<Playable*>(&fake);
        KorvaEngine_Experimental_Director_Playable value{};
        value.m_Handle = reinterpret_cast<intptr_t>(&fake.record);
        value.m_Version = 1;
        return value;
    }

    // Every change allowed.
    uint32_t GetPermissionFlags(const Playable&) override { return 0; }
    // The count is taken from the vector at each call, so a connection made through Connect is
    // visible to the very next bounds check.
    int32_t GetInputCount(const Playable& playable) override { return static_cast<int32_t>(Of(playable).inputs.size()); }
    Playable* GetInput(const Playable& playable, int32_t index) override
    {
        // The checked at() turns an index that slipped past the managed bounds check into a C++
        // exception instead of a read beyond the vector. A disconnected input comes back as null.
        return reinterpret_cast<Playable*>(Of(playable).inputs.at(static_cast<size_t>(index)));
    }
    PlayableHandleRecord* GetHandleRecord(Playable& playable) override { return &Of(playable).record; }
    // Hands out the one node "made" each time, so two creations in a test would share a record.
    // The kind is only noted down, which is how a test learns which kind a Create wrapper asked
    // for.
    Playable* CreatePlayable(MemoryLabel, int32_t kind) override
    {
        createdKinds.push_back(kind);
        HandleOf(made);
        return made.record.playable;
    }
    // Only notes the node and leaves its record alone. When a handle turns stale after a destroy,
    // that is the work of the bindings under test and not of this fake.
    void Destroy(Playable& playable) override { destroyed.push_back(&Of(playable)); }
    // A negative port appends an input and any other port replaces an existing one. Resizing the
    // weights afterwards gives an appended input weight 0 and keeps the others, so a weight of 1
    // on a new input proves that a separate SetInputWeight call followed. A null source stores an
    // empty input.
    bool Connect(Playable* source, Playable& target, int32_t, int32_t inputPort) override
    {
        WrappersNode& node = Of(target);
        WrappersNode* input = source != nullptr ? &Of(*source) : nullptr;
        if (inputPort < 0)
            node.inputs.push_back(input);
        else
            node.inputs.at(static_cast<size_t>(inputPort)) = input;
        node.weights.resize(node.inputs.size());
        return true;
    }
    void Disconnect(Playable& target, int32_t inputPort) override { Of(target).inputs.at(static_cast<size_t>(inputPort)) = nullptr; }
    void SetInputWeight(Playable& playable, int32_t index, float weight) override
    {
        // The index is noted before the checked write, so even a call with a bad index leaves its
        // trace. A list without that index thus proves that the call never got this far.
        weights.push_back(index);
        Of(playable).weights.at(static_cast<size_t>(index)) = weight;
    }

    // The indices weights were set at, in order.
    std::vector<int32_t> weights;
    // The node creation hands out, the kinds asked for and the nodes destroyed.
    WrappersNode made;
    std::vector<int32_t> createdKinds;
    std::vector<WrappersNode*> destroyed;

private:
    static WrappersNode& Of(const Playable& playable) { return *reinterpret_cast<WrappersNode*>(const_cast<Playable*>(&playable)); }
};

class WrappersShell : public ShellDeviceServices
{
public:
    double LocalNotificationGetFireDate(LocalNotificationHolder&) override { return seconds; }
    void LocalNotificationSetFireDate(LocalNotificationHolder&, double value) override { seconds = value; }

    // Starts below zero so that a stored date of exactly 0 seconds can be told from a date that
    // was never set.
    double seconds = -1.0;
};

class ApiWrappers : public module_bindings_testing::ModuleBindingsTest
{
protected:
    // The base fixture goes first and the fakes are registered on top of it. The last line throws
    // away handler calls counted earlier: the counter lives in the managed fixture class rather
    // than in this object, and taking the count also resets it.
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetMeshServices(&m_Meshes);
        SetCanvasServices(&m_Canvas);
        SetIAudio(&m_Audio);
        SetShaderServices(&m_Shaders);
        SetNetworkingServices(&m_Networking);
        SetShellDeviceServices(&m_Shell);
        SetAnimationServices(&m_Animation);
        Fixtures_Wrappers_Counter_TakeCalls(nullptr);
    }

    // Static slots are cleared first, while the runtime that owns them is still up. The services
    // are then withdrawn in the reverse order of SetUp and before the base is torn down, because
    // they point at members of this fixture, which is destroyed right after. A new fake needs a
    // line in both methods.
    void TearDown() override
    {
        // The static slots outlive a test; none keeps a handler.
        CanvasStatics()->willRenderCanvases = nullptr;
        *CameraStatics() = KorvaEngine_Camera_StaticFields{};
        tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(WrappersClass("Font"))->textureRebuilt = nullptr;
        SetAnimationServices(nullptr);
        SetShellDeviceServices(nullptr);
        SetNetworkingServices(nullptr);
        SetShaderServices(nullptr);
        SetIAudio(nullptr);
        SetCanvasServices(nullptr);
        SetMeshServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // Points into the class's own static storage, so a write here is seen by the wrappers at once
    // and stays until something overwrites it.
    static KorvaEngine_Canvas_StaticFields* CanvasStatics()
    {
        return tarvic::codegen::StaticFieldsOf<KorvaEngine_Canvas_StaticFields>(WrappersClass("Canvas"));
    }
    static KorvaEngine_Camera_StaticFields* CameraStatics()
    {
        return tarvic::codegen::StaticFieldsOf<KorvaEngine_Camera_StaticFields>(WrappersClass("Camera"));
    }

    MeshPage m_Meshes;
    WrappersCanvas m_Canvas;
    WrappersAudio m_Audio;
    WrappersShaders m_Shaders;
    WrappersNetworking m_Networking;
    WrappersShell m_Shell;
    WrappersAnimation m_Animation;
};

// ---- Cameras and canvases ------------------------------------------------------------

TEST_F(ApiWrappers, CanvasGroupsAnswerTheirRaycastFlagWhateverThePointAndCamera)
{
    auto* group = WrapperAs<KorvaEngine_CanvasGroup>(NewStandIn<ObjectStandIns::UI::CanvasGroup>());
    auto* camera = WrapperAs<KorvaEngine_Camera>(NewStandIn<::Camera>());
    for (const bool blocks : {false, true})
    {
        // Two flags, two points and two cameras give eight calls. Only the flag may change the
        // answer: neither a point far outside any screen nor a null camera may alter it or raise.
        m_Canvas.blocksRaycasts = blocks;
        for (const KorvaEngine_Vector2 point : {KorvaEngine_Vector2{0, 0}, KorvaEngine_Vector2{-1e9f, 3}})
            for (KorvaEngine_Camera* eventCamera : {camera, static_cast<KorvaEngine_Camera*>(nullptr)})
                EXPECT_EQ(blocks, KorvaEngine_CanvasGroup_AcceptsRaycast(group, point, eventCamera, nullptr));
    }
}

TEST_F(ApiWrappers, RendererSetMaterialKeepsAtLeastOneSlotAndReplacesTheFirst)
{
    auto* renderer = WrapperAs<KorvaEngine_CanvasRenderer>(NewStandIn<ObjectStandIns::UI::CanvasRenderer>());
    auto* material = WrapperAs<KorvaEngine_Material>(NewStandIn<::Material>());
    // The count is sent even when it does not change: 0 slots become max(0, 1) = 1, while 3 stay 3
    // and still produce "count 3". The count has to come before the material, since slot 0 must
    // exist before it is filled. The null texture is passed on like any other.
    const struct
    {
        int32_t before;
        int32_t after;
    } cases[] = {{0, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        m_Canvas.materialCount = c.before;
        m_Canvas.calls.clear();
        KorvaEngine_CanvasRenderer_SetMaterial_Material_Texture(renderer, material, nullptr, nullptr);
        EXPECT_EQ(c.after, m_Canvas.materialCount);
        EXPECT_EQ((std::vector<std::string>{"count " + std::to_string(c.after), "material 0", "texture"}), m_Canvas.calls);
    }
}

TEST_F(ApiWrappers, EventsFireTheirHandlersInOrderAndNothingWithoutThem)
{
    auto* camera = WrapperAs<KorvaEngine_Camera>(NewStandIn<::Camera>());
    // No handlers: nothing runs and nothing is logged.
    KorvaEngine_Camera_FireOnPreCull(camera, nullptr);
    // Even a null camera is fine here, as there is no handler to hand it to.
    KorvaEngine_Camera_FireOnPostRender(nullptr, nullptr);
    KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    KorvaEngine_Canvas_UpdateCanvasesNow(nullptr);
    EXPECT_EQ(0, Fixtures_Wrappers_Counter_TakeCalls(nullptr));

    // Each camera slot, set from here, fires for its own entry only.
    using Fire = void (*)(KorvaEngine_Camera*, const TarvicMethodInfo*);
    // Pairs each static slot, as a pointer to member, with the wrapper that should fire it, so one
    // loop can set a single slot and fire all three entries.
    const struct
    {
        KorvaEngine_Camera_CameraCallback* KorvaEngine_Camera_StaticFields::*slot;
        Fire fire;
    } cameraCases[] = {{&KorvaEngine_Camera_StaticFields::preCullHandler, KorvaEngine_Camera_FireOnPreCull},
                       {&KorvaEngine_Camera_StaticFields::preRenderHandler, KorvaEngine_Camera_FireOnPreRender},
                       {&KorvaEngine_Camera_StaticFields::postRenderHandler, KorvaEngine_Camera_FireOnPostRender}};
    for (const auto& c : cameraCases)
    {
        SCOPED_TRACE(&c - cameraCases);
        *CameraStatics() = KorvaEngine_Camera_StaticFields{};
        // With just this slot filled, firing all three entries must count exactly one call. If the
        // pre-render entry fired the pre-cull slot by mistake, the first case would count 2 and
        // the second 0, so a mix-up shows in either.
        CameraStatics()->*c.slot = Fixtures_Wrappers_Counter_NewCameraHandler(nullptr);
        for (const auto& other : cameraCases)
            other.fire(camera, nullptr);
        EXPECT_EQ(1, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
    }

    // One handler added twice runs twice; removed once, once; removing what
    // was never added changes nothing.
    KorvaEngine_Canvas_WillRenderCanvases* tick = Fixtures_Wrappers_Counter_NewCanvasHandler(false, nullptr);
    // The event is a delegate list and not a set: adding the same handler again makes a second
    // entry, and a removal takes out one entry at a time.
    KorvaEngine_Canvas_add_willRenderCanvases(tick, nullptr);
    KorvaEngine_Canvas_add_willRenderCanvases(tick, nullptr);
    KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_EQ(2, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
    KorvaEngine_Canvas_remove_willRenderCanvases(tick, nullptr);
    KorvaEngine_Canvas_remove_willRenderCanvases(Fixtures_Wrappers_Counter_NewCanvasHandler(true, nullptr), nullptr);
    // The forced update raises the same event as the regular one, so the single entry left after
    // the removals runs once here.
    KorvaEngine_Canvas_UpdateCanvasesNow(nullptr);
    EXPECT_EQ(1, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
    KorvaEngine_Canvas_remove_willRenderCanvases(tick, nullptr);
    // Removing the last entry must leave a null slot and not an empty delegate, as null is what
    // the firing wrappers take for "no handlers".
    EXPECT_EQ(nullptr, CanvasStatics()->willRenderCanvases);
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(ApiWrappers, ByAddressResultsStartZeroed)
{
    // Without a camera module the engine fills nothing: the results are zero.
    auto* camera = WrapperAs<KorvaEngine_Camera>(NewStandIn<::Camera>());
    const KorvaEngine_Rect rect = KorvaEngine_Camera_get_pixelRect(camera, nullptr);
    EXPECT_EQ(0.0f, rect.m_XMin + rect.m_YMin + rect.m_Width + rect.m_Height);
    // The input is not zero, so a wrapper that merely echoed its argument would give 25 + 36 + 49
    // = 110. Summing squares also keeps components of opposite sign from cancelling out.
    const KorvaEngine_Vector3 point = KorvaEngine_Camera_ScreenToViewportPoint(camera, KorvaEngine_Vector3{5, 6, 7}, nullptr);
    EXPECT_EQ(0.0f, point.x * point.x + point.y * point.y + point.z * point.z);
    auto* renderer = WrapperAs<KorvaEngine_CanvasRenderer>(NewStandIn<ObjectStandIns::UI::CanvasRenderer>());
    const KorvaEngine_Color color = KorvaEngine_CanvasRenderer_GetColor(renderer, nullptr);
    EXPECT_EQ(0.0f, color.r + color.g + color.b + color.a);
}

// ---- Audio and animation ---------------------------------------------------------------

TEST_F(ApiWrappers, AudioDefaultsPassExactValuesAndPlayNeverWarns)
{
    auto* source = WrapperAs<KorvaEngine_AudioSource>(NewStandIn<::AudioSource>());
    auto* clip = WrapperAs<KorvaEngine_AudioClip>(NewStandIn<::AudioClip>());
    // Both calls leave out the optional argument, so the wrapper has to supply it: full volume 1
    // for the one-shot, time 0 for the play. Both numbers are exact in binary, which is why they
    // are compared without a tolerance.
    KorvaEngine_AudioSource_PlayOneShot_AudioClip(source, clip, nullptr);
    KorvaEngine_AudioSource_Play_0(source, nullptr);
    EXPECT_EQ((std::vector<float>{1.0f}), m_Audio.volumes);
    EXPECT_EQ((std::vector<double>{0.0}), m_Audio.plays);
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(ApiWrappers, AnimationEventSenderAccessorsLogOnceForTheOtherSource)
{
    auto* event = WrappersNew<KorvaEngine_AnimationEvent>("AnimationEvent");
    // Allocation alone does not run the constructor, so it is called by hand before the accessors
    // are used.
    KorvaEngine_AnimationEvent_ctor(event, nullptr);
    EXPECT_EQ("", module_bindings_testing::Utf8(KorvaEngine_AnimationEvent_get_functionName(event, nullptr)));
    event->m_Source = 2; // fired by an animator
    EXPECT_TRUE(KorvaEngine_AnimationEvent_get_firedByAnimator(event, nullptr));
    // The animation state belongs to events fired by the other kind of source. Asking for it here
    // is not an exception: the accessor logs a message naming the property and gives null.
    EXPECT_EQ(nullptr, KorvaEngine_AnimationEvent_get_animationState(event, nullptr));
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_NE(std::string::npos, s_Log[0].message.find("animationState")) << s_Log[0].message;
    // These two match the source set above, so they must stay silent; the log still holds only the
    // one message from animationState.
    KorvaEngine_AnimationEvent_get_animatorStateInfo(event, nullptr);
    KorvaEngine_AnimationEvent_get_animatorClipInfo(event, nullptr);
    EXPECT_EQ(1u, s_Log.size()) << "an animator's records are its own";

    // The stored-string pair is one field under two names.
    KorvaEngine_AnimationEvent_set_stringData(event, module_bindings_testing::ManagedString("go"), nullptr);
    EXPECT_EQ("go", module_bindings_testing::Utf8(KorvaEngine_AnimationEvent_get_stringParameter(event, nullptr)));
    event->m_FunctionName = nullptr;
    // The hash is computed from the function name, so an event without one cannot be hashed and
    // raises instead of giving 0.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_AnimationEvent_GetHashCode(event, nullptr); }).className);
}

TEST_F(ApiWrappers, StateNamesMatchAnyOfTheThreeHashes)
{
    // The expected hash comes from the same wrapper that callers use, so the test does not depend
    // on the hash function itself, only on IsName using the same one. A null name hashes to 0 and
    // does not raise.
    const int32_t hash = KorvaEngine_Animator_StringToHash(module_bindings_testing::ManagedString("Run"), nullptr);
    EXPECT_EQ(0, KorvaEngine_Animator_StringToHash(nullptr, nullptr));
    const struct
    {
        // The position in the array is the number of the field, so the first three rows put the
        // hash into stateHash1, stateHash0 and stateHash2 in turn, with the other two at 0. An
        // IsName that skipped one of the fields would fail exactly one row.
        int32_t hashes[3];
        bool matches;
    } cases[] = {{{0, hash, 0}, true}, {{hash, 0, 0}, true}, {{0, 0, hash}, true}, {{1, 2, 3}, false}};
    for (const auto& c : cases)
    {
        KorvaEngine_AnimatorStateInfo info{};
        info.stateHash0 = c.hashes[0];
        info.stateHash1 = c.hashes[1];
        info.stateHash2 = c.hashes[2];
        EXPECT_EQ(c.matches, KorvaEngine_AnimatorStateInfo_IsName(&info, module_bindings_testing::ManagedString("Run"), nullptr));
    }
}

// ---- Contacts and the bit stream ---------------------------------------------------------

TEST_F(ApiWrappers, CollisionsChooseTheLiveRigidBodyElseTheCollider)
{
    GameObject* bodyObject = CreateGameObjectWithName("Body");
    GameObject* colliderObject = CreateGameObjectWithName("Collider");
    // Transforms stand in for the rigid body and the collider. The getters under test use only
    // what every component has, and a transform's own transform is itself, so the expected result
    // is the very wrapper stored in the field.
    auto* bodyTransform = WrapperAs<KorvaEngine_Rigidbody>(bodyObject->GetTransform());
    auto* colliderTransform = WrapperAs<KorvaEngine_Collider>(colliderObject->GetTransform());
    auto* collision = WrappersNew<KorvaEngine_Collision>("Collision");
    collision->m_Rigidbody = bodyTransform;
    collision->m_Collider = colliderTransform;
    collision->m_RelativeVelocity = KorvaEngine_Vector3{1, 2, 3};
    EXPECT_EQ(reinterpret_cast<KorvaEngine_Transform*>(bodyTransform), KorvaEngine_Collision_get_transform(collision, nullptr));

    // Destroying the object leaves the managed reference in m_Rigidbody non-null. The fallback to
    // the collider therefore has to come from asking whether the engine object is still alive; a
    // plain pointer comparison would keep returning the dead body.
    DestroyObjectHighLevel(bodyObject);
    EXPECT_EQ(reinterpret_cast<KorvaEngine_Transform*>(colliderTransform), KorvaEngine_Collision_get_transform(collision, nullptr));
    EXPECT_EQ(reinterpret_cast<KorvaEngine_Component*>(colliderTransform), KorvaEngine_Collision_get_hitComponent(collision, nullptr));
    const KorvaEngine_Vector3 zero = KorvaEngine_Collision_get_zeroVector(collision, nullptr);
    EXPECT_EQ(0.0f, zero.x * zero.x + zero.y * zero.y + zero.z * zero.z);
    // The alias returns the stored relative velocity, whose y was set to 2, whereas the zero
    // vector above ignores that field.
    EXPECT_EQ(2.0f, KorvaEngine_Collision_get_velocityAlias(collision, nullptr).y);

    // With the body dead and the collider null there is nothing left to ask for a game object, so
    // the getter raises.
    collision->m_Collider = nullptr;
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_Collision_get_gameObject(collision, nullptr); }).className);
    DestroyObjectHighLevel(colliderObject);
}

TEST_F(ApiWrappers, BitStreamOverloadsCarryBoolsAsWordsAndTheDefaultDelta)
{
    auto* stream = WrappersNew<KorvaEngine_BitStream>("BitStream");
    WrappersStream record;
    // Ties the managed stream to the record on this stack frame; from here on the wrappers hand
    // the record's address to the fake as the BitStream.
    korva::bindings::StoreRecord(stream, &record);

    // The record starts in writing mode with its flag false, so a true flag afterwards can only
    // have come from this value.
    bool value = true;
    KorvaEngine_BitStream_Serialize_BooleanRef(stream, &value, nullptr);
    EXPECT_TRUE(record.flag) << "sent while writing";
    record.reading = true;
    record.flag = true;
    // Reset to false first, so that the true found below must have been read from the stream and
    // is not left over from the write.
    value = false;
    KorvaEngine_BitStream_Serialize_BooleanRef(stream, &value, nullptr);
    EXPECT_TRUE(value);

    float number = 0.0f;
    KorvaEngine_BitStream_Serialize_SingleRef(stream, &number, nullptr);
    // The overload without a delta has to supply 1e-5 itself, and the vector overload after it
    // must pass on its caller's 0.5 unchanged.
    EXPECT_EQ(1e-5f, record.maximumDelta);
    KorvaEngine_Vector3 vector{};
    KorvaEngine_BitStream_Serialize_Vector3Ref_Single(stream, &vector, 0.5f, nullptr);
    EXPECT_EQ(0.5f, record.maximumDelta);
    // Takes the address out again, because the managed object may live longer than the record on
    // this stack.
    korva::bindings::StoreRecord(stream, nullptr);

    // A stream without its engine side.
    auto* empty = WrappersNew<KorvaEngine_BitStream>("BitStream");
    // The fake raises nothing, so the exception comes from the bindings, which check the stored
    // pointer before they call the service.
    const auto raised = RaisedBy([&] { KorvaEngine_BitStream_Serialize_BooleanRef(empty, &value, nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("CHECK_PTR", raised.message);
}

// ---- Meshes and materials ------------------------------------------------------------------

TEST_F(ApiWrappers, MeshListsAndSubmeshChecks)
{
    // Three vertices for the three UVs and the indices 0 to 2 to refer to.
    ::Mesh& real = NewStandIn<::Mesh>();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    real.SetVertices(positions, std::size(positions));
    auto* mesh = WrapperAs<KorvaEngine_Mesh>(real);
    auto* uvs = Fixtures_ApiCore_Typed_NewUVList(3, nullptr);

    // UV set 3 is channel 6; 4 logs and changes nothing.
    KorvaEngine_Mesh_SetUVs(mesh, 3, uvs, nullptr);
    KorvaEngine_Mesh_SetUVs(mesh, 4, uvs, nullptr);
    // Bit 0 is the positions and bit 6 the new UVs: UV set n goes to channel n + 3, so set 3 gives
    // 1 | 64 = 65. Had the rejected set 4 been written to the next channel, bit 7 would be set
    // too.
    EXPECT_EQ(1u | (1u << 6), real.GetVertexData().GetChannelMask());
    EXPECT_EQ(2, real.GetVertexData().GetChannel(6).dimension);
    EXPECT_EQ(3u, real.GetVertexData().GetVertexCount());
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("The uv index is invalid. Must be in the range 0 to 3.", s_Log[0].message);
    // The same bad index has two outcomes: SetUVs checks it first and only logs, while the mapping
    // helper, called directly, raises.
    EXPECT_EQ("ArgumentException", RaisedBy([&] { KorvaEngine_Mesh_UvChannel(4, nullptr); }).className);

    // A null triangle list sends no indices; a list sends its count, not its room.
    dynamic_array<uint32_t> indices(MemLabel::TempAlloc);
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32(mesh, nullptr, 0, nullptr);
    real.GetIndices(indices, 0);
    EXPECT_TRUE(indices.empty());
    // The list holds 3 numbers in room for 8. Sending the whole backing array would show up as 8
    // indices instead of the 0, 1, 2 expected below.
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32_Boolean(mesh, Fixtures_Wrappers_Counter_NewIntList(3, 8, nullptr), 0, false, nullptr);
    real.GetIndices(indices, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), std::vector<uint32_t>(indices.begin(), indices.end()));
    // Not calculated: the submesh keeps the empty bounds of the empty list.
    EXPECT_EQ(Vector3f(0, 0, 0), real.GetSubMesh(0).localAABB.m_Extent);

    // Bad submeshes log their own error and change or read nothing.
    s_Log.clear();
    // The mesh has one submesh, so 1 is the first index past the end and -1 lies below the start;
    // both ends of the range are covered. A failed read gives an empty array, never null, so
    // callers can ask for its length.
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32(mesh, nullptr, 1, nullptr);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(KorvaEngine_Mesh_GetIndices(mesh, -1, nullptr)));
    ASSERT_EQ(2u, s_Log.size());
    EXPECT_EQ("Failed getting triangles. Submesh index is out of bounds.", s_Log[0].message);
    EXPECT_EQ("Failed getting indices. Submesh index is out of bounds.", s_Log[1].message);
    // A set on submesh 1 must not create that submesh, and the three indices of submesh 0 must
    // still be there afterwards.
    EXPECT_EQ(1, real.GetSubMeshCount());
    real.GetIndices(indices, 0);
    EXPECT_EQ(3u, indices.size());

    // A locked mesh logs once and gives an empty array.
    s_Log.clear();
    // Submesh 0 is valid and has indices, so the empty result can only be due to the mesh no
    // longer being readable.
    real.SetIsReadable(false);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(KorvaEngine_Mesh_GetIndices(mesh, 0, nullptr)));
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Not allowed to access triangles/indices on mesh ''", s_Log[0].message);
}

TEST_F(ApiWrappers, MaterialsByNameStoreIntegersAsTheNearestFloat)
{
    auto* material = WrapperAs<KorvaEngine_Material>(NewStandIn<::Material>());
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. It lies halfway between
    // 16777216 and 16777218 and rounds to the even neighbour, 16777216. Integers set on a material
    // are therefore exact only up to 2^24.
    KorvaEngine_Material_SetInt(material, module_bindings_testing::ManagedString("_Stencil"), 16777217, nullptr);
    EXPECT_EQ(16777216.0f, m_Shaders.floats[70]);
    KorvaEngine_Material_SetFloat_String_Single(material, module_bindings_testing::ManagedString("_Alpha"), 0.25f, nullptr);
    EXPECT_EQ(0.25f, m_Shaders.floats[70]);
}

TEST_F(ApiWrappers, FontHandlersRunInOrderAndAnAbsentOneRemovesNothing)
{
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(WrappersClass("Font"));
    KorvaEngine_Font_TextureRebuiltHandler* handler = Fixtures_Wrappers_Counter_NewFontHandler(false, nullptr);
    KorvaEngine_Font_add_textureRebuilt(handler, nullptr);
    // Taken after the add, so the comparison below is between delegate objects: removing a handler
    // that the event does not hold must leave the same object in place, not an equal rebuilt one.
    KorvaEngine_Font_TextureRebuiltHandler* before = statics->textureRebuilt;
    KorvaEngine_Font_remove_textureRebuilt(Fixtures_Wrappers_Counter_NewFontHandler(true, nullptr), nullptr);
    EXPECT_EQ(before, statics->textureRebuilt);
    auto* font = WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>());
    KorvaEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_EQ(1, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
    // A null font reaches the handlers, then raises.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_Font_InvokeTextureRebuilt_Internal(nullptr, nullptr); }).className);
    // The count of 1 after the exception shows the order: the static event has already run with
    // the null font by the time the font's own part raises. Checking for null up front would make
    // this 0.
    EXPECT_EQ(1, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
}

// ---- Notifications and message info ---------------------------------------------------------

TEST_F(ApiWrappers, FireDatesCountSecondsFrom2001InUniversalTime)
{
    // Local time two hours ahead of UTC (the POSIX sign is the other way).
    const char* oldZone = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string saved = oldZone != nullptr ? oldZone : "";
    setenv("TZ", "UTC-2", 1);
    // Makes the C library reread TZ; without it, local time conversions could go on using the old
    // zone. From here to the restore at the end use EXPECT and not ASSERT, since an ASSERT returns
    // early and would leave the changed zone to the tests that follow.
    tzset();

    auto* notification = reinterpret_cast<KorvaEngine_iOS_LocalNotification*>(tarvic::vm::Object::New(
        reinterpret_cast<TarvicClass*>(GetMonoManager()->GetScriptingClass("KorvaEngine.dll", "KorvaEngine.iOS", "LocalNotification"))));
    KorvaEngine_iOS_LocalNotification_ctor(notification, nullptr);
    // A tick is 100 ns, so an hour is 3600 * 10,000,000 = 36,000,000,000 ticks.
    constexpr int64_t kTicksPerHour = 36000000000;
    const int64_t reference = 631139040000000000;
    // 2001-01-01 00:00 UTC is 02:00 local.
    System_DateTime local{reference + 2 * kTicksPerHour};
    // The setter takes the date as local time: 02:00 less the two-hour offset is the reference
    // itself, hence 0 seconds.
    KorvaEngine_iOS_LocalNotification_set_fireDate(notification, local, nullptr);
    EXPECT_EQ(0.0, m_Shell.seconds);
    // Local 12:00 reads back as 10:00.
    local.ticks = reference + 12 * kTicksPerHour;
    KorvaEngine_iOS_LocalNotification_set_fireDate(notification, local, nullptr);
    // The fake holds 10 * 3600 = 36000 seconds at this point. The getter adds them to the
    // reference and does not convert back, so a date that is set and then read differs by the zone
    // offset.
    EXPECT_EQ(reference + 10 * kTicksPerHour, KorvaEngine_iOS_LocalNotification_get_fireDate(notification, nullptr).ticks);

    if (oldZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(ApiWrappers, MessagesOfAnUnassignedViewLogOnceAndGiveTheNullView)
{
    // An all-zero info is one that no view was assigned to. Asking for its view is reported
    // through the log and answered with null, so callers must be ready for null and not for an
    // exception.
    KorvaEngine_NetworkMessageInfo info{};
    EXPECT_EQ(nullptr, KorvaEngine_NetworkMessageInfo_get_networkView(&info, nullptr));
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("The network message info has no network view assigned.", s_Log[0].message);
}

// ---- Displays, culling groups and playables ---------------------------------------------------

TEST_F(ApiWrappers, DisplayListsFollowTheEngineAndAnEmptyOneRaisesAfterReplacing)
{
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(WrappersClass("Display"));
    // The engine passes its displays as an array of native pointers. The two values are mere
    // markers that the test looks for again in nativeDisplay.
    TarvicArray* two = tarvic::vm::Array::New(WrappersCoreClass(&CoreLibraryClasses::intPtr), 2);
    *reinterpret_cast<intptr_t*>(tarvic::vm::Array::GetElementAddress(two, sizeof(intptr_t), 0)) = 0x1000;
    *reinterpret_cast<intptr_t*>(tarvic::vm::Array::GetElementAddress(two, sizeof(intptr_t), 1)) = 0x2000;
    KorvaEngine_Display_RecreateDisplayList(two, nullptr);
    ASSERT_EQ(2u, tarvic::vm::Array::GetLength(statics->list));
    // The main display is the first of the new list, so it carries the first pointer and not the
    // second.
    EXPECT_EQ(0x1000, statics->main->nativeDisplay);

    TarvicArray* none = tarvic::vm::Array::New(WrappersCoreClass(&CoreLibraryClasses::intPtr), 0);
    // The order of steps matters here: the new, empty list is stored first, and only then is its
    // first element read to set main. The read raises, so list is already empty while main still
    // refers to the display from the call before.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { KorvaEngine_Display_RecreateDisplayList(none, nullptr); }).className);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(statics->list));
    EXPECT_EQ(0x1000, statics->main->nativeDisplay) << "main keeps the display it had";
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_Display_RecreateDisplayList(nullptr, nullptr); }).className);
}

TEST_F(ApiWrappers, CullingEventsOfNoRecordsNeverReadThePointer)
{
    auto* group = WrappersNew<KorvaEngine_CullingGroup>("CullingGroup");
    // A handler field that is set but must not be called (it is no delegate):
    // the count says there is nothing to read.
    group->onStateChanged = reinterpret_cast<KorvaEngine_CullingGroup_StateChanged*>(group);
    // The pointer 0x10 is no readable address, so reading even one record would crash the test. A
    // negative count has to be treated like zero.
    for (const int32_t count : {0, -1})
        KorvaEngine_CullingGroup_SendEvents(group, 0x10, count, nullptr);
    // A null group raises even with a count of 0, so an empty batch does not excuse a missing
    // object.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_CullingGroup_SendEvents(nullptr, 0, 0, nullptr); }).className);
}

TEST_F(ApiWrappers, PlayableInputBoundsAndHashEquality)
{
    WrappersNode node;
    // Both inputs are the node itself, as only their number matters: indices 0 and 1 are valid and
    // 2 is the first one past the end.
    node.inputs = {&node, &node};
    node.weights = {0.0f, 0.0f};
    KorvaEngine_Experimental_Director_Playable playable = m_Animation.HandleOf(node);
    const struct
    {
        // Accepting any input lets through exactly -1: with it -1 passes, but -7 still raises, and
        // so does 2, which equals the count. Without it -1 raises as well.
        int32_t index;
        bool acceptAny;
        bool raises;
    } cases[] = {{-1, true, false}, {-1, false, true}, {-7, true, true}, {1, false, false}, {2, false, true}, {2, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const auto raised = RaisedBy(
            [&] {
                // Reached in full only when the check passes, where it must return true; when the
                // check raises, the exception leaves before the expectation is evaluated.
                EXPECT_TRUE(
                    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(&playable, c.index, c.acceptAny, nullptr));
            });
        EXPECT_EQ(c.raises ? "IndexOutOfRangeException" : "", raised.className);
    }
    EXPECT_EQ("The input index 2 is out of range: the playable has 2 inputs.",
              RaisedBy([&] { KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(&playable, 2, nullptr); }).message);

    // A weight at index == count raises before anything reaches the engine.
    EXPECT_TRUE(KorvaEngine_Experimental_Director_Playable_SetInputWeight(&playable, 1, 0.5f, nullptr));
    EXPECT_EQ("IndexOutOfRangeException",
              RaisedBy([&] { KorvaEngine_Experimental_Director_Playable_SetInputWeight(&playable, 2, 1.0f, nullptr); }).className);
    // The fake notes each index it is given, so a list holding only 1 shows that the call with
    // index 2 was stopped on the managed side.
    EXPECT_EQ((std::vector<int32_t>{1}), m_Animation.weights);

    // This handle points at no record; hashing and comparing must work on the two stored numbers
    // alone. The low 32 bits of the handle, 0x23456789, XOR the version 3 give 0x2345678A, and the
    // upper part is dropped.
    KorvaEngine_Experimental_Director_Playable a{0x123456789, 3};
    KorvaEngine_Experimental_Director_Playable copy = a;
    const int32_t hash = KorvaEngine_Experimental_Director_Playable_GetHashCode(&a, nullptr);
    EXPECT_EQ(0x23456789 ^ 3, hash);
    // The boxed integer's own hash is its value.
    EXPECT_EQ(hash, KorvaEngine_Experimental_Director_Playable_GetHashCode(&copy, nullptr));
    TarvicClass* intClass = WrappersCoreClass(&CoreLibraryClasses::int32);
    int32_t same = hash;
    int32_t other = hash + 1;
    // Equality compares hash codes and not types, so a boxed integer with the value of the hash
    // counts as equal to the playable and one that is off by one does not. Null is unequal and
    // does not raise.
    EXPECT_TRUE(KorvaEngine_Experimental_Director_Playable_Equals(
        &a, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(intClass, &same)), nullptr));
    EXPECT_FALSE(KorvaEngine_Experimental_Director_Playable_Equals(
        &a, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(intClass, &other)), nullptr));
    EXPECT_FALSE(KorvaEngine_Experimental_Director_Playable_Equals(&a, nullptr, nullptr));
}

TEST_F(ApiWrappers, AnimationPlayableInputsFollowTheSourcesAndExtraInputsGoQuiet)
{
    WrappersNode target;
    WrappersNode x, y, z;
    const KorvaEngine_Experimental_Director_Playable xs = m_Animation.HandleOf(x);
    const KorvaEngine_Experimental_Director_Playable ys = m_Animation.HandleOf(y);
    const KorvaEngine_Experimental_Director_Playable zs = m_Animation.HandleOf(z);
    KorvaEngine_Experimental_Director_AnimationPlayable animation{m_Animation.HandleOf(target)};
    const struct
    {
        // The columns are the inputs the target has before the call, the number of sources passed,
        // and the inputs and weights expected afterwards.
        int existing;
        int32_t sources;
        std::vector<WrappersNode*> inputs;
        std::vector<float> weights;
    } cases[] = {
        {3, 1, {&x, nullptr, nullptr}, {1.0f, 0.0f, 0.0f}}, // fewer: the rest disconnected, weight 0
        {1, 3, {&x, &y, &z}, {1.0f, 1.0f, 1.0f}},           // more: appended, weight 1
        {0, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.existing);
        // Every slot starts connected to z with weight 0.5, a mixture that no expected row
        // contains. A slot that SetInputs failed to touch therefore shows up as a leftover z or
        // 0.5.
        target.inputs.assign(static_cast<size_t>(c.existing), &z);
        target.weights.assign(static_cast<size_t>(c.existing), 0.5f);
        // The list takes the first c.sources of x, y and z, so one source means x alone.
        auto* list = Fixtures_Wrappers_Counter_NewPlayableList(xs, ys, zs, c.sources, nullptr);
        // The return value tells whether there were any sources, not whether something went wrong:
        // an empty list gives false, although the target ends up as expected.
        EXPECT_EQ(c.sources > 0, KorvaEngine_Experimental_Director_AnimationPlayable_SetInputs(
                                     &animation, reinterpret_cast<System_Object*>(list), nullptr));
        EXPECT_EQ(c.inputs, target.inputs);
        EXPECT_EQ(c.weights, target.weights);
    }

    // No inputs: nothing removed, true all the same.
    m_Animation.weights.clear();
    // The last row of the table left the target without inputs, which is the state this call
    // needs.
    EXPECT_TRUE(KorvaEngine_Experimental_Director_AnimationPlayable_RemoveAllInputs(&animation, nullptr));
    EXPECT_TRUE(target.inputs.empty());
    // AddInput returns the index of the new input. On an empty target the two calls give 0 and 1,
    // which add up to 1.
    EXPECT_EQ(1, KorvaEngine_Experimental_Director_AnimationPlayable_AddInput(&animation, xs, nullptr) +
                     KorvaEngine_Experimental_Director_AnimationPlayable_AddInput(&animation, ys, nullptr));
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { KorvaEngine_Experimental_Director_AnimationPlayable_SetInputs(&animation, nullptr, nullptr); }).className);
}

TEST_F(ApiWrappers, AnimationPlayablesCompareByHashOnly)
{
    // The inner braces are the playable handle wrapped by the animation playable: first the
    // handle, then the version. The numbers point at no record, so hashing and comparing must not
    // follow them.
    KorvaEngine_Experimental_Director_AnimationPlayable a{{0x7000000012, 5}};
    KorvaEngine_Experimental_Director_AnimationPlayable same{{0x7000000012, 5}};
    // A different handle on purpose: 0x7000000012 and 0x12 share their low 32 bits, so with
    // version 5 both hash to 0x12 ^ 5 = 0x17. The two then compare equal although neither type nor
    // handle is the same.
    KorvaEngine_Experimental_Director_AnimatorControllerPlayable controller{{0x12, 5}};
    const int32_t hash = KorvaEngine_Experimental_Director_AnimationPlayable_GetHashCode(&a, nullptr);
    EXPECT_EQ(0x12 ^ 5, hash);
    EXPECT_EQ(hash, KorvaEngine_Experimental_Director_AnimationPlayable_GetHashCode(&same, nullptr));
    TarvicClass* controllerClass = reinterpret_cast<TarvicClass*>(
        GetMonoManager()->GetScriptingClass("KorvaEngine.dll", "KorvaEngine.Experimental.Director", "AnimatorControllerPlayable"));
    TarvicClass* animationClass = reinterpret_cast<TarvicClass*>(
        GetMonoManager()->GetScriptingClass("KorvaEngine.dll", "KorvaEngine.Experimental.Director", "AnimationPlayable"));
    EXPECT_TRUE(KorvaEngine_Experimental_Director_AnimationPlayable_Equals(
        &a, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(animationClass, &same)), nullptr));
    EXPECT_TRUE(KorvaEngine_Experimental_Director_AnimationPlayable_Equals(
        &a, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(controllerClass, &controller)), nullptr))
        << "a different type of the same hash";
    EXPECT_FALSE(KorvaEngine_Experimental_Director_AnimationPlayable_Equals(&a, nullptr, nullptr));
}

TEST_F(ApiWrappers, GenericMixersAreMadeInPlaceAndGoStaleTogetherWhenDestroyed)
{
    const KorvaEngine_Experimental_Director_GenericMixerPlayable mixer =
        KorvaEngine_Experimental_Director_GenericMixerPlayable_Create(nullptr);
    // Create has to ask the service for exactly one playable, of kind 3.
    EXPECT_EQ((std::vector<int32_t>{3}), m_Animation.createdKinds);
    KorvaEngine_Experimental_Director_Playable playable =
        KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit(mixer, nullptr);
    // The conversion passes on the handle and the version unchanged, so mixer and playable refer
    // to the same record inside the fake's node.
    EXPECT_EQ(reinterpret_cast<intptr_t>(&m_Animation.made.record), playable.m_Handle);
    EXPECT_EQ(1, playable.m_Version);

    // Destroying through a copy is enough to invalidate the rest: the playable below is never
    // touched, yet it turns invalid, because validity is looked up in the shared record and not
    // stored in the value.
    KorvaEngine_Experimental_Director_GenericMixerPlayable copy = mixer;
    KorvaEngine_Experimental_Director_GenericMixerPlayable_Destroy(&copy, nullptr);
    EXPECT_EQ((std::vector<WrappersNode*>{&m_Animation.made}), m_Animation.destroyed);
    EXPECT_FALSE(KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(&playable, nullptr));
    // A second destroy through the same value is refused with an exception, so callers need to
    // check validity first if a playable may already be gone.
    EXPECT_EQ("InvalidOperationException",
              RaisedBy([&] { KorvaEngine_Experimental_Director_GenericMixerPlayable_Destroy(&copy, nullptr); }).className)
        << "a stale mixer";
}

// ---- Record layouts ------------------------------------------------------------------------

// tvgen's --print-layout listing of the program: each type's value or
// instance size and its fields' offsets.
std::map<std::string, std::map<std::string, int>> WrappersLayoutListing()
{
    // Maps a type name to its numbers. Sizes from a type's own line and offsets from its field
    // lines share the inner map, so "value" and "actual" sit next to names such as "separation". A
    // file that cannot be opened yields an empty map, which the test checks for first.
    std::map<std::string, std::map<std::string, int>> listing;
    std::ifstream in(WRAPPERS_LAYOUT_LISTING);
    std::string line;
    std::map<std::string, int>* current = nullptr;
    while (std::getline(in, line))
    {
        // The test for an empty line has to come first, as the second half reads the line's first
        // character.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first, word;
        words >> first;
        // Indentation alone separates the two kinds of line: a type starts in the first column,
        // its fields are indented. Extracting the first word skips leading spaces, so the raw line
        // is examined here.
        if (line[0] != ' ')
        {
            // Stays valid while more types are added, because inserting into a std::map does not
            // move its elements. The field lines that follow are filed under this type until the
            // next unindented line.
            current = &listing[first];
            while (words >> word)
            {
                const size_t equals = word.find('=');
                // A dash means that the size does not apply; it is stored as -1, which no real
                // size can equal.
                const std::string value = word.substr(equals + 1);
                (*current)[word.substr(0, equals)] = value == "-" ? -1 : std::atoi(value.c_str());
            }
            continue;
        }
        std::string kind;
        words >> kind >> word;
        // A field line reads name, kind, then a word whose number follows the equals sign. Only
        // instance fields are kept, as an offset within an object makes sense for no other kind.
        if (current != nullptr && kind == "instance")
            (*current)[first] = std::atoi(word.substr(word.find('=') + 1).c_str());
    }
    return listing;
}

// A plain TEST without the fixture: it compares compile-time sizes and offsets with a text file
// and needs neither the runtime nor the fakes.
TEST(ApiWrappersLayouts, RecordsMatchTheGeneratorsListing)
{
    const auto listing = WrappersLayoutListing();
    ASSERT_FALSE(listing.empty()) << WRAPPERS_LAYOUT_LISTING;
    const struct
    {
        const char* type;
        const char* field; // null: the value size
        size_t expected;
        // The listing counts a value type's fields from the object header.
        int header = 0;
    } cases[] = {
        {"KorvaEngine.ContactPoint", nullptr, sizeof(KorvaEngine_ContactPoint)},
        {"KorvaEngine.ContactPoint", "separation", offsetof(KorvaEngine_ContactPoint, separation), 16},
        {"KorvaEngine.ContactPoint2D", nullptr, sizeof(KorvaEngine_ContactPoint2D)},
        {"KorvaEngine.ContactPoint2D", "m_OtherCollider", offsetof(KorvaEngine_ContactPoint2D, m_OtherCollider), 16},
        {"KorvaEngine.AnimatorStateInfo", nullptr, sizeof(KorvaEngine_AnimatorStateInfo)},
        {"KorvaEngine.AnimatorClipInfo", nullptr, sizeof(KorvaEngine_AnimatorClipInfo)},
        {"KorvaEngine.NetworkMessageInfo", nullptr, sizeof(KorvaEngine_NetworkMessageInfo)},
        {"KorvaEngine.Experimental.Director.Playable", nullptr, sizeof(KorvaEngine_Experimental_Director_Playable)},
        {"KorvaEngine.Touch", nullptr, sizeof(KorvaEngine_Touch)},
        {"KorvaEngine.AnimationEvent", "m_StateSender", offsetof(KorvaEngine_AnimationEvent, m_StateSender)},
        {"KorvaEngine.AnimationEvent", "m_AnimatorClipInfo", offsetof(KorvaEngine_AnimationEvent, m_AnimatorClipInfo)},
        {"KorvaEngine.Collision", "m_Contacts", offsetof(KorvaEngine_Collision, m_Contacts)},
        {"KorvaEngine.Collision2D", "m_Enabled", offsetof(KorvaEngine_Collision2D, m_Enabled)},
        {"KorvaEngine.ControllerColliderHit", "m_Push", offsetof(KorvaEngine_ControllerColliderHit, m_Push)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + (c.field != nullptr ? c.field : "size"));
        const auto type = listing.find(c.type);
        // These two stop the test when a type or field is absent from the listing, since the
        // iterators are dereferenced right after.
        ASSERT_NE(listing.end(), type);
        const auto entry = type->second.find(c.field != nullptr ? c.field : "value");
        ASSERT_NE(type->second.end(), entry);
        EXPECT_EQ(static_cast<int>(c.expected) + c.header, entry->second);
    }
    // The animation event's block: 100 bytes after the 16-byte header.
    EXPECT_EQ(116, listing.at("KorvaEngine.AnimationEvent").at("actual"));
}
} // namespace
