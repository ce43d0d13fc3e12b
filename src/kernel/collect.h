#pragma once

#include "standin/kswap/kswap.h"

// Asks the platform to reclaim cache memory.
class COLLECT {
public:
    virtual ~COLLECT() {}
    int CollectDirect(unsigned int pageSize) { return kswap_collect(pageSize); }
};
