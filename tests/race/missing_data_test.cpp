// A race on a demo tree with one file taken away: each missing file is named
// on standard error once, and the race goes on without it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/race/seq_race.h"
#include "race/race_scene_picture.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

class RaceMissingData : public racepicture::RaceScenePicture {};

// Lines of htext that hold hname.
int linesNaming(const std::string& htext, const std::string& hname)
{
    std::istringstream in(htext);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        n += line.find(hname) != std::string::npos ? 1 : 0;
    }
    return n;
}

struct MissingFile {
    const char* file;  // under the demo tree
    const char* what;  // what the message says besides the name
};

const MissingFile kMissingFiles[] = {
    {"data-kelmor/stage_1/dirt.dds", "cannot be read"},
    {"data-kelmor/stage_1/ground.dds", "cannot be read"},
    {"data-kelmor/stage_1/sky.dds", "cannot be read"},
    {"data-kelmor/console/navi/target_maker.dds", "cannot be read"},
    {"data-kelmor/car_data2/Q1_OC/Q1_OC03/Q1OC_03_Q1_OC03_col.dds", "cannot be read"},
    {"data-kelmor/stage_1/grd_road.lno", "cannot read the model"},
    {"data-kelmor/stage_1/grd_sky.lno", "cannot read the model"},
    {"data-kelmor/stage_1/grd_bkg.lna", "every part is drawn everywhere"},
    {"data-global/nnstdshader/nnstdshader.frag", "cannot be read"},
};

class RaceMissingFile : public RaceMissingData, public ::testing::WithParamInterface<MissingFile> {};

// Each kind of texture, each kind of model, the node names and the shader.
TEST_P(RaceMissingFile, IsNamedOnceAndTheRaceGoesOn)
{
    const MissingFile& c = GetParam();
    RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 1;  // car 6 of the table
    World w(s, true);
    writeData(w, true);
    ASSERT_TRUE(std::filesystem::remove(w.dir() + "/" + c.file));
    int frames = 0;
    racepicture::scissorFrames(true);
    testing::internal::CaptureStderr();
    run(w, SeqSingleRace, [&](clRace&, int hframe) {
        frames = hframe;
        return hframe < 10;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    racepicture::scissorFrames(false);
    EXPECT_EQ(frames, 10) << "the race goes on";
    EXPECT_EQ(linesNaming(said, c.file), 1) << said;
    EXPECT_NE(said.find(c.what), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Files, RaceMissingFile, ::testing::ValuesIn(kMissingFiles),
                         [](const ::testing::TestParamInfo<MissingFile>& hinfo) {
                             std::string name = hinfo.param.file;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The ground's shake is read when a replay loads its stage.
TEST_F(RaceMissingData, AMissingBumpScriptIsNamed)
{
    RaceSetupParam s;
    World w(s, false);
    std::filesystem::remove(w.dir() + "/data-kelmor/ground_bump/ground_bump_stage_1.nut");
    testing::internal::CaptureStderr();
    nsGameRace::GroundBumpInitialize(nsGameRace::enGROUND_ATTRIBUTE_STAGE_TOP);
    const std::string said = testing::internal::GetCapturedStderr();
    nsGameRace::GroundBumpFinalize();
    EXPECT_EQ(linesNaming(said, "data-kelmor/ground_bump/ground_bump_stage_1.nut"), 1) << said;
    EXPECT_EQ(nsGameRace::GroundBumpGenerator(0x1), 0.0f) << "no shake without its script";
}

}  // namespace
