#pragma once

class Shader;

// The built-in error shader, "Internal-ErrorShader.shader" of the default
// resources: loaded on first use and cached. Null, after the built-in
// resources' message, when it cannot be loaded. Main thread.
Shader* GetErrorShader();
// Forgets the cache; the graphics clean-up calls it. The next call asks the
// built-in resources again.
void ReleaseErrorShader();
