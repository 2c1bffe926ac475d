#pragma once

#include <cstdint>

class Material;
class RenderTexture;
class Shader;
struct CameraRenderLoop;
struct RenderSurfaceBase;
struct ShaderPassContext;
class SharedMaterialData;

// A camera's image-filter chains and the blit. The filter lists, the two
// full-screen temporaries (tempA with depth, tempB colour only) and the last
// chain's result live in the camera's render-loop object; a chain ping-pongs
// through temporaries from the render-texture pool. The blit draws a source
// into a destination through a material's passes on a full-screen quad.
// Main thread only: the chain state is program-wide, saved and restored
// around every chain, so a chain run from inside a filter keeps the outer one.
namespace ImageFilters
{
// Takes tempA and tempB when either list has a filter or force is set; logs
// once per run when the device cannot render into textures.
void Prepare(CameraRenderLoop& filters, bool force, bool hdr, int32_t antiAliasing);
// A full-size temporary named "ImageEffects Temp", marked flipped.
RenderTexture* GetTemporaryTexture(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth = false, bool halfHeight = false);
// A low-range temporary in place of the texture, which goes back to the
// pool; it takes the texture's tempA or tempB slot.
RenderTexture* ReplaceWithLDRTexture(CameraRenderLoop& filters, RenderTexture* texture);
void ReleaseTemporaryTexture(CameraRenderLoop& filters, RenderTexture*& texture);
RenderTexture* GetSourceTexture(const CameraRenderLoop& filters, bool intermediate, bool copied);
// Runs the after-opaque or the end-of-camera chain into the destination
// (null: the back buffer).
void DoRender(CameraRenderLoop& filters, ShaderPassContext& context, RenderTexture* destination, bool intermediate, bool afterOpaque,
              bool copied, bool hdr);

// Flags of Blit.
enum BlitFlags : uint32_t
{
    kBlitBindDestination = 1u << 0,
    kBlitSetMainTexture = 1u << 1,
};
// The source through every pass of the copy material; a null source grabs
// the active target into the destination.
void BlitCopy(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination);
void BlitWithMaterial(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, Material& material, int32_t pass,
                      uint32_t flags, int32_t face, const float scale[2], const float offset[2]);
// pass -1 draws every pass of the shader's first subshader; a pass outside
// it logs and draws nothing.
void Blit(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const SharedMaterialData& material,
          const char* materialName, Shader& shader, int32_t pass, uint32_t flags, int32_t face, const float scale[2],
          const float offset[2]);
bool GetBlitSurfaces(RenderTexture* target, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
void SetBlitTarget(RenderTexture* destination, uint32_t flags, int32_t face);
void MarkSurfacesForResolve(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The "Hidden/BlitCopy" and "Hidden/BlitCopyDepth" materials, made when
// missing; on the graphics-initialised callbacks, with the clean-up that
// drops them.
void LoadBlitMaterials();
void UnloadBlitMaterials();
Material* GetBlitCopyMaterial();
Material* GetBlitCopyDepthMaterial();
// Lets the tests log the missing-render-texture error again.
void ResetImageFilterErrorForTests();
} // namespace ImageFilters
