#include "Runtime/UI/RectLayout.h"

namespace UI
{
namespace
{
constexpr int kLayoutValueMaxUlps = 10;
}

Rectf CalculateRectInParent(const Rectf& parentRect, const RectLayout& layout)
{
    const float left = parentRect.x + parentRect.width * layout.anchorMin.x;
    const float bottom = parentRect.y + parentRect.height * layout.anchorMin.y;
    Rectf rect;
    rect.x = left + layout.anchoredPosition.x - layout.sizeDelta.x * layout.pivot.x;
    rect.y = bottom + layout.anchoredPosition.y - layout.sizeDelta.y * layout.pivot.y;
    rect.width = (parentRect.x + parentRect.width * layout.anchorMax.x) - left + layout.sizeDelta.x;
    rect.height = (parentRect.y + parentRect.height * layout.anchorMax.y) - bottom + layout.sizeDelta.y;
    return rect;
}

Vector2f GetPivotPositionInParent(const Rectf& rectInParent, const Vector2f& pivot)
{
    return Vector2f(rectInParent.x + rectInParent.width * pivot.x, rectInParent.y + rectInParent.height * pivot.y);
}

Rectf GetRectAroundPivot(const Rectf& rectInParent, const Vector2f& pivot)
{
    return Rectf(-rectInParent.width * pivot.x, -rectInParent.height * pivot.y, rectInParent.width, rectInParent.height);
}

Vector2f GetAnchoredPositionForLocalPosition(const Rectf& rectInParent, const RectLayout& layout, const Vector2f& localPosition)
{
    const Vector2f pivotPosition = GetPivotPositionInParent(rectInParent, layout.pivot);
    return Vector2f(layout.anchoredPosition.x + localPosition.x - pivotPosition.x,
                    layout.anchoredPosition.y + localPosition.y - pivotPosition.y);
}

Vector2f GetSizeDeltaForSize(const Rectf& rectInParent, const Vector2f& sizeDelta, const Vector2f& keptSize)
{
    return Vector2f(sizeDelta.x + (keptSize.x - rectInParent.width), sizeDelta.y + (keptSize.y - rectInParent.height));
}

bool IsLayoutValueUnchanged(const Vector2f& stored, const Vector2f& value)
{
    return CompareApproximatelyULP(stored, value, kLayoutValueMaxUlps);
}
} // namespace UI
