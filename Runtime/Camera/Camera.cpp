#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
std::vector<Camera*>& EnabledCameraList()
{
    static std::vector<Camera*> s_EnabledCameras;
    return s_EnabledCameras;
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Camera)

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_EventMask(0xFFFFFFFFu)
{
    ResetToDefaults();
}

Camera::~Camera() = default;

void Camera::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Camera>::Get());
}

void Camera::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    EnabledCameraList().clear();
}

void Camera::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_RenderingPath = -1;
    m_TargetTexture = PPtr<Object>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    m_StereoMirrorMode = false;
}

const std::vector<Camera*>& Camera::GetEnabledCameras()
{
    return EnabledCameraList();
}

void Camera::AddToManager()
{
    EnabledCameraList().push_back(this);
}

void Camera::RemoveFromManager()
{
    std::vector<Camera*>& cameras = EnabledCameraList();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}
