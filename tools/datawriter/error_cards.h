#pragma once

// What the error display's message cards say: the kind and the number, and
// under them the message of the error table ("ERROR 11\nJVS I/O BOARD IS
// NOT ..."); null for any other image.
namespace demodata {

const char* errorCardLabel(int global_id);

}  // namespace demodata
