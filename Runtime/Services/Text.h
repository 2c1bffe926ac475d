#pragma once

// The text module's interface to the core, defined with the module.
namespace TextRendering
{
class ITextRendering;
}

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
