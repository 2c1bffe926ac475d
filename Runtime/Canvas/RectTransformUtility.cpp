/*
 * Tests screen points against a rectangle's transformed corners and rounds points and rectangles
 * to whole canvas pixels. Both snapping calls first ask PrepareSnap whether snapping applies; if
 * so it fills a CanvasSnap, and SnapPoint carries a point into the snapping canvas's space, rounds
 * it there and carries it back. The hit test shares none of this and works on the corners after
 * TransformPoint. Nothing is kept between calls, so the matrices are computed again for each
 * snapped point or rectangle.
 */
#include "Runtime/Canvas/RectTransformUtility.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
// M x (p, 1) divided by its w; 0 when w is too close to 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // The matrix is stored by columns, so elements 12 to 14 hold the translation and 3, 7, 11 and
    // 15 make up w.
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 0.0000001f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

// Projects p onto the line through a and b and clamps t to 0..1, so points beyond an end measure
// to that end. A segment of length 0 uses t = 0 and measures to a. For p (5, 3) and a segment from
// (0, 0) to (10, 0), t is 0.5 and the result 9.
float SegmentDistanceSquared(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    float t = length > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// What snapping needs: the matrices of the element in the snapping canvas's
// rectangle, its origin and the root's scale factor; false when the input
// stays as it is.
struct CanvasSnap
{
    // toCanvas leads from the element's local space to the snapping canvas's, and fromCanvas is
    // its inverse. Pixels are counted from origin, scale of them to a canvas unit; scale must not
    // be 0, since SnapPoint divides by it.
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f origin;
    float scale;
};

bool PrepareSnap(UI::Canvas* canvas, const Transform& element, CanvasSnap& snap)
{
    if (canvas == nullptr || canvas->GetRenderMode() == UI::kCanvasWorldSpace || canvas->GetScaleFactor() == 0.0f ||
        !canvas->GetPixelPerfect())
        return false;
    UI::Canvas* snapping = canvas;
    // Climbs only through an unbroken chain of pixel-perfect parents. One parent without the
    // setting ends the climb, even if a canvas above it has the setting again.
    while (snapping->GetParentCanvas() != nullptr && snapping->GetParentCanvas()->GetPixelPerfect())
        snapping = snapping->GetParentCanvas();
    GameObject* gameObject = snapping->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // The type check has to come before the static_cast below, which checks nothing itself.
    if (transform == nullptr || !transform->IsDerivedFrom(UI::RectTransform::GetClassRecordStatic()))
        return false;
    auto& rect = static_cast<UI::RectTransform&>(*transform);
    const Matrix4x4f worldToLocal = rect.GetWorldToLocalMatrix();
    const Matrix4x4f localToWorld = element.GetLocalToWorldMatrix();
    MultiplyMatrices4x4(&worldToLocal, &localToWorld, &snap.toCanvas);
    InvertMatrix4x4_Full(snap.toCanvas, snap.fromCanvas);
    const Rectf area = rect.GetRect();
    snap.origin = Vector2f(area.x, area.y);
    snap.scale = canvas->GetScaleFactor();
    return true;
}

Vector3f SnapPoint(const CanvasSnap& snap, const Vector3f& point)
{
    Vector3f q = ProjectPoint(snap.toCanvas, point);
    // Adding 0.5 before floor rounds to the nearest pixel, halves upwards. With origin -50, scale
    // 2 and x 10.3: 2 x 60.3 + 0.5 = 121.1, floor 121, back to -50 + 60.5 = 10.5. z is left alone.
    q.x = snap.origin.x + std::floor(snap.scale * (q.x - snap.origin.x) + 0.5f) / snap.scale;
    q.y = snap.origin.y + std::floor(snap.scale * (q.y - snap.origin.y) + 0.5f) / snap.scale;
    return ProjectPoint(snap.fromCanvas, q);
}
} // namespace

namespace RectTransformUtility
{
bool RectangleContainsScreenPoint(UI::RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf r = rectTransform->GetRect();
    // The corners go round the perimeter; the split into two triangles and both edge loops below
    // rely on that order.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y, 0.0f)};
    Vector3f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = rectTransform->TransformPoint(local[i]);
    if (camera != nullptr)
    {
        const Ray ray = GetCameraServices().CameraScreenPointToRay(*camera, screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Counts the edges to the right of the point, where an odd number means inside; j trails i by
    // one, so the first edge joins corner 3 to corner 0.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // The first test holds only when the ends lie on different sides of the point's y, so b.y
        // - a.y is not 0 in the division. An end exactly at that y counts as below, so a corner
        // shared by two edges is not counted twice.
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) && screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // A point on an edge counts as inside.
    for (int i = 0, j = 3; i < 4; j = i++)
        if (SegmentDistanceSquared(screenPoint, Vector2f(corners[i].x, corners[i].y), Vector2f(corners[j].x, corners[j].y)) == 0.0f)
            return true;
    return false;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, UI::Canvas* canvas)
{
    CanvasSnap snap;
    if (transform == nullptr || !PrepareSnap(canvas, *transform, snap))
        return point;
    const Vector3f snapped = SnapPoint(snap, Vector3f(point.x, point.y, 0.0f));
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(UI::RectTransform* rectTransform, UI::Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rectTransform->GetRect();
    CanvasSnap snap;
    if (!PrepareSnap(canvas, *rectTransform, snap))
        return r;
    // Each midpoint supplies only the coordinate of its own edge. The size is the distance between
    // snapped edges and can change: with origin 0 and scale 1, x 0.4 and width 10.3 put the edges
    // at 0 and 11, so the width becomes 11.
    const Vector3f left = SnapPoint(snap, Vector3f(r.x, r.y + r.height / 2.0f, 0.0f));
    const Vector3f bottom = SnapPoint(snap, Vector3f(r.x + r.width / 2.0f, r.y, 0.0f));
    const Vector3f right = SnapPoint(snap, Vector3f(r.x + r.width, r.y + r.height / 2.0f, 0.0f));
    const Vector3f top = SnapPoint(snap, Vector3f(r.x + r.width / 2.0f, r.y + r.height, 0.0f));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace RectTransformUtility
