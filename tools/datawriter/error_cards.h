#pragma once

// What the error display's message cards say: the kind and the number
// ("ERROR 11", "CAUTION 1021"); null for any other image.
namespace demodata {

const char* errorCardLabel(int global_id);

}  // namespace demodata
