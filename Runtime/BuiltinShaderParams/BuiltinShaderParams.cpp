/*
 * Maps built-in shader parameter names to fixed indices and back. A string's position in its name
 * list is its index, so index to name is a bounds-checked array read, while name to index is a
 * binary search in sorted tables behind one process-wide pointer. Those tables exist between
 * InitBuiltinShaderParamNames and CleanupBuiltinShaderParamNames; outside that span searches fail
 * and array sizes read as 1. Aliases and array names are merged into the same sorted tables, so
 * one search covers them all.
 */
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// SetBuiltinPerDrawMatrixParam uses the position here as the slot in the caller's table, so
// reordering these strings changes which entry gets filled.
const char* const kPerDrawMatrixNames[] = {
    "glstate_matrix_mvp",  "glstate_matrix_modelview0",           "korva_ObjectToWorld",
    "korva_WorldToObject", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};
// Runs such as korva_LightPosition0 to korva_LightPosition7 must stay consecutive, because an
// array name stands for a first index plus a length. The alias and array tables below and the enum
// in the header repeat these positions as plain numbers, so an insertion in the middle puts them
// out of step.
const char* const kVectorNames[] = {
    "korva_LightColor0",
    "korva_LightColor1",
    "korva_LightColor2",
    "korva_LightColor3",
    "korva_LightColor4",
    "korva_LightColor5",
    "korva_LightColor6",
    "korva_LightColor7",
    "korva_LightPosition0",
    "korva_LightPosition1",
    "korva_LightPosition2",
    "korva_LightPosition3",
    "korva_LightPosition4",
    "korva_LightPosition5",
    "korva_LightPosition6",
    "korva_LightPosition7",
    "korva_SpotDirection0",
    "korva_SpotDirection1",
    "korva_SpotDirection2",
    "korva_SpotDirection3",
    "korva_SpotDirection4",
    "korva_SpotDirection5",
    "korva_SpotDirection6",
    "korva_SpotDirection7",
    "korva_LightAtten0",
    "korva_LightAtten1",
    "korva_LightAtten2",
    "korva_LightAtten3",
    "korva_LightAtten4",
    "korva_LightAtten5",
    "korva_LightAtten6",
    "korva_LightAtten7",
    "korva_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "korva_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "korva_OrthoParams",
    "_LightPositionRange",
    "korva_Ambient",
    "korva_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "korva_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "korva_ShadowSplitSpheres0",
    "korva_ShadowSplitSpheres1",
    "korva_ShadowSplitSpheres2",
    "korva_ShadowSplitSpheres3",
    "korva_ShadowSplitSqRadii",
    "korva_ShadowCascadeScales",
    "korva_ShadowFadeCenterAndType",
    "korva_LODFade",
    "korva_LightmapST",
    "korva_DynamicLightmapST",
    "korva_SHAr",
    "korva_SHAg",
    "korva_SHAb",
    "korva_SHBr",
    "korva_SHBg",
    "korva_SHBb",
    "korva_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "korva_DeltaTime",
    "korva_4LightPosX0",
    "korva_4LightPosY0",
    "korva_4LightPosZ0",
    "korva_4LightAtten0",
    "korva_FogStart",
    "korva_FogEnd",
    "korva_FogDensity",
    "korva_FogColor",
    "korva_FogParams",
    "korva_NPOTScale",
    "korva_CameraWorldClipPlanes0",
    "korva_CameraWorldClipPlanes1",
    "korva_CameraWorldClipPlanes2",
    "korva_CameraWorldClipPlanes3",
    "korva_CameraWorldClipPlanes4",
    "korva_CameraWorldClipPlanes5",
    "korva_AmbientSky",
    "korva_AmbientEquator",
    "korva_AmbientGround",
    "korva_IndirectSpecColor",
    "korva_SpecCube0_HDR",
    "korva_SpecCube0_BoxMax",
    "korva_SpecCube0_BoxMin",
    "korva_SpecCube0_ProbePosition",
    "korva_SpecCube1_HDR",
    "korva_SpecCube1_BoxMax",
    "korva_SpecCube1_BoxMin",
    "korva_SpecCube1_ProbePosition",
    "korva_BillboardNormal",
    "korva_BillboardTangent",
    "korva_BillboardCameraParams",
    "korva_ProbeVolumeMin",
    "korva_ProbeVolumeSizeInv",
    "korva_ProbeVolumeParams",
    "korva_StereoEyeIndex",
};
const char* const kMatrixNames[] = {
    "glstate_matrix_projection",
    "korva_MatrixV",
    "korva_MatrixInvV",
    "korva_MatrixVP",
    "korva_WorldToCamera",
    "korva_CameraToWorld",
    "korva_WorldToShadow0",
    "korva_WorldToShadow1",
    "korva_WorldToShadow2",
    "korva_WorldToShadow3",
    "korva_LightmapMatrix",
    "korva_Projector",
    "korva_ProjectorDistance",
    "korva_ProjectorClip",
    "korva_GUIClipTextureMatrix",
    "korva_WorldToLight",
    "korva_CameraProjection",
    "korva_CameraInvProjection",
    "korva_ProbeVolumeWorldToObject",
};
// gray and grey are separate entries with their own indices, 3 and 4, not aliases of each other;
// the two ramp spellings likewise hold 5 and 6.
const char* const kTextureNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "korva_Lightmap",
    "korva_LightmapInd",
    "korva_DynamicLightmap",
    "korva_DynamicDirectionality",
    "korva_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "korva_RandomRotation16",
    "korva_NHxRoughness",
    "korva_SpecCube0",
    "korva_SpecCube1",
    "korva_ProbeVolumeSH",
};

// Holds only the pointer to the name, which is enough because the names come from string literals
// that live as long as the program.
struct BuiltinAlias
{
    const char* name;
    int32_t index;
};
struct BuiltinArrayName
{
    const char* name;
    int32_t firstIndex;
    int32_t size;
};

const BuiltinAlias kPerDrawMatrixAliases[] = {{"_Object2World", 2}, {"_World2Object", 3}};
// Indices count from the start of each run in kVectorNames: the attenuation of light 2 is 24 + 2 =
// 26.
const BuiltinAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The shadow names without a digit resolve to 6, the start of the run. Sizes are kept per index
// and not per name, so looking up _World2Shadow also leads to the length 4 that
// korva_WorldToShadow records there.
const BuiltinAlias kMatrixAliases[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},      {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},         {"korva_World2Shadow", 6},  {"korva_World2Shadow0", 6}, {"korva_World2Shadow1", 7},
    {"korva_World2Shadow2", 8},    {"korva_World2Shadow3", 9}, {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},         {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};
// Each row gives a name, its first index and its run length: korva_ShadowSplitSpheres covers 53 to
// 56.
const BuiltinArrayName kVectorArrayNames[] = {
    {"korva_LightColor", 0, 8}, {"korva_LightPosition", 8, 8},       {"korva_SpotDirection", 16, 8},         {"korva_LightAtten", 24, 8},
    {"_ShadowOffsets", 45, 4},  {"korva_ShadowSplitSpheres", 53, 4}, {"korva_CameraWorldClipPlanes", 85, 6},
};
const BuiltinArrayName kMatrixArrayNames[] = {{"korva_WorldToShadow", 6, 4}};

// Stops the build when a list and its count in the header differ. Only lengths are compared, so a
// changed order still compiles.
static_assert(std::size(kPerDrawMatrixNames) == kBuiltinPerDrawMatrixCount && std::size(kVectorNames) == kBuiltinVectorCount &&
              std::size(kMatrixNames) == kBuiltinMatrixCount && std::size(kTextureNames) == kBuiltinTextureCount);

// One table's sorted (name, index) pairs and, for vectors and matrices, the
// array size of each entry.
struct BuiltinLookup
{
    // Must be in strcmp order for the binary search. Several pairs may carry the same index.
    std::vector<BuiltinAlias> pairs;
    // Indexed by parameter index, not by position in pairs. Stays empty for per-draw matrices and
    // textures.
    std::vector<int16_t> arraySizes;
};

struct BuiltinTables
{
    BuiltinLookup perDraw;
    BuiltinLookup vectors;
    BuiltinLookup matrices;
    BuiltinLookup textures;
};

// Sole owner of the tables. Null means not built; lookups test for that and do not build on
// demand.
BuiltinTables* s_BuiltinTables = nullptr;

// Appends names, aliases and array names, then sorts once. Passing arrays requires withSizes,
// because the array step writes into arraySizes, which has elements only in that case. Both
// optional lists come as pointers to arrays, so null can mean none while the length stays in the
// type.
template <size_t N, size_t A, size_t R>
void BuildLookup(BuiltinLookup& lookup, const char* const (&names)[N], const BuiltinAlias (*aliases)[A],
                 const BuiltinArrayName (*arrays)[R], bool withSizes)
{
    for (size_t i = 0; i < N; ++i)
        lookup.pairs.push_back({names[i], static_cast<int32_t>(i)});
    if (aliases != nullptr)
        lookup.pairs.insert(lookup.pairs.end(), std::begin(*aliases), std::end(*aliases));
    if (withSizes)
        lookup.arraySizes.assign(N, 1);
    if (arrays != nullptr)
    {
        for (const BuiltinArrayName& array : *arrays)
        {
            lookup.pairs.push_back({array.name, array.firstIndex});
            // Only the first slot of a run gets the length: korva_LightPosition sets slot 8 to 8,
            // and slots 9 to 15 keep the 1 assigned above.
            lookup.arraySizes[static_cast<size_t>(array.firstIndex)] = static_cast<int16_t>(array.size);
        }
    }
    // Has to come after the last append and use the same ordering as the search in FindInLookup.
    std::sort(lookup.pairs.begin(), lookup.pairs.end(),
              [](const BuiltinAlias& a, const BuiltinAlias& b) { return std::strcmp(a.name, b.name) < 0; });
}

bool FindInLookup(const BuiltinLookup* lookup, const char* name, int32_t& index)
{
    if (lookup == nullptr || name == nullptr)
        return false;
    // lower_bound yields the first entry not less than name, which need not be equal: among the
    // matrices, korva_Matrix lands on korva_MatrixInvV. The strcmp below turns that into a miss,
    // and the end check before it avoids reading past the last pair.
    const auto found = std::lower_bound(lookup->pairs.begin(), lookup->pairs.end(), name,
                                        [](const BuiltinAlias& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
    if (found == lookup->pairs.end() || std::strcmp(found->name, name) != 0)
        return false;
    index = found->index;
    return true;
}

template <size_t N> const char* NameAt(const char* const (&names)[N], int32_t index)
{
    // Unsigned, so that negative indices fall outside too.
    return static_cast<uint32_t>(index) < N ? names[index] : "<noninit>";
}

int32_t ArraySizeAt(const BuiltinLookup* lookup, int32_t index)
{
    // The cast turns -1 into a huge value, so one comparison rejects both ends of the range.
    if (lookup == nullptr || static_cast<uint32_t>(index) >= lookup->arraySizes.size())
        return 1;
    return lookup->arraySizes[static_cast<size_t>(index)];
}
} // namespace

void InitBuiltinShaderParamNames()
{
    // Without this return a second call would overwrite the pointer and leak the first set of
    // tables.
    if (s_BuiltinTables != nullptr)
        return;
    BuiltinTables* tables = new BuiltinTables();
    // A null argument gives the compiler no array length to deduce, so the lengths are spelled
    // out; the 1 merely fills the place of a list that is not passed.
    BuildLookup<kBuiltinPerDrawMatrixCount, std::size(kPerDrawMatrixAliases), 1>(tables->perDraw, kPerDrawMatrixNames,
                                                                                 &kPerDrawMatrixAliases, nullptr, false);
    BuildLookup(tables->vectors, kVectorNames, &kVectorAliases, &kVectorArrayNames, true);
    BuildLookup(tables->matrices, kMatrixNames, &kMatrixAliases, &kMatrixArrayNames, true);
    BuildLookup<kBuiltinTextureCount, 1, 1>(tables->textures, kTextureNames, nullptr, nullptr, false);
    // Assigned after all four tables are filled and sorted, so a non-null pointer means complete
    // tables.
    s_BuiltinTables = tables;
}

void CleanupBuiltinShaderParamNames()
{
    delete s_BuiltinTables;
    // Lets later searches see that the tables are gone, and lets a later start-up build them
    // again.
    s_BuiltinTables = nullptr;
}

// The four name getters read the static lists, so they work without the tables. They return the
// listed name, not an alias: index 2 gives korva_ObjectToWorld.
const char* GetBuiltinObjectMatrixParamName(int32_t index)
{
    return NameAt(kPerDrawMatrixNames, index);
}

const char* GetBuiltinVectorParamName(int32_t index)
{
    return NameAt(kVectorNames, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return NameAt(kMatrixNames, index);
}

const char* GetBuiltinTexEnvParamName(int32_t index)
{
    return NameAt(kTextureNames, index);
}

// Without tables, null is handed on and FindInLookup reports the miss. Each kind has its own
// table, so a matrix name is not found here.
bool FindBuiltinVector(const char* name, int32_t& index)
{
    return FindInLookup(s_BuiltinTables != nullptr ? &s_BuiltinTables->vectors : nullptr, name, index);
}

bool FindBuiltinMatrix(const char* name, int32_t& index)
{
    return FindInLookup(s_BuiltinTables != nullptr ? &s_BuiltinTables->matrices : nullptr, name, index);
}

bool FindBuiltinTexture(const char* name, int32_t& index)
{
    return FindInLookup(s_BuiltinTables != nullptr ? &s_BuiltinTables->textures : nullptr, name, index);
}

// Expects an index from FindBuiltinVector. A caller who asks for 8 gets 8, one who asks for 9 gets
// 1.
int32_t GetBuiltinVectorArraySize(int32_t index)
{
    return ArraySizeAt(s_BuiltinTables != nullptr ? &s_BuiltinTables->vectors : nullptr, index);
}

int32_t GetBuiltinMatrixArraySize(int32_t index)
{
    return ArraySizeAt(s_BuiltinTables != nullptr ? &s_BuiltinTables->matrices : nullptr, index);
}

bool SetBuiltinPerDrawMatrixParam(BuiltinPerDrawMatrixParam* table, const char* name, int32_t location, int32_t rowCount,
                                  int32_t columnCount, int32_t constantBuffer, uint8_t flag)
{
    int32_t index = -1;
    // The search finishes before the first write, so a failure leaves the table as it was. A found
    // index lies between 0 and 5.
    if (table == nullptr || !FindInLookup(s_BuiltinTables != nullptr ? &s_BuiltinTables->perDraw : nullptr, name, index))
        return false;
    BuiltinPerDrawMatrixParam& entry = table[index];
    entry.location = location;
    // Both counts are narrowed to 16 bits and must fit int16_t. backEndWord is not assigned here
    // and keeps its earlier value.
    entry.rowCount = static_cast<int16_t>(rowCount);
    entry.columnCount = static_cast<int16_t>(columnCount);
    entry.constantBuffer = constantBuffer;
    entry.flag = flag;
    return true;
}
