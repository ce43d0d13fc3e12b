#pragma once

#include <memory>

#include "kernel/se_manager.h"
#include "base/singleton.h"
#include "kernel/stream_manager.h"

// The sound singleton: owns the sound-effect and the stream manager. Start-up
// creates it before every other singleton.
class clSoundManager : public teSingleton<clSoundManager> {
public:
    // Start-up passes 48 MiB.
    enum : long { HEAP_SIZE = 48L * 1024 * 1024 };

    static bool create(long heap_size);

    explicit clSoundManager(long heap_size);
    ~clSoundManager() override;

    clSEManager& getSEManager() { return *m_se_manager; }
    clStreamManager& getStreamManager() { return *m_stream_manager; }

    bool b_init;

private:
    std::unique_ptr<clSEManager> m_se_manager;
    std::unique_ptr<clStreamManager> m_stream_manager;
};
