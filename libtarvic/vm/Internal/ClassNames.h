#pragma once

// A class's name for messages: the namespace, then the declaring types and the
// class joined by the separator. Generic arguments are not written.

#include <string>

#include "libtarvic/include/vm/ClassRecords.h"

namespace tarvic::vm
{
inline void AppendClassName(std::string& out, const TarvicClass* klass, char nestingSeparator)
{
    if (klass->declaringType != nullptr)
    {
        AppendClassName(out, klass->declaringType, nestingSeparator);
        out += nestingSeparator;
    }
    else if (klass->namespaze != nullptr && klass->namespaze[0] != '\0')
    {
        out += klass->namespaze;
        out += '.';
    }
    out += klass->name;
}
} // namespace tarvic::vm
