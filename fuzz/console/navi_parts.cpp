// The map, the rival and breakable-object navigation, the banners, the
// team-play gauges and the win count fed arbitrary link values (cabinet
// colours, car ids, ranks, goal cabinets, wins), car places and icon lists,
// as a damaged link or race state would: no crash, no read out of range.
// The first byte picks the mode; then each call takes one byte and a value.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "console_fuzz.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/console/race_console_driver_change.h"
#include "kelmor/console/race_console_fragile_navi.h"
#include "kelmor/console/race_console_loss_time.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_rival_navi.h"
#include "kelmor/console/race_console_takedown.h"
#include "kelmor/console/race_console_unison_mode.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/console/race_console_you_lose.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"

using namespace nsKelmorGameDef;

namespace {

using consolefuzz::Bytes;

void setUp()
{
    if (!consolefuzz::setUpOnce("navi")) {
        clFragileManager::create();
    }
}

// A link value stored as the link would, whether or not it names an enumerator.
template <class E>
void setRaw(E& hfield, int hvalue)
{
    std::underlying_type_t<E> v = std::underlying_type_t<E>(hvalue);
    std::memcpy(&hfield, &v, sizeof v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    Bytes in{data, size};
    const uint8_t head = in.u8();
    const emGameMode mode = emGameMode(head % 3);
    clRaceService::destroy();
    clGameIo::destroy();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(mode);
    io.setStageId(emStageId((head >> 2) % 4));
    io.setPlayMember(2);
    io.setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
    io.setMirrorMode((head & 0x40) != 0);
    io.setMirrorModeStartFlip((head & 0x80) != 0);
    for (int i = 0; i < 4; ++i) setRaw(io.m_cabinet_color[i], int(in.u8()) - 2);
    if (!clRaceService::create(true)) {
        return 0;
    }
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    // No GL here: the parts enter nothing (a batcher needs its buffer objects).
    clSpriteManager* const sm = nullptr;
    const emPlayerId own = emPlayerId(in.u8() % 4);
    io.setActiveMachineId(own);
    clRaceConsoleMap map(sm, mode, own, io.getStageId());
    clRaceConsoleRivalNavi navi(sm, own, mode);
    clRaceConsoleFragileNavi fragile(sm);
    clRaceConsoleLossTime loss(sm);
    clRaceConsoleYouLose lose(sm);
    clRaceConsoleTakeDown takedown(sm, mode);
    clRaceConsoleWinNum hud(sm, 0), result(sm, 1);
    clRaceConsoleUnisonMode unison(sm);
    clRaceConsoleDriverChange change(sm);
    stFragileIconPositions& icons = clFragileManager::getInstance().m_icon_position_list;
    for (int step = 0; step < 400 && in.n > 0; ++step) {
        const uint8_t op = in.u8();
        const int id = in.u8() % PLAYER_ALL_ID_TERMINAL;
        clGameRule::clCarWork& car = rule.mimp_car_list[id];
        switch (op % 16) {
        case 0: {
            const clVector3 pos(in.f32(), in.f32(), in.f32());
            map.setPosition(emPlayerId(id), pos);
            navi.setPosition(emPlayerId(id), pos);
            fragile.setPlayerPosition(pos);
            break;
        }
        case 1: car.m_rank = in.i32(); break;
        case 2: car.m_players_rank = in.i32(); break;
        case 3: {
            const uint8_t f = in.u8();
            car.m_ghost = f & 1;
            car.m_boost_now = f & 2;
            car.m_crash = f & 4;
            car.m_used = f & 8;
            break;
        }
        case 4: setRaw(io.m_cabinet_color[id % 4], in.i32()); break;
        case 5: setRaw(io.m_car_id[id % 4], in.i32()); break;
        // Any id the player id type can hold, in range or not.
        case 6: loss.startLossTime(in.u8() & 1, emPlayerId(int(in.u8() % 64) - 32)); break;
        case 7: loss.addGoalPlayer(emPlayerId(int(in.u8() % 64) - 32)); break;
        case 8: {
            const int n = in.u8() % 80;
            icons._vParam.resize(size_t(n));
            icons._nNum = in.i32();
            for (auto& p : icons._vParam) p.m_object_frame = in.f32();
            break;
        }
        case 9: hud.setWinNum(in.i32(), in.u8() & 1); break;
        case 10: result.setWinNum(in.i32(), in.u8() & 1); break;
        case 11:
            setRaw(rule.m_driver_change_factor, in.i32());
            rule.m_bDriverChangeFrame = true;
            rule.m_current_player = in.i32();
            break;
        case 12: unison.setSpeedKM(in.i32()); unison.setCountDownFlag(in.u8() & 1); break;
        case 13: lose.setYouLose(); takedown.startTakeDown(); break;
        case 14: navi.setCameraPosition(in.f32(), in.f32(), in.f32()); navi.setStartFlag(in.u8() & 1); break;
        default: rule.m_unison_star_num = in.i32(); break;
        }
        map.update();
        navi.update();
        navi.draw_model();
        fragile.update();
        fragile.draw();
        loss.update();
        lose.update();
        takedown.update();
        hud.update();
        result.update();
        unison.update();
        change.update();
        map.draw();
        navi.draw();
        loss.draw();
        lose.draw();
        takedown.draw();
        hud.draw();
        result.draw();
        unison.draw();
        change.draw();
    }
    return 0;
}
