#pragma once

#include <cstdint>

#include "base/conf.h"
#include "base/clock.h"
#include "base/singleton.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/view.h"

class clFader;
class clNNSystem;
class clSpriteManager;

struct clGraphicParam {
    clGraphicParam() : m_width(nsConf::SCREEN_XSIZE), m_height(nsConf::SCREEN_YSIZE), m_frame_count(60), m_sync(true) {}
    clGraphicParam(int width, int height, int frame_count, bool sync)
        : m_width(width), m_height(height), m_frame_count(frame_count), m_sync(sync)
    {
    }
    int m_width;
    int m_height;
    int m_frame_count;
    bool m_sync;
};

// The graphics frame: the window, the graphics library's set-up, the draw
// callback of the running sequence, the stack of sixteen views, the shared
// sprite batcher, the fader and frame pacing. Main thread only: fibers record
// state (views, sprites) that the main thread turns into GL when it draws.
class clGraphics : public teSingleton<clGraphics> {
public:
    enum emSpritePrw {
        SPRITE_PRW_0 = 0,  // the shared batcher of 1024 sprites
        SPRITE_PRW_1 = 1,
        SPRITE_PRW_TERMINAL = 2,
    };
    static const int SPRITE_PACKET_MAX = 1024;
    static const int VIEW_STACK_MAX = 16;

    class clCallback {
    public:
        virtual ~clCallback() {}
        virtual void begin() {}
        virtual void draw() {}
        virtual void end() {}
    };

    // Pacing reads the monotonic clock of hclock and sleeps on it.
    static bool create(const clGraphicParam& param, clClock& hclock = clClock::system());
    ~clGraphics() override;

    bool isError() const { return m_error; }
    // The clock frames are paced and stamped on.
    clClock& getClock() { return m_clock; }
    int getWidth() const { return m_graphic_param.m_width; }
    int getHeight() const { return m_graphic_param.m_height; }

    clCallback* setCallback(clCallback* callback)
    {
        clCallback* old = m_callback;
        m_callback = callback;
        return old;
    }
    clCallback* getCallback() const { return m_callback; }

    void clearGraphicBuffer();
    void setClearBufferFlag(bool flag) { m_clear = flag; }
    bool getClearBufferFlag() const { return m_clear; }
    void getClearColor(float* r, float* g, float* b, float* a) const;
    void nnSystem_begin();
    void begin();
    void draw();
    void end();
    void nnSystem_end();

    void sync();
    float setSyncTime(float hz);
    float getDiffTime() const { return static_cast<float>(m_diff_time) * 1e-6f; }
    void skipSync() { m_skip_sync = true; }
    void noSleep() { m_no_sleep = true; }

    clSpriteManager* getSpriteManager(emSpritePrw id) const { return m_sprite_manager_adrs[id]; }
    clFader& getFader() { return *m_fader; }
    clNNSystem* getNNSystem() { return m_nn_system; }

    // The next view of the stack becomes current (hcopy: with the current
    // view's settings). Refused with a message past the last view.
    void pushView(bool hcopy);
    // The outer view becomes current again and is applied. Refused with a
    // message below the first view.
    void popView();
    clView& getView() { return m_view_stack[m_view_stack_index]; }
    int getViewStackIndex() const { return m_view_stack_index; }

    // Called with the name of each construction step as it starts.
    static void (*sm_construct_log)(const char* step);

    int getElapseRemain() const { return m_elapse_remain; }
    int getSyncTimeMicro() const { return m_inv_sync_time_micro; }

private:
    clGraphics(const clGraphicParam& param, clClock& hclock);
    // The timing half of sync(): sleep out the period, carry the overshoot.
    void pace_();

    bool m_error = false;
    bool m_clear = true;
    bool m_skip_sync = false;
    bool m_no_sleep = false;
    clGraphicParam m_graphic_param;
    SMPGLX_WINDOW* m_window = nullptr;
    float m_clear_r = 0.0f;
    float m_clear_g = 0.0f;
    float m_clear_b = 0.0f;
    float m_clear_a = 0.0f;
    int64_t m_elapse = -1;  // monotonic mark of the previous frame; negative when not started
    float m_sync_time = 60.0f;
    float m_inv_sync_time = 0.016666668f;
    int m_elapse_remain = 0;
    int m_diff_time = 0;
    int m_inv_sync_time_micro = 16666;
    clCallback* m_callback = nullptr;
    clClock& m_clock;
    clFader* m_fader = nullptr;
    clView m_view_stack[VIEW_STACK_MAX];
    int m_view_stack_index = 0;
    clNNSystem* m_nn_system = nullptr;

public:
    clSpriteManager* m_sprite_manager_adrs[SPRITE_PRW_TERMINAL] = {nullptr, nullptr};
};
