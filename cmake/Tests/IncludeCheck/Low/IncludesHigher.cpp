/*
 * Calls from Low up into High, which itself includes Low.
 */
#include "High/High.h"

int LowUsesHigh()
{
    return HighValue();
}
