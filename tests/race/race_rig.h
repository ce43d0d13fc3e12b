#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <algorithm>
#include <vector>

#include "carcore/grdcoll.h"
#include "datawriter/course.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sound_data.h"
#include "datawriter/stage_models.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_records.h"
#include "kelmor/car/car_object.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/sound_manager.h"
#include "kernel/system_sound.h"
#include "service/application.h"
#include "support/audio_capture.h"
#include "support/race_harness.h"
#include "support/saved_car_record.h"
#include "support/test_support.h"

namespace racerig {

// The race the running race sequence draws (the graphics frame's callback),
// or none.
inline clRace* currentRace()
{
    return clGraphics::isLive() ? dynamic_cast<clRace*>(clGraphics::getInstance().getCallback()) : nullptr;
}

// Ends the running sequence after its frame.
inline void stopSequence() { clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false); }

// An input device a test drives: analog values it sets and switches that go
// down for exactly the next frame.
class Pad : public clInputInterface {
public:
    float getAnalogAX() const override { return steer; }
    float getGameAnalogAX() const override { return game_steer_set ? game_steer : steer; }
    float getAnalogR() const override { return accel; }
    float getAnalogL() const override { return brake; }
    bool chkSW(tdSwitch m) const override { return (pressed & m) != 0; }
    tdSwitch getSW(tdSwitch m) const override { return pressed & m; }
    void exec() override
    {
        pressed = next;
        next = 0;
        if (on_frame) on_frame();
    }

    float steer = 0.0f, accel = 0.0f, brake = 0.0f;
    float game_steer = 0.0f;
    bool game_steer_set = false;
    tdSwitch pressed = 0;  // down this frame
    tdSwitch next = 0;     // down in the next frame
    std::function<void()> on_frame;
};

// The input device list with two pads in it.
inline void installPads(Pad** hpad0, Pad** hpad1)
{
    clInputDevice::create();
    clInputDevice& list = clInputDevice::getInstance();
    for (int i = 0; i < 2; ++i) {
        delete list.m_device_list[i];
        Pad* p = new Pad();
        list.m_device_list[i] = p;
        (i == 0 ? *hpad0 : *hpad1) = p;
    }
    list.m_numMaxDevices = 2;
}

struct RaceSetupParam {
    nsKelmorGameDef::emGameMode mode = nsKelmorGameDef::GAME_MODE_SINGLE;
    nsKelmorGameDef::emStageId stage = nsKelmorGameDef::STAGE_ID_GRAND_CANYON;
    nsKelmorGameDef::emPlayerId own = nsKelmorGameDef::PLAYER_ID_1;
    int computer_cars = -1;  // -1: as the mode races
    int play_member = 1;
    nsKelmorGameDef::emSubMode2P sub_mode = nsKelmorGameDef::SUBMODE_2P_NO;
    nsKelmorGameDef::emCarId car = nsKelmorGameDef::CAR_ID_Q2_A;
    int versus_entered = 0;
    // The sound singletons on the demo sound data and the loopback output,
    // made in start-up's order before the race service.
    bool sound = false;
};

// What a race needs around it, in a folder of its own holding the race and
// car scripts and the mileage models: the game state, the input pads and
// (unless a sequence makes it) the race service.
class World {
public:
    explicit World(const RaceSetupParam& hs, bool hservice = true)
    {
        std::string error;
        if (!raceharness::copyRaceScripts(m_dir.path(), &error) || !demodata::writeCarTuneScripts(m_dir.path(), &error) ||
            !raceharness::copyWritten("drive-models", demodata::writeDriveModels, m_dir.path(), &error) || !demodata::writeRaceTextures(m_dir.path(), &error)) {
            throw std::runtime_error("race world: " + error);
        }
        if (hs.sound) {
            if (!demodata::writeSoundData(m_dir.path(), &error)) {
                throw std::runtime_error("race world: " + error);
            }
            m_audio = std::make_unique<testsupport::LoopbackAudio>();
            clSoundManager::create(clSoundManager::HEAP_SIZE);
            clSystemSound::create();
            clRaceSoundLoader::create();
        }
        // The records as start-up makes them, from backup memory when the
        // baseboard is open; a play of this race is counted.
        if (!RecordsCreate()) {
            throw std::runtime_error("race world: the records could not be made");
        }
        clGameIo::create();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(hs.mode);
        io.setStageId(hs.stage);
        io.setActiveMachineId(hs.own);
        io.setPlayMember(hs.play_member);
        io.setTwoPlayerSubMode(hs.sub_mode);
        io.setCarId(hs.own, hs.car);
        if (hs.computer_cars >= 0) {
            io.setOtherCarMember(hs.computer_cars);
        }
        clBookkeeping& books = clBookkeeping::getInstance();
        books.startPlay(false);
        books.setStage(hs.stage);
        books.setMode(hs.mode);
        if (hs.mode == nsKelmorGameDef::GAME_MODE_VERSUS) {
            raceharness::enterMatch(hs.versus_entered);
        }
        installPads(&m_pad0, &m_pad1);
        // The route node lists are made once and kept; one made in another
        // test's folder would leave this race without routes.
        clDriveLoadNodeList::destroy();
        if (hservice) {
            clGroundColl::setGround(clGameIo::getStageParam(hs.stage)->m_grd_header, nullptr);
            if (!clRaceService::create(true)) {
                throw std::runtime_error("race world: the race service refused the stage");
            }
        }
    }
    ~World()
    {
        clRaceService::destroy();
        if (m_audio) {
            clRaceSoundLoader::destroy();
            clSystemSound::destroy();
            clSoundManager::destroy();
            m_audio.reset();
        }
        clDriveLoadNodeList::destroy();
        raceharness::leaveLink();
        clInputDevice::destroy();
        clGameIo::destroy();
        RecordsDestroy();
        nsGameReplay::GameReplayFinal();
        l_demo = false;
        l_initialize_race = false;
        l_initialize_count = 0;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    clGameRule& rule() { return clRaceService::getInstance().getGameRule(); }
    clRaceSound& sound() { return clRaceService::getInstance().getRaceSound(); }
    Pad& pad(int i) { return i == 0 ? *m_pad0 : *m_pad1; }
    const std::string& dir() const { return m_dir.path(); }
    // The loopback output when the world was made with sound.
    testsupport::LoopbackAudio* audio() { return m_audio.get(); }

private:
    testsupport::SavedCarRecord m_normal{nsCarData::CarStatusCarData};
    testsupport::SavedCarRecord m_boost{nsCarData::BoostCarStatusCarData};
    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
    std::unique_ptr<testsupport::LoopbackAudio> m_audio;
    Pad* m_pad0 = nullptr;
    Pad* m_pad1 = nullptr;
};

inline void carInput(const clCarObject& hcar, float* hs, float* ha, float* hb) { hcar.getInput_(hs, ha, hb); }

// A race to its goal in one lap (a race that needs only to finish): once
// the race service is made, the referee's count of gate crossings to the
// goal is cut to a lap's, and hdone set.
inline void oneLap(World& hw, bool* hdone)
{
    if (*hdone || !clRaceService::isLive()) return;
    clGameRule& r = hw.rule();
    r.m_lap_max = int(r.mimp_lap_line_list.size());
    r.m_true_lap_max = 1;
    *hdone = true;
}

// The demo course of stage hstage (0 to 3) from the source tree, built;
// false, with a failure added, when there is none.
inline bool loadStageCourse(int hstage, course::Course* hcourse, course::Built* hbuilt)
{
    static const char* const names[] = {"grd", "jun", "ice", "fac"};
    if (hstage < 0 || hstage > 3) {
        ADD_FAILURE() << "no course for stage " << hstage;
        return false;
    }
    const std::string path = std::string(KELMOR_SOURCE_DIR) + "/courses/" + names[hstage] + ".course";
    std::string error;
    if (!course::loadCourse(path, hcourse, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    *hbuilt = course::buildCourse(*hcourse);
    return true;
}

// The centre-line driver of a stage's course at the own car's wheel.
class CentreLineDriver {
public:
    explicit CentreLineDriver(int hstage) { m_ready = loadStageCourse(hstage, &m_course, &m_built); }
    // Keeps the distance hoffset(u) left (+) or right (-) of the centre line
    // where the nearest station is at u.
    void setOffset(std::function<float(float)> hoffset) { m_offset = std::move(hoffset); }
    // The car was set elsewhere: the next drive looks for its station anew.
    void relocate() { m_station = -1; }
    void drive(const clCarObject& hcar, Pad* hpad)
    {
        if (!m_ready) return;
        const clPlayerCar& p = *hcar.getCarLogic_();
        const float offset = m_offset && m_station >= 0 ? m_offset(m_built.stations[size_t(m_station)].u) : 0.0f;
        course::DriverInputs in =
            course::centreLineDriver(m_built, p.m_tns.x, p.m_tns.z, p.m_dir, p.m_speed, &m_station, offset);
        hpad->steer = in.steer;
        hpad->accel = in.accel;
        hpad->brake = in.brake;
    }

private:
    course::Course m_course;
    course::Built m_built;
    int m_station = 0;
    bool m_ready = false;
    std::function<float(float)> m_offset;
};

// Sets the own truck, standing after the count, on the road of course hc at
// centre-line place hu, hoffset left of the centre line, heading hheading
// (radians about the vertical, 0 along +z, growing to the left).
inline void placeTruckHeading(clCarObject& hcar, const course::Course& hc, const course::Built& hb, float hu,
                              float hoffset, float hheading)
{
    course::FragilePlace place{};
    place.u = hu;
    place.offset = hoffset;
    const course::FragilePosition at = course::fragilePosition(hb, place);
    clPlayerCar& p = *hcar.getCarLogic_();
    // The posture turned about the vertical to the heading (its z axis
    // points along the truck).
    clMatrix turn;
    turn.identity();
    turn.rotateAY(hheading - p.m_dir * float(M_PI) / 180.0f);
    clMatrix m = p.m_posture;
    m.mul(&turn);
    clVector3 to(at.x, at.y + p.m_tns.y - hc.grid.y, at.z);
    m.setTrans(&to);
    p.setPostureWithTranslate(&m);
}

// As above on stage hstage, heading straight for the place (haim_u,
// haim_offset): a run can start where its effect is instead of a long drive
// there.
inline void placeTruck(clCarObject& hcar, nsKelmorGameDef::emStageId hstage, float hu, float hoffset, float haim_u, float haim_offset)
{
    course::Course c;
    course::Built b;
    ASSERT_TRUE(loadStageCourse(hstage, &c, &b));
    course::FragilePlace place{};
    place.u = hu;
    place.offset = hoffset;
    const course::FragilePosition at = course::fragilePosition(b, place);
    place.u = haim_u;
    place.offset = haim_offset;
    const course::FragilePosition aim = course::fragilePosition(b, place);
    placeTruckHeading(hcar, c, b, hu, hoffset, std::atan2(aim.x - at.x, aim.z - at.z));
}

}  // namespace racerig
