#pragma once

#include "Runtime/Services/Animation.h"

// The checks of playable handles that scripts pass to the engine. Each raises
// a managed exception that tells a script author what went wrong.

// A handle the call works on: version 0 (a default value, never made by Create)
// raises System.InvalidOperationException, no node raises
// System.NullReferenceException, a stale version raises
// System.InvalidOperationException; tested in that order.
void CheckPlayableHandle(const PlayableHandle& handle);

// A handle passed as an argument: version 0 raises System.ArgumentException, a
// stale one System.InvalidOperationException and, unless none is allowed, one
// without node System.ArgumentNullException.
void CheckPlayableArgument(const PlayableHandle& handle, bool nullAllowed);
