// Bodies of the value types' constructors and operators.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Vector3_ctor)
{
    (void)method;
    self->x = x;
    self->y = y;
    self->z = z;
}

TV_BODY(KorvaEngine_Vector3_op_Addition)
{
    (void)method;
    return KorvaEngine_Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

TV_BODY(KorvaEngine_Vector3_op_Subtraction)
{
    (void)method;
    return KorvaEngine_Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
