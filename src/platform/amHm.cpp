/*
 * Has nothing to start or stop; init always returns 0.
 */
#include "platform/amHm.h"

int amHmInit()
{
    return 0;
}

void amHmExit()
{
}
