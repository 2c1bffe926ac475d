#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/BitField.h"

// The camera's stored settings, before rendering exists: the component holds
// them so that scenes keep their cameras, and the camera page (or a test's
// fake) answers scripts from them. An entered camera is listed among the
// enabled cameras, in the order it entered. Main thread only.
class Camera : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(Camera, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kCamera;
    static const char* GetTypeString() { return "Camera"; }

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;

    // Entered cameras, in the order they entered.
    static const std::vector<Camera*>& GetEnabledCameras();

    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewPortRect = rect; }
    float GetNear() const { return m_NearClip; }
    void SetNear(float value) { m_NearClip = value; }
    float GetFar() const { return m_FarClip; }
    void SetFar(float value) { m_FarClip = value; }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value) { m_FieldOfView = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    // Not stored: all layers until a script sets it.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    PPtr<Object> GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(PPtr<Object> texture) { m_TargetTexture = texture; }

    // Stored form (version 2): the Behaviour part, then "m_ClearFlags",
    // "m_BackGroundColor", "m_NormalizedViewPortRect", "near clip plane", "far
    // clip plane", "field of view", "orthographic" (aligned), "orthographic
    // size", "m_Depth", "m_CullingMask", "m_RenderingPath", "m_TargetTexture",
    // "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_OcclusionCulling" (aligned),
    // "m_StereoConvergence", "m_StereoSeparation", "m_StereoMirrorMode".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The target texture's reference, named by the render texture class.
    struct TargetTextureReference
    {
        PPtr<Object>* reference;
        static const char* GetTypeString() { return "PPtr<RenderTexture>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            InstanceID id = reference->GetInstanceID();
            transfer.TransferPPtr(id);
            reference->SetInstanceID(id);
        }
    };

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    uint32_t m_EventMask;
    int32_t m_RenderingPath;
    PPtr<Object> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;
    bool m_StereoMirrorMode;
};

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    TargetTextureReference target{&m_TargetTexture};
    transfer.Transfer(target, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
