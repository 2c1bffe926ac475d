#include "Runtime/Camera/Shadows/ForwardShadows.h"

#include <algorithm>

#include "Runtime/Camera/Lights/CulledLights.h"

void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                             dynamic_array<ForwardShadowRecord>& records, float shadowDistance)
{
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    for (ForwardShadowRecord& record : records)
    {
        if (record.light != &light)
            continue;
        record.receiverMin =
            Vector3f(std::min(record.receiverMin.x, lo.x), std::min(record.receiverMin.y, lo.y), std::min(record.receiverMin.z, lo.z));
        record.receiverMax =
            Vector3f(std::max(record.receiverMax.x, hi.x), std::max(record.receiverMax.y, hi.y), std::max(record.receiverMax.z, hi.z));
        return;
    }
    if (light.type != kLightDirectional)
    {
        const LightData& data = *light.light;
        const float inFront = -worldToCamera.MultiplyPoint3(light.position).z;
        const float reach = light.type == kLightArea ? data.areaSize : data.range;
        if (shadowDistance < inFront - reach)
            return;
    }
    ForwardShadowRecord& record = *records.emplace_back();
    record = ForwardShadowRecord();
    record.light = &light;
    record.receiverMin = lo;
    record.receiverMax = hi;
}
