// The internal-call bodies of cameras, renderers, screen drawing, sorting
// layers, culling groups, shaders, materials, textures and sprites, called
// through the generated stubs the way converted code calls them. The
// rendering modules are fakes of their services; their engine objects are
// the registered stand-in classes, made directly (their factories refuse
// while their bases are real classes), which the bodies hand on unread.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "tarvic-program.h"

namespace
{
// What the recording stand-ins were asked, in order.
std::vector<std::string> s_RenderJournal;

using behaviour_testing::RaisedBy;
using module_bindings_testing::s_Log;
using module_bindings_testing::WrapperAs;

// A 2D texture that tells what the bodies did to it and has a name.
class RecordingTexture2D : public ObjectStandIns::Texture2D
{
public:
    RecordingTexture2D(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Texture2D(label, mode) {}
    // Writes 1 when the object already has an instance ID, so "reset as 1" proves that the texture
    // was registered before it was reset.
    void ResetToDefaults() override { s_RenderJournal.push_back("reset as " + std::to_string(GetInstanceID() != 0 ? 1 : 0)); }
    void AwakeAfterLoad(AwakeFromLoadMode mode) override
    {
        // Looks for the managed wrapper at the moment of waking, which shows whether the body
        // bound the two before this call.
        const bool bound = GetCachedScriptingObject() != nullptr;
        s_RenderJournal.push_back("awake " + std::to_string(mode) + (bound ? " bound" : " unbound"));
    }
    // The name is expected inside the message raised for a texture whose pixels cannot be read.
    const char* GetName() const override { return "Brick"; }
};

// Answers with fixed values or with public fields that a test sets beforehand, and keeps casts,
// draws and destroyed groups for checking afterwards. The camera passed in is noted through Seen.
class FakeCameras : public CameraServices
{
public:
    int32_t GetOnscreenCameraCount() override { return static_cast<int32_t>(onscreen.size()); }
    // The checked access throws on a wrong index, so a body that mixes up the two camera lists or
    // runs past a count fails instead of reading stray memory.
    Object* GetOnscreenCamera(int32_t index) override { return onscreen.at(static_cast<size_t>(index)); }
    int32_t GetOffscreenCameraCount() override { return static_cast<int32_t>(offscreen.size()); }
    Object* GetOffscreenCamera(int32_t index) override { return offscreen.at(static_cast<size_t>(index)); }

    float CameraGetNear(Camera& camera) override { return Seen(camera, 0.3f); }
    float CameraGetFar(Camera& camera) override { return Seen(camera, 1000.0f); }
    // Seen hands the value back, so this one expression both notes the camera and stores the size
    // that the getter returns later.
    void CameraSetOrthographicSize(Camera& camera, float size) override { orthographicSize = Seen(camera, size); }
    Rectf CameraGetPixelRect(Camera& camera) override { return Seen(camera, Rectf(1.0f, 2.0f, 640.0f, 480.0f)); }
    Object* CameraGetTargetTexture(Camera& camera) override { return Seen(camera, targetTexture); }
    Vector3f CameraScreenToViewportPoint(Camera& camera, const Vector3f& point) override
    {
        // Divides by the 640 by 480 of the pixel rectangle and ignores its origin of 1 and 2, so
        // the point 320, 120 becomes 0.5, 0.25. Depth is copied as it is.
        return Seen(camera, Vector3f(point.x / 640.0f, point.y / 480.0f, point.z));
    }
    Ray CameraScreenPointToRay(Camera& camera, const Vector2f& point) override
    {
        // The service receives two coordinates, so the origin's depth has to come from here; the
        // fixed -10 lets the test see that the position's own z was dropped.
        return Seen(camera, Ray(Vector3f(point.x, point.y, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)));
    }
    float CameraGetOrthographicSize(Camera& camera) override { return Seen(camera, orthographicSize); }
    float CameraGetDepth(Camera& camera) override { return Seen(camera, -1.0f); }
    uint32_t CameraGetCullingMask(Camera& camera) override { return Seen(camera, cullingMask); }
    uint32_t CameraGetEventMask(Camera& camera) override { return Seen(camera, eventMask); }
    int32_t CameraGetClearFlags(Camera& camera) override { return Seen(camera, 2); }

    // The arguments of one raycast as they reached the service, after the body has normalised the
    // ray and combined the masks.
    struct Cast
    {
        Ray ray;
        float distance;
        uint32_t mask;
        int32_t triggerInteraction;
        bool twoD;
    };
    Object* CameraRaycast3D(const Ray& ray, float distance, uint32_t mask, int32_t triggerInteraction) override
    {
        casts.push_back({ray, distance, mask, triggerInteraction, false});
        return hit;
    }
    Object* CameraRaycast2D(const Ray& ray, float distance, uint32_t mask) override
    {
        // The 2D call has no trigger argument; -1 fills the field and differs from the 2 that the
        // 3D test passes.
        casts.push_back({ray, distance, mask, -1, true});
        return hit;
    }

    // One draw call as received. The borders are stored in parameter order: left, right, top,
    // bottom.
    struct Draw
    {
        Rectf screenRect;
        Object* texture;
        Rectf sourceRect;
        int32_t borders[4];
        ColorRGBA32 color;
        Object* material;
        int32_t pass;
    };
    void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                        int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Object* material, int32_t pass) override
    {
        draws.push_back({screenRect, texture, sourceRect, {leftBorder, rightBorder, topBorder, bottomBorder}, color, material, pass});
    }
    // Keeps the address for comparison and must not read through it, because the tests pass raw
    // memory blocks in which no group was constructed.
    void DestroyCullingGroup(CullingGroup& group) override { destroyedGroups.push_back(&group); }

    // Notes the object asked about and returns the value unchanged, so each camera method can stay
    // a single return statement.
    template <class T> T Seen(Object& camera, T value)
    {
        seen = &camera;
        return value;
    }

    std::vector<Object*> onscreen;
    std::vector<Object*> offscreen;
    // Stays null until a camera method runs, which is how the null-reference test proves that the
    // service was not reached.
    Object* seen = nullptr;
    Object* targetTexture = nullptr;
    Object* hit = nullptr;
    float orthographicSize = 5.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint32_t eventMask = 0xFFFFFFFFu;
    std::vector<Cast> casts;
    std::vector<Draw> draws;
    std::vector<void*> destroyedGroups;
};

// Ignores which object it is asked about: one set of fields answers for every sprite and renderer,
// so a test sets the fields it needs and uses a single object.
class FakeSprites : public MeshServices
{
public:
    // The render data names its textures by instance ID and not by pointer, so the body has to
    // look the objects up itself.
    SpriteRenderDataInfo SpriteGetRenderData(Object&) override { return renderData; }
    bool SpriteGetPacked(Object&) override { return true; }
    SpriteVector4 GetSpriteInnerUV(Object&) override { return {0.1f, 0.2f, 0.8f, 0.9f}; }
    SpriteVector4 GetSpriteOuterUV(Object&) override { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    SpriteVector4 GetSpritePadding(Object&) override { return {1.0f, 2.0f, 3.0f, 4.0f}; }
    Rectf SpriteGetRect(Object&) override { return Rectf(8.0f, 16.0f, 32.0f, 64.0f); }
    float SpriteGetPixelsPerUnit(Object&) override { return 100.0f; }
    SpriteVector4 SpriteGetBorder(Object&) override { return border; }
    ColorRGBAf SpriteRendererGetColor(Object&) override { return color; }
    void SpriteRendererSetColor(Object&, const ColorRGBAf& value) override { color = value; }
    int32_t RendererGetSortingLayerID(Object&) override { return sortingLayerID; }
    int16_t RendererGetSortingOrder(Object&) override { return sortingOrder; }

    SpriteRenderDataInfo renderData;
    // The order is left, bottom, right, top. The four values differ so that adding the wrong pair
    // shows: left and right give 5, while left and bottom would give 4.
    SpriteVector4 border{1.5f, 2.5f, 3.5f, 4.5f};
    ColorRGBAf color;
    int32_t sortingLayerID = 0;
    int16_t sortingOrder = 0;
};

// Writes to the same journal as RecordingTexture2D, so calls on the service and calls on the
// object appear in one common order.
class FakeTextures : public TextureServices
{
public:
    Object* ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode) override
    {
        s_RenderJournal.push_back("construct");
        // Passes on the label and mode chosen by the body, which lets the test check the label on
        // the finished object.
        return ProduceObject<RecordingTexture2D>(label, mode);
    }
    int32_t TextureGetDataWidth(Object&) override { return 256; }
    int32_t TextureGetDataHeight(Object&) override { return 128; }
    // Both sizes are powers of two, so these reciprocals are exact as floats and the test may
    // compare them with plain equality.
    Vector2f TextureGetTexelSize(Object&) override { return Vector2f(1.0f / 256.0f, 1.0f / 128.0f); }
    bool TextureInitTexture(Object&, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount, int32_t extra,
                            intptr_t nativeTexture) override
    {
        // Writes every argument into one text, so a single comparison covers them all. The native
        // handle is printed in decimal: 0x1234 appears as 4660.
        s_RenderJournal.push_back("init " + std::to_string(width) + "x" + std::to_string(height) + " format " + std::to_string(format) +
                                  (mipmap ? " mipmap" : " flat") + " images " + std::to_string(imageCount) + " " + std::to_string(extra) +
                                  " native " + std::to_string(nativeTexture));
        // The answer depends on the flag alone; the sizes are not judged here, so a test chooses
        // refusal by clearing acceptInit.
        return acceptInit;
    }
    int32_t TextureGetWrapMode(Object&) override { return 1; }
    bool TextureIsReadable(Object&) override { return readable; }
    // Differs from the plain texture's 256 by 128, so a render texture body that asked the wrong
    // service method would be noticed.
    int32_t RenderTextureGetWidth(Object&) override { return 1024; }
    int32_t RenderTextureGetHeight(Object&) override { return 768; }
    void TextureSetColorSpace(Object&, int32_t colorSpace) override
    {
        s_RenderJournal.push_back("color space " + std::to_string(colorSpace));
    }
    // Sends the arguments back as colour channels: u as red, v as green and the image index as
    // blue, so the test can read from the result what the body passed.
    ColorRGBAf Texture2DGetPixelBilinear(Object&, int32_t image, float u, float v) override { return ColorRGBAf(u, v, float(image), 1.0f); }
    Object* GetWhiteTexture() override { return whiteTexture; }

    bool acceptInit = true;
    bool readable = true;
    Object* whiteTexture = nullptr;
};

// Knows one property, number 70, and records the values and keywords it receives. The material
// argument is ignored except as the source of a copy.
class FakeMaterials : public ShaderServices
{
public:
    int32_t ShaderPropertyNameToID(ScriptingStringPtr name) override
    {
        // Ten times the length of the text, so "_MainTex" with its 8 characters gives 80. A null
        // name gives -1, which no real text can produce.
        return name != nullptr ? static_cast<int32_t>(behaviour_testing::TextOf(name).size()) * 10 : -1;
    }
    Object* MaterialCreateCopy(Material& source, uint32_t hideFlags) override
    {
        copiedFrom = &source;
        copyHideFlags = hideFlags;
        return copy;
    }
    void MaterialSetFloat(Material&, int32_t propertyID, float value) override { floats.emplace_back(propertyID, value); }
    bool MaterialHasProperty(Material&, int32_t propertyID) override { return propertyID == 70; }
    Object* MaterialGetTexture(Material&, int32_t propertyID) override { return propertyID == 70 ? texture : nullptr; }
    // The plus or minus sign puts enabling and disabling into one ordered list, and a lone sign
    // means that the keyword arrived empty.
    void MaterialEnableKeyword(Material&, const EngineString& keyword) override { keywords.push_back(std::string("+") + keyword.c_str()); }
    void MaterialDisableKeyword(Material&, const EngineString& keyword) override { keywords.push_back(std::string("-") + keyword.c_str()); }

    Object* copy = nullptr;
    Object* copiedFrom = nullptr;
    // Starts at a value other than zero, so the zero expected by the test must have come from the
    // call.
    uint32_t copyHideFlags = 99;
    Object* texture = nullptr;
    std::vector<std::pair<int32_t, float>> floats;
    std::vector<std::string> keywords;
};

// The generated stubs and the test environment use different C++ types for the same managed
// string, so the pointer is cast and nothing is converted.
System_String* RenderText(const char* text)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text));
}

// Installs the four fakes as the global services for each test. GoogleTest builds a new fixture
// per test, so fields changed in one test do not carry over to the next.
class RenderingBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the services are installed and removed
        // while its environment exists. The journal is a global and has to be emptied by hand.
        ModuleBindingsTest::SetUp();
        s_RenderJournal.clear();
        SetCameraServices(&m_Cameras);
        SetMeshServices(&m_Sprites);
        SetTextureServices(&m_Textures);
        SetShaderServices(&m_Materials);
    }

    void TearDown() override
    {
        // The services are withdrawn here because the fakes are members and die with the fixture;
        // a pointer left behind would dangle in the next test. Clearing a service that a test has
        // already cleared does no harm.
        SetShaderServices(nullptr);
        SetTextureServices(nullptr);
        SetMeshServices(nullptr);
        SetCameraServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // Fills every slot with one known wrapper, so that a slot the body wrote, cleared or left
    // alone can be told apart afterwards. The elements are references, hence the pointer size.
    static ScriptingArrayPtr NewCameraArray(int32_t length, Object& filler)
    {
        ScriptingArrayPtr array = scripting_array_new(behaviour_testing::EngineClass("Camera"), sizeof(ScriptingObjectPtr), length);
        for (int32_t i = 0; i < length; ++i)
            SetScriptingArrayObjectElement(array, i, ScriptingWrapperFor(&filler));
        return array;
    }

    FakeCameras m_Cameras;
    FakeSprites m_Sprites;
    FakeTextures m_Textures;
    FakeMaterials m_Materials;
};

// ---- Registration and the shared rules --------------------------------------------

TEST_F(RenderingBindingsTest, FullSignatureNamesResolveToTheBodiesRegisteredWithoutParameters)
{
    struct Case
    {
        const char* signature;
        TarvicMethodPointer body;
    };
    // The rows cover a by-reference parameter, an empty parameter list, a nested namespace, and
    // two classes that both have an Internal_GetWidth, which must lead to different bodies.
    const Case cases[] = {
        {"KorvaEngine.Camera::INTERNAL_CALL_RaycastTry(KorvaEngine.Camera,KorvaEngine.Ray&,System.Single,System.Int32,KorvaEngine."
         "QueryTriggerInteraction)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Camera::INTERNAL_CALL_RaycastTry)},
        {"KorvaEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Graphics::Internal_GetMaxDrawMeshInstanceCount)},
        {"KorvaEngine.Sprites.DataUtility::Internal_GetMinSize(KorvaEngine.Sprite,KorvaEngine.Vector2&)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Sprites::DataUtility::Internal_GetMinSize)},
        {"KorvaEngine.RenderTexture::Internal_GetWidth(KorvaEngine.RenderTexture)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::RenderTexture::Internal_GetWidth)},
        {"KorvaEngine.Texture::Internal_GetWidth(KorvaEngine.Texture)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Texture::Internal_GetWidth)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        // The signature includes parameter types while the registered name has none, so the lookup
        // has to match on the part before the bracket.
        EXPECT_EQ(c.body, tarvic::vm::InternalCalls::Resolve(c.signature));
    }
    EXPECT_EQ(1023, KorvaEngine_Graphics_Internal_GetMaxDrawMeshInstanceCount(nullptr));
}

// Every body that needs its object raises an empty NullReferenceException for
// a null wrapper and for one whose object is gone, and asks no module.
TEST_F(RenderingBindingsTest, BodiesOfGoneOrNullObjectsRaiseAnEmptyNullReference)
{
    // Each wrapper is a managed object whose engine object has been destroyed. The lambdas below
    // capture these locals by reference, so they must stay in scope until the table has run.
    auto* camera = DestroyedWrapper<::Camera, KorvaEngine_Camera>();
    auto* texture = DestroyedWrapper<ObjectStandIns::Texture2D, KorvaEngine_Texture2D>();
    auto* renderTexture = DestroyedWrapper<ObjectStandIns::RenderTexture, KorvaEngine_RenderTexture>();
    auto* sprite = DestroyedWrapper<ObjectStandIns::Sprite, KorvaEngine_Sprite>();
    auto* spriteRenderer = DestroyedWrapper<::SpriteRenderer, KorvaEngine_SpriteRenderer>();
    auto* material = DestroyedWrapper<::Material, KorvaEngine_Material>();
    // The stubs of inherited members take the base class's struct, so the same destroyed wrappers
    // are passed again under the base type.
    auto* asTexture = reinterpret_cast<KorvaEngine_Texture*>(texture);
    auto* asRenderer = reinterpret_cast<KorvaEngine_Renderer*>(spriteRenderer);
    KorvaEngine_Vector3 point{};
    KorvaEngine_Vector4 vector4{};
    KorvaEngine_Vector2 vector2{};
    KorvaEngine_Rect rect{};
    KorvaEngine_Ray ray{};
    KorvaEngine_Color color{};
    // A zero direction alone makes a raycast return null for a live camera, so the ray gets a
    // usable one and a missing exception cannot be blamed on it.
    ray.m_Direction.z = 1.0f;

    // The flag selects the wrapper: true passes the destroyed one, false passes null.
    struct Case
    {
        const char* name;
        std::function<void(bool)> call;
    };
    // Each runs once with the destroyed wrapper and once with null.
    const Case cases[] = {
        {"Camera.nearClipPlane", [&](bool gone) { KorvaEngine_Camera_get_nearClipPlane(gone ? camera : nullptr, nullptr); }},
        {"Camera.orthographicSize set",
         [&](bool gone) { KorvaEngine_Camera_set_orthographicSize(gone ? camera : nullptr, 2.0f, nullptr); }},
        {"Camera.cullingMask", [&](bool gone) { KorvaEngine_Camera_get_cullingMask(gone ? camera : nullptr, nullptr); }},
        {"Camera.pixelRect", [&](bool gone) { KorvaEngine_Camera_INTERNAL_get_pixelRect(gone ? camera : nullptr, &rect, nullptr); }},
        {"Camera.targetTexture", [&](bool gone) { KorvaEngine_Camera_get_targetTexture(gone ? camera : nullptr, nullptr); }},
        {"Camera.ScreenToViewportPoint",
         [&](bool gone) { KorvaEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint(gone ? camera : nullptr, &point, &point, nullptr); }},
        {"Camera.ScreenPointToRay",
         [&](bool gone) { KorvaEngine_Camera_INTERNAL_CALL_ScreenPointToRay(gone ? camera : nullptr, &point, &ray, nullptr); }},
        {"Camera.RaycastTry",
         [&](bool gone) { KorvaEngine_Camera_INTERNAL_CALL_RaycastTry(gone ? camera : nullptr, &ray, 0.0f, 0, 0, nullptr); }},
        {"Camera.RaycastTry2D",
         [&](bool gone) { KorvaEngine_Camera_INTERNAL_CALL_RaycastTry2D(gone ? camera : nullptr, &ray, 10.0f, 0, nullptr); }},
        {"Renderer.sortingOrder", [&](bool gone) { KorvaEngine_Renderer_get_sortingOrder(gone ? asRenderer : nullptr, nullptr); }},
        {"Renderer.sortingLayerID", [&](bool gone) { KorvaEngine_Renderer_get_sortingLayerID(gone ? asRenderer : nullptr, nullptr); }},
        {"Material.GetTexture", [&](bool gone) { KorvaEngine_Material_GetTexture_Int32(gone ? material : nullptr, 70, nullptr); }},
        {"Material.EnableKeyword", [&](bool gone) { KorvaEngine_Material_EnableKeyword(gone ? material : nullptr, nullptr, nullptr); }},
        {"Material copy source",
         [&](bool gone) { KorvaEngine_Material_Internal_CreateWithMaterial(nullptr, gone ? material : nullptr, nullptr); }},
        {"Texture.width", [&](bool gone) { KorvaEngine_Texture_Internal_GetWidth(gone ? asTexture : nullptr, nullptr); }},
        {"Texture.texelSize",
         [&](bool gone) { KorvaEngine_Texture_INTERNAL_get_texelSize(gone ? asTexture : nullptr, &vector2, nullptr); }},
        {"Texture2D.GetPixelBilinear",
         [&](bool gone) { KorvaEngine_Texture2D_INTERNAL_CALL_GetPixelBilinear(gone ? texture : nullptr, 0.5f, 0.5f, &color, nullptr); }},
        {"RenderTexture.height", [&](bool gone) { KorvaEngine_RenderTexture_Internal_GetHeight(gone ? renderTexture : nullptr, nullptr); }},
        {"Sprite.textureRect", [&](bool gone) { KorvaEngine_Sprite_INTERNAL_get_textureRect(gone ? sprite : nullptr, &rect, nullptr); }},
        {"Sprite.texture", [&](bool gone) { KorvaEngine_Sprite_get_texture(gone ? sprite : nullptr, nullptr); }},
        {"SpriteRenderer.color set",
         [&](bool gone) { KorvaEngine_SpriteRenderer_INTERNAL_set_color(gone ? spriteRenderer : nullptr, &color, nullptr); }},
        {"DataUtility.GetPadding",
         [&](bool gone) { KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetPadding(gone ? sprite : nullptr, &vector4, nullptr); }},
        {"DataUtility.GetMinSize",
         [&](bool gone) { KorvaEngine_Sprites_DataUtility_Internal_GetMinSize(gone ? sprite : nullptr, &vector2, nullptr); }},
    };
    // The 3D raycast row has distance 0, for which a live camera quietly returns null. That it
    // raises here shows that the object is checked before the ray.
    for (const Case& c : cases)
    {
        for (bool gone : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (gone ? " (gone)" : " (null)"));
            const behaviour_testing::RaisedException raised = RaisedBy([&] { c.call(gone); });
            EXPECT_EQ("NullReferenceException", raised.className);
            // The empty message matters: it sets this raise apart from the one for a null camera
            // array, whose message is "(null)".
            EXPECT_EQ("", raised.message);
        }
    }
    // The records of the fakes are still empty after all rows, so the object check comes before
    // the call into the service. Even a null keyword would have left an entry.
    EXPECT_EQ(nullptr, m_Cameras.seen);
    EXPECT_TRUE(m_Cameras.casts.empty());
    EXPECT_TRUE(m_Materials.keywords.empty());
    EXPECT_TRUE(s_RenderJournal.empty());
}

// ---- Cameras -----------------------------------------------------------------------

TEST_F(RenderingBindingsTest, CameraValuesAndConversionsComeFromTheCamera)
{
    auto& camera = NewStandIn<::Camera>();
    auto& target = NewStandIn<ObjectStandIns::RenderTexture>();
    auto* wrapper = WrapperAs<KorvaEngine_Camera>(camera);
    m_Cameras.cullingMask = 0x30u;
    // The top bit is set on purpose: the managed property is a signed integer, so the mask must
    // come back bit for bit as -2147483647 and not be clamped.
    m_Cameras.eventMask = 0x80000001u;

    EXPECT_EQ(0.3f, KorvaEngine_Camera_get_nearClipPlane(wrapper, nullptr));
    EXPECT_EQ(&camera, m_Cameras.seen);
    EXPECT_EQ(1000.0f, KorvaEngine_Camera_get_farClipPlane(wrapper, nullptr));
    // The setter is checked through the getter, since the fake stores the size and returns it; 7.5
    // differs from its starting value of 5.
    KorvaEngine_Camera_set_orthographicSize(wrapper, 7.5f, nullptr);
    EXPECT_EQ(7.5f, KorvaEngine_Camera_get_orthographicSize(wrapper, nullptr));
    EXPECT_EQ(-1.0f, KorvaEngine_Camera_get_depth(wrapper, nullptr));
    EXPECT_EQ(0x30, KorvaEngine_Camera_get_cullingMask(wrapper, nullptr));
    EXPECT_EQ(static_cast<int32_t>(0x80000001u), KorvaEngine_Camera_get_eventMask(wrapper, nullptr));
    EXPECT_EQ(2, KorvaEngine_Camera_get_clearFlags(wrapper, nullptr));

    KorvaEngine_Rect rect{};
    KorvaEngine_Camera_INTERNAL_get_pixelRect(wrapper, &rect, nullptr);
    EXPECT_EQ(1.0f, rect.m_XMin);
    EXPECT_EQ(2.0f, rect.m_YMin);
    EXPECT_EQ(640.0f, rect.m_Width);
    EXPECT_EQ(480.0f, rect.m_Height);

    // A camera without a target gives a null reference and raises nothing, unlike a camera that is
    // itself gone.
    EXPECT_EQ(nullptr, KorvaEngine_Camera_get_targetTexture(wrapper, nullptr));
    m_Cameras.targetTexture = &target;
    // Compared by address: asking again for the wrapper of the same engine object must give the
    // same managed object.
    EXPECT_EQ(WrapperAs<KorvaEngine_RenderTexture>(target), KorvaEngine_Camera_get_targetTexture(wrapper, nullptr));

    KorvaEngine_Vector3 screen{320.0f, 120.0f, 9.0f};
    KorvaEngine_Vector3 viewport{};
    KorvaEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint(wrapper, &screen, &viewport, nullptr);
    EXPECT_EQ(0.5f, viewport.x);
    EXPECT_EQ(0.25f, viewport.y);
    EXPECT_EQ(9.0f, viewport.z) << "z passes through";
    KorvaEngine_Ray ray{};
    KorvaEngine_Camera_INTERNAL_CALL_ScreenPointToRay(wrapper, &screen, &ray, nullptr);
    EXPECT_EQ(320.0f, ray.m_Origin.x);
    EXPECT_EQ(120.0f, ray.m_Origin.y);
    EXPECT_EQ(-10.0f, ray.m_Origin.z) << "the position's z is not used";
    EXPECT_EQ(1.0f, ray.m_Direction.z);
}

TEST_F(RenderingBindingsTest, CameraListsFillTheArrayOnscreenFirstAndNullTheRest)
{
    auto& a = NewStandIn<::Camera>();
    auto& b = NewStandIn<::Camera>();
    auto& c = NewStandIn<::Camera>();
    // Two cameras in one list and one in the other, so the count of 3 is a sum and the expected
    // order a, b, c shows which list is read first.
    m_Cameras.onscreen = {&a, &b};
    m_Cameras.offscreen = {&c};
    EXPECT_EQ(3, KorvaEngine_Camera_get_allCamerasCount(nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Camera_get_main(nullptr)) << "no camera component is tagged MainCamera";

    const ScriptingObjectPtr expected[] = {ScriptingWrapperFor(&a), ScriptingWrapperFor(&b), ScriptingWrapperFor(&c)};
    // Length 3 is an exact fit; length 5 leaves two slots that must be set to null.
    for (int32_t length : {3, 5})
    {
        SCOPED_TRACE(length);
        // Filled beforehand, so that a tail left alone shows.
        ScriptingArrayPtr array = NewCameraArray(length, a);
        // The result is the number of cameras written, not the length of the array, so it stays 3
        // for the longer one.
        EXPECT_EQ(3, KorvaEngine_Camera_GetAllCameras(array, nullptr));
        for (int32_t i = 0; i < length; ++i)
            EXPECT_EQ(i < 3 ? expected[i] : nullptr, GetScriptingArrayObjectElement(array, i)) << i;
    }

    // Filled with c because a body that began copying before checking the length would put a into
    // slot 0, and the later checks would show it.
    ScriptingArrayPtr tooShort = NewCameraArray(2, c);
    const behaviour_testing::RaisedException shortRaised = RaisedBy([&] { KorvaEngine_Camera_GetAllCameras(tooShort, nullptr); });
    EXPECT_EQ("ArgumentException", shortRaised.className);
    EXPECT_EQ("Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the "
              "needed size.",
              shortRaised.message);
    EXPECT_EQ(ScriptingWrapperFor(&c), GetScriptingArrayObjectElement(tooShort, 0)) << "a refused array is left as it was";
    EXPECT_EQ(ScriptingWrapperFor(&c), GetScriptingArrayObjectElement(tooShort, 1));

    const behaviour_testing::RaisedException nullRaised = RaisedBy([] { KorvaEngine_Camera_GetAllCameras(nullptr, nullptr); });
    // A null array is reported before anything is copied, with a message that differs from the
    // empty one used for a missing camera.
    EXPECT_EQ("NullReferenceException", nullRaised.className);
    EXPECT_EQ("(null)", nullRaised.message);
}

TEST_F(RenderingBindingsTest, CameraRaycastsUseTheCamerasMasksAndAUnitRay)
{
    auto& camera = NewStandIn<::Camera>();
    // A camera serves as the hit object because the body hands the result on unread. The wrapper
    // is compared by address under the GameObject type.
    auto& hitObject = NewStandIn<::Camera>();
    auto* wrapper = WrapperAs<KorvaEngine_Camera>(camera);
    // The two masks share 0x0D, and clearing layer 2, which is bit 0x04, leaves the 0x09 expected
    // below. The culling mask alone would leave 0x0B.
    m_Cameras.cullingMask = 0x0Fu;
    m_Cameras.eventMask = 0x0Du;
    m_Cameras.hit = &hitObject;

    struct Case
    {
        const char* name;
        Vector3f direction;
        float distance;
        bool casts;
    };
    // Each refused row fails for one reason: the distance rows have a direction of length 2, and
    // the direction rows have a distance of 100. The row at the threshold shows that a length
    // equal to the limit is still refused.
    const Case cases[] = {
        {"distance 0", {0.0f, 0.0f, 2.0f}, 0.0f, false},       {"distance below the float step", {0.0f, 0.0f, 2.0f}, 1.0e-7f, false},
        {"zero direction", {0.0f, 0.0f, 0.0f}, 100.0f, false}, {"direction at the threshold", {0.00001f, 0.0f, 0.0f}, 100.0f, false},
        {"a real ray", {0.0f, 3.0f, 4.0f}, 100.0f, true},
    };
    for (const Case& c : cases)
    {
        for (bool twoD : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (twoD ? " 2D" : " 3D"));
            // The record is emptied for each round, so a refused ray can be told from one left
            // over by the round before.
            m_Cameras.casts.clear();
            // The fields are filled directly, so the direction 0, 3, 4 arrives with its length of
            // 5 and it is the body that has to scale it to 0, 0.6, 0.8.
            KorvaEngine_Ray ray{{1.0f, 2.0f, 3.0f}, {c.direction.x, c.direction.y, c.direction.z}};
            // The layer mask argument 0 is not consulted.
            KorvaEngine_GameObject* found = twoD ? KorvaEngine_Camera_INTERNAL_CALL_RaycastTry2D(wrapper, &ray, c.distance, 0, nullptr)
                                                 : KorvaEngine_Camera_INTERNAL_CALL_RaycastTry(wrapper, &ray, c.distance, 0, 2, nullptr);
            // Returning null is not enough for a refused ray; the service must not have been asked
            // either.
            if (!c.casts)
            {
                EXPECT_EQ(nullptr, found);
                EXPECT_TRUE(m_Cameras.casts.empty());
                continue;
            }
            EXPECT_EQ(WrapperAs<KorvaEngine_GameObject>(hitObject), found);
            // An assertion, because the next line reads the first element.
            ASSERT_EQ(1u, m_Cameras.casts.size());
            const FakeCameras::Cast& cast = m_Cameras.casts[0];
            EXPECT_EQ(twoD, cast.twoD);
            EXPECT_EQ(0x09u, cast.mask) << "culling AND event mask, layer 2 cleared";
            EXPECT_EQ(100.0f, cast.distance);
            EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), cast.ray.m_Origin);
            // The scaled direction comes out of a division and may be off in the last bits, so it
            // is compared with a tolerance; the origin is copied and is compared exactly.
            EXPECT_FLOAT_EQ(0.6f, cast.ray.m_Direction.y);
            EXPECT_FLOAT_EQ(0.8f, cast.ray.m_Direction.z);
            // The 3D call must pass the 2 through unchanged; for 2D the fake's own -1 is expected.
            EXPECT_EQ(twoD ? -1 : 2, cast.triggerInteraction);
        }
    }
    // The ray is now valid and the mask argument has all bits set, so the null result can come
    // only from the service finding nothing.
    m_Cameras.hit = nullptr;
    KorvaEngine_Ray ray{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(nullptr, KorvaEngine_Camera_INTERNAL_CALL_RaycastTry(wrapper, &ray, 10.0f, -1, 0, nullptr)) << "nothing hit";
}

// ---- Renderers, sorting layers, drawing, culling groups --------------------------------

TEST_F(RenderingBindingsTest, SortingOrderIsA16BitValueWidenedWithItsSign)
{
    // The sorting properties belong to the base class, so the sprite renderer's wrapper is passed
    // as a renderer.
    auto* renderer = reinterpret_cast<KorvaEngine_Renderer*>(WrapperAs<KorvaEngine_SpriteRenderer>(NewStandIn<::SpriteRenderer>()));
    struct Case
    {
        int32_t stored;
        int32_t read;
    };
    // What a setter that truncates to 16 bits leaves for 70000 reads back as 4464.
    for (const Case& c : {Case{-1, -1}, Case{32767, 32767}, Case{-32768, -32768}, Case{70000, 4464}})
    {
        SCOPED_TRACE(c.stored);
        // The cast keeps the low 16 bits, so 70000 becomes 70000 - 65536 = 4464. The negative rows
        // need sign extension on the way back: without it, -1 would be read as 65535.
        m_Sprites.sortingOrder = static_cast<int16_t>(c.stored);
        EXPECT_EQ(c.read, KorvaEngine_Renderer_get_sortingOrder(renderer, nullptr));
    }
    // This number does not fit into 16 bits, so it shows that the layer ID is not narrowed the way
    // the order is.
    m_Sprites.sortingLayerID = -559038737;
    EXPECT_EQ(-559038737, KorvaEngine_Renderer_get_sortingLayerID(renderer, nullptr));

    // Only the built-in default layer exists.
    EXPECT_EQ(0, KorvaEngine_SortingLayer_GetLayerValueFromID(0, nullptr));
    // An unknown ID gives the same 0 as the default layer and raises nothing.
    EXPECT_EQ(0, KorvaEngine_SortingLayer_GetLayerValueFromID(12345, nullptr));
}

TEST_F(RenderingBindingsTest, DrawTextureReadsTheArgumentsInPlaceAndGoneObjectsDrawAsNone)
{
    // The body reads the managed struct in place, so the generated layout has to agree with it; a
    // change in size stops the build here instead of shifting the fields at run time.
    static_assert(sizeof(KorvaEngine_InternalDrawTextureArguments) == 80);
    auto& texture = NewStandIn<ObjectStandIns::Texture2D>();
    auto& material = NewStandIn<::Material>();
    KorvaEngine_InternalDrawTextureArguments args{};
    args.screenRect = {10.0f, 20.0f, 30.0f, 40.0f};
    args.texture = reinterpret_cast<KorvaEngine_Texture*>(ScriptingWrapperFor(&texture));
    args.sourceRect = {0.0f, 0.5f, 1.0f, 0.5f};
    // The borders take four different numbers so that two swapped arguments show up in the
    // recorded draw.
    args.leftBorder = 1;
    args.rightBorder = 2;
    args.topBorder = 3;
    args.bottomBorder = 4;
    args.color = {10, 20, 30, 255};
    args.mat = reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(&material));
    // A negative pass must arrive with its sign; the body passes it on without looking for a
    // matching pass.
    args.pass = -1;
    KorvaEngine_Graphics_DrawTexture(&args, nullptr);
    ASSERT_EQ(1u, m_Cameras.draws.size());
    const FakeCameras::Draw& draw = m_Cameras.draws[0];
    EXPECT_EQ(Rectf(10.0f, 20.0f, 30.0f, 40.0f), draw.screenRect);
    EXPECT_EQ(&texture, draw.texture);
    EXPECT_EQ(Rectf(0.0f, 0.5f, 1.0f, 0.5f), draw.sourceRect);
    EXPECT_EQ(1, draw.borders[0]);
    EXPECT_EQ(2, draw.borders[1]);
    EXPECT_EQ(3, draw.borders[2]);
    EXPECT_EQ(4, draw.borders[3]);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 255), draw.color);
    EXPECT_EQ(&material, draw.material);
    EXPECT_EQ(-1, draw.pass);

    // One object is destroyed and the other is plain null. Both must reach the service as null
    // pointers, and the draw still takes place, whereas most bodies here raise for a missing
    // object.
    args.texture = DestroyedWrapper<ObjectStandIns::Texture2D, KorvaEngine_Texture>();
    args.mat = nullptr;
    KorvaEngine_Graphics_DrawTexture(&args, nullptr);
    ASSERT_EQ(2u, m_Cameras.draws.size());
    EXPECT_EQ(nullptr, m_Cameras.draws[1].texture);
    EXPECT_EQ(nullptr, m_Cameras.draws[1].material);

    // Without a renderer the null texture is still reported.
    SetCameraServices(nullptr);
    // Emptied so that entry 0 belongs to the call that follows. The arguments still hold the
    // destroyed texture, which is what causes the message.
    s_Log.clear();
    KorvaEngine_Graphics_DrawTexture(&args, nullptr);
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("DrawGUITexture: texture is null", s_Log[0].message);
    EXPECT_EQ(kLogError, s_Log[0].mode);
}

TEST_F(RenderingBindingsTest, CullingGroupsAreDestroyedFreedAndClearedOnce)
{
    auto* wrapper = reinterpret_cast<KorvaEngine_CullingGroup*>(scripting_object_new(behaviour_testing::EngineClass("CullingGroup")));
    // Reads the field anew at each check, because the body changes it behind the test's back.
    auto groupField = [&] { return reinterpret_cast<void*>(wrapper->m_Ptr); };

    // The test does not free this block itself: once the address is in the wrapper's field,
    // disposing of the wrapper is what releases it.
    void* group = KORVA_MALLOC(MemLabel::Culling, 64);
    wrapper->m_Ptr = reinterpret_cast<intptr_t>(group);
    KorvaEngine_CullingGroup_Dispose(wrapper, nullptr);
    EXPECT_EQ(std::vector<void*>{group}, m_Cameras.destroyedGroups);
    EXPECT_EQ(nullptr, groupField());
    // The field is zero now, so a second call finds nothing to do; without the clearing, the same
    // block would be destroyed and freed twice. A null wrapper is accepted too and raises nothing.
    KorvaEngine_CullingGroup_Dispose(wrapper, nullptr);
    KorvaEngine_CullingGroup_Dispose(nullptr, nullptr);
    EXPECT_EQ(1u, m_Cameras.destroyedGroups.size()) << "nothing left to dispose";
    EXPECT_TRUE(s_Log.empty());

    // A second block for the finalizer's path, which logs an error and then still destroys the
    // group and clears the field, just as Dispose does.
    void* undisposed = KORVA_MALLOC(MemLabel::Culling, 64);
    wrapper->m_Ptr = reinterpret_cast<intptr_t>(undisposed);
    KorvaEngine_CullingGroup_FinalizerFailure(wrapper, nullptr);
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ(
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.",
        s_Log[0].message);
    EXPECT_EQ(232, s_Log[0].line);
    EXPECT_EQ(kLogModeError, s_Log[0].mode);
    EXPECT_EQ(2u, m_Cameras.destroyedGroups.size());
    EXPECT_EQ(undisposed, m_Cameras.destroyedGroups[1]);
    EXPECT_EQ(nullptr, groupField());
}

// ---- Shaders and materials ---------------------------------------------------------

TEST_F(RenderingBindingsTest, MaterialsCopyWithHideFlagsZeroAndPassPropertiesAndKeywordsThrough)
{
    auto& source = NewStandIn<::Material>();
    auto& copy = NewStandIn<::Material>();
    auto& texture = NewStandIn<ObjectStandIns::Texture2D>();
    m_Materials.copy = &copy;
    m_Materials.texture = &texture;

    // A managed object with no engine object behind it yet, as it is when a managed constructor
    // calls into the engine.
    auto* fresh = reinterpret_cast<KorvaEngine_Material*>(scripting_object_new(behaviour_testing::EngineClass("Material")));
    KorvaEngine_Material_Internal_CreateWithMaterial(fresh, WrapperAs<KorvaEngine_Material>(source), nullptr);
    EXPECT_EQ(&source, m_Materials.copiedFrom);
    EXPECT_EQ(0u, m_Materials.copyHideFlags);
    // The binding is checked from both sides: the wrapper must lead to the copy, and the copy back
    // to this very wrapper and not to a newly made one.
    EXPECT_EQ(&copy, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(fresh)));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(fresh), ScriptingWrapperFor(&copy));

    // This is the same managed object as the fresh one above, now reached through the copy.
    auto* material = WrapperAs<KorvaEngine_Material>(copy);
    const int32_t id = KorvaEngine_Shader_PropertyToID(RenderText("_MainTex"), nullptr);
    EXPECT_EQ(80, id);
    EXPECT_EQ(-1, KorvaEngine_Shader_PropertyToID(nullptr, nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Texture>(texture), KorvaEngine_Material_GetTexture_Int32(material, 70, nullptr));
    // Property 71 is unknown to the fake; the missing texture comes back as null without an
    // exception.
    EXPECT_EQ(nullptr, KorvaEngine_Material_GetTexture_Int32(material, 71, nullptr));
    EXPECT_TRUE(KorvaEngine_Material_HasProperty_Int32(material, 70, nullptr));
    EXPECT_FALSE(KorvaEngine_Material_HasProperty_Int32(material, 71, nullptr));
    KorvaEngine_Material_SetFloat_Int32_Single(material, 70, 16777216.0f, nullptr);
    EXPECT_EQ((std::vector<std::pair<int32_t, float>>{{70, 16777216.0f}}), m_Materials.floats);
    // The two escaped bytes are one accented letter in UTF-8. The M after them is not a
    // hexadecimal digit, so the escape ends there; a letter from A to F in its place would be
    // taken into the number.
    KorvaEngine_Material_EnableKeyword(material, RenderText("_\xc3\x89MISSION"), nullptr);
    KorvaEngine_Material_DisableKeyword(material, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"+_\xc3\x89MISSION", "-"}), m_Materials.keywords) << "UTF-8; null arrives as empty";

    // Without a material module nothing is copied and names have no identifier.
    SetShaderServices(nullptr);
    auto* unbound = reinterpret_cast<KorvaEngine_Material*>(scripting_object_new(behaviour_testing::EngineClass("Material")));
    KorvaEngine_Material_Internal_CreateWithMaterial(unbound, WrapperAs<KorvaEngine_Material>(source), nullptr);
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(unbound)));
    EXPECT_EQ(-1, KorvaEngine_Shader_PropertyToID(RenderText("_MainTex"), nullptr));
}

// ---- Textures ------------------------------------------------------------------------

TEST_F(RenderingBindingsTest, ScriptTexturesAreRegisteredInitialisedBoundAndWokenInThatOrder)
{
    struct Case
    {
        bool linear;
        const char* colorSpace;
    };
    // The flag and the number run opposite ways: a texture that is not linear gets colour space 1,
    // a linear one gets 0.
    for (const Case& c : {Case{false, "color space 1"}, Case{true, "color space 0"}})
    {
        SCOPED_TRACE(c.linear);
        s_RenderJournal.clear();
        auto* wrapper = reinterpret_cast<KorvaEngine_Texture2D*>(scripting_object_new(behaviour_testing::EngineClass("Texture2D")));
        KorvaEngine_Texture2D_Internal_Create(wrapper, 64, 32, 4, true, c.linear, 0x1234, nullptr);
        // Comparing the whole journal fixes the order as well as the content: a step that is
        // missing, repeated or moved fails. Waking comes last, when the object is registered,
        // initialised and bound, so it may rely on all three.
        EXPECT_EQ((std::vector<std::string>{"construct", "reset as 1", "init 64x32 format 4 mipmap images 1 -1 native 4660", c.colorSpace,
                                            "awake 4 bound"}),
                  s_RenderJournal);
        Object* texture = GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper));
        // Asserted because the pointer is used in the following lines.
        ASSERT_NE(nullptr, texture);
        // Looking the ID up again shows that the object is in the table of live objects and does
        // not merely carry a number.
        EXPECT_EQ(texture, Object::IDToPointer(texture->GetInstanceID()));
        EXPECT_EQ(MemLabel::BaseObject, texture->GetMemoryLabel());
        // The test made the texture and has to remove it, or one would be left over from each
        // round.
        DestroySingleObject(texture);
    }

    // A refused initialisation leaves nothing behind.
    s_RenderJournal.clear();
    // This flag causes the refusal; the odd size of -5 by 0 is only recorded, which shows that the
    // body passes it on unchecked.
    m_Textures.acceptInit = false;
    // Counted before the call, so that equality afterwards proves that the object built for the
    // refused texture was destroyed again.
    const size_t objectsBefore = Object::GetLoadedObjectCount();
    auto* refused = reinterpret_cast<KorvaEngine_Texture2D*>(scripting_object_new(behaviour_testing::EngineClass("Texture2D")));
    const behaviour_testing::RaisedException raised =
        RaisedBy([&] { KorvaEngine_Texture2D_Internal_Create(refused, -5, 0, 4, false, false, 0, nullptr); });
    EXPECT_EQ("KorvaException", raised.className);
    EXPECT_EQ("Failed to create texture because of invalid parameters.", raised.message);
    EXPECT_EQ(objectsBefore, Object::GetLoadedObjectCount());
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(refused)));
    // The journal ends at the initialisation: after a refusal no colour space is set, the object
    // is not woken, and the wrapper stays unbound.
    EXPECT_EQ((std::vector<std::string>{"construct", "reset as 1", "init -5x0 format 4 flat images 1 -1 native 0"}), s_RenderJournal);

    // Without a texture module nothing is made.
    SetTextureServices(nullptr);
    // No exception is expected here, unlike for a refused initialisation; the wrapper simply stays
    // without an engine object.
    auto* none = reinterpret_cast<KorvaEngine_Texture2D*>(scripting_object_new(behaviour_testing::EngineClass("Texture2D")));
    KorvaEngine_Texture2D_Internal_Create(none, 4, 4, 4, false, false, 0, nullptr);
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(none)));
}

TEST_F(RenderingBindingsTest, TextureValuesComeFromTheTextureAndUnreadablePixelsRaiseWithTheName)
{
    // The recording class is used for its name, which the last part of the test expects in the
    // error message.
    auto& texture = NewStandIn<RecordingTexture2D>();
    auto* wrapper = WrapperAs<KorvaEngine_Texture2D>(texture);
    auto* asTexture = reinterpret_cast<KorvaEngine_Texture*>(wrapper);
    auto* renderTexture = WrapperAs<KorvaEngine_RenderTexture>(NewStandIn<ObjectStandIns::RenderTexture>());

    EXPECT_EQ(256, KorvaEngine_Texture_Internal_GetWidth(asTexture, nullptr));
    EXPECT_EQ(128, KorvaEngine_Texture_Internal_GetHeight(asTexture, nullptr));
    EXPECT_EQ(1, KorvaEngine_Texture_get_wrapMode(asTexture, nullptr));
    KorvaEngine_Vector2 texel{};
    KorvaEngine_Texture_INTERNAL_get_texelSize(asTexture, &texel, nullptr);
    EXPECT_EQ(1.0f / 256.0f, texel.x);
    EXPECT_EQ(1.0f / 128.0f, texel.y);
    EXPECT_EQ(1024, KorvaEngine_RenderTexture_Internal_GetWidth(renderTexture, nullptr));
    EXPECT_EQ(768, KorvaEngine_RenderTexture_Internal_GetHeight(renderTexture, nullptr));

    KorvaEngine_Color color{};
    // Two different coordinates, so that swapping u and v would show in the red and green
    // channels.
    KorvaEngine_Texture2D_INTERNAL_CALL_GetPixelBilinear(wrapper, 0.25f, 0.75f, &color, nullptr);
    EXPECT_EQ(0.25f, color.r);
    EXPECT_EQ(0.75f, color.g);
    EXPECT_EQ(0.0f, color.b) << "image 0";
    EXPECT_EQ(1.0f, color.a);

    m_Textures.readable = false;
    // Starts with values that the fake would not produce for 0.5, 0.5, so the 9 read afterwards
    // shows that the body raised before writing any result.
    KorvaEngine_Color untouched{9.0f, 9.0f, 9.0f, 9.0f};
    const behaviour_testing::RaisedException raised =
        RaisedBy([&] { KorvaEngine_Texture2D_INTERNAL_CALL_GetPixelBilinear(wrapper, 0.5f, 0.5f, &untouched, nullptr); });
    EXPECT_EQ("KorvaException", raised.className);
    EXPECT_EQ("Texture 'Brick' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in "
              "the Texture Import Settings.",
              raised.message);
    EXPECT_EQ(9.0f, untouched.r);

    // With no white texture set, the property gives null; once one is set, it gives the wrapper
    // that the texture already has.
    EXPECT_EQ(nullptr, KorvaEngine_Texture2D_get_whiteTexture(nullptr));
    m_Textures.whiteTexture = &texture;
    EXPECT_EQ(wrapper, KorvaEngine_Texture2D_get_whiteTexture(nullptr));
}

// ---- Sprites -------------------------------------------------------------------------------

TEST_F(RenderingBindingsTest, SpriteGeometryTexturesAndSlicingValuesComeFromTheSprite)
{
    auto& texture = NewStandIn<ObjectStandIns::Texture2D>();
    auto& alpha = NewStandIn<ObjectStandIns::Texture2D>();
    auto* sprite = WrapperAs<KorvaEngine_Sprite>(NewStandIn<ObjectStandIns::Sprite>());
    // The body gets an ID here and must find the live object for it, so the texture has to exist
    // for as long as the sprite is asked.
    m_Sprites.renderData.texture = texture.GetInstanceID();
    // Differs in every field from the fake's sprite rectangle of 8, 16, 32, 64, so the two
    // rectangle getters cannot be mistaken for each other.
    m_Sprites.renderData.textureRect = Rectf(4.0f, 5.0f, 6.0f, 7.0f);

    KorvaEngine_Rect rect{};
    KorvaEngine_Sprite_INTERNAL_get_rect(sprite, &rect, nullptr);
    EXPECT_EQ(8.0f, rect.m_XMin);
    EXPECT_EQ(64.0f, rect.m_Height);
    EXPECT_EQ(100.0f, KorvaEngine_Sprite_get_pixelsPerUnit(sprite, nullptr));
    EXPECT_TRUE(KorvaEngine_Sprite_get_packed(sprite, nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Texture2D>(texture), KorvaEngine_Sprite_get_texture(sprite, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Sprite_get_associatedAlphaSplitTexture(sprite, nullptr)) << "identifier 0";
    m_Sprites.renderData.alphaTexture = alpha.GetInstanceID();
    EXPECT_EQ(WrapperAs<KorvaEngine_Texture2D>(alpha), KorvaEngine_Sprite_get_associatedAlphaSplitTexture(sprite, nullptr));

    struct Case
    {
        uint32_t packingFlags;
        bool raises;
    };
    // Of the four values of the two low bits only 1 raises: bit 0 must be set and bit 1 clear.
    // With 3 both are set and the rectangle is returned, so testing bit 0 alone would be wrong.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, false}, Case{2, false}})
    {
        SCOPED_TRACE(c.packingFlags);
        m_Sprites.renderData.packingFlags = c.packingFlags;
        // Zeroed in each round, so the zeros expected after a raise mean that the rectangle was
        // not written.
        KorvaEngine_Rect textureRect{};
        const behaviour_testing::RaisedException raised =
            RaisedBy([&] { KorvaEngine_Sprite_INTERNAL_get_textureRect(sprite, &textureRect, nullptr); });
        EXPECT_EQ(c.raises ? "KorvaException" : "", raised.className);
        EXPECT_EQ(c.raises ? "Sprite is not rectangle-packed. TextureRect is invalid." : "", raised.message);
        EXPECT_EQ(c.raises ? 0.0f : 4.0f, textureRect.m_XMin);
        EXPECT_EQ(c.raises ? 0.0f : 7.0f, textureRect.m_Height);
    }

    // One variable is reused for four getters. Each check looks at a component whose value differs
    // from what the previous call left there, so a getter that wrote nothing would fail.
    KorvaEngine_Vector4 value{};
    KorvaEngine_Sprite_INTERNAL_get_border(sprite, &value, nullptr);
    EXPECT_EQ(1.5f, value.x);
    EXPECT_EQ(4.5f, value.w);
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetInnerUV(sprite, &value, nullptr);
    EXPECT_EQ(0.2f, value.y);
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetOuterUV(sprite, &value, nullptr);
    EXPECT_EQ(1.0f, value.z);
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetPadding(sprite, &value, nullptr);
    EXPECT_EQ(4.0f, value.w);
    KorvaEngine_Vector2 minSize{};
    KorvaEngine_Sprites_DataUtility_Internal_GetMinSize(sprite, &minSize, nullptr);
    // With the border 1.5, 2.5, 3.5, 4.5 the minimum size is 5 wide and 7 high.
    EXPECT_EQ(1.5f + 3.5f, minSize.x) << "left + right";
    EXPECT_EQ(2.5f + 4.5f, minSize.y) << "bottom + top";
    // An empty border must give zero, and since the variable still holds 5 and 7, the zeros prove
    // that it was written again.
    m_Sprites.border = SpriteVector4();
    KorvaEngine_Sprites_DataUtility_Internal_GetMinSize(sprite, &minSize, nullptr);
    EXPECT_EQ(0.0f, minSize.x);
    EXPECT_EQ(0.0f, minSize.y);
}

TEST_F(RenderingBindingsTest, SpriteRendererColourRoundTripsUnclamped)
{
    auto* renderer = WrapperAs<KorvaEngine_SpriteRenderer>(NewStandIn<::SpriteRenderer>());
    // Values above one, below zero and not a number: clamping, or a detour through 8-bit colour,
    // would change at least one of them.
    KorvaEngine_Color color{2.5f, -1.0f, 0.25f, std::nanf("")};
    KorvaEngine_SpriteRenderer_INTERNAL_set_color(renderer, &color, nullptr);
    KorvaEngine_Color read{};
    KorvaEngine_SpriteRenderer_INTERNAL_get_color(renderer, &read, nullptr);
    // Compared as bytes, because NaN is not equal to itself and a comparison by value would fail
    // even for a perfect copy.
    EXPECT_EQ(0, std::memcmp(&color, &read, sizeof(color)));
}

// ---- The services' own rules ---------------------------------------------------------

TEST(RenderingServicesTest, PackedColoursClampRoundAndTakeNaNAsZero)
{
    // Each value goes into all four channels, so alpha has to follow the same rule as the colours.
    struct Case
    {
        float value;
        uint8_t packed;
    };
    // 0.5 times 255 is 127.5 and rounds up to 128, while 0.499 gives about 127.2 and so 127;
    // cutting off the fraction would give 127 for both. NaN needs its own rule because converting
    // it to an integer is undefined in C++.
    const Case cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {0.499f, 127}, {-3.0f, 0}, {7.0f, 255}, {std::nanf(""), 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const ColorRGBA32 packed = CameraServices::FromColorRGBAf(ColorRGBAf(c.value, c.value, c.value, c.value));
        EXPECT_EQ(ColorRGBA32(c.packed, c.packed, c.packed, c.packed), packed);
    }
}
} // namespace
