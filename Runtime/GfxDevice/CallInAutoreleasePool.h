#pragma once

#include "Platform/Foundation/AutoreleasePool.h"

// Calls the member function on the object with the arguments inside an
// autorelease pool: what the call autoreleases is freed when it ends. The
// render thread runs every command it replays this way.
template <class Object, class Function, class... Arguments>
void CallInAutoreleasePool(Object& object, Function function, Arguments&&... arguments)
{
    const AutoreleasePool pool;
    (object.*function)(static_cast<Arguments&&>(arguments)...);
}
