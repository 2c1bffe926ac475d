// The scene components held as data: registered under their own names and
// bases, made, cloned and destroyed through the registry, and their stored
// fields written and read back, plain and through type trees.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Lights/LensFlares.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Text/TextMesh.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const ::testing::Environment* const s_SceneComponentsEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Only makes the object: it is not reset, awoken or attached to a game object. Values read from it
// afterwards are those it was constructed with, which is why the trail renderer below shows a time
// of 0.
Object* MakeByClassID(int32_t classID)
{
    return CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
}

// The tree's top-level field names and types, "name:type" each.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    // Steps from sibling to sibling and never into a child, so a compound field such as a Vector4f
    // gives one entry. The order of the result is the order in which the fields are stored.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// The objects here have no game object, so the flag leaves that reference out of the stream. Reads
// and type trees used with these bytes must be given the same flag, or they would expect a field
// that was not written.
template <class T> std::string StreamBytes(T& object)
{
    MemoryStream stream;
    stream.Write(object, kTransferSkipGameObjectReference);
    return stream.Bytes();
}

// Written, then read into a fresh object plainly and through the written
// tree: both copies write the same bytes again.
template <class T> void ExpectRoundTrip(int32_t classID, const std::function<void(T&)>& change)
{
    SCOPED_TRACE(FindClassByClassID(classID)->className);
    T& original = *static_cast<T*>(MakeByClassID(classID));
    // Taken before the change, as the measure of what a fresh object writes.
    const std::string defaults = StreamBytes(original);
    change(original);
    MemoryStream stream;
    stream.Write(original, kTransferSkipGameObjectReference);
    // Without this check the rest could pass for nothing: a fresh object already writes the
    // default bytes, so a change that was not stored would look like a perfect round trip. It
    // compares the stream as a whole, so it shows that something changed and not that each setter
    // did.
    EXPECT_NE(stream.Bytes(), defaults) << "the change is stored";

    T& plain = *static_cast<T*>(MakeByClassID(classID));
    // The read has to use up exactly the bytes written. A field missing on the reading side, or
    // one read with another width, would leave the count short or carry it past the end.
    EXPECT_EQ(stream.Read(plain, kTransferSkipGameObjectReference), stream.Bytes().size());
    // The copy is compared by writing it again, which needs no getters and also covers stored
    // fields that the change never touched.
    EXPECT_EQ(StreamBytes(plain), stream.Bytes());

    TypeTree tree;
    // The tree is built from the changed object with the flag used for writing, so it describes
    // the very layout of the bytes in the stream.
    FindObjectTransferFunctions(classID)->generateTypeTree(original, tree, kTransferSkipGameObjectReference);
    // A third object is used because the plain copy already holds the values and would hide a
    // converting read that did nothing.
    T& converted = *static_cast<T*>(MakeByClassID(classID));
    stream.ConvertingRead(converted, tree, kTransferSkipGameObjectReference);
    EXPECT_EQ(StreamBytes(converted), stream.Bytes());

    // None of the three belongs to a game object, so they are destroyed singly and nothing else
    // goes with them.
    DestroySingleObject(&original);
    DestroySingleObject(&plain);
    DestroySingleObject(&converted);
}
} // namespace

TEST(SceneComponents, RegisteredUnderTheirNamesAndBases)
{
    struct Case
    {
        int32_t classID;
        const char* name;
        const char* base;
        bool isAbstract;
        const ClassRecord* record;
    };
    // The last column pins the row to the C++ class and the other columns to what its record says,
    // so a class registered under another's number fails on the record and a wrong base on the
    // base name.
    const Case cases[] = {
        {20, "Camera", "Behaviour", false, &Camera::GetClassRecordStatic()},
        {92, "GUILayer", "Behaviour", false, &GUILayer::GetClassRecordStatic()},
        {50, "Rigidbody2D", "Component", false, &Rigidbody2D::GetClassRecordStatic()},
        {53, "Collider2D", "Behaviour", true, &Collider2D::GetClassRecordStatic()},
        {61, "BoxCollider2D", "Collider2D", false, &BoxCollider2D::GetClassRecordStatic()},
        {180, "AudioBehaviour", "Behaviour", true, &AudioBehaviour::GetClassRecordStatic()},
        {81, "AudioListener", "AudioBehaviour", false, &AudioListener::GetClassRecordStatic()},
        {82, "AudioSource", "AudioBehaviour", false, &AudioSource::GetClassRecordStatic()},
        {271, "SampleClip", "NamedObject", false, &SampleClip::GetClassRecordStatic()},
        {83, "AudioClip", "SampleClip", false, &AudioClip::GetClassRecordStatic()},
        {102, "TextMesh", "Component", false, &TextRenderingPrivate::TextMesh::GetClassRecordStatic()},
        {25, "Renderer", "Component", true, &Renderer::GetClassRecordStatic()},
        {23, "MeshRenderer", "Renderer", false, &MeshRenderer::GetClassRecordStatic()},
        {212, "SpriteRenderer", "Renderer", false, &SpriteRenderer::GetClassRecordStatic()},
        {96, "TrailRenderer", "Renderer", false, &TrailRenderer::GetClassRecordStatic()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassRecord* record = FindClassByClassID(c.classID);
        // The expected record is an address and never null, so this also covers a class that is
        // not registered and lets the lines below read the record.
        ASSERT_EQ(record, c.record) << "the real class is registered";
        EXPECT_STREQ(record->className, c.name);
        ASSERT_NE(record->base, nullptr);
        EXPECT_STREQ(record->base->className, c.base);
        EXPECT_EQ(record->isAbstract, c.isAbstract);
        // An abstract class can't be made, so its row ends with the record; the others also go
        // through the factory.
        if (c.isAbstract)
            continue;
        Object* object = MakeByClassID(c.classID);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(&object->GetClassRecord(), c.record);
        DestroySingleObject(object);
    }
    // The trigger messages carry the real collider.
    EXPECT_EQ(kOnTriggerEnter2D.parameterClass, &Collider2D::GetClassRecordStatic());
}

TEST(SceneComponents, DefaultsAreTheOwnersDefaults)
{
    // Nothing is reset in this test, so the values checked are those set at construction.
    Camera& camera = *static_cast<Camera*>(MakeByClassID(Camera::kClassID));
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    // The channels are the bytes 49, 77 and 121 over 255, about 0.192, 0.302 and 0.475, with an
    // alpha of 0 and not 1.
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetDepth(), 0.0f);
    // All 32 bits are set in both masks, so no layer bit is left out by default.
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetEventMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);

    Rigidbody2D& body = *static_cast<Rigidbody2D*>(MakeByClassID(Rigidbody2D::kClassID));
    EXPECT_EQ(body.GetBodyType(), Rigidbody2D::kDynamic);
    EXPECT_TRUE(body.GetSimulated());
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetGravityScale(), 1.0f);

    BoxCollider2D& box = *static_cast<BoxCollider2D*>(MakeByClassID(BoxCollider2D::kClassID));
    EXPECT_FALSE(box.GetIsTrigger());
    EXPECT_EQ(box.GetOffset(), Vector2f(0, 0));
    EXPECT_EQ(box.GetSize(), Vector2f(1, 1));
    EXPECT_TRUE(box.GetEnabled());

    AudioSource& source = *static_cast<AudioSource*>(MakeByClassID(AudioSource::kClassID));
    EXPECT_TRUE(source.GetPlayOnAwake());
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPitch(), 1.0f);
    EXPECT_TRUE(source.GetClip().IsNull());

    AudioClip& clip = *static_cast<AudioClip*>(MakeByClassID(AudioClip::kClassID));
    // An audio clip made this way describes no sound yet: the channels, frequency and length are
    // all zero until they are set or read from a file.
    EXPECT_EQ(clip.GetLoadType(), 0);
    EXPECT_EQ(clip.GetChannels(), 0);
    EXPECT_EQ(clip.GetFrequency(), 0);
    EXPECT_EQ(clip.GetLength(), 0.0f);

    auto& text = *static_cast<TextRenderingPrivate::TextMesh*>(MakeByClassID(TextRenderingPrivate::TextMesh::kClassID));
    EXPECT_TRUE(text.GetText().empty());
    EXPECT_EQ(text.GetFontSize(), 0);
    EXPECT_EQ(text.GetColor(), ColorRGBA32(255, 255, 255, 255));

    // Each renderer type with its settings: shadows cast and received, motion
    // vectors, reflection and light probes.
    struct RendererCase
    {
        int32_t classID;
        uint32_t type;
        uint32_t castShadows;
        bool receiveShadows;
        uint32_t reflectionProbes;
        uint32_t lightProbes;
    };
    // The columns follow the order of the struct. The three types differ in each of them: the mesh
    // renderer has shadows and both probe settings on, the trail renderer has shadows but no
    // probes, and the sprite renderer has none of the four.
    const RendererCase renderers[] = {
        {MeshRenderer::kClassID, 1, 1, true, 1, 1},
        {SpriteRenderer::kClassID, 3, 0, false, 0, 0},
        {TrailRenderer::kClassID, 5, 1, true, 0, 0},
    };
    for (const RendererCase& c : renderers)
    {
        SCOPED_TRACE(c.classID);
        Renderer& renderer = *static_cast<Renderer*>(MakeByClassID(c.classID));
        EXPECT_EQ(renderer.GetRendererType(), c.type);
        EXPECT_EQ(renderer.GetCastShadows(), c.castShadows);
        EXPECT_EQ(renderer.GetReceiveShadows(), c.receiveShadows);
        // From here on the three types share their defaults, so the values stand in the loop and
        // not in the table.
        EXPECT_EQ(renderer.GetMotionVectors(), 1u);
        EXPECT_EQ(renderer.GetReflectionProbeUsage(), c.reflectionProbes);
        EXPECT_EQ(renderer.GetLightProbeUsage(), c.lightProbes);
        EXPECT_TRUE(renderer.GetEnabled());
        // The index is stored as a UInt16 and starts at that type's largest value, so a fresh
        // renderer can be told from one that uses index 0.
        EXPECT_EQ(renderer.GetLightmapIndex(), 0xFFFF);
        EXPECT_EQ(renderer.GetLightmapTilingOffset(), Vector4f(1, 1, 0, 0));
        // No material at all at this point. A renderer added to a game object through the
        // component rules starts with one null material instead, as a later test shows.
        EXPECT_EQ(renderer.GetMaterialCount(), 0);
        EXPECT_EQ(renderer.GetSortingLayerID(), 0);
        EXPECT_EQ(renderer.GetSortingOrder(), 0);
        DestroySingleObject(&renderer);
    }
    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(MakeByClassID(SpriteRenderer::kClassID));
    EXPECT_EQ(sprite.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(sprite.GetSprite(), 0);
    EXPECT_FALSE(sprite.GetFlipX());
    EXPECT_FALSE(sprite.GetFlipY());
    TrailRenderer& trail = *static_cast<TrailRenderer*>(MakeByClassID(TrailRenderer::kClassID));
    EXPECT_EQ(trail.GetTime(), 0.0f) << "5 only after a reset";

    // The element type has to be spelled out: the addresses are pointers to different classes,
    // from which a plain braced list could not deduce a common type.
    for (Object* object : std::initializer_list<Object*>{&camera, &body, &box, &source, &clip, &text, &sprite, &trail})
        DestroySingleObject(object);
}

TEST(SceneComponents, EachClassIsWrittenAndReadBackPlainAndThroughTypeTrees)
{
    // The values set here differ from the defaults checked above, such as 0.5 against 0.3 for the
    // near plane, because a value equal to its default would prove nothing about its field.
    ExpectRoundTrip<Camera>(Camera::kClassID,
                            [](Camera& c)
                            {
                                c.SetClearFlags(2);
                                c.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
                                c.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
                                c.SetNear(0.5f);
                                c.SetFar(50.0f);
                                c.SetFov(45.0f);
                                c.SetOrthographic(true);
                                c.SetOrthographicSize(3.0f);
                                c.SetDepth(-1.0f);
                                // The mask 0x5 sets bits 0 and 2 with a gap between them, unlike
                                // the default with its full run of bits.
                                c.SetCullingMask(0x5u);
                            });
    ExpectRoundTrip<Rigidbody2D>(Rigidbody2D::kClassID,
                                 [](Rigidbody2D& b)
                                 {
                                     b.SetBodyType(Rigidbody2D::kKinematic);
                                     b.SetSimulated(false);
                                     b.SetMass(2.5f);
                                     // Zero counts as a change here, since the default gravity
                                     // scale is 1.
                                     b.SetGravityScale(0.0f);
                                 });
    ExpectRoundTrip<BoxCollider2D>(BoxCollider2D::kClassID,
                                   [](BoxCollider2D& b)
                                   {
                                       b.SetIsTrigger(true);
                                       b.SetOffset(Vector2f(0.25f, -1.0f));
                                       // 0.4 has no exact float form. Comparing bytes leaves no
                                       // tolerance, so the value must come through both reads bit
                                       // for bit.
                                       b.SetSize(Vector2f(0.4f, 0.4f));
                                       b.SetEnabled(false);
                                   });
    // The enabled flag is the only field that the audio listener and the GUI layer store, so
    // switching it off is the one change that can reach their streams.
    ExpectRoundTrip<AudioListener>(AudioListener::kClassID, [](AudioListener& l) { l.SetEnabled(false); });
    ExpectRoundTrip<GUILayer>(GUILayer::kClassID, [](GUILayer& l) { l.SetEnabled(false); });
    ExpectRoundTrip<AudioSource>(AudioSource::kClassID,
                                 [](AudioSource& s)
                                 {
                                     // No clip with identifier 1234 is made here. The reference is
                                     // stored as an identifier, and that number is what must
                                     // survive.
                                     s.SetClip(PPtr<AudioClip>(1234));
                                     s.SetPlayOnAwake(false);
                                     s.SetVolume(0.5f);
                                     s.SetPitch(2.0f);
                                 });
    ExpectRoundTrip<AudioClip>(AudioClip::kClassID,
                               [](AudioClip& c)
                               {
                                   // The name belongs to the stored fields of a clip, as m_Name,
                                   // so it has to return along with the numbers.
                                   c.SetName("Beep");
                                   c.SetLoadType(1);
                                   c.SetChannels(2);
                                   c.SetFrequency(44100);
                                   c.SetBitsPerSample(16);
                                   c.SetLength(0.05f);
                               });
    ExpectRoundTrip<TextRenderingPrivate::TextMesh>(TextRenderingPrivate::TextMesh::kClassID,
                                                    [](TextRenderingPrivate::TextMesh& t)
                                                    {
                                                        t.SetText("Score 12");
                                                        t.SetFontSize(24);
                                                        // Four different channel values, so a read that
                                                        // mixed up two channels would change the bytes.
                                                        t.SetColor(ColorRGBA32(1, 2, 3, 4));
                                                    });
    // Three materials, one of them null, keep their order.
    ExpectRoundTrip<MeshRenderer>(MeshRenderer::kClassID,
                                  [](MeshRenderer& r)
                                  {
                                      // The count comes first, so that slots 0 and 2 exist when
                                      // they are set. Slot 1 is left alone and is the null one
                                      // between 1002 and 1006.
                                      r.SetMaterialCount(3);
                                      r.SetMaterial(0, 1002);
                                      r.SetMaterial(2, 1006);
                                      r.SetCastShadows(2);
                                      r.SetReceiveShadows(false);
                                      // The second number is the submesh count. Two is within the
                                      // three materials set above, so it is a count that the
                                      // consistency check would leave as it is.
                                      r.SetStaticBatchInfo(StaticBatchInfo{3, 2});
                                      r.SetStaticBatchRoot(1010);
                                      r.SetLightmapIndex(4);
                                      r.SetLightmapTilingOffset(Vector4f(0.5f, 0.5f, 0.25f, 0));
                                      r.SetSortingLayerID(77);
                                      // The sorting order is stored as an SInt16, so a negative
                                      // value checks that the sign is kept.
                                      r.SetSortingOrder(-3);
                                      r.SetAdditionalVertexStreams(1014);
                                  });
    ExpectRoundTrip<SpriteRenderer>(SpriteRenderer::kClassID,
                                    [](SpriteRenderer& r)
                                    {
                                        // An alpha of 0 next to three other values, where the
                                        // default has 1 in all four channels.
                                        r.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.0f));
                                        r.SetFlipX(true);
                                        r.SetEnabled(false);
                                        r.SetSortingOrder(12);
                                    });
    ExpectRoundTrip<TrailRenderer>(TrailRenderer::kClassID,
                                   [](TrailRenderer& r)
                                   {
                                       r.SetTime(2.5f);
                                       r.SetMotionVectors(2);
                                       r.SetMinVertexDistance(0.25f);
                                       r.SetAutodestruct(true);
                                       // The line parameters have no setter of their own in this
                                       // test; the change goes through the writable reference and
                                       // lands in the nested m_Parameters field.
                                       r.GetWritableParameters().numCapVertices = 3;
                                   });
}

TEST(SceneComponents, TheRendererPartTakesNinetySixBytesAndTwelveAMaterial)
{
    // With no materials the 96 bytes add up as follows: six one-byte settings and two UInt16
    // lightmap indices padded to 12, two Vector4f of 32, the material count of 4, the batch info
    // of 4, three references of 12 each, the layer of 4, and the order padded to 4. A reference
    // takes 12 bytes because it is a 4-byte file identifier and an 8-byte path identifier.
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(MakeByClassID(MeshRenderer::kClassID));
    // The mesh renderer's own reference follows the Renderer part.
    EXPECT_EQ(StreamBytes(renderer).size(), 96u + 12u);
    // Two references of 12 bytes raise the part from 96 to 120, while the count in front of them
    // keeps its size.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(StreamBytes(renderer).size(), 120u + 12u);
    // Five submeshes are asked for with only two materials present. CheckConsistency is called by
    // hand here, and the count becomes 2.
    renderer.SetStaticBatchInfo(StaticBatchInfo{0, 5});
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 2) << "clamped to the materials";
    DestroySingleObject(&renderer);
}

namespace
{
// The Renderer part's fields, then the subclass's own.
std::vector<std::string> RendererFields(std::vector<std::string> own)
{
    std::vector<std::string> fields = {"m_Enabled:bool",
                                       "m_CastShadows:UInt8",
                                       "m_ReceiveShadows:UInt8",
                                       "m_MotionVectors:UInt8",
                                       "m_LightProbeUsage:UInt8",
                                       "m_ReflectionProbeUsage:UInt8",
                                       "m_LightmapIndex:UInt16",
                                       "m_LightmapIndexDynamic:UInt16",
                                       "m_LightmapTilingOffset:Vector4f",
                                       "m_LightmapTilingOffsetDynamic:Vector4f",
                                       "m_Materials:vector",
                                       "m_StaticBatchInfo:StaticBatchInfo",
                                       "m_StaticBatchRoot:PPtr<Transform>",
                                       "m_ProbeAnchor:PPtr<Transform>",
                                       "m_LightProbeVolumeOverride:PPtr<GameObject>",
                                       "m_SortingLayerID:int",
                                       "m_SortingOrder:SInt16"};
    // The subclass's fields go behind the shared ones, because the Renderer part is stored first
    // and the comparison with the tree depends on the order.
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}
} // namespace

TEST(SceneComponents, StoredNamesAndTypesAreTheOwnersOnes)
{
    struct Case
    {
        int32_t classID;
        std::vector<std::string> fields;
    };
    // The strings are the stored names and must match to the letter, with their spaces and uneven
    // capitals, such as "near clip plane" beside "m_Depth" or "Loop" beside "m_Volume". The
    // converting read pairs fields by name, so a renamed field would silently keep its old value
    // when existing data is loaded.
    const Case cases[] = {
        {Camera::kClassID,
         {"m_Enabled:UInt8",
          "m_ClearFlags:unsigned int",
          "m_BackGroundColor:ColorRGBA",
          "m_NormalizedViewPortRect:Rectf",
          "near clip plane:float",
          "far clip plane:float",
          "field of view:float",
          "orthographic:bool",
          "orthographic size:float",
          "m_Depth:float",
          "m_CullingMask:BitField",
          "m_RenderingPath:int",
          "m_TargetTexture:PPtr<RenderTexture>",
          "m_TargetDisplay:int",
          "m_TargetEye:int",
          "m_HDR:bool",
          "m_OcclusionCulling:bool",
          "m_StereoConvergence:float",
          "m_StereoSeparation:float",
          "m_StereoMirrorMode:bool"}},
        {Rigidbody2D::kClassID,
         {"m_BodyType:int", "m_Simulated:bool", "m_UseFullKinematicContacts:bool", "m_UseAutoMass:bool", "m_Mass:float",
          "m_LinearDrag:float", "m_AngularDrag:float", "m_GravityScale:float", "m_Material:PPtr<PhysicsMaterial2D>", "m_Interpolate:int",
          "m_SleepingMode:int", "m_CollisionDetection:int", "m_Constraints:int"}},
        {BoxCollider2D::kClassID,
         {"m_Enabled:UInt8", "m_Density:float", "m_Material:PPtr<PhysicsMaterial2D>", "m_IsTrigger:bool", "m_UsedByEffector:bool",
          "m_Offset:Vector2f", "m_Size:Vector2f"}},
        {AudioListener::kClassID, {"m_Enabled:UInt8"}},
        {GUILayer::kClassID, {"m_Enabled:UInt8"}},
        {AudioSource::kClassID,
         {"m_Enabled:UInt8",
          "OutputAudioMixerGroup:PPtr<AudioMixerGroup>",
          "m_audioClip:PPtr<AudioClip>",
          "m_PlayOnAwake:bool",
          "m_Volume:float",
          "m_Pitch:float",
          "Loop:bool",
          "Mute:bool",
          "Spatialize:bool",
          "SpatializePostEffects:bool",
          "Priority:int",
          "DopplerLevel:float",
          "MinDistance:float",
          "MaxDistance:float",
          "Pan2D:float",
          "rolloffMode:int",
          "BypassEffects:bool",
          "BypassListenerEffects:bool",
          "BypassReverbZones:bool",
          "rolloffCustomCurve:AnimationCurve",
          "panLevelCustomCurve:AnimationCurve",
          "spreadCustomCurve:AnimationCurve",
          "reverbZoneMixCustomCurve:AnimationCurve"}},
        {AudioClip::kClassID,
         {"m_Name:string", "m_LoadType:int", "m_Channels:int", "m_Frequency:int", "m_BitsPerSample:int", "m_Length:float",
          "m_IsTrackerFormat:bool", "m_SubsoundIndex:int", "m_PreloadAudioData:bool", "m_LoadInBackground:bool", "m_Legacy3D:bool",
          "m_Resource:StreamedResource", "m_CompressionFormat:int"}},
        {TextRenderingPrivate::TextMesh::kClassID,
         {"m_Text:string", "m_OffsetZ:float", "m_CharacterSize:float", "m_LineSpacing:float", "m_Anchor:SInt16", "m_Alignment:SInt16",
          "m_TabSize:float", "m_FontSize:int", "m_FontStyle:int", "m_RichText:bool", "m_Font:PPtr<Font>", "m_Color:ColorRGBA"}},
        {MeshRenderer::kClassID, RendererFields({"m_AdditionalVertexStreams:PPtr<Mesh>"})},
        {SpriteRenderer::kClassID, RendererFields({"m_Sprite:PPtr<Sprite>", "m_Color:ColorRGBA", "m_FlipX:bool", "m_FlipY:bool"})},
        {TrailRenderer::kClassID,
         RendererFields({"m_Time:float", "m_Parameters:LineParameters", "m_MinVertexDistance:float", "m_Autodestruct:bool"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        // A fresh object is enough, because the tree describes the fields and not their values:
        // null references and an empty material list still appear.
        Object* object = MakeByClassID(c.classID);
        TypeTree tree;
        FindObjectTransferFunctions(c.classID)->generateTypeTree(*object, tree, kTransferSkipGameObjectReference);
        // Comparing the whole vectors catches a field added, dropped, retyped or moved. The game
        // object reference is not in the lists, as the flag above leaves it out of the tree.
        EXPECT_EQ(TopFields(tree), c.fields);
        DestroySingleObject(object);
    }
}

namespace
{
// Data written before the later fields existed.
struct EarlyCamera
{
    // The type string is the name of the current class, so the tree built from this struct
    // presents itself as a stored Camera. The members likewise bear the stored field names, by
    // which the converting read finds their targets.
    static const char* GetTypeString() { return "Camera"; }
    uint8_t m_Enabled = 1;
    uint32_t m_ClearFlags = 2;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Enabled);
        // The flag takes one byte, so three bytes of padding follow and the 32-bit flags start at
        // offset 4. The tree has to record this step as well, or the reader would look for them at
        // offset 1.
        transfer.Align();
        KORVA_TRANSFER(m_ClearFlags);
    }
};

struct EarlyBoxCollider2D
{
    static const char* GetTypeString() { return "BoxCollider2D"; }
    uint8_t m_Enabled = 1;
    // True, where a fresh collider has false, so the test can tell that the field was really read.
    // The size and offset are absent from this form.
    bool m_IsTrigger = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Enabled);
        transfer.Align();
        KORVA_TRANSFER(m_IsTrigger);
        transfer.Align();
    }
};

struct EarlyAudioSource
{
    static const char* GetTypeString() { return "AudioSource"; }
    uint8_t m_Enabled = 1;
    // A quarter, where the default is 1, so a volume that was skipped would be noticed.
    float m_Volume = 0.25f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Enabled);
        transfer.Align();
        KORVA_TRANSFER(m_Volume);
    }
};

// Settings out of their widths, and no motion vectors or colour yet.
struct EarlySpriteRenderer
{
    static const char* GetTypeString() { return "SpriteRenderer"; }
    bool m_Enabled = true;
    // In binary 6 is 110, and its low two bits are 10, which gives 2. The 2 in the next member is
    // 10, and its lowest bit is 0, which gives false.
    uint8_t m_CastShadows = 6;
    uint8_t m_ReceiveShadows = 2;
    int32_t m_SortingLayerID = 9;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Enabled);
        KORVA_TRANSFER(m_CastShadows);
        KORVA_TRANSFER(m_ReceiveShadows);
        // Three single bytes come before this, so one byte of padding puts the layer identifier at
        // offset 4. The struct's order and gaps are its own; the reader follows the tree and not
        // the current class's layout.
        transfer.Align();
        KORVA_TRANSFER(m_SortingLayerID);
    }
};

// Writes an early form with its default values and reads it into the given object of the current
// class. The struct's type string and the object's class must belong together, which the callers
// see to.
template <class Early> void ReadEarly(Object& into)
{
    Early early;
    TypeTree tree;
    // The tree and the stream come from the same instance and the same Transfer method, so they
    // agree on each field and each padding. The early structs have no game object reference, so
    // nothing has to be skipped on this side.
    BuildObjectTypeTree(early, Early::GetTypeString(), tree, 0);
    MemoryStream stream;
    stream.Write(early);
    // ConvertingRead is given the concrete type, so that the right Transfer method is used, but
    // only an Object is at hand; the class identifier selects the cast.
    switch (into.GetClassRecord().classID)
    {
    case Camera::kClassID:
        stream.ConvertingRead(static_cast<Camera&>(into), tree, kTransferSkipGameObjectReference);
        break;
    case BoxCollider2D::kClassID:
        stream.ConvertingRead(static_cast<BoxCollider2D&>(into), tree, kTransferSkipGameObjectReference);
        break;
    case SpriteRenderer::kClassID:
        stream.ConvertingRead(static_cast<SpriteRenderer&>(into), tree, kTransferSkipGameObjectReference);
        break;
    // The remaining class is AudioSource. A new early form for another class needs a case of its
    // own above, or its object would be treated as an audio source here.
    default:
        stream.ConvertingRead(static_cast<AudioSource&>(into), tree, kTransferSkipGameObjectReference);
        break;
    }
}
} // namespace

TEST(SceneComponents, DataWithoutTheLaterFieldsLoadsWithTheDefaults)
{
    Camera& camera = *static_cast<Camera*>(MakeByClassID(Camera::kClassID));
    // Set to something other than the default of 0.3 before the read, so the check below can tell
    // a field left alone from one put back to its default.
    camera.SetNear(7.0f);
    ReadEarly<EarlyCamera>(camera);
    EXPECT_EQ(camera.GetClearFlags(), 2u) << "the stored field";
    EXPECT_FLOAT_EQ(camera.GetNear(), 7.0f) << "a missing field keeps its value";
    // The far plane was neither set nor stored, so it still has its value from construction.
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);

    BoxCollider2D& box = *static_cast<BoxCollider2D*>(MakeByClassID(BoxCollider2D::kClassID));
    ReadEarly<EarlyBoxCollider2D>(box);
    EXPECT_TRUE(box.GetIsTrigger());
    // The size is missing from the data, so the collider stays at 1 by 1 instead of shrinking to
    // nothing.
    EXPECT_EQ(box.GetSize(), Vector2f(1, 1));

    AudioSource& source = *static_cast<AudioSource*>(MakeByClassID(AudioSource::kClassID));
    ReadEarly<EarlyAudioSource>(source);
    EXPECT_EQ(source.GetVolume(), 0.25f);
    EXPECT_EQ(source.GetPitch(), 1.0f);
    EXPECT_TRUE(source.GetPlayOnAwake());

    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(MakeByClassID(SpriteRenderer::kClassID));
    // The default is 1, so a 2 that is still there after the read was kept and not filled in anew.
    sprite.SetMotionVectors(2);
    ReadEarly<EarlySpriteRenderer>(sprite);
    EXPECT_EQ(sprite.GetCastShadows(), 2u) << "6 masked to two bits";
    EXPECT_FALSE(sprite.GetReceiveShadows()) << "2 masked to one bit";
    EXPECT_EQ(sprite.GetMotionVectors(), 2u) << "a missing setting keeps its value";
    EXPECT_EQ(sprite.GetSortingLayerID(), 9);
    EXPECT_EQ(sprite.GetColor(), ColorRGBAf(1, 1, 1, 1));
    // The type shares the record with the settings just read, but it comes from the class: reading
    // the others must not clear or replace it.
    EXPECT_EQ(sprite.GetRendererType(), 3u) << "the type is no stored setting";

    for (Object* object : std::initializer_list<Object*>{&camera, &box, &source, &sprite})
        DestroySingleObject(object);
}

TEST(SceneComponents, EnteredCamerasAndCollidersAreListedUntilTheyLeave)
{
    // The component names form a variable argument list, which the nullptr ends; without it the
    // call could not tell where the names stop.
    GameObject& gameObject = *CreateGameObjectWithComponents("Holder", "Camera", "BoxCollider2D", nullptr);
    Camera* camera = static_cast<Camera*>(gameObject.QueryComponentByType(Camera::GetClassRecordStatic()));
    BoxCollider2D* box = static_cast<BoxCollider2D*>(gameObject.QueryComponentByType(BoxCollider2D::GetClassRecordStatic()));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(box, nullptr);
    // The camera is compared as the whole list and not merely looked up in it, so a camera left
    // behind by another test would fail here too.
    EXPECT_EQ(std::vector<InstanceID>(GetRenderManager().GetOnscreenCameras().begin(), GetRenderManager().GetOnscreenCameras().end()),
              std::vector<InstanceID>{camera->GetInstanceID()});
    EXPECT_EQ(Collider2D::GetEnabledColliders(), std::vector<Collider2D*>{box});
    // Disabling is one way to leave a list, with the collider still alive. The camera takes the
    // other way below, when its game object is destroyed while it is still enabled.
    box->SetEnabled(false);
    EXPECT_TRUE(Collider2D::GetEnabledColliders().empty());
    DestroyObjectHighLevel(&gameObject);
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
}

TEST(SceneComponents, AGUILayerBringsItsCameraAndIsFoundThroughIt)
{
    // Only a transform is given, so the camera found later can have come from nowhere but the
    // requirements of the GUI layer.
    GameObject& gameObject = *CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    EngineString message;
    // Null means that the component was refused, and the message is then printed with the failed
    // assertion.
    Korva::Component* added = AddComponentWithRequirements(gameObject, GUILayer::kClassID, nullptr, &message);
    ASSERT_NE(added, nullptr) << message.c_str();
    auto* camera = static_cast<Camera*>(gameObject.QueryComponentByType(Camera::GetClassRecordStatic()));
    ASSERT_NE(camera, nullptr);
    // The search starts at the camera's own game object and must return the very component that
    // was added, so the two are on one object and the layer was not added twice.
    EXPECT_EQ(camera->GetGameObject().QueryComponentByType(GUILayer::GetClassRecordStatic()), added);
    EXPECT_NE(dynamic_cast<GUILayer*>(added), nullptr);
    DestroyObjectHighLevel(&gameObject);
}

// A flare layer brings its camera and keeps it in the flare manager while it
// is enabled.
TEST(SceneComponents, AFlareLayerKeepsItsCameraInTheFlareManagerWhileEnabled)
{
    GameObject& gameObject = *CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    // The object has to be active for the layer to enter the manager, just as deactivating it at
    // the end takes the layer out.
    gameObject.Activate();
    EngineString message;
    auto* layer = dynamic_cast<FlareLayer*>(AddComponentWithRequirements(gameObject, FlareLayer::kClassID, nullptr, &message));
    ASSERT_NE(layer, nullptr) << message.c_str();
    auto* camera = static_cast<Camera*>(gameObject.QueryComponentByType(Camera::GetClassRecordStatic()));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(layer->GetEnabled());
    // Added after the layer, so the camera's list has to grow along with the flares and not only
    // be sized when the camera enters.
    const int32_t flare = GetFlareManager().AddFlare();
    // GetVisibility returns null for a camera the manager does not hold. The tests below rely on
    // that, and here it must be ruled out before the list is read.
    ASSERT_NE(GetFlareManager().GetVisibility(*camera), nullptr);
    // One visibility entry per flare. The expected size is asked of the manager and not written as
    // 1, so flares from elsewhere would not upset the check.
    EXPECT_EQ(GetFlareManager().GetVisibility(*camera)->size(), GetFlareManager().GetFlares().size());
    layer->SetEnabled(false);
    EXPECT_EQ(GetFlareManager().GetVisibility(*camera), nullptr);
    layer->SetEnabled(true);
    EXPECT_NE(GetFlareManager().GetVisibility(*camera), nullptr);
    // The flare belongs to the manager and not to the game object, so destroying the object would
    // not take it away.
    GetFlareManager().RemoveFlare(flare);
    // The layer itself is still enabled at this point, so only the state of its game object can
    // remove the camera. The camera still exists and may be passed to the manager.
    gameObject.Deactivate(0);
    EXPECT_EQ(GetFlareManager().GetVisibility(*camera), nullptr) << "an inactive object leaves the manager";
    DestroyObjectHighLevel(&gameObject);
}

// Added through the rules, a renderer brings its transform and one null
// material; a clone copies its stored settings; destroying both leaves none.
TEST(SceneComponents, RenderersAreAddedClonedAndDestroyed)
{
    GameObject& gameObject = *CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    EngineString message;
    auto* sprite = static_cast<SpriteRenderer*>(AddComponentWithRequirements(gameObject, SpriteRenderer::kClassID, nullptr, &message));
    ASSERT_NE(sprite, nullptr) << message.c_str();
    // The component rules run more than the bare factory does: the same class made by
    // MakeByClassID has no material, and here it has one that is null.
    EXPECT_EQ(sprite->GetMaterialCount(), 1);
    EXPECT_EQ(sprite->GetMaterial(0), 0);
    // Values unlike the defaults, so that the clone can only have them from this renderer.
    sprite->SetColor(ColorRGBAf(0.0f, 0.5f, 1.0f, 0.5f));
    sprite->SetSortingOrder(4);

    // A second object is needed because the first already has its renderer. The mesh renderer is
    // accepted on it, and the sprite renderer after it is refused with null, though it is another
    // renderer class.
    GameObject& other = *CreateGameObjectWithComponents("Mesh", "Transform", nullptr);
    EXPECT_NE(AddComponentWithRequirements(other, MeshRenderer::kClassID, nullptr, &message), nullptr) << message.c_str();
    EXPECT_EQ(AddComponentWithRequirements(other, SpriteRenderer::kClassID, nullptr, &message), nullptr) << "one renderer a game object";

    auto* copy = static_cast<GameObject*>(CloneObject(gameObject));
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<SpriteRenderer*>(copy->QueryComponentByType(SpriteRenderer::GetClassRecordStatic()));
    ASSERT_NE(copied, nullptr);
    // The clone must have a renderer of its own; the same pointer would make the comparisons below
    // compare the original with itself.
    EXPECT_NE(copied, sprite);
    EXPECT_EQ(copied->GetColor(), ColorRGBAf(0.0f, 0.5f, 1.0f, 0.5f));
    EXPECT_EQ(copied->GetSortingOrder(), 4);
    // The reference back to the game object has to be redirected to the copy. A plain copy of the
    // stored value would still point at the original.
    EXPECT_EQ(&copied->GetGameObject(), copy);

    // The identifiers are taken now, because the pointers can't be used once the objects are
    // destroyed, while an identifier can still be looked up.
    const InstanceID spriteID = sprite->GetInstanceID();
    const InstanceID copiedID = copied->GetInstanceID();
    // Only the game objects are named, so the lookups below show that their renderers went with
    // them.
    for (GameObject* each : {&gameObject, copy, &other})
        DestroyObjectHighLevel(each);
    EXPECT_EQ(Object::IDToPointer(spriteID), nullptr);
    EXPECT_EQ(Object::IDToPointer(copiedID), nullptr);
}

// The renderer page answers from the records: a sprite renderer's colour and
// any renderer's sorting; another object answers as the default page does.
TEST(SceneComponents, TheRendererPageReadsAndWritesTheStoredValues)
{
    RendererPage& page = GetRendererPage();
    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(MakeByClassID(SpriteRenderer::kClassID));
    MeshRenderer& mesh = *static_cast<MeshRenderer*>(MakeByClassID(MeshRenderer::kClassID));
    Camera& camera = *static_cast<Camera*>(MakeByClassID(Camera::kClassID));

    // Two channels lie outside 0 to 1, so a page that clamped or packed the colour would give back
    // other values.
    page.SpriteRendererSetColor(sprite, ColorRGBAf(2.5f, -1.0f, 0.25f, 0.75f));
    EXPECT_EQ(sprite.GetColor(), ColorRGBAf(2.5f, -1.0f, 0.25f, 0.75f)) << "as it came, unclamped";
    EXPECT_EQ(page.SpriteRendererGetColor(sprite), sprite.GetColor());
    // Set on the renderer and read through the page, the reverse of the colour above, so both must
    // work on the same stored value.
    mesh.SetSortingLayerID(5);
    mesh.SetSortingOrder(-2);
    EXPECT_EQ(page.RendererGetSortingLayerID(mesh), 5);
    EXPECT_EQ(page.RendererGetSortingOrder(mesh), -2);

    // The page accepts any of these objects and has to check the class before touching a colour.
    // For a mesh renderer the write has no effect, and the read gives a default colour instead of
    // the red just passed.
    page.SpriteRendererSetColor(mesh, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(page.SpriteRendererGetColor(mesh), ColorRGBAf()) << "a mesh renderer has no colour";
    page.SpriteRendererSetColor(camera, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(page.SpriteRendererGetColor(camera), ColorRGBAf());
    // A camera is no renderer at all, so the page answers with 0, where the mesh renderer gave its
    // own order of -2.
    EXPECT_EQ(page.RendererGetSortingOrder(camera), 0);

    for (Object* object : std::initializer_list<Object*>{&sprite, &mesh, &camera})
        DestroySingleObject(object);
}
