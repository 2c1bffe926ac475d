#pragma once

class Shader;
struct ShaderPassContext;

namespace Quenlar
{
class Pass;

// What pass application needs of shader assets: the error shader's first
// pass, which draws when a pass has no usable programs, and the end-of-frame
// queues of shaders to reset or recheck. The default has no error pass and
// drops the marks. Installed on the main thread; called from draw threads.
class ShaderFallbackHooks
{
public:
    virtual ~ShaderFallbackHooks() = default;
    virtual const Pass* GetErrorPass() { return nullptr; }
    virtual void MarkShaderForReset(Shader* /*shader*/) {}
    virtual void MarkShaderForRecheck(Shader* /*shader*/) {}
};
ShaderFallbackHooks& GetShaderFallbackHooks();
// Null restores the default.
void SetShaderFallbackHooks(ShaderFallbackHooks* hooks);

// The grab step of a grab pass, which binds the grab texture into the draw's
// context; the grab target is the render loop's grab cache, null for a
// direct application. The default grabs nothing, as with no current camera.
// Shutdown forgets the grab textures through it.
class GrabPassHooks
{
public:
    virtual ~GrabPassHooks() = default;
    virtual void ApplyGrab(Pass& /*pass*/, const void* /*grabTarget*/, ShaderPassContext& /*context*/) {}
    virtual void ForgetGrabPassTextures() {}
};
GrabPassHooks& GetGrabPassHooks();
void SetGrabPassHooks(GrabPassHooks* hooks);
} // namespace Quenlar
