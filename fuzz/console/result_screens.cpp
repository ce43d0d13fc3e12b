// Every result screen fed arbitrary goal data, landing histories, takedown
// logs, ids and presses: nothing reads outside a table, and every screen
// closes once the presses (and the linked cabinets' sync) keep coming.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console_fuzz.h"
#include "kelmor/console/race_result_single.h"
#include "kelmor/console/race_result_single_2handle.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/console/race_result_vs_2handle.h"
#include "kelmor/console/ta_race_result.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"

using namespace nsKelmorGameDef;

namespace {

using consolefuzz::Bytes;

void setUp()
{
    consolefuzz::setUpOnce("result");
}

template <class S, class Press>
void drive(S& s, Bytes& in, Press press)
{
    // Presses from the input, then one every frame until the screen closes.
    for (int f = 0; f < 20000 && !s.getCloseFlg(); ++f) {
        const uint8_t b = in.n > 0 ? in.u8() : 0xFF;
        if (b & 1) {
            press(s);
        }
        s.update();
        s.draw();
    }
    if (!s.getCloseFlg()) {
        std::fprintf(stderr, "result fuzz: a screen never closed\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    Bytes in{data, size};
    const int kind = in.u8() % 5;
    clGameIo::destroy();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(kind == 2 ? GAME_MODE_TIMEATTACK : (kind >= 3 ? GAME_MODE_VERSUS : GAME_MODE_SINGLE));
    io.setStageId(emStageId(in.u8() % 4));
    io.setPlayMember(1 + in.u8() % 2);
    io.setTwoPlayerSubMode(emSubMode2P(int(in.u8() % 3) - 1));
    // Ids stay values of their enumerations; the screens hold them to their tables.
    io.setActiveMachineId(emPlayerId(int(in.u8() % 25) - 1));
    for (int p = 0; p < 4; ++p) {
        io.setCarId(emPlayerId(p), emCarId(in.u8() % CAR_ID_TERMINAL));
    }
    clRaceService::destroy();
    if (!clRaceService::create(true)) {
        return 0;
    }
    for (auto& car : clRaceService::getInstance().getGameRule().mimp_car_list) {
        for (auto& w : car.m_solo_work) {
            w.m_point = in.i32();
            w.m_num_playercar_takedown = in.i32();
            w.m_num_othercar_takedown = int(in.u8()) - 8;
            for (auto& t : w.m_takedown_log) {
                t = emPlayerId(int(in.u8() % 25) - 1);
            }
        }
    }
    cRaceLandData land;
    for (int i = in.u8() % 40; i > 0; --i) {
        const uint8_t b = in.u8();
        const bool left = b & 4;
        switch (b & 3) {
        case 0: land.addGood(left); break;
        case 1: land.addExcellent(left); break;
        case 2: land.addFantastic(left); break;
        default: land.addAmazing(left); break;
        }
    }
    const cRaceLandData* land_data = (in.u8() & 1) ? &land : nullptr;
    const bool goal = in.u8() & 1;
    // The race always knows the place when it hands the data over: a screen
    // waits for one (1 and up; 100 and up have no position pictures).
    const int early_rank = int(in.u8()) - 8;
    const int rank = 1 + in.u8() % 120;
    const float time = in.f32();
    const int point = in.i32();
    // No window here: without a batcher the screens still drive every
    // animation and attached icon, and drop their entries.
    clSpriteManager* const sprites = nullptr;
    switch (kind) {
    case 0: {
        clRaceResult_Single s(sprites, io.getStageId());
        s.GoalRankDraw(early_rank);
        s.setGoalData(goal, rank, time, point, 0, 0, 0, land_data, in.i32());
        // The teamwork panel ends when its bytes say so, or at last.
        drive(s, in, [](clRaceResult_Single& r) {
            r.setGoalClose();
            r._pChemistry->_bEnd = true;
        });
        break;
    }
    case 1: {
        clRaceResult_Single_2Handle s(sprites, io.getStageId());
        s.setGoalData(goal, rank, time, point, 0, 0, 0, land_data);
        drive(s, in, [](clRaceResult_Single_2Handle& r) { r.setGoalClose(); });
        break;
    }
    case 2: {
        clTARaceResult s(sprites, io.getStageId());
        float laps[9];
        for (float& l : laps) {
            l = in.f32();
        }
        const int lap_num = int(in.u8() % 14) - 2;
        s.SetTAGoalData(io.getStageId(), lap_num, int(in.u8() % 12), 0, time, laps, in.i32(), -1, point, land_data);
        for (int f = 0; f < 20000 && s.GetRaceStatus() != 7; ++f) {
            if (in.n == 0 || (in.u8() & 1)) {
                s.SetCloseTAGoal();
            }
            s.update();
            s.draw();
        }
        if (s.GetRaceStatus() != 7) {
            std::abort();
        }
        break;
    }
    case 3: {
        clRaceResult_VS s(sprites, io.getStageId());
        s.GoalRankDraw(early_rank);
        s.setGoalData(goal, rank, time, point, 0, 0, 0, land_data, in.i32());
        drive(s, in, [](clRaceResult_VS& r) {
            r._pChemistry->_bEnd = true;
            if (r.isWaitSync()) {
                r.setSyncFlag();
            }
        });
        break;
    }
    default: {
        clRaceResult_VS_2Handle s(sprites, io.getStageId());
        s.setGoalData(goal, rank, time, point, 0, 0, 0, land_data);
        s.GoalRankDraw(1 + in.u8() % 120);
        drive(s, in, [](clRaceResult_VS_2Handle& r) {
            if (r.isWaitSync()) {
                r.setSyncFlag();
            }
        });
        break;
    }
    }
    clRaceService::destroy();
    return 0;
}
