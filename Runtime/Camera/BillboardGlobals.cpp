/*
 * Derives the billboard normal, tangent and camera parameters from a view matrix and writes them,
 * with the face-camera keyword, into a device and a keyword set. The keyword's index is kept in a
 * static and registered on first need. A scope object saves the current values when built,
 * overwrites them through Apply and puts them back when destroyed.
 */
#include "Runtime/Camera/BillboardGlobals.h"

#include <cmath>

namespace
{
int32_t s_BillboardKeyword = -1;
constexpr float kBillboardTwoPi = 6.2831855f;

int32_t BillboardKeyword()
{
    // A negative index is not kept as an answer: the next call tries to register again.
    return s_BillboardKeyword >= 0 ? s_BillboardKeyword : RegisterBillboardKeyword();
}

void SetBillboardKeyword(ShaderKeywordSet& keywords, bool enabled)
{
    const int32_t keyword = BillboardKeyword();
    if (keyword < 0)
        return;
    if (enabled)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}
} // namespace

int32_t RegisterBillboardKeyword()
{
    s_BillboardKeyword = ShaderKeywordMap::Create("BILLBOARD_FACE_CAMERA_POS");
    return s_BillboardKeyword;
}

void SetBillboardGlobals(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& viewMatrix,
                         const Vector3f& cameraPosition)
{
    SetBillboardKeyword(keywords, faceCameraPosition);
    const Vector3f z(viewMatrix.Get(2, 0), viewMatrix.Get(2, 1), viewMatrix.Get(2, 2));
    const Vector3f x(viewMatrix.Get(0, 0), viewMatrix.Get(0, 1), viewMatrix.Get(0, 2));
    // The view's z axis turned a quarter about y and flattened, so billboards stay upright. For an
    // identity view z is (0, 0, 1), which gives tangent (-1, 0, 0), normal (0, 0, 1) and angle pi
    // / 2. Looking straight up or down leaves almost no length, and the view's x axis is used
    // instead.
    Vector3f tangent(-z.z, 0.0f, z.x);
    if (SqrMagnitude(tangent) <= 1e-6f)
        tangent = x;
    else
        tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Vector3f(tangent.z, 0.0f, -tangent.x));
    float angle = std::atan2(-tangent.x, tangent.z);
    // atan2 answers between -pi and pi; the shaders get 0 to 2 pi.
    if (angle < 0.0f)
        angle += kBillboardTwoPi;
    device.GetBuiltinVector(kBuiltinVectorBillboardNormal) = {normal.x, normal.y, normal.z, 0.0f};
    device.GetBuiltinVector(kBuiltinVectorBillboardTangent) = {tangent.x, tangent.y, tangent.z, 0.0f};
    device.GetBuiltinVector(kBuiltinVectorBillboardCameraParams) = {cameraPosition.x, cameraPosition.y, cameraPosition.z, angle};
}

BillboardGlobalsScope::BillboardGlobalsScope(ShaderKeywordSet& keywords, GfxDevice& device) : m_Keywords(keywords), m_Device(device)
{
    m_Saved[0] = device.GetBuiltinVector(kBuiltinVectorBillboardNormal);
    m_Saved[1] = device.GetBuiltinVector(kBuiltinVectorBillboardTangent);
    m_Saved[2] = device.GetBuiltinVector(kBuiltinVectorBillboardCameraParams);
    const int32_t keyword = BillboardKeyword();
    m_KeywordWasSet = keyword >= 0 && keywords.IsEnabled(keyword);
}

BillboardGlobalsScope::~BillboardGlobalsScope()
{
    // Without an Apply nothing was changed, so values written by others meanwhile are kept.
    if (!m_Modified)
        return;
    SetBillboardKeyword(m_Keywords, m_KeywordWasSet);
    m_Device.GetBuiltinVector(kBuiltinVectorBillboardNormal) = m_Saved[0];
    m_Device.GetBuiltinVector(kBuiltinVectorBillboardTangent) = m_Saved[1];
    m_Device.GetBuiltinVector(kBuiltinVectorBillboardCameraParams) = m_Saved[2];
}

void BillboardGlobalsScope::Apply(bool faceCameraPosition, const Matrix4x4f& viewMatrix, const Vector3f& cameraPosition)
{
    SetBillboardGlobals(m_Keywords, m_Device, faceCameraPosition, viewMatrix, cameraPosition);
    m_Modified = true;
}
