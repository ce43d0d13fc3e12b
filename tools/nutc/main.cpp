// Precompiles configuration scripts: nutc script.nut [out.nuc]. Without an
// output name the last character of the input name becomes 'c', the name the
// program looks for beside the script.
#include <cstdio>
#include <string>

#include "script/sq_nuc.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: nutc <script.nut> [<out.nuc>]\n");
        return 2;
    }
    std::string in = argv[1];
    std::string out = argc == 3 ? argv[2] : in;
    if (argc == 2) {
        if (out.empty()) {
            std::fprintf(stderr, "nutc: empty script name\n");
            return 2;
        }
        out.back() = 'c';
        if (out == in) {
            std::fprintf(stderr, "nutc: %s would overwrite itself; give an output name\n", in.c_str());
            return 2;
        }
    }
    std::string error;
    if (!sqs::precompileFile(in, out, &error)) {
        std::fprintf(stderr, "nutc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
