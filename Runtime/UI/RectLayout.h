#pragma once

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"

namespace UI
{
using ::Rectf;

// The five values that place a rectangle inside its parent's rectangle. Anchors
// and pivot are fractions (of the parent's rectangle and of the rectangle's own
// size); the anchored position and size delta are in the parent's units.
struct RectLayout
{
    Vector2f anchorMin{0.5f, 0.5f};
    Vector2f anchorMax{0.5f, 0.5f};
    Vector2f anchoredPosition{0.0f, 0.0f};
    Vector2f sizeDelta{100.0f, 100.0f};
    Vector2f pivot{0.5f, 0.5f};
};

// The layout computations as functions of plain values; the rect transform
// applies them to its fields and its father's rectangle. The order of the float
// operations is part of the result: stored layouts must reproduce the same
// rectangles bit for bit.

// The rectangle in the parent's space. The parent's rectangle is expressed
// around the parent's own origin, so the pivot point of the result is the local
// position.
Rectf CalculateRectInParent(const Rectf& parentRect, const RectLayout& layout);

// Where the pivot lies in the parent's space: the x and y of the local position.
Vector2f GetPivotPositionInParent(const Rectf& rectInParent, const Vector2f& pivot);

// The same rectangle in its own space, with its origin at the pivot.
Rectf GetRectAroundPivot(const Rectf& rectInParent, const Vector2f& pivot);

// The anchored position that moves the pivot onto the given local position while
// everything else stays: how a direct write of the local position is taken over.
Vector2f GetAnchoredPositionForLocalPosition(const Rectf& rectInParent, const RectLayout& layout, const Vector2f& localPosition);

// The size delta that gives the rectangle the kept size again under a new
// parent: what a reparent that keeps the world pose keeps of the size.
Vector2f GetSizeDeltaForSize(const Rectf& rectInParent, const Vector2f& sizeDelta, const Vector2f& keptSize);

// The layout setters' test: equal within 10 units in the last place per
// component (+0 and -0 are equal).
bool IsLayoutValueUnchanged(const Vector2f& stored, const Vector2f& value);
} // namespace UI
