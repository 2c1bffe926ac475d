#pragma once

// The renderer's animation bindings (material references, material
// properties, receive shadows), made under the animation label and
// registered with the animation module only when one is installed; freed at
// the renderer class's clean-up. Main thread.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
