#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

class Camera;
struct RenderSurfaceBase;
class RenderTexture;
struct ShaderPassContext;

namespace Quenlar
{
class Pass;
}

// Grab passes copy what was drawn so far into temporary render textures and
// bind them under a property name. The default name "_GrabTexture" grabs on
// every application; a named grab fills its texture once per camera. The
// textures are the camera's and go back to the pool when it finishes
// rendering (ReleaseGrabPassTextures). Main thread, during camera rendering.

// The property id of "_GrabTexture", which a pass without a name of its own uses.
int32_t GetDefaultGrabTextureName();

// The size to grab: the active render texture's, else the camera's pixel rect.
void GetGrabPassRect(const Camera& camera, int32_t rect[4]);

// The camera's texture for the name: the default name always gets a new one
// (the previous goes back to the pool); a named grab reuses the one it made
// (existed set). A new texture is copied into now only with grabNow. Null when
// the pool gives none.
RenderTexture* GetGrabPassTexture(const Camera& camera, int32_t name, bool isDefaultName, bool grabNow, bool& existed);

// A negative x or y is taken off the width or height and becomes 0; then the
// width and height are capped at the texture's.
void ClipGrabPassRect(int32_t rect[4], int32_t textureWidth, int32_t textureHeight);

// A forward render loop's grab textures, found when the loop is prepared and
// copied into when a grab pass is applied. The textures stay the camera's.
class GrabPassTextureCache
{
public:
    static constexpr uint8_t kDefaultName = 1;
    static constexpr uint8_t kFilled = 2;

    struct Entry
    {
        explicit Entry(MemoryLabel label) : sheet(label) {}

        // The name bound to the texture with scale (1, 1) and offset (0, 0).
        ShaderPropertySheet sheet;
        RenderSurfaceBase* surface = nullptr;
        int32_t rect[4] = {};
        uint8_t flags = 0;
    };

    explicit GrabPassTextureCache(MemoryLabel label);
    ~GrabPassTextureCache();
    GrabPassTextureCache(const GrabPassTextureCache&) = delete;
    GrabPassTextureCache& operator=(const GrabPassTextureCache&) = delete;

    // True when the pass has a grab texture here; its binding also goes into
    // the global sheet, so that materials drawn later see it. Copies nothing.
    bool Prepare(const Quenlar::Pass& pass, const Camera& camera);
    // Null when the name was not prepared.
    const Entry* Find(int32_t name) const;
    Entry* Find(int32_t name);

private:
    MemoryLabel m_Label;
    std::map<int32_t, Entry*> m_Entries;
};

// Installs the grab step of pass application (Quenlar::Pass::ApplyGrabPassNow
// and ApplyCachedGrabPass, whose grab target is the loop's cache) and the
// shutdown's forgetting; null restores the defaults.
void InstallGrabPassHooks(bool install);

// The camera's end of rendering: every grab texture goes back to the pool.
void ReleaseGrabPassTextures();
// Shutdown, when the pool goes away anyway: forgets the textures.
void ForgetGrabPassTextures();
// Textures the camera holds now: the unnamed one and the named ones.
int32_t GetGrabPassTextureCount();
