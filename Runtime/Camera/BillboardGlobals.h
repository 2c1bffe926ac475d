#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

// What camera-facing billboard shaders read: a keyword for facing the camera's
// position rather than its plane, and three built-in vectors derived from the
// view. The camera's render set-up writes them for every camera; shadow
// rendering writes them inside a scope that puts the camera's values back.
// Main thread.

// Registers "BILLBOARD_FACE_CAMERA_POS" in the keyword map (engine start) and
// returns its index; -1 while no map exists.
int32_t RegisterBillboardKeyword();

void SetBillboardGlobals(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& viewMatrix,
                         const Vector3f& cameraPosition);

class BillboardGlobalsScope
{
public:
    BillboardGlobalsScope(ShaderKeywordSet& keywords, GfxDevice& device);
    ~BillboardGlobalsScope();
    BillboardGlobalsScope(const BillboardGlobalsScope&) = delete;
    BillboardGlobalsScope& operator=(const BillboardGlobalsScope&) = delete;

    void Apply(bool faceCameraPosition, const Matrix4x4f& viewMatrix, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    GfxDevice::BuiltinVector m_Saved[3];
    bool m_KeywordWasSet = false;
    bool m_Modified = false;
};
