#pragma once

#include <atomic>
#include <memory>

#include "base/singleton.h"
#include "service/application.h"

class clSpriteManager;
class clSpriteAnime;

// The notice shown while the seat returns to its rest after a race.
class clKelmorDeviceRecoverMotion : public teSingleton<clKelmorDeviceRecoverMotion>, public clFrameDevice {
public:
    static bool create();
    ~clKelmorDeviceRecoverMotion() override;

    // The seat's service step lowers the flag; the main thread raises it and
    // lowers it too (the title, the entry wait): every field it writes is
    // atomic. The draw time belongs to the main thread (draw, run).
    void setFlag(bool b);
    bool getFlag() const { return m_flag; }
    void draw();
    void run();
    void drawOverlay() override { draw(); }
    void runFrame() override { run(); }

private:
    clKelmorDeviceRecoverMotion();

    std::unique_ptr<clSpriteManager> m_sprite_manager;
    std::unique_ptr<clSpriteAnime> m_stop;
    std::unique_ptr<clSpriteAnime> m_move;
    std::atomic<bool> m_flag{false};
    std::atomic<int> m_disp{-1};
    std::atomic<int> m_main_loop_wait{0};
    std::atomic<int> m_safty_wait{90};
    int m_draw_time = 90;
};
