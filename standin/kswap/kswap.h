#pragma once

// The platform's memory collection call: takes an amount, returns what it
// collected.
extern "C" int kswap_collect(unsigned int amount);
