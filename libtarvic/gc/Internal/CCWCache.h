#pragma once

struct TarvicObject;

namespace tarvic::gc
{
// When the object has a COM-callable wrapper: its own finalizer will no longer
// run after the wrapper's clean-up, and the result is true.
bool SuppressFinalizerOfWrappedObject(TarvicObject* object);
} // namespace tarvic::gc
