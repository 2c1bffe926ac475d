/*
 * Names the pipeline's shader properties once, in an X macro, and expands that list into a struct
 * with one FastPropertyName per entry. The .cpp expands the same list again to call Init on each
 * member with its string, so the declarations and the registrations cannot drift apart. Callers go
 * through GetRenderPipelineProperties, which hands out one shared const table, and pass a member's
 * index on, as SetLightmapDecodeValues does with lightmapHDR. A new property therefore takes a
 * single new X line, and each line of the list except the last must end in a backslash.
 */
#pragma once

#include "Runtime/Shaders/Core/FastPropertyName.h"

// The shader properties that the camera and render-loop code set, by member
// name and property name. One table for the whole pipeline: equal names give
// equal ids, so a module of its own registering the same name agrees.
#define KORVA_RENDER_PIPELINE_PROPERTIES(X)                                                                                                \
    X(cameraDepthTexture, "_CameraDepthTexture")                                                                                           \
    X(cameraDepthNormalsTexture, "_CameraDepthNormalsTexture")                                                                             \
    X(lastCameraDepthTexture, "_LastCameraDepthTexture")                                                                                   \
    X(lastCameraDepthNormalsTexture, "_LastCameraDepthNormalsTexture")                                                                     \
    X(reflection, "_Reflection")                                                                                                           \
    X(mainTex, "_MainTex")                                                                                                                 \
    X(texel, "_Texel")                                                                                                                     \
    X(level, "_Level")                                                                                                                     \
    X(scale, "_Scale")                                                                                                                     \
    X(radius, "_Radius")                                                                                                                   \
    X(texA, "_TexA")                                                                                                                       \
    X(texB, "_TexB")                                                                                                                       \
    X(value, "_value")                                                                                                                     \
    X(flareTexture, "_FlareTexture")                                                                                                       \
    X(lightTexture0, "_LightTexture0")                                                                                                     \
    X(lightTextureB0, "_LightTextureB0")                                                                                                   \
    X(shadowMapTexture, "_ShadowMapTexture")                                                                                               \
    X(haloFalloff, "_HaloFalloff")                                                                                                         \
    X(lightPos, "_LightPos")                                                                                                               \
    X(lightDir, "_LightDir")                                                                                                               \
    X(lightColor, "_LightColor")                                                                                                           \
    X(lightAsQuad, "_LightAsQuad")                                                                                                         \
    X(lightmapHDR, "korva_Lightmap_HDR")                                                                                                   \
    X(dynamicLightmapHDR, "korva_DynamicLightmap_HDR")                                                                                     \
    X(lightBuffer, "_LightBuffer")                                                                                                         \
    X(stencilNonBackground, "_StencilNonBackground")                                                                                       \
    X(cameraNormalsTexture, "_CameraNormalsTexture")                                                                                       \
    X(lastCameraNormalsTexture, "_LastCameraNormalsTexture")                                                                               \
    X(cameraReflectionsTexture, "_CameraReflectionsTexture")                                                                               \
    X(cameraGBufferTexture0, "_CameraGBufferTexture0")                                                                                     \
    X(cameraGBufferTexture1, "_CameraGBufferTexture1")                                                                                     \
    X(cameraGBufferTexture2, "_CameraGBufferTexture2")                                                                                     \
    X(cameraGBufferTexture3, "_CameraGBufferTexture3")                                                                                     \
    X(srcBlend, "_SrcBlend")                                                                                                               \
    X(dstBlend, "_DstBlend")                                                                                                               \
    X(hasLastPositionData, "_HasLastPositionData")                                                                                         \
    X(forceNoMotion, "_ForceNoMotion")                                                                                                     \
    X(motionVectorDepthBias, "_MotionVectorDepthBias")                                                                                     \
    X(previousM, "_PreviousM")                                                                                                             \
    X(previousVP, "_PreviousVP")                                                                                                           \
    X(nonJitteredVP, "_NonJitteredVP")                                                                                                     \
    X(cameraMotionVectorsTexture, "_CameraMotionVectorsTexture")                                                                           \
    X(cameraDepthTextureST, "_CameraDepthTexture_ST")                                                                                      \
    X(cameraDepthNormalsTextureST, "_CameraDepthNormalsTexture_ST")                                                                        \
    X(lastCameraDepthTextureST, "_LastCameraDepthTexture_ST")                                                                              \
    X(lastCameraDepthNormalsTextureST, "_LastCameraDepthNormalsTexture_ST")

// Declaring an instance does not register the names: the Init calls sit in the holder's
// constructor in the .cpp, so take the table from the accessor instead of making another. Renaming
// a member breaks its users at compile time, but changing a string still compiles and silently
// selects a different property. The ST entries are full names with ids of their own, not derived
// from the texture's entry: cameraDepthTextureST is registered as _CameraDepthTexture_ST, apart
// from cameraDepthTexture. The list's order sets the member layout and the order of registration.
struct RenderPipelineProperties
{
// This helper drops the string, so the mainTex entry becomes the member FastPropertyName mainTex,
// while the .cpp's helper turns the same entry into properties.mainTex.Init with _MainTex. The
// semicolon belongs to the helper because the list puts nothing between its entries. A member name
// listed twice fails to compile here as a redeclaration; a string listed twice under different
// members compiles and gives both the same id. The helper is undefined right after use to keep it
// out of the including files, but the list macro must stay defined for the .cpp.
#define KORVA_RENDER_PIPELINE_PROPERTY_MEMBER(member, name) FastPropertyName member;
    KORVA_RENDER_PIPELINE_PROPERTIES(KORVA_RENDER_PIPELINE_PROPERTY_MEMBER)
#undef KORVA_RENDER_PIPELINE_PROPERTY_MEMBER
};

// Registered during static initialisation (queued until the name registry is
// made), so every id is valid before the first frame and stays so until exit.
const RenderPipelineProperties& GetRenderPipelineProperties();
