/*
 * Answers the screenshot queries with constants; no state is kept.
 */
#include "Runtime/PlatformQueries/Screenshot.h"

bool IsScreenshotPending()
{
    return false;
}

void CaptureScreenshot()
{
}
