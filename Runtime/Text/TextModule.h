#pragma once

// The text module's classes, installed into the class registry before it
// starts: the 3D text component and the font.
void RegisterTextClassImplementations();
// The text module's line of the engine module list and its removal: the text
// page and the text rendering module on the engine's init and clean-up lists.
void RegisterTextRenderingModule();
void RemoveTextRenderingModule();
