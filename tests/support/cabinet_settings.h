#pragma once

#include <cstdint>

// The operator's credit and network settings, stored in the platform's
// backup before the cabinet starts (the stand-in's default service type,
// individual, is itself an error); hcost, when given, the first two credit
// costs. False when the platform's stores could not be opened or written.
bool StoreCabinetSettings(int hservice_type, uint32_t hnetwork_type, const int* hcost = nullptr);
