#pragma once

#include <cstdint>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"

class GameObject;
class Material;
struct ShaderPassContext;

// A screen-space element that a GUI layer draws and hit-tests. No element
// class is part of the engine: a class that is one implements this and is
// found by instance identifier through the registry's resolver.
class GUIElement
{
public:
    virtual ~GUIElement() = default;
    virtual void RenderGUIElement(const Rectf& pixelRect, ShaderPassContext& context) = 0;
    // x, y, width, height on the screen for the camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& pixelRect) = 0;
    // Its layer and its transform's local z (the drawing order).
    virtual GameObject& GetElementGameObject() = 0;
    virtual Object& GetElementObject() = 0;
};

// The process's GUI elements, by ascending instance identifier, with the
// changes queued since the last rendering. Made with the GUILayer class.
namespace GUIElementRegistry
{
using Resolver = GUIElement* (*)(InstanceID id);
void Add(InstanceID id);
void Remove(InstanceID id);
// Null restores the default: an Object that is a GUIElement.
void SetResolver(Resolver resolver);
} // namespace GUIElementRegistry

// A camera's GUI layer: draws the registered elements after the camera's
// scene and answers which one lies under a screen point. Main thread only.
class GUILayer : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(GUILayer, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kGUILayer;
    static const char* GetTypeString() { return "GUILayer"; }

    GUILayer(MemoryLabel label, ObjectCreationMode mode);
    ~GUILayer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Elements in the camera's culling mask, lowest local z first, with sRGB
    // writes off.
    static void RenderGUILayer(GUILayer& layer, uint32_t cullingMask, ShaderPassContext& context, const Rectf& pixelRect);
    // The element under the point with the highest local z; layer 2 never
    // hits. Sees the set as of the last rendering.
    static GUIElement* HitTest(GUILayer& layer, const Vector2f& screenPoint);

    // Stored form: the Behaviour part only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    // No manager lists the layers: the pointer finds them through their camera.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// One vertex of a GUI quad: x, y, z (0), colour, u, v.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24);

// The 4 vertices of a plain quad, or the 16 of a nine-slice (4 x 4, row by
// row) when a border is set; returns the count.
uint32_t BuildGUITextureVertices(const Rectf& screenRect, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                                 int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, float borderScale, const Vector2f& texelSize,
                                 const Vector2f& coordinateScale, GUIVertex out[16]);
// The 54 indices of the nine-slice grid.
const uint16_t* GetGUINineSliceIndices();

// Draws one textured screen rectangle, a nine-slice when a border is set,
// with each pass of the material (the default GUI material when null), or
// only the given one when pass is not negative.
void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, float borderScale, Material* material, int32_t pass);
void DrawGUITextureDefaultSourceRect(const Rectf& screenRect, Object* texture, ColorRGBA32 color, Material* material, int32_t pass);
void DrawGUITextureWithBorders(const Rectf& screenRect, Object* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder,
                               int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass);
// The material made from "Hidden/Internal-GUITexture" on first use.
Material* GetDefaultGUIMaterial();
