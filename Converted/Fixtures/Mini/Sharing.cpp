// Bodies of the value-type instances that others share.

#include "tarvic-program.h"

TV_BODY(Mini_Util_Echo_Byte)
{
    (void)method;
    return value;
}

TV_BODY(Mini_Util_Echo_UInt16)
{
    (void)method;
    return value;
}
