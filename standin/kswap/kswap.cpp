#include "standin/kswap/kswap.h"

// No cache to reclaim on a development machine.
extern "C" int kswap_collect(unsigned int)
{
    return 0;
}
