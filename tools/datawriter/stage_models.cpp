#include "datawriter/stage_models.h"

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"

namespace demodata {

bool writeRaceTextures(const std::string& dir, std::string* error)
{
    // Red and clear squares: a marker that reads as one on any ground.
    return writeFile(dir + "/data-kelmor/console/navi/target_maker.dds", checkerDds(32, 0xff2020ffu, 0x00000000u),
                     error);
}

}  // namespace demodata
