#include "support/race_load.h"

#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/seq_tips.h"
#include "kernel/input_device.h"

namespace testsupport {

namespace {

// The start switch, always newly down: the tips screen ends at the first
// frame it listens to it. The device it stands in for still runs each frame,
// so a test's per-frame hook on it goes on.
class StartDown : public clInputInterface {
public:
    explicit StartDown(clInputInterface* hkept) : m_kept(hkept) {}
    bool chkOnSW(tdSwitch hmask) const override { return (hmask & 0x400) != 0; }
    void exec() override
    {
        if (m_kept != nullptr) {
            m_kept->exec();
        }
    }

private:
    clInputInterface* m_kept;
};

}  // namespace

RaceLoad::RaceLoad() : m_made_effects(!clEffectManager::isLive())
{
    const bool made_list = !clInputDevice::isLive();
    if (made_list) {
        clInputDevice::create();
    }
    clInputDevice& list = clInputDevice::getInstance();
    clInputInterface* const kept = list.m_device_list[0];
    StartDown start(kept);
    const int kept_num = list.m_numMaxDevices;
    list.m_device_list[0] = &start;
    list.m_numMaxDevices = kept_num < 1 ? 1 : kept_num;
    // A cabinet without a motion seat: there the switch ends the wait, where
    // a seat would have the screen show every page first.
    int* const motion = clBackup::isLive() ? &clBackup::getInstance().getHardSetting().m_motion_level : nullptr;
    const int kept_motion = motion != nullptr ? *motion : 0;
    if (motion != nullptr) {
        *motion = 0;
    }
    m_id = SeqAllTips();
    if (motion != nullptr) {
        *motion = kept_motion;
    }
    list.m_device_list[0] = kept;
    list.m_numMaxDevices = kept_num;
    if (made_list) {
        clInputDevice::destroy();
    }
}

RaceLoad::~RaceLoad()
{
    racedestroy();
    nsGameRace::GroundBumpFinalize();
    if (m_made_effects) {
        clEffectManager::destroy();
    }
}

}  // namespace testsupport
