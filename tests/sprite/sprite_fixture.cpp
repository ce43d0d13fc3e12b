#include "sprite_fixture.h"

namespace spritetest {

std::string baseName(const char* path)
{
    std::string s = path;
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace spritetest
