/*
 * Opens the window and GL context, then builds the renderer's parts in a fixed order. Each step is
 * reported through an optional logging hook, and a failing step sets m_error so create() discards
 * the instance. Each frame, begin() sets GL state, runs pending main-thread releases and the
 * callback's begin. draw() and end() layer the scene, sprites, fader and debug text. sync() paces
 * the frame to the set rate, swaps buffers, pumps window events and reads the pad. A stack of
 * views lets callers change the camera and return to the previous one.
 */
#include "kernel/graphics.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/fader.h"
#include "kernel/main_thread_release.h"
#include "kernel/nn_system.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpshader.h"
#include "kernel/tallowmir/smptex.h"
#include "kernel/tallowmir/smputil.h"
#include "kernel/timer.h"
#include "nn/nnlight.h"
#include "nn/nnprint.h"
#include "nn/nnsystem.h"
#include "sprite/sprite_manager.h"

// Null by default. Set before create() to see which construction step the process reached.
void (*clGraphics::sm_construct_log)(const char* step) = nullptr;

namespace {

void logStep(const char* step)
{
    if (clGraphics::sm_construct_log != nullptr) {
        clGraphics::sm_construct_log(step);
    }
}

// Where the window opens: KELMOR_WINDOW_POSITION="X,Y" places it on a
// desktop (the linked cabinets' launcher sets each its own place); without
// it, or with anything else in it, the top left corner.
void windowPosition(int* hx, int* hy)
{
    *hx = 0;
    *hy = 0;
    // A trailing %c makes sscanf return 3 when anything follows the second number. So "100,200" is
    // accepted, while "100,200x" or "-5,10" leaves the corner at 0,0.
    const char* env = std::getenv("KELMOR_WINDOW_POSITION");
    int x = 0, y = 0;
    char end = 0;
    if (env != nullptr && std::sscanf(env, "%d,%d%c", &x, &y, &end) == 2 && x >= 0 && y >= 0 && x <= 16384 &&
        y <= 16384) {
        *hx = x;
        *hy = y;
    }
}

}  // namespace

// A failed constructor leaves m_error set; the half-built instance is handed to destroy() and
// false is returned.
bool clGraphics::create(const clGraphicParam& param, clClock& hclock)
{
    if (sm_instance != nullptr) {
        return true;
    }
    sm_instance = new clGraphics(param, hclock);
    if (sm_instance->m_error) {
        destroy();
        return false;
    }
    return true;
}

clGraphics::clGraphics(const clGraphicParam& param, clClock& hclock) : m_graphic_param(param), m_clock(hclock)
{
    logStep("window");
    if (!smpGlxInit()) {
        m_error = true;
        return;
    }
    smpGlxInitDisplayMode(SMPGLX_DOUBLE | SMPGLX_DEPTH);
    smpGlxInitWindowSize(param.m_width, param.m_height);
    int x = 0, y = 0;
    windowPosition(&x, &y);
    smpGlxInitWindowPosition(x, y);
    m_window = smpGlxAllocateWindow();
    if (m_window == nullptr) {
        m_error = true;
        return;
    }
    smpGlxCreateWindow(m_window, "");
    smpGlxSetIdleFunc(nullptr);
    smpGlxSetDisplayFunc(nullptr);
    smpGlxFullScreen(param.m_width, param.m_height, param.m_frame_count);
    smpGlxSetCursor(101);
    logStep("entry points");
    // GL entry points are linked only when a current window exists.
    if (smpGlxSys.CurrentWindow != nullptr) {
        orvaglInitProcAddress(0);
        orvaglRequireProcs();
    }
    logStep("system set-up");
    const NNS_CONFIG_GL config = {param.m_width, param.m_height};
    nnConfigureSystemGL(&config);
    if (smpGlxMainInit() == 0) {
        m_error = true;
        return;
    }
    logStep("nn system");
    m_nn_system = new clNNSystem();
    logStep("path prefixes");
    smpBinSetFilePath("./");
    smpTexSetFilePath("./");
    logStep("clear state");
    glClearColor(0.0f, 0.0f, 0.5f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f);
    logStep("lights");
    nnInitLight();
    logStep("shader build");
    smpBuildShader();
    logStep("sprite manager");
    // The sprite manager is begun here so sprites can be entered before the first end(), which
    // also leaves it begun for the next frame.
    m_sprite_manager_adrs[SPRITE_PRW_0] = new clSpriteManager(SPRITE_PACKET_MAX);
    m_sprite_manager_adrs[SPRITE_PRW_0]->begin();
    logStep("fader");
    m_fader = new clFader(m_sprite_manager_adrs[SPRITE_PRW_0]);
    m_fader->setFade(1.0f, 1.0f, 1.0f, true);
    logStep("view 0");
    m_view_stack_index = 0;
    clView& view = m_view_stack[0];
    view.setDrawRect(0, 0, param.m_width, param.m_height);
    view.setFov(45.0f);
    // The aspect ratio follows the window size; 640 by 480, for example, gives 1.333.
    view.setAspect(float(param.m_width) / float(param.m_height));
    view.setClip(1.0f, 1000000.0f);
}

clGraphics::~clGraphics()
{
    // The window is disposed of only when a display was opened.
    if (smpGlxSys.Display != nullptr) {
        smpGlxDisposeWindow(&m_window);
        smpGlxEnd();
    }
    // Lets the screen settle back to its mode before the process goes on.
    m_clock.sleepUs(1000000);
    for (clSpriteManager*& m : m_sprite_manager_adrs) {
        delete m;
        m = nullptr;
    }
    delete m_nn_system;
    m_nn_system = nullptr;
    delete m_fader;
    m_fader = nullptr;
}

void clGraphics::clearGraphicBuffer()
{
    // The colour is set even when clearing is off, so a later glClear uses it.
    glClearColor(m_clear_r, m_clear_g, m_clear_b, m_clear_a);
    if (m_clear) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void clGraphics::getClearColor(float* r, float* g, float* b, float* a) const
{
    *r = m_clear_r;
    *g = m_clear_g;
    *b = m_clear_b;
    *a = m_clear_a;
}

void clGraphics::nnSystem_begin()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    if (m_nn_system != nullptr) {
        m_nn_system->startObjectMeasure();
        m_nn_system->resetMatrixPalette();
    }
}

void clGraphics::nnSystem_end()
{
    if (m_nn_system != nullptr) {
        m_nn_system->endObjectMeasure();
    }
}

void clGraphics::begin()
{
    nnSystem_begin();
    MainThreadReleasePending();
    if (getView().isSetupPending()) {
        getView().setup();
    }
    if (m_callback != nullptr) {
        m_callback->begin();
    }
}

void clGraphics::draw()
{
    if (m_callback != nullptr) {
        m_callback->draw();
    }
}

void clGraphics::end()
{
    // Layers from the bottom: the scene, the sprites entered so far, those
    // the callback's end enters, the fader, the debug text.
    clSpriteManager* sprites = m_sprite_manager_adrs[SPRITE_PRW_0];
    // The first flush draws the sprites entered so far beneath those the callback's end enters and
    // beneath the fader.
    if (sprites != nullptr) {
        sprites->end();
        sprites->draw();
        sprites->begin();
    }
    if (m_callback != nullptr) {
        m_callback->end();
    }
    if (m_fader != nullptr) {
        m_fader->update();
        m_fader->draw();
    }
    if (sprites != nullptr) {
        sprites->end();
        sprites->draw();
    }
    nnFlushPrint();
    nnPrint(0, 0, " ");
    // Begun again so sprites entered before the next end() are collected.
    if (sprites != nullptr) {
        sprites->begin();
    }
    nnSystem_end();
}

void clGraphics::pushView(bool hcopy)
{
    // With the index at VIEW_STACK_MAX - 1 the push is refused. Without hcopy, the new top keeps
    // whatever view that slot last held.
    if (m_view_stack_index + 1 >= VIEW_STACK_MAX) {
        std::fprintf(stderr, "clGraphics::pushView: all %d views are in use\n", VIEW_STACK_MAX);
        return;
    }
    ++m_view_stack_index;
    if (hcopy) {
        m_view_stack[m_view_stack_index] = m_view_stack[m_view_stack_index - 1];
    }
}

void clGraphics::popView()
{
    if (m_view_stack_index <= 0) {
        std::fprintf(stderr, "clGraphics::popView: no view to return to\n");
        return;
    }
    --m_view_stack_index;
    // The view returned to is applied again, so it takes effect in place of the popped one.
    m_view_stack[m_view_stack_index].setup();
}

// Sleeps out the rest of the frame period, less any oversleep carried from the last frame. For
// example, at 60 Hz the period is 16666 µs. With 10000 µs elapsed and 500 µs carried, it sleeps
// 6166. If that sleep takes 6400, the 234 µs over is carried to the next frame. A skipped sync
// only resets the base time and the carry.
void clGraphics::pace_()
{
    if (m_skip_sync) {
        m_elapse_remain = 0;
        m_elapse = m_clock.monotonicUs();
        m_skip_sync = false;
        return;
    }
    int64_t t0 = m_clock.monotonicUs();
    // A negative m_elapse means no frame has ended yet, so nothing counts as elapsed.
    int64_t elapsed = m_elapse < 0 ? 0 : t0 - m_elapse;
    int64_t rest = m_inv_sync_time_micro - elapsed - m_elapse_remain;
    int64_t sleep = rest < 0 ? 0 : (rest < m_inv_sync_time_micro ? rest : m_inv_sync_time_micro);
    if (sleep > 0) {
        m_clock.sleepUs(sleep);
    }
    int64_t now = m_clock.monotonicUs();
    m_diff_time = static_cast<int>(m_elapse < 0 ? 0 : now - m_elapse);
    m_elapse = now;
    int64_t over = (now - t0) - sleep;
    m_elapse_remain = static_cast<int>(over < 0 ? 0 : (over < m_inv_sync_time_micro ? over : m_inv_sync_time_micro));
}

void clGraphics::sync()
{
    bool skipped = m_skip_sync;
    pace_();
    // A skipped frame neither swaps nor reads events, the pad or the timer.
    if (skipped) {
        return;
    }
    glFlush();
    smpGlxSwapBuffers();
    smpGlxMainExe();
    // The keys just read become this frame's pad edges.
    smpPadCheck();
    clTimer::markFrame(m_clock);
}

// For example, 60 gives 1/60 s, truncated to 16666 µs. Zero or a negative rate falls back to one
// frame per second. Returns the previous rate.
float clGraphics::setSyncTime(float hz)
{
    float old = m_sync_time;
    if (hz > 0.0f) {
        m_sync_time = hz;
        m_inv_sync_time = 1.0f / hz;
        m_inv_sync_time_micro = static_cast<int>(m_inv_sync_time * 1000000.0f);
    } else {
        m_sync_time = 1.0f;
        m_inv_sync_time = 1.0f;
        m_inv_sync_time_micro = 1000000;
    }
    return old;
}
