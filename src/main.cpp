#include <cstdio>
#include <cstring>

// Start-up, the frame loop and the game flow are still to come: for now the
// program only reads its one option.
int main(int argc, char** argv)
{
    const char* option = (argc > 1) ? argv[1] : "";
    std::printf("kelmor: option \"%s\"\n", option);
    std::printf("kelmor: start-up and the game flow are not built yet\n");
    return 0;
}
