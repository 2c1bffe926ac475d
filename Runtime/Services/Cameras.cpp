#include "Runtime/Services/Cameras.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
CameraServices s_DefaultCameraServices;
ServiceSlot<CameraServices> s_CameraServicesSlot{s_DefaultCameraServices};
// Written so that a NaN channel gives 0: a NaN converted to an 8-bit integer
// would be undefined.
uint8_t CameraServicesChannelByte(float value)
{
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

void CameraServices::DrawGUITexture(const Rectf& /*screenRect*/, Object* texture, const Rectf& /*sourceRect*/, int32_t /*leftBorder*/,
                                    int32_t /*rightBorder*/, int32_t /*topBorder*/, int32_t /*bottomBorder*/, ColorRGBA32 /*color*/,
                                    Object* /*material*/, int32_t /*pass*/)
{
    if (texture == nullptr)
        ErrorString("DrawGUITexture: texture is null");
}

ColorRGBA32 CameraServices::FromColorRGBAf(const ColorRGBAf& color)
{
    return ColorRGBA32(CameraServicesChannelByte(color.r), CameraServicesChannelByte(color.g), CameraServicesChannelByte(color.b),
                       CameraServicesChannelByte(color.a));
}

CameraServices& GetCameraServices()
{
    return s_CameraServicesSlot.Get();
}

void SetCameraServices(CameraServices* services)
{
    s_CameraServicesSlot.Set(services);
}

bool IsDefaultCameraServices()
{
    return s_CameraServicesSlot.IsDefault();
}
