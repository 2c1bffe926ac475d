#pragma once

#include <cstdint>

// The engine-provided shader values that programs read by name: the per-draw
// matrices, 110 vectors, 19 matrices and 22 textures, in index order. The
// device keeps its values in arrays of this order; the shader property name
// system gives every built-in name an id carrying its kind and index.

constexpr int32_t kBuiltinPerDrawMatrixCount = 6;
constexpr int32_t kBuiltinVectorCount = 110;
constexpr int32_t kBuiltinMatrixCount = 19;
constexpr int32_t kBuiltinTextureCount = 22;

// The indices the device itself writes.
enum BuiltinVectorIndex : int32_t
{
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorLightmodelAmbient = 33,
    kBuiltinVectorWorldSpaceLightPos0 = 34,
    kBuiltinVectorLightColor0 = 35,
    kBuiltinVectorWorldTransformParams = 37,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorLODFade = 60,
    kBuiltinVectorSHAr = 63,
    kBuiltinVectorSHCount = 7,
    kBuiltinVectorFogStart = 79,
    kBuiltinVectorFogEnd = 80,
    kBuiltinVectorFogDensity = 81,
    kBuiltinVectorFogColor = 82,
    kBuiltinVectorFogParams = 83,
    kBuiltinVectorCameraWorldClipPlanes0 = 85,
    kBuiltinVectorAmbientSky = 91,
    kBuiltinVectorAmbientEquator = 92,
    kBuiltinVectorAmbientGround = 93,
    kBuiltinVectorIndirectSpecColor = 94,
    kBuiltinVectorBillboardNormal = 103,
    kBuiltinVectorBillboardTangent = 104,
    kBuiltinVectorBillboardCameraParams = 105,
};
enum BuiltinTextureIndex : int32_t
{
    kBuiltinTextureLightmap = 10,
    kBuiltinTextureLightmapInd = 11,
    kBuiltinTextureDynamicLightmap = 12,
    kBuiltinTextureDynamicDirectionality = 13,
    kBuiltinTextureDynamicNormal = 14,
};
enum BuiltinMatrixIndex : int32_t
{
    kBuiltinMatrixProjection = 0,
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
};

// One entry of a program's per-draw matrix table.
struct BuiltinPerDrawMatrixParam
{
    int32_t location = -1;
    int16_t rowCount = 0;
    int16_t columnCount = 0;
    int32_t constantBuffer = 0;
    uint64_t backEndWord = 0;
    uint8_t flag = 0;
};

// Builds the sorted lookup tables once for the process; a second call does
// nothing. The property name system calls it first in its own start-up and
// the clean-up last. Main thread, before any lookup.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// The name at an index, or "<noninit>" outside the table (negative included).
const char* GetBuiltinObjectMatrixParamName(int32_t index);
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTexEnvParamName(int32_t index);

// True and the index when the name, an alias or an array name is a built-in;
// the index is written only then. Case-sensitive; false before the tables exist.
bool FindBuiltinVector(const char* name, int32_t& index);
bool FindBuiltinMatrix(const char* name, int32_t& index);
bool FindBuiltinTexture(const char* name, int32_t& index);

// The run length an array name recorded at its first entry; 1 elsewhere and
// outside the table.
int32_t GetBuiltinVectorArraySize(int32_t index);
int32_t GetBuiltinMatrixArraySize(int32_t index);

// When name is a per-draw matrix name or alias, fills that entry of the
// 6-entry table and returns true; otherwise false, nothing changed.
bool SetBuiltinPerDrawMatrixParam(BuiltinPerDrawMatrixParam* table, const char* name, int32_t location, int32_t rowCount,
                                  int32_t columnCount, int32_t constantBuffer, uint8_t flag);
