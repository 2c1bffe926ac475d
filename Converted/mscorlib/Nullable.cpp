// Hand-written bodies of Nullable<T>: the value, then the has-value byte.

#include "tarvic-program.h"

namespace
{
template <typename N, typename T> void Construct(N* self, T value)
{
    self->value = value;
    self->has_value = true;
}

template <typename N> auto ValueOf(const N* self)
{
    if (!self->has_value)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("Nullable object must have a value."));
    return self->value;
}
} // namespace

TV_BODY(System_Nullable_System_Int32_ctor)
{
    (void)method;
    Construct(self, value);
}

TV_BODY(System_Nullable_System_Int32_get_HasValue)
{
    (void)method;
    return self->has_value;
}

TV_BODY(System_Nullable_System_Int32_get_Value)
{
    (void)method;
    return ValueOf(self);
}

// The value bytes of a Nullable without a value may be stale (unboxing null
// leaves them), so the default is made, not read.
TV_BODY(System_Nullable_System_Int32_GetValueOrDefault)
{
    (void)method;
    return self->has_value ? self->value : decltype(self->value){};
}

TV_BODY(System_Nullable_System_Boolean_ctor)
{
    (void)method;
    Construct(self, value);
}

TV_BODY(System_Nullable_System_Boolean_get_HasValue)
{
    (void)method;
    return self->has_value;
}

TV_BODY(System_Nullable_System_Boolean_get_Value)
{
    (void)method;
    return ValueOf(self);
}

TV_BODY(System_Nullable_System_Boolean_GetValueOrDefault)
{
    (void)method;
    return self->has_value ? self->value : decltype(self->value){};
}
