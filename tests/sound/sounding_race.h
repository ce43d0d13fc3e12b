#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "cars/actor_race.h"
#include "datawriter/sound_data.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/sound_manager.h"
#include "standin/audio/adx.h"

namespace soundtest {

// A race on a real stage heard through the audio kit: the player truck as
// the actor tests race it, sounding through the race sound on the demo sound
// data. The kit's output is chosen before it is made.
class SoundingRace {
public:
    explicit SoundingRace(nsKelmorGameDef::emStageId hstage)
    {
        m_race = std::make_unique<actorrace::ActorRace>(hstage, 0);
        // The race works in its harness's folder: the sound data goes there,
        // beside its scripts.
        std::string error;
        if (!demodata::writeSoundData(std::filesystem::current_path().string(), &error)) {
            throw std::runtime_error("sounding race: " + error);
        }
        clSoundManager::create(clSoundManager::HEAP_SIZE);
        clRaceSoundLoader::create();
        // The race's sound made anew on the sound now there, as the race
        // service makes one for each race.
        std::unique_ptr<clRaceSound>& sound = clRaceService::getInstance().m_race_sound;
        sound.reset();
        sound.reset(new clRaceSound(nsKelmorGameDef::GAME_MODE_SINGLE, hstage, nsKelmorGameDef::PLAYER_ID_1, true));
        // The cabinet's own truck: the race hears the world from its camera.
        m_race->add(nsKelmorGameDef::PLAYER_ID_1).setFocusFlag_(true);
    }
    ~SoundingRace()
    {
        m_race.reset();
        clRaceSoundLoader::destroy();
        clSoundManager::destroy();
    }
    SoundingRace(const SoundingRace&) = delete;
    SoundingRace& operator=(const SoundingRace&) = delete;

    actorrace::ActorRace& race() { return *m_race; }
    clCarObject& truck() { return m_race->car(0); }
    clRaceSound& sound() { return m_race->sound(); }

    // One frame as the race runs it: the truck on hin, the race sound, then
    // the sound managers and the kit.
    void frame(const actorrace::In& hin)
    {
        m_race->frame(hin);
        sound().updateBGM();
        sound().update();
        clSoundManager::getInstance().getSEManager().update();
        ADXM_ExecMain();
    }

private:
    std::unique_ptr<actorrace::ActorRace> m_race;
};

}  // namespace soundtest
