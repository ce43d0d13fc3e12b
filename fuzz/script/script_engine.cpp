// Feeds arbitrary text to the script compiler and runs what compiles, and
// feeds the same bytes to the precompiled-form reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/sq_api.h"
#include "script/sq_nuc.h"
#include "script/sq_vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<sqs::Token> tokens;
    std::string error;
    bool precompiled = sqs::readPrecompiled(text, "fuzz.nuc", &tokens, &error);

    HSQUIRRELVM v = sq_open(1024);
    if (precompiled) {
        // A well-formed token stream may still be any sequence of tokens.
        sqs::Value closure;
        sqs::compileTokens(*v, tokens, "fuzz.nuc", &closure, &error);
    }
    sq_setoperationlimit(v, 20000);
    sq_setmemorylimit(v, 64u * 1024 * 1024);
    sq_pushroottable(v);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, text.data(), static_cast<SQInteger>(text.size()), "fuzz.nut", SQFalse))) {
        sq_push(v, -2);
        sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_close(v);
    return 0;
}
