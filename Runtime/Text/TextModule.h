#pragma once

// The text module's classes, installed into the class registry before it
// starts: the 3D text component and the font.
void RegisterTextClassImplementations();
