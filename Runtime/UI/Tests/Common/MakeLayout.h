#pragma once

#include "Runtime/UI/RectLayout.h"

// A layout from its five values, in the order the tables list them.
inline UI::RectLayout Layout(Vector2f anchorMin, Vector2f anchorMax, Vector2f anchoredPosition, Vector2f sizeDelta, Vector2f pivot)
{
    UI::RectLayout layout;
    layout.anchorMin = anchorMin;
    layout.anchorMax = anchorMax;
    layout.anchoredPosition = anchoredPosition;
    layout.sizeDelta = sizeDelta;
    layout.pivot = pivot;
    return layout;
}
