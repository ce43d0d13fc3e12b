#pragma once

// The platform's memory collection call: takes an amount, returns what it
// collected.
extern "C" int kswap_collect(unsigned int amount);

// Asks the platform to reclaim cache memory.
class COLLECT {
public:
    virtual ~COLLECT() {}
    int CollectDirect(unsigned int pageSize) { return kswap_collect(pageSize); }
};
