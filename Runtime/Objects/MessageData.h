#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

struct ClassRecord;
struct ScriptingObject;

// The argument of one message: its class (null for none), an 8-byte value (an int,
// a float, a bool or an object pointer, by class) and, for the pseudo-type
// MonoObject, a managed object reference.
struct MessageData
{
    const ClassRecord* parameterClass = nullptr;
    uint64_t data = 0;
    ScriptingObject* scriptingObject = nullptr;

    template <class T> void SetData(T value, const ClassRecord* type)
    {
        static_assert(sizeof(T) <= sizeof(data) && std::is_trivially_copyable_v<T>, "the value fits the 8-byte slot");
        data = 0;
        std::memcpy(&data, &value, sizeof(T));
        parameterClass = type;
    }

    template <class T> T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(data) && std::is_trivially_copyable_v<T>, "the value fits the 8-byte slot");
        T value;
        std::memcpy(&value, &data, sizeof(T));
        return value;
    }
};
