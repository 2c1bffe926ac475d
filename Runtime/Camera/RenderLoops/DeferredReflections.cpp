#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"

void DrawNearPlaneQuad(GfxDevice& device, Camera& camera, const uint32_t* pass, const Rectf& rect, float distance)
{
    const float corners[4][2] = {
        {rect.x, rect.y}, {rect.x, rect.y + rect.height}, {rect.x + rect.width, rect.y + rect.height}, {rect.x + rect.width, rect.y}};
    device.ImmediateBegin(kPrimitiveQuads, pass);
    for (const auto& corner : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], distance));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
