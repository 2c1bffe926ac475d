#pragma once

#include <cstdint>

#include "Runtime/Hashing/Hash128.h"

struct AABB;
class BaseRenderer;
class Texture2D;
struct GIDebugVisualizerState;

// The GI debug view: after each camera, one GI texture of the shown renderer's
// system over the screen (albedo, emission, an output or the lit input points)
// with the renderer's bounds and real-time UV layout. Its state is the
// process-wide record of GIModuleStatics.h; with the record's defaults nothing
// is drawn. Main thread.

// Texture types: 1 albedo, 2 emission, 3 output 0 (RGBM), 4 output 1, 7 lit
// input points; 0 builds none; 5 and 6 only carry decode settings.
constexpr int32_t kGIDebugAlbedo = 1;
constexpr int32_t kGIDebugEmission = 2;
constexpr int32_t kGIDebugOutputRGBM = 3;
constexpr int32_t kGIDebugOutputDirectionality = 4;
constexpr int32_t kGIDebugInputLighting = 7;

class GIDebugVisualizer
{
public:
    GIDebugVisualizer() = default;
    explicit GIDebugVisualizer(GIDebugVisualizerState& state) : m_State(&state) {}
    void SetState(GIDebugVisualizerState& state) { m_State = &state; }

    // Only while the world plays and the GI manager exists.
    void OnCameraRendered();
    // Moves the shown renderer count places along the scene mapping's renderers.
    void Step(int32_t count);
    // Rebuilds the debug texture when its system, type or update count changed.
    void RefreshTexture();

    GIDebugVisualizerState& GetState() { return *m_State; }

private:
    GIDebugVisualizerState* m_State = nullptr;
};

bool HasGIDebugVisualizer();
// Null before run-time initialisation and after run-time clean-up.
GIDebugVisualizer* GetGIDebugVisualizer();

// A texture of the system's data of the type (named "Korva GI textype:%d
// (%dx%d)"), or null for type 0, an unknown type, missing data or a system
// without a record or an atlas in the scene mapping.
Texture2D* BuildGIDebugTexture(const Hash128& systemId, int32_t type);
// The type seeded with the system, chained with the albedo update count
// (types 1 and 2) or the output update count (3, 4 and 7).
Hash128 GetGIDebugTextureHash(const Hash128& systemId, int32_t type);

// Draws the texture framed in the screen's lower left, at the scale of the
// screen (at its own size for a scale of 0 or less), and the renderer's UV
// layout over it.
void DrawGIDebugTexture(Texture2D& texture, BaseRenderer* renderer, int32_t type, float scale);
// The box's twelve edges, enlarged by 1 % of its extents.
void DrawRendererBounds(const AABB& box);
// The renderer's submeshes by their static (0) or real-time (1) lightmap UVs,
// as wireframe.
void DrawRendererUVLayout(int32_t which, BaseRenderer& renderer);
