// Writes the demo data tree into the folder given.
#include <cstdio>
#include <string>

#include "datawriter/demo_tree.h"

// Takes exactly one argument, the target folder; a wrong count exits 2, and a failed write prints
// the writer's error and exits 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmor-data <folder>\n");
        return 2;
    }
    std::string error;
    if (!demodata::writeDemoTree(argv[1], &error)) {
        std::fprintf(stderr, "kelmor-data: %s\n", error.c_str());
        return 1;
    }
    std::printf("kelmor-data: demo data tree written to %s\n", argv[1]);
    return 0;
}
