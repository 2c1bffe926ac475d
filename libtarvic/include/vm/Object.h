#pragma once

// Object allocation and boxing as converted code calls them.

struct TarvicClass;
struct TarvicObject;

namespace tarvic::vm
{
class Object
{
public:
    static TarvicObject* New(TarvicClass* klass);
    static TarvicObject* Box(TarvicClass* klass, void* value);
};
} // namespace tarvic::vm
