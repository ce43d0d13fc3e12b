#pragma once

#include "base/game_def-kelmor.h"
#include "kelmor/menu/wakeup_loading.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "base/seqs.h"

class clRace;

// Start-up drives one automatic race on each stage behind the "NOW
// INITIALIZING" gauge, so every stage's scene has been built, run and drawn
// once before the first game. Returns SEQ_ID_EXIT, or SEQ_ID_TEST_MODE when
// the test switch cut it short.
emSeqId AllTestDrive();

// The watcher beside one drive: paces the drive as fast as the machine
// allows, moves the gauge, and ends the drive after 3000 frames.
class clTestDriveThread : public clFiber, public clGraphics::clCallback {
public:
    static constexpr int FRAME_MAX = 3000;
    static constexpr int SYNC_INTERVAL = 180;

    // The car driven on each stage, and the stage's place in the drive order.
    static const nsKelmorGameDef::emCarId car_id_list[nsKelmorGameDef::STAGE_ID_TERMINAL];
    static const int stage_change_list[nsKelmorGameDef::STAGE_ID_TERMINAL];

    clTestDriveThread();
    ~clTestDriveThread() override;
    clTestDriveThread(const clTestDriveThread&) = delete;
    clTestDriveThread& operator=(const clTestDriveThread&) = delete;

    void* run(void* hrace) override;
    void draw() override;

    float m_rate = 0.0f;
    clGraphics::clCallback* m_last_callback = nullptr;
    clWakeupLoading m_loading;

private:
    // The drive's fiber slot: its object is gone once the slot is reaped.
    clFiberControl* m_race_slot = nullptr;
    bool raceEnded_() const;
};
