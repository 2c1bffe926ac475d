#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Camera;
class Matrix4x4f;
class Shader;
struct Plane;
struct SceneCullingParameters;
struct ShadowCullData;

// The camera's side of culling. Main thread.

// Left, right, bottom, top, near, far of the matrix, normalised.
void ExtractCullingPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The camera's six planes; near and far come from its transform while its
// world-to-camera matrix is implicit. Returns the far plane's base distance.
float CalculateCameraCullingPlanes(Camera& camera, Plane planes[6]);
// The culling parameters a camera fills (LOD, planes, mask, layer distances).
void SetupCameraCullingParameters(Camera& camera, int32_t renderingPath, int32_t cullingFlags, SceneCullingParameters& parameters);
// Invokes the managed camera event ("FireOnPreCull", "FireOnPreRender",
// "FireOnPostRender") with the camera while scripting runs.
void FireCameraScriptEvent(Camera& camera, ScriptingMethodPtr method);
void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacementShader, int32_t replacementTag,
                         ShadowCullData& data);
