/*
 * Adds LowValue's 1 to the internal header's 3, giving 4.
 */
#include "High/High.h"
#include "High/Internal/Secret.h"

int HighValue()
{
    return LowValue() + SecretValue();
}
