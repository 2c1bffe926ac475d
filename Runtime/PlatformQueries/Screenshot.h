#pragma once

// The frame loop's screenshot step. Nothing in this system requests a screenshot,
// so none is ever pending and the step returns at once.
bool IsScreenshotPending();
void CaptureScreenshot();
