#pragma once

// Class lookups as converted code calls them.

struct TarvicClass;
struct TarvicType;

namespace tarvic::vm
{
class Class
{
public:
    static TarvicClass* FromType(const TarvicType* type);
    // The class's block of normal static fields (after its set-up).
    static void* GetStaticFieldData(TarvicClass* klass);
};
} // namespace tarvic::vm
