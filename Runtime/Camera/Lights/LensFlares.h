#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"

class Camera;
class Material;
class Texture;
struct ShaderPassContext;

// Lens flares: one record per light with a flare, a visibility value per
// record for each camera with a flare layer (fading in and out, occluded by
// the physics ray queries), and a row of textured quads per flare along the
// line from the flare through the view centre. Main thread; the visibility
// and quad jobs write only their own flares.

// One quad of a flare asset.
struct FlareElement
{
    int32_t imageIndex = 0;
    // 0 at the flare, 1 at the view centre.
    float position = 0.0f;
    float size = 10.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t useLightColor = 0;
    uint8_t rotate = 0;
    uint8_t zoom = 0;
    uint8_t fade = 1;
};

// The fields of a flare asset that the flares read; the asset type lives
// outside the engine, which finds them by instance identifier.
struct FlareAsset
{
    int32_t instanceID = 0;
    Texture* texture = nullptr;
    int32_t textureLayout = 0;
    bool useFog = false;
    std::vector<FlareElement> elements;
};

struct FlareRecord
{
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    // World position, or for a directional flare the direction to the light.
    Vector3f position{0.0f, 0.0f, 0.0f};
    int32_t flare = 0;
    uint32_t layerBit = 0xFFFFFFFFu;
    // Layers that do not occlude the flare.
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    uint8_t directional = 0;
    uint8_t used = 1;
};

// A flare's vertex: position, colour and first texture coordinate, 24 bytes.
struct FlareVertex
{
    float position[3];
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(FlareVertex) == 24);

constexpr int32_t kFlaresPerVisibilityJob = 10;

class FlareManager
{
public:
    // Reuses the first record no longer used (its visibility 0 in every
    // camera), else appends a default record.
    int32_t AddFlare();
    // The record keeps its index for a later AddFlare.
    void RemoveFlare(int32_t index);
    FlareRecord& GetRecord(int32_t index) { return m_Flares[size_t(index)]; }
    const std::vector<FlareRecord>& GetFlares() const { return m_Flares; }
    // One 0 per record; an existing entry starts over.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Null when the camera has no flare layer.
    const std::vector<float>* GetVisibility(const Camera& camera) const;

    // Fades the current camera's values towards what it sees of each flare.
    void UpdateVisibility();
    // The current camera's flares in camera space of the world-to-camera
    // matrix, one draw per run of flares with the same texture.
    void RenderFlares(const Matrix4x4f& worldToCamera);

    // The flare assets records name; the assets stay the caller's.
    void RegisterAsset(const FlareAsset& asset) { m_Assets[asset.instanceID] = &asset; }
    void UnregisterAsset(int32_t instanceID) { m_Assets.erase(instanceID); }
    const FlareAsset* FindAsset(int32_t instanceID) const;

    // What the last calls scheduled and drew.
    int32_t GetLastVisibilityJobCount() const { return m_LastVisibilityJobs; }
    int32_t GetLastDrawCount() const { return m_LastDrawCount; }
    int32_t GetLastVertexCount() const { return m_LastVertexCount; }

private:
    std::map<const Camera*, std::vector<float>> m_CameraVisibility;
    std::vector<FlareRecord> m_Flares;
    std::map<int32_t, const FlareAsset*> m_Assets;
    Material* m_Material = nullptr;
    int32_t m_LastVisibilityJobs = 0;
    int32_t m_LastDrawCount = 0;
    int32_t m_LastVertexCount = 0;
};

// Made on first use; destroyed by the render manager's shutdown.
FlareManager& GetFlareManager();
void DestroyFlareManager();

// One fade step of a visibility value towards target (0 or 1): in at
// fadeSpeed x dt, out at half of that.
float FadeFlareVisibility(float value, float target, float fadeSpeed, float deltaTime);

// Whether a flare's viewport point is strictly inside the view and, unless
// directional, nearer than the far plane.
bool IsFlareInView(const FlareRecord& flare, const Vector3f& viewportPoint, float farPlane);

// An element's texture rectangle (u0, u1, v0, v1) in the texture layout, du
// and dv half a texel.
void GetFlareElementUV(int32_t layout, int32_t image, float du, float dv, float out[4]);

// The quads of one flare in camera space, 4 vertices per element.
struct FlareDrawRecord
{
    Matrix4x4f worldToCamera;
    float brightness;
    ColorRGBAf color;
    int32_t textureLayout;
    float fogDensity;
    float twiceNear;
    bool directional;
    bool useFog;
    Vector3f position;
    float du;
    float dv;
    bool linear;
    const FlareElement* elements;
    int32_t elementCount;
};
void WriteFlareVertices(const FlareDrawRecord& flare, FlareVertex* out);

// The flare fields a light fills; the light component keeps the handle
// (-1 none) and the asset reference.
struct FlareLightRecord
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    int32_t type = 2; // 0 spot, 1 directional, 2 point, 3 area
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int32_t layer = 0;
    bool hasActiveGameObject = true;
    bool enabled = true;
    // Instance identifier of the flare asset; 0 none.
    int32_t flare = 0;
    int32_t flareHandle = -1;
};

// Adds, fills or releases the light's flare record by its settings and the
// render settings' flare strength and fade speed.
void UpdateLightFlare(FlareLightRecord& light);

// The camera component that lets its camera show lens flares: its camera
// takes part in the flare manager while the layer is in the manager.
class FlareLayer : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kFlareLayer;
    static const char* GetTypeString() { return "FlareLayer"; }

    FlareLayer(MemoryLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;

    static void InitializeClass();
    static void CleanupClass();

    // Stored form: the Behaviour part only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};
