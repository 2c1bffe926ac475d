/*
 * Returns the constant 1 that HighValue adds to SecretValue's 3.
 */
#include "Low/Low.h"

int LowValue()
{
    return 1;
}
