#pragma once

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class Transform;
namespace UI
{
class Canvas;
class RectTransform;
} // namespace UI

// What the UI library asks of rectangles: hit tests of screen points and
// snapping to the pixels of a pixel-perfect canvas. Stateless; main thread.
namespace RectTransformUtility
{
// With a camera, its ray through the point against the rectangle's two
// triangles; without, the point against the corners' x and y, edges inside.
bool RectangleContainsScreenPoint(UI::RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera);
// The point snapped in the canvas's pixels when snapping applies, else the point.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, UI::Canvas* canvas);
// The rectangle snapped by its edge midpoints; (0, 0, 0, 0) without one.
Rectf PixelAdjustRect(UI::RectTransform* rectTransform, UI::Canvas* canvas);
} // namespace RectTransformUtility
