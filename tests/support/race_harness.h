#pragma once

#include <memory>
#include <string>

#include "kelmor/car/car_drive_log.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "support/drive_harness.h"
#include "support/test_support.h"

// A headless race, standing in for the race sequence and the race fiber: the
// game state for a mode, stage and member count, the race service with its
// referee, and cars stepped in the race frame's order, each writing its
// referee record before the referee's frame. The drive harness's trucks are
// the cars: the player truck in this cabinet's slot, computer trucks in
// slots 4 upward, all on their grid places.
namespace raceharness {

struct Setup {
    int stage = nsKelmorGameDef::STAGE_ID_GRAND_CANYON;
    nsKelmorGameDef::emGameMode mode = nsKelmorGameDef::GAME_MODE_SINGLE;
    int play_member = 1;
    int computer_cars = -1;  // -1: as many as the mode races with
    int versus_players = 0;  // cabinets entered in a versus match
};

class RaceHarness {
public:
    explicit RaceHarness(const Setup& hsetup);
    ~RaceHarness();
    RaceHarness(const RaceHarness&) = delete;
    RaceHarness& operator=(const RaceHarness&) = delete;

    clGameRule& rule();
    driveharness::DriveHarness& drive() { return *m_drive; }
    nsKelmorGameDef::emPlayerId ownSlot() const { return m_own; }
    int frames() const { return m_frames; }

    // One race frame: every car steps and writes its record, then the
    // referee's frame with the clock running or held.
    void frame(bool htime_dec);
    void run(int hframes, bool htime_dec);
    // The same with the player truck on these inputs (a replay).
    void frameWith(const driveharness::Inputs& hinputs, bool htime_dec);
    // The own car's drive-log record of the last frame, as the race fills it.
    stDriveLogFrameData_ driveLogRecord() const;

private:
    void writeRecords();

    testsupport::TempDir m_dir;
    // The race reads its scripts by names relative to the working folder.
    testsupport::WorkingFolder m_in{m_dir.path()};
    std::unique_ptr<driveharness::DriveHarness> m_drive;
    nsKelmorGameDef::emPlayerId m_own = nsKelmorGameDef::PLAYER_ID_1;
    int m_frames = 0;
    driveharness::Inputs m_inputs = {0.0f, 0.0f, 0.0f};
};

// A fresh game state for a race of hmode on hstage with hmembers players,
// with no race service yet: what a test sets before it makes the service.
clGameIo& freshGame(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage, int hmembers);

// The own car through every gate of the race in hgate seconds a gate, the
// race at its goal: an outcome set at once instead of a drive.
void finishGates(clGameRule& hrule, nsKelmorGameDef::emPlayerId hown, float hgate);

// Makes (or reuses) the link's singleton with the first hentered cabinets
// entered in the match.
void enterMatch(int hentered);
void leaveLink();

// What one of the demo writer's functions writes under a folder, written
// once for each build of the test program into the build folder (under a
// lock, as hname) and copied from there into hdir: some take seconds under
// the sanitizers, and test after test needs them.
typedef bool (*Writer)(const std::string& hdir, std::string* herror);
bool copyWritten(const std::string& hname, const Writer& hwrite, const std::string& hdir, std::string* herror);
// The race scripts (demodata::writeRaceScripts): their view data is the slow part.
bool copyRaceScripts(const std::string& hdir, std::string* herror);

}  // namespace raceharness
