// The render loops' shared state on the null device: lightmap bindings and
// keyword bits, light-pass bits, quality answers, SH packing, pixel matrices
// and the matrix scopes, and the batch renderer's batching decisions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/SHConstants.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
// Gives each test its own null device and graphics caps, so bound textures, built-in vectors and
// changed caps do not carry over. The caps are made before the device and destroyed after it.
class RenderLoopStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = InitializeNullGfxDevice();
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    // Texture ID now bound to a built-in slot, read back from the null device.
    uint32_t Bound(int32_t slot) const { return m_Device->GetBuiltinTexture(slot).textureID; }

    // Not owned: DestroyGfxDevice ends the device's life, so the pointer must not be used after
    // TearDown.
    NullGfxDevice* m_Device = nullptr;
    ShaderPassContext m_Context;
};

// Walks SetLightmapBuiltins through missing, out-of-range and valid indices. The device and
// keywords are kept between the steps, so each step also shows what the previous one left behind.
TEST_F(RenderLoopStateTest, LightmapBuiltinsFollowTheIndicesAndTheData)
{
    SharedLightmapSettingsData* data = new SharedLightmapSettingsData();
    // The pair's first ID goes to the lightmap slot and its second to the Ind slot. The triple
    // below feeds the dynamic lightmap, directionality and normal slots in that order.
    const LightmapPair pairs[] = {{7, 8}};
    const DynamicLightmapTriple triples[] = {{21, 22, 23}};
    data->SetLightmaps(pairs, 1);
    data->SetDynamicLightmaps(triples, 1);
    // Selects the normals variant of the directional keyword, which is expected once a valid index
    // is given.
    data->directionalityMode = 2;

    // No lightmaps: no bits, nothing bound (the slots keep a marker).
    m_Device->GetBuiltinTexture(kBuiltinTextureLightmap).textureID = 99;
    // The bits are set beforehand, so that finding 0 afterwards proves the call cleared them.
    m_Context.keywords.words[0] = kKeywordLightmapOn | kKeywordDirectionalLightmap | kKeywordDynamicLightmapOn;
    // 0xFFFE for the static index and -1 for the dynamic one both stand for no lightmap.
    SetLightmapBuiltins(data, 0xFFFE, -1, m_Context);
    EXPECT_EQ(m_Context.keywords.words[0], 0u);
    EXPECT_EQ(Bound(kBuiltinTextureLightmap), 99u);

    // An index beyond the array is no lightmap: no bits, nothing bound.
    SetLightmapBuiltins(data, 5, -1, m_Context);
    EXPECT_EQ(m_Context.keywords.words[0], 0u);
    EXPECT_EQ(Bound(kBuiltinTextureLightmap), 99u);

    // Both lightmaps with normals: all five slots.
    SetLightmapBuiltins(data, 0, 0, m_Context);
    EXPECT_EQ(m_Context.keywords.words[0], uint64_t(kKeywordLightmapOn | kKeywordDynamicLightmapOn | kKeywordDirectionalLightmapNormals));
    EXPECT_EQ(Bound(kBuiltinTextureLightmap), 7u);
    EXPECT_EQ(Bound(kBuiltinTextureLightmapInd), 8u);
    EXPECT_EQ(Bound(kBuiltinTextureDynamicLightmap), 21u);
    EXPECT_EQ(Bound(kBuiltinTextureDynamicDirectionality), 22u);
    EXPECT_EQ(Bound(kBuiltinTextureDynamicNormal), 23u);
    EXPECT_EQ(m_Device->GetBuiltinTexture(kBuiltinTextureLightmap).dimension, 2);

    // Mode 2 clears the directional bits; no data is no lightmaps at all.
    data->lightmapsMode = 2;
    SetLightmapBuiltins(data, 0, -1, m_Context);
    EXPECT_EQ(m_Context.keywords.words[0], uint64_t(kKeywordLightmapOn));
    // Null data with valid-looking indices differs from an index out of range: both lightmap bits
    // are set and texture 0 is bound in place of the earlier 7.
    SetLightmapBuiltins(nullptr, 0, 0, m_Context);
    EXPECT_EQ(m_Context.keywords.words[0], uint64_t(kKeywordLightmapOn | kKeywordDynamicLightmapOn));
    EXPECT_EQ(Bound(kBuiltinTextureLightmap), 0u);
    // Drops the reference held since construction; the calls above leave none of their own for the
    // test to release.
    data->Release();
}

// Types 0 and 1 give the spot bit and type 2 the point bit, unless the alternative flag replaces
// either. The soft bit needs shadow 2 together with the soft flag. The screen bit needs both a
// shadow and the screen value, and the point row with both still goes without it.
TEST_F(RenderLoopStateTest, LightPassBitsForEachTypeAndFlag)
{
    struct Case
    {
        int32_t type, shadow, screen;
        bool alternative, soft;
        uint64_t bits;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, kKeywordLightTypeSpot},
        {1, 1, 1, false, false, kKeywordLightTypeSpot | kKeywordScreenShadows},
        {1, 0, 1, false, false, kKeywordLightTypeSpot},
        {2, 2, 1, false, true, kKeywordLightTypePoint | kKeywordSoftShadows},
        {2, 2, 0, false, false, kKeywordLightTypePoint},
        {2, 1, 0, true, true, kKeywordLightTypeAlternative},
        {1, 2, 1, true, true, kKeywordLightTypeAlternative | kKeywordSoftShadows | kKeywordScreenShadows},
    };
    for (const Case& c : cases)
    {
        // Starts with the whole light type mask set, so a stale type bit would show up. Bit 0
        // stands for an unrelated keyword that has to survive the call.
        m_Context.keywords.words[0] = kKeywordLightTypeMask | 1;
        SetLightPassKeywordBits(m_Context, c.type, c.shadow, c.screen, c.alternative, c.soft);
        EXPECT_EQ(m_Context.keywords.words[0], c.bits | 1) << "type " << c.type << " shadow " << c.shadow;
    }
}

// Quality services whose answers the test sets by hand. A caller of AcquireSharedLightmapData gets
// a reference of its own and must release it; without data the answer is null and nothing is
// counted.
class QualityOf : public QualityServices
{
public:
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
    SharedLightmapSettingsData* AcquireSharedLightmapData() override
    {
        if (lightmaps != nullptr)
            lightmaps->AddRef();
        return lightmaps;
    }
    QualityLevelSettings level;
    // Held as a plain pointer with no destructor to release it, so the test that creates the data
    // also drops that reference.
    SharedLightmapSettingsData* lightmaps = nullptr;
};

TEST_F(RenderLoopStateTest, QualityAnswers)
{
    QualityOf quality;
    quality.level.shadowResolution = 2;
    quality.level.shadows = 2;
    quality.level.softVegetation = true;
    // Installs the address of a local, so it has to be taken out again before the test returns.
    SetQualityServices(&quality);
    // -1 means the light has no resolution of its own and takes the quality level's 2. An explicit
    // 0 is kept as it is.
    EXPECT_EQ(GetLightShadowResolution(-1), 2);
    EXPECT_EQ(GetLightShadowResolution(0), 0);
    EXPECT_TRUE(IsSoftVegetationEnabled());
    EXPECT_TRUE(AreShadowsPossible());
    EXPECT_TRUE(AreSoftShadowsAllowed(2, 10.0f));
    // Soft shadows need the first argument 2 as well as a second argument above 0; these two lines
    // drop one condition at a time.
    EXPECT_FALSE(AreSoftShadowsAllowed(1, 10.0f));
    EXPECT_FALSE(AreSoftShadowsAllowed(2, 0.0f));
    // The same arguments were accepted above, so this cap alone turns the answer around. It stays
    // set for the rest of the test.
    GetGraphicsCaps()->usesLimitedShadows = true;
    EXPECT_FALSE(AreSoftShadowsAllowed(2, 10.0f));
    quality.level.shadowDistance = 0.0f;
    EXPECT_FALSE(AreShadowsPossible());

    // The installed lightmap data reaches the bindings; the default has none.
    EXPECT_EQ(GetQualityServices().AcquireSharedLightmapData(), nullptr);
    quality.lightmaps = new SharedLightmapSettingsData();
    const LightmapPair pair{31, 32};
    quality.lightmaps->SetLightmaps(&pair, 1);
    SharedLightmapSettingsData* held = GetQualityServices().AcquireSharedLightmapData();
    // One reference comes from construction and one from the acquire.
    EXPECT_EQ(held->GetRefCount(), 2);
    SetLightmapBuiltins(held, 0, -1, m_Context);
    EXPECT_EQ(Bound(kBuiltinTextureLightmap), 31u);
    held->Release();
    // The second release drops the last reference and leaves quality.lightmaps dangling. The
    // services are therefore reset before anything acquires the data again.
    quality.lightmaps->Release();
    SetQualityServices(nullptr);
    EXPECT_EQ(GetQualityServices().AcquireSharedLightmapData(), nullptr);
}

// The seven vectors start at kBuiltinVectorSHAr: three A vectors and three B vectors, one per
// colour channel, then a single C vector shared by the channels.
TEST_F(RenderLoopStateTest, SHConstantsPackTheProbe)
{
    SHConstantsCache cache;
    // A marker in the last vector, so the zero and the 1 read below must have been written by the
    // initialisation.
    m_Device->GetBuiltinVector(kBuiltinVectorSHAr + 6) = {5.0f, 5.0f, 5.0f, 5.0f};
    // Without a probe the first six vectors become zero, while the last keeps w at 1.
    InitSHConstantsCache(cache, nullptr, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        const GfxDevice::BuiltinVector v = m_Device->GetBuiltinVector(kBuiltinVectorSHAr + i);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
    const GfxDevice::BuiltinVector c = m_Device->GetBuiltinVector(kBuiltinVectorSHAr + 6);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.w, 1.0f);
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorSHAr), "korva_SHAr");
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorSHAr + 6), "korva_SHC");

    // Coefficient k of channel c is 100c + k.
    SphericalHarmonicsL2 probe;
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 9; ++k)
            probe.Get(ch, k) = float(100 * ch + k);
    // Needs no nodes, since nothing is added to it; it only supplies the queue of pending
    // properties.
    BatchRenderer batch(nullptr, nullptr, true, true);
    AddSHConstants(batch, probe);
    // Offset 1 is the green A vector. It holds coefficients 3, 1, 2 and then 0 minus 6, so w is
    // 100 - 106 = -6.
    const GfxDevice::BuiltinVector ag = m_Device->GetBuiltinVector(kBuiltinVectorSHAr + 1);
    EXPECT_EQ(ag.x, 103.0f);
    EXPECT_EQ(ag.y, 101.0f);
    EXPECT_EQ(ag.z, 102.0f);
    EXPECT_EQ(ag.w, 100.0f - 106.0f);
    // Offset 5 is the blue B vector. It holds coefficients 4, 5, 6 and 7, with 6 tripled: 3 * 206
    // = 618.
    const GfxDevice::BuiltinVector bb = m_Device->GetBuiltinVector(kBuiltinVectorSHAr + 5);
    EXPECT_EQ(bb.x, 204.0f);
    EXPECT_EQ(bb.y, 205.0f);
    EXPECT_EQ(bb.z, 3.0f * 206.0f);
    EXPECT_EQ(bb.w, 207.0f);
    // Coefficient 8 of the three channels shares this vector, which is why the values step by 100.
    const GfxDevice::BuiltinVector shc = m_Device->GetBuiltinVector(kBuiltinVectorSHAr + 6);
    EXPECT_EQ(shc.x, 8.0f);
    EXPECT_EQ(shc.y, 108.0f);
    EXPECT_EQ(shc.z, 208.0f);
    EXPECT_EQ(shc.w, 1.0f);
    // Queued under the built-in vector ids 0x4000003F to 0x40000045.
    const auto& pending = batch.GetPendingProperties().GetPendingProperties();
    // Asserted rather than expected, because the lines below index up to element 6.
    ASSERT_EQ(pending.size(), 7u);
    EXPECT_EQ(uint32_t(pending[0].id), 0x4000003Fu);
    EXPECT_EQ(uint32_t(pending[6].id), 0x40000045u);
}

// Where a matrix takes a point (x, y, 0, 1), after the w division.
void Project(const Matrix4x4f& m, float x, float y, float& outX, float& outY)
{
    // Get takes row, then column, and the translation sits in column 3. Column 2 is left out
    // because z is 0.
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    outX = (m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3)) / w;
    outY = (m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3)) / w;
}

// Compares without tolerance, so it suits matrices that were set to identity, not ones that were
// computed close to it.
bool IsIdentity(const Matrix4x4f& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.Get(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

TEST_F(RenderLoopStateTest, PixelMatricesAndViewports)
{
    Matrix4x4f ortho;
    // The rectangle runs from (10, 20) to (110, 70), its position plus its size. These two corners
    // have to land on -1 and 1.
    RectToOrthoMatrix(Rectf{10.0f, 20.0f, 100.0f, 50.0f}, ortho);
    float x = 0.0f;
    float y = 0.0f;
    Project(ortho, 10.0f, 20.0f, x, y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, -1.0f);
    Project(ortho, 110.0f, 70.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    Matrix4x4f view;
    view.SetIdentity();
    // Moves the view off identity, so the check below shows that loading the full-screen matrix
    // resets it.
    view.Get(0, 3) = 4.0f;
    m_Device->SetViewMatrix(view);
    LoadFullScreenOrthoMatrix(*m_Device, -1.0f, 100.0f);
    EXPECT_TRUE(IsIdentity(m_Device->GetViewMatrix()));
    // The full-screen projection works in units of the screen, so (1, 1) is the far corner
    // whatever the resolution.
    Project(m_Device->GetProjectionMatrix(), 1.0f, 1.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    // The headless screen when no screen manager exists; a made one answers.
    CreateScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    // The request alone is only pending; the size counts once it has been applied on the next
    // line.
    GetScreenManagerPtr()->RequestResolution(1334, 750);
    GetScreenManagerPtr()->ApplyPendingResolutionRequest();
    // The earlier load left the view at identity, so it is moved again before the next reset is
    // checked.
    m_Device->SetViewMatrix(view);
    SetViewportToScreen();
    const RectInt viewport = m_Device->GetViewport();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, 1334);
    EXPECT_EQ(viewport.height, 750);
    EXPECT_TRUE(IsIdentity(m_Device->GetViewMatrix()));
    // After SetViewportToScreen the projection works in pixels, so the corner is the resolution
    // itself and no longer (1, 1).
    Project(m_Device->GetProjectionMatrix(), 1334.0f, 750.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    // The screen manager is global and the fixture does not remove it, so the test has to.
    DestroyScreenManager();
}

// Both scopes restore the device when they are destroyed at the closing brace. The first brings
// back the world matrix as well as the projection, the second does not keep the world matrix.
TEST_F(RenderLoopStateTest, MatrixScopesRestoreAndRecomputeTheClipPlanes)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 3.0f;
    Matrix4x4f projection;
    // The box spans x -2 to 2 and y -1 to 1. With an identity view, the world clip planes are
    // simply its sides.
    projection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    Matrix4x4f view;
    view.SetIdentity();
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    {
        DeviceMatricesState saved(*m_Device);
        LoadFullScreenOrthoMatrix(*m_Device, -1.0f, 100.0f);
        // Spoils the stored plane, so the values read after the scope must have been computed
        // anew.
        m_Device->GetBuiltinVector(kBuiltinVectorCameraWorldClipPlanes0) = {9.0f, 9.0f, 9.0f, 9.0f};
    }
    EXPECT_EQ(m_Device->GetWorldMatrix().Get(0, 3), 3.0f);
    EXPECT_EQ(m_Device->GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    // The left plane of the ortho box x = -2: normal (1, 0, 0), distance 2.
    const GfxDevice::BuiltinVector left = m_Device->GetBuiltinVector(kBuiltinVectorCameraWorldClipPlanes0);
    EXPECT_NEAR(left.x, 1.0f, 1e-6f);
    EXPECT_NEAR(left.w, 2.0f, 1e-6f);
    const GfxDevice::BuiltinVector top = m_Device->GetBuiltinVector(kBuiltinVectorCameraWorldClipPlanes0 + 3);
    EXPECT_NEAR(top.y, -1.0f, 1e-6f);
    EXPECT_NEAR(top.w, 1.0f, 1e-6f);

    {
        DeviceViewProjectionState saved(*m_Device);
        LoadFullScreenOrthoMatrix(*m_Device, -1.0f, 100.0f);
        // Set inside the scope, yet the result afterwards is identity: neither this matrix nor an
        // earlier one comes back. Code that uses this scope has to set its world matrix again.
        m_Device->SetWorldMatrix(world);
    }
    EXPECT_TRUE(IsIdentity(m_Device->GetWorldMatrix()));
    EXPECT_EQ(m_Device->GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
}

// Test render nodes whose callbacks record what they drew.
struct DrawLog
{
    std::vector<std::vector<uint32_t>> batches;
    std::vector<uint32_t> singles;
    // The device's count of property uploads at the moment of each draw, single or batch, in draw
    // order. It shows whether an upload came before a draw.
    std::vector<int64_t> propertyCallsAtDraw;
};
// The draw callbacks are plain function pointers without room for a context, so they reach the
// current test's log through this global. SetUp points it at the log and TearDown clears it.
DrawLog* s_BatchTestLog = nullptr;

void RecordSingle(const RenderNode*, uint32_t nodeIndex, const uint32_t*, uint32_t)
{
    s_BatchTestLog->singles.push_back(nodeIndex);
    s_BatchTestLog->propertyCallsAtDraw.push_back(
        static_cast<NullGfxDevice&>(GetGfxDevice()).GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied));
}
void RecordBatch(const RenderNode*, const BatchDrawRecord& record, const uint32_t*)
{
    // Copies the node indices out, so the log does not depend on the record after the draw.
    std::vector<uint32_t> nodes;
    for (uint32_t i = 0; i < record.count; ++i)
        nodes.push_back(record.entries[i].nodeIndex);
    s_BatchTestLog->batches.push_back(nodes);
    s_BatchTestLog->propertyCallsAtDraw.push_back(
        static_cast<NullGfxDevice&>(GetGfxDevice()).GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied));
}
// Records just as RecordBatch does. It exists for its different address, since nodes with
// different batch callbacks must not share a batch.
void RecordOtherBatch(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    RecordBatch(nodes, record, pass);
}

// Adds six identical nodes that can all join one batch. A test then changes single fields to see
// what splits them.
class BatchRendererTest : public RenderLoopStateTest
{
protected:
    void SetUp() override
    {
        // The device has to exist first, because the recording callbacks read its call counts.
        RenderLoopStateTest::SetUp();
        s_BatchTestLog = &m_Log;
        m_Nodes.resize(6);
        for (RenderNode& node : m_Nodes)
        {
            node = RenderNode{};
            node.worldMatrix.SetIdentity();
            node.singleDraw = &RecordSingle;
            node.batchDraw = &RecordBatch;
            // Lets the node take part in batching; with 0 it is drawn alone.
            node.callbackFlags = 1;
        }
    }
    void TearDown() override
    {
        s_BatchTestLog = nullptr;
        RenderLoopStateTest::TearDown();
    }
    // Adds the nodes in index order. The final Flush is needed because the last batch stays open
    // until something closes it.
    void AddAll(BatchRenderer& batch)
    {
        for (uint32_t i = 0; i < m_Nodes.size(); ++i)
            batch.Add({i, 0});
        batch.Flush();
    }

    // The batches and single draws of the nodes under one pass state.
    struct Case
    {
        const char* what;
        uint8_t mode;
        // Passed to SetAppliedPass by address, so the case has to outlive the renderer that uses
        // it. 1 allows batching and 0 does not.
        uint32_t pass;
        std::vector<std::vector<uint32_t>> batches;
        std::vector<uint32_t> singles;
    };

    std::vector<RenderNode> m_Nodes;
    DrawLog m_Log;
    // A member and not a literal, because SetAppliedPass takes its address.
    const uint32_t m_BatchablePass = 1;
};

TEST_F(BatchRendererTest, ConstructionAndLODFade)
{
    BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
    EXPECT_EQ(batch.GetBatchFlags(), 6);
    EXPECT_EQ(batch.GetCurrentPass(), nullptr);

    struct Case
    {
        float fade;
        bool percentage, crossfade;
        float x, y;
    };
    // A negative fade enables keyword 22 and a positive one keyword 23, with x the magnitude. y is
    // x cut down to sixteenths: 0.5 gives 8/16, and 0.99 * 16 = 15.84 gives 15/16. A fade of 1
    // would reach 16/16 and is held at 15/16.
    const Case cases[] = {{-0.0f, false, false, 0.0f, 0.0f},
                          {0.0f, false, false, 0.0f, 0.0f},
                          {-0.5f, true, false, 0.5f, 0.5f},
                          {0.99f, false, true, 0.99f, 15.0f / 16.0f},
                          {1.0f, false, true, 1.0f, 15.0f / 16.0f}};
    for (const Case& c : cases)
    {
        // Both keywords are enabled first, so a case that expects neither shows that the call
        // clears them.
        m_Context.keywords.Enable(22);
        m_Context.keywords.Enable(23);
        SetupLODFade(*m_Device, m_Context, c.fade);
        EXPECT_EQ(m_Context.keywords.IsEnabled(22), c.percentage) << c.fade;
        EXPECT_EQ(m_Context.keywords.IsEnabled(23), c.crossfade) << c.fade;
        EXPECT_EQ(m_Device->GetBuiltinVector(kBuiltinVectorLODFade).x, c.x);
        EXPECT_EQ(m_Device->GetBuiltinVector(kBuiltinVectorLODFade).y, c.y);
    }
    SetPerObjectTransformSign(*m_Device, true);
    EXPECT_EQ(m_Device->GetBuiltinVector(kBuiltinVectorWorldTransformParams).w, -1.0f);
    SetPerObjectTransformSign(*m_Device, false);
    EXPECT_EQ(m_Device->GetBuiltinVector(kBuiltinVectorWorldTransformParams).w, 1.0f);
}

// Adds the nodes under one pass state per case. A node that finds no partner appears among the
// singles, because a batch of one is drawn that way.
TEST_F(BatchRendererTest, WhatJoinsABatch)
{
    // Nodes 2 and 3 use another batch callback; node 4 fades; node 5 lacks batching.
    const Case cases[] = {
        {"batchable", kShaderBatchingAllowed, 1, {{0, 1}, {2, 3}}, {4, 5}},
        {"unbatchable pass", kShaderBatchingAllowed, 0, {}, {0, 1, 2, 3, 4, 5}},
        {"batching off", kShaderBatchingDisabled, 1, {}, {0, 1, 2, 3, 4, 5}},
        {"LOD fading", kShaderBatchingLODFading, 1, {{0, 1}, {2, 3}}, {4, 5}},
    };
    for (const Case& c : cases)
    {
        // Assigning in place keeps the address, so the global log pointer stays valid between
        // cases.
        m_Log = DrawLog{};
        m_Nodes[2].batchDraw = &RecordOtherBatch;
        m_Nodes[3].batchDraw = &RecordOtherBatch;
        // Node 4 stays out of the batch of nodes 2 and 3 in all cases. Outside LOD fading its
        // callbackFlags are 0; under LOD fading it has the other callback and a fade of its own.
        m_Nodes[4].lodFade = c.mode == kShaderBatchingLODFading ? 0.5f : 0.0f;
        m_Nodes[4].batchDraw = c.mode == kShaderBatchingLODFading ? &RecordBatch : &RecordOtherBatch;
        if (c.mode != kShaderBatchingLODFading)
            m_Nodes[4].callbackFlags = 0;
        else
            m_Nodes[4].callbackFlags = 1;
        m_Nodes[5].callbackFlags = 0;
        BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
        batch.SetAppliedPass(&c.pass, c.mode, false);
        AddAll(batch);
        EXPECT_EQ(m_Log.batches, c.batches) << c.what;
        EXPECT_EQ(m_Log.singles, c.singles) << c.what;
    }
}

// Nodes that only join an open batch take a shorter way: a pass applied
// while the batch is open still decides every node after it.
TEST_F(BatchRendererTest, APassAppliedDuringABatchDecidesTheNodesAfterIt)
{
    // Node 3 fades.
    const Case cases[] = {
        {"unbatchable pass", kShaderBatchingAllowed, 0, {{0, 1}}, {2, 3, 4, 5}},
        {"batching off", kShaderBatchingDisabled, 1, {{0, 1}}, {2, 3, 4, 5}},
        {"LOD fading", kShaderBatchingLODFading, 1, {{0, 1, 2}, {4, 5}}, {3}},
    };
    // Matters in the LOD fading case, where node 3 closes the batch {0, 1, 2} and leaves 4 and 5
    // to start a new one.
    m_Nodes[3].lodFade = 0.5f;
    for (const Case& c : cases)
    {
        m_Log = DrawLog{};
        BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
        batch.SetAppliedPass(&m_BatchablePass, kShaderBatchingAllowed, false);
        batch.Add({0, 0});
        batch.Add({1, 0});
        // Applied without a Flush, while nodes 0 and 1 are still waiting. The change alone does
        // not split the batch: under LOD fading, node 2 still joins them.
        batch.SetAppliedPass(&c.pass, c.mode, false);
        for (uint32_t i = 2; i < m_Nodes.size(); ++i)
            batch.Add({i, 0});
        batch.Flush();
        EXPECT_EQ(m_Log.batches, c.batches) << c.what;
        EXPECT_EQ(m_Log.singles, c.singles) << c.what;
    }
}

TEST_F(BatchRendererTest, ABatchOfOneDrawsThroughTheSingleDraw)
{
    BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
    batch.SetAppliedPass(&m_BatchablePass, kShaderBatchingAllowed, false);
    // Index 3 instead of 0, so the recorded number must be the node's index and not its place in
    // the batch.
    batch.Add({3, 0});
    batch.Flush();
    EXPECT_TRUE(m_Log.batches.empty());
    EXPECT_EQ(m_Log.singles, std::vector<uint32_t>{3});
}

TEST_F(BatchRendererTest, PendingPropertiesReachTheDeviceBeforeTheDraw)
{
    BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
    batch.SetAppliedPass(&m_BatchablePass, kShaderBatchingAllowed, false);
    const GfxDevice::BuiltinVector value{1.0f, 2.0f, 3.0f, 4.0f};
    batch.Add({0, 0});
    // Node 1 only joins the open batch: its properties go out all the same.
    batch.GetPendingProperties().QueuePendingProperty(kShaderPropertyVector, 5, &value);
    // Taken after the first Add, so only the upload caused by the second one is counted.
    const int64_t before = m_Device->GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied);
    batch.Add({1, 0});
    EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied), before + 1);
    // The queue is emptied by the Add itself, not by the later Flush.
    EXPECT_EQ(batch.GetPendingProperties().GetPropertyCount(), 0);
    batch.Flush();
    ASSERT_EQ(m_Log.batches.size(), 1u);
    // The count at the draw equals the count after the Add: the properties went out beforehand and
    // were not sent a second time by Flush.
    EXPECT_EQ(m_Log.propertyCallsAtDraw[0], before + 1);
}

TEST_F(BatchRendererTest, AFailedPassDropsTheAddsAndTheirProperties)
{
    BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
    // A null pass stands for one that failed to apply. Adds are then dropped until a valid pass is
    // set.
    batch.SetAppliedPass(nullptr, kShaderBatchingAllowed, false);
    const GfxDevice::BuiltinVector value{1.0f, 2.0f, 3.0f, 4.0f};
    batch.GetPendingProperties().QueuePendingProperty(kShaderPropertyVector, 5, &value);
    const int64_t before = m_Device->GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied);
    AddAll(batch);
    EXPECT_TRUE(m_Log.batches.empty());
    EXPECT_TRUE(m_Log.singles.empty());
    EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::SetShaderPropertiesCopied), before);
    // The queue is emptied without an upload, so these values cannot reach a later node by
    // mistake.
    EXPECT_EQ(batch.GetPendingProperties().GetPendingProperties().size(), 0u);
}

TEST_F(BatchRendererTest, CanAddToBatchComparesTheSheetHash)
{
    BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
    batch.SetAppliedPass(&m_BatchablePass, kShaderBatchingAllowed, false);
    m_Nodes[0].propertySheetHash = 11;
    m_Nodes[1].propertySheetHash = 11;
    m_Nodes[2].propertySheetHash = 12;
    // Opens the batch with hash 11, which the two candidates below are compared against.
    batch.Add({0, 0});
    EXPECT_TRUE(batch.CanAddToBatch(m_Nodes[1], 0));
    EXPECT_FALSE(batch.CanAddToBatch(m_Nodes[2], 0));
    batch.Flush();
}

TEST_F(BatchRendererTest, TheBatchFriendlyOrder)
{
    RenderNode a = m_Nodes[0];
    RenderNode b = m_Nodes[1];
    // Apart from their nodes the two objects are equal, so neither may come before the other; a
    // sort needs that of its comparison.
    BatchSortObject oa{&a, 5, 2000, 0, 1.0f};
    BatchSortObject ob{&b, 5, 2000, 0, 1.0f};
    EXPECT_FALSE(BatchFriendlyLess(oa, ob, false));
    EXPECT_FALSE(BatchFriendlyLess(ob, oa, false));
    // A static batch comes first, then lower materials, higher keys, farther.
    b.data.staticBatchSubMeshCount = 1;
    EXPECT_TRUE(BatchFriendlyLess(ob, oa, false));
    // Each change is undone before the next, so one criterion at a time decides the order.
    b.data.staticBatchSubMeshCount = 0;
    ob.materialID = 4;
    EXPECT_TRUE(BatchFriendlyLess(ob, oa, false));
    ob.materialID = 5;
    ob.key = 7;
    EXPECT_TRUE(BatchFriendlyLess(ob, oa, false));
    ob.key = 0;
    // Stays at 1000 for the rest of the test. Back to front puts this farther object first; front
    // to back turns the pair around, as 1 and 1000 have different exponents.
    ob.distance = 1000.0f;
    EXPECT_TRUE(BatchFriendlyLess(ob, oa, false));
    // Front to back, a nearer distance of another exponent comes first.
    EXPECT_TRUE(BatchFriendlyLess(oa, ob, true));
    a.data.layeringKey = 1;
    EXPECT_TRUE(BatchFriendlyLess(oa, ob, true));
    // A first argument of 1 asks for front to back and 2 refuses it, whatever the default would
    // be. With 0 the second argument decides, and only false gives front to back.
    EXPECT_TRUE(UseFrontToBackOrder(1, true));
    EXPECT_FALSE(UseFrontToBackOrder(0, true));
    EXPECT_TRUE(UseFrontToBackOrder(0, false));
    EXPECT_FALSE(UseFrontToBackOrder(2, false));
}
} // namespace
