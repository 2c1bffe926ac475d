/*
 * Looks a touch up by address among those the event lists.
 */
#include "Platform/UIKit/Touch.h"

#include <algorithm>

bool UIEvent::Contains(const UITouch* touch) const
{
    return std::find(allTouches.begin(), allTouches.end(), touch) != allTouches.end();
}
