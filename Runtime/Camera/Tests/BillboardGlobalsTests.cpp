// The billboard globals: tangent, normal and angle from the view, the
// keyword, and the scope that restores what it found.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/BillboardGlobals.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// A view matrix whose rows are the camera's x, y and z axes.
Matrix4x4f ViewWithAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    Matrix4x4f view;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            view.Get(row, column) = row == column ? 1.0f : 0.0f;
    const Vector3f* axes[3] = {&x, &y, &z};
    for (int row = 0; row < 3; ++row)
    {
        view.Get(row, 0) = axes[row]->x;
        view.Get(row, 1) = axes[row]->y;
        view.Get(row, 2) = axes[row]->z;
    }
    return view;
}

class BillboardGlobalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The map has to exist before the billboard keyword is registered in it, and TearDown
        // takes the two apart in reverse order.
        ShaderKeywordMap::Initialize();
        m_Keyword = RegisterBillboardKeyword();
        m_Device = std::make_unique<NullGfxDevice>();
    }
    void TearDown() override
    {
        m_Device.reset();
        ShaderKeywordMap::Destroy();
    }
    // Returns a copy, while the device's own getter gives a reference that can be written through.
    // A value fetched here therefore stays as a snapshot when the globals change later.
    GfxDevice::BuiltinVector Vector(int32_t index) { return m_Device->GetBuiltinVector(index); }

    int32_t m_Keyword = -1;
    ShaderKeywordSet m_Keywords;
    std::unique_ptr<NullGfxDevice> m_Device;
};

TEST_F(BillboardGlobalsTest, TheVectorsAreNamedAndTheKeywordIsRegistered)
{
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorBillboardNormal), "korva_BillboardNormal");
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorBillboardTangent), "korva_BillboardTangent");
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorBillboardCameraParams), "korva_BillboardCameraParams");
    ASSERT_GE(m_Keyword, 0);
    EXPECT_STREQ(ShaderKeywordMap::GetName(m_Keyword), "BILLBOARD_FACE_CAMERA_POS");
}

// The tangent is the cross product of the view's z row and world up: (1, 0, 0) x (0, 1, 0) = (0,
// 0, 1). Looking straight down that product is zero, so the x row (0.6, 0, 0.8) serves instead.
// The normal is the tangent turned a quarter about y, and the angle is atan2(normal.z, normal.x)
// brought up to 0 or more.
TEST_F(BillboardGlobalsTest, TangentNormalAndAngleFollowTheView)
{
    struct Case
    {
        const char* what;
        Vector3f x, y, z;
        Vector3f tangent;
        float angle;
    };
    const float pi = 3.14159265f;
    // In the last row the normal's x and z are 0.8 and -0.6. Their atan2 is about -0.6435, and
    // adding a full turn gives about 5.6397.
    const Case cases[] = {
        {"looking along +x", Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), 0.0f},
        {"looking along -x", Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, -1), pi},
        {"looking along +z", Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0), pi / 2.0f},
        {"straight down takes x", Vector3f(0.6f, 0, 0.8f), Vector3f(0.8f, 0, -0.6f), Vector3f(0, -1, 0), Vector3f(0.6f, 0, 0.8f),
         std::atan2(-0.6f, 0.8f) + 6.2831855f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The label's first letter doubles as the keyword flag: just "straight down" begins with
        // s, so the first three cases expect the keyword off and the last expects it on.
        SetBillboardGlobals(m_Keywords, *m_Device, c.what[0] == 's', ViewWithAxes(c.x, c.y, c.z), Vector3f(1, 2, 3));
        const GfxDevice::BuiltinVector tangent = Vector(kBuiltinVectorBillboardTangent);
        const GfxDevice::BuiltinVector normal = Vector(kBuiltinVectorBillboardNormal);
        const GfxDevice::BuiltinVector params = Vector(kBuiltinVectorBillboardCameraParams);
        EXPECT_NEAR(tangent.x, c.tangent.x, 1e-6f);
        EXPECT_NEAR(tangent.y, c.tangent.y, 1e-6f);
        EXPECT_NEAR(tangent.z, c.tangent.z, 1e-6f);
        EXPECT_EQ(tangent.w, 0.0f);
        EXPECT_NEAR(normal.x, c.tangent.z, 1e-6f);
        EXPECT_NEAR(normal.z, -c.tangent.x, 1e-6f);
        EXPECT_EQ(normal.w, 0.0f);
        EXPECT_EQ(params.x, 1.0f);
        EXPECT_EQ(params.y, 2.0f);
        EXPECT_EQ(params.z, 3.0f);
        EXPECT_NEAR(params.w, c.angle, 1e-5f);
        EXPECT_GE(params.w, 0.0f);
        EXPECT_EQ(m_Keywords.IsEnabled(m_Keyword), c.what[0] == 's');
    }
}

TEST_F(BillboardGlobalsTest, AScopeRestoresOnlyWhenApplied)
{
    const Matrix4x4f camera = ViewWithAxes(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    // This view differs from the camera's in what is checked later: its tangent has x 0 where the
    // camera's has -1, and its angle is 0 where the camera's is pi / 2.
    const Matrix4x4f light = ViewWithAxes(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    SetBillboardGlobals(m_Keywords, *m_Device, true, camera, Vector3f(5, 6, 7));
    const GfxDevice::BuiltinVector before = Vector(kBuiltinVectorBillboardCameraParams);
    {
        BillboardGlobalsScope scope(m_Keywords, *m_Device);
        // Not applied: what is written meanwhile stays.
        m_Device->GetBuiltinVector(kBuiltinVectorBillboardCameraParams).x = 42.0f;
    }
    EXPECT_EQ(Vector(kBuiltinVectorBillboardCameraParams).x, 42.0f);
    // Undoes the 42 by hand, so the second scope finds the camera's values again.
    m_Device->GetBuiltinVector(kBuiltinVectorBillboardCameraParams) = before;
    {
        BillboardGlobalsScope scope(m_Keywords, *m_Device);
        scope.Apply(false, light, Vector3f(-1, -1, -1));
        EXPECT_FALSE(m_Keywords.IsEnabled(m_Keyword));
        EXPECT_EQ(Vector(kBuiltinVectorBillboardCameraParams).x, -1.0f);
    }
    // The scope has ended here, so its destructor has put back the keyword as well as the vectors.
    EXPECT_TRUE(m_Keywords.IsEnabled(m_Keyword));
    const GfxDevice::BuiltinVector after = Vector(kBuiltinVectorBillboardCameraParams);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.w, before.w);
    EXPECT_NEAR(Vector(kBuiltinVectorBillboardTangent).x, -1.0f, 1e-6f);
}
} // namespace
