/*
 * Uses High through its public header alone; the result is 4.
 */
#include "High/High.h"

int TopValue()
{
    return HighValue();
}
