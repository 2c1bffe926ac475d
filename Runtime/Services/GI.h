#pragma once

// The global-illumination module's interface to the core, defined with the
// module.
class IEnlighten;

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
