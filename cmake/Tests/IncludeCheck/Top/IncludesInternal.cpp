/*
 * Reaches High's Internal header from Top, bypassing High's public one.
 */
#include "High/Internal/Secret.h"

int TopSecret()
{
    return SecretValue();
}
