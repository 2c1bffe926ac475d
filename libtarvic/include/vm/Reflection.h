#pragma once

// Reflection objects as converted code asks for them (attribute generators
// need the type objects of typeof arguments).

struct TarvicObject;
struct TarvicType;

namespace tarvic::vm
{
class Reflection
{
public:
    static TarvicObject* GetTypeObject(const TarvicType* type);
};
} // namespace tarvic::vm
