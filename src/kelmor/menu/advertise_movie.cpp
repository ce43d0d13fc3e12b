/*
 * Plays the attract movie full screen with a music stream under it, as a fiber screen whose
 * private body is also the graphics draw callback. The body's constructor sets up the player,
 * starts the file, sets the stream volumes and makes one texture; any failure there marks the
 * screen failed. run() steps once per frame, counting frames, starting the music at its frame and
 * asking for the exit sequence when the player ends, errs or never started. draw() pulls each new
 * picture from the player into a shared pixel buffer and uploads it before drawing a
 * screen-filling quad. The destructor releases the texture, the stream and the player, then
 * unhooks the callback.
 */
#include "kelmor/menu/advertise_movie.h"

#include <GL/gl.h>

#include <cstdio>

#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/draw_line.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/sq_object.h"
#include "kernel/stream_manager.h"
#include "kernel/tallowmir/ca_play_sfd.h"
#include "kernel/tallowmir/glprocs_link.h"

using namespace nsMenuSeq;

namespace {

const char* const MOVIE_FILE = "./data-kelmor/kelmor_adv_2Dcut.sfd";
const char* const BGM_FILE = "data-global/sound/bgm/all_short1.adx";
const char* const ATTRACT_CONF = "data-kelmor/attract/config.nut";
const int BGM_ATTRACT = 11;
const int MOVIE_W = 1280;
const int MOVIE_H = 720;
// The first frames show no picture; the music comes in a little later.
const int PICTURE_FROM = 15;
const int BGM_FRAME = 24;

// Null when the sound manager is not live; every stream call in this file goes through this check,
// so the screen runs silent without sound.
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

}  // namespace

class clAdvertiseMovie::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;

    float m_bgm_vol = 0.0f;
    int m_counter = 0;
    int m_bgm_id = -1;
    GLuint _idTex = 0;
    // One frame, 720 rows of 1280 RGBA pixels from the top; too big for a
    // fiber's stack or the object's own block, so it is made once here.
    std::unique_ptr<GLubyte[]> _texture;
    std::unique_ptr<caPlaySFD> _pSofdec;

private:
    bool initMovie_();
    void drawMovie_();

    // The player could not start: the screen ends in its first frame.
    bool m_failed = false;
    // A new picture waits in _texture for the texture.
    bool m_new_picture = false;
};

// The trailing () zero-fills the buffer, so the texture's first upload in initMovie_ is all zeros
// rather than leftover memory.
clAdvertiseMovie::clPimpl::clPimpl() : _texture(new GLubyte[size_t(MOVIE_W) * MOVIE_H * 4]())
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
        clGraphics::getInstance().getFader().setFade(1, 1, 0, true);
    }
    if (clCoin::isLive()) {
        clCoin::getInstance().setDispFlag(true, true);
    }
    clCoin::setDispAdFlag(true);
    _pSofdec = std::make_unique<caPlaySFD>();
    _pSofdec->initMw();
    // create reports success as 0; a failed create skips initMovie_ entirely through the
    // short-circuit below.
    const bool made = _pSofdec->create(MOVIE_W, MOVIE_H) == 0;
    if (!made) {
        std::fprintf(stderr, "advertise movie: the movie player could not be made; the movie is skipped\n");
    }
    // m_failed is set only here; run() ends the screen on its first step and drawMovie_ draws
    // nothing when it is true.
    m_failed = !made || !initMovie_();
}

// Only an unplayable file or a failed texture upload return false; stream setup that cannot load
// just leaves m_bgm_id negative and the movie plays without music.
bool clAdvertiseMovie::clPimpl::initMovie_()
{
    if (_pSofdec->playfile(MOVIE_FILE) != 0) {
        return false;
    }
    // The movie's own audio is muted; the only sound is the BGM stream.
    _pSofdec->setVolume(0);
    {
        // The config object lives only inside this block; a config that fails to load gives a BGM
        // volume of 0.
        clSQObject conf(ATTRACT_CONF, 1024);
        m_bgm_vol = conf.isError() ? 0.0f : conf.get<float>("BGM_VOLUME");
    }
    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    const float master = volume[VOLUME_CONF_STREAM];
    if (clStreamManager* sm = streams()) {
        sm->setMasterVolume(master);
        sm->createStreamObj(1);
        m_bgm_id = sm->load(BGM_FILE, false);
        if (m_bgm_id >= 0) {
            const bool sound_on = clBackup::isLive() && clBackup::getInstance().getGameIo().m_adv_sound != 0;
            // The stream volume is the config's volume scaled by the attract BGM volume, e.g. 0.5
            // × 0.8 = 0.4, or 0 when the backup is not live or its advertise-sound setting is off.
            const float v = sound_on ? m_bgm_vol * clSoundVolume().getBGMVolume(BGM_ATTRACT) : 0.0f;
            sm->setVolume(m_bgm_id, v);
        }
    }
    // Without graphics no texture is made, _idTex stays 0 and the destructor skips
    // glDeleteTextures.
    if (!clGraphics::isLive()) {
        return true;
    }
    // Errors left by earlier GL calls are drained so the glGetError after the upload reports only
    // the texture's own failure.
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenTextures(1, &_idTex);
    glBindTexture(GL_TEXTURE_2D, _idTex);
    // Storage is allocated once at full size here; later pictures only overwrite it with
    // glTexSubImage2D.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, MOVIE_W, MOVIE_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, _texture.get());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "advertise movie: the movie texture (1280 x 720 RGBA) could not be made: GL error 0x%x\n",
                     error);
        return false;
    }
    return true;
}

clAdvertiseMovie::clPimpl::~clPimpl()
{
    if (_idTex != 0) {
        glDeleteTextures(1, &_idTex);
        _idTex = 0;
    }
    // After the stream set is destroyed the master volume goes back to 1.0 for the screens that
    // follow.
    if (clStreamManager* sm = streams()) {
        if (m_bgm_id >= 0) {
            if (sm->isPlay(m_bgm_id)) {
                sm->stop(m_bgm_id);
            }
            sm->destroy(m_bgm_id);
            m_bgm_id = -1;
        }
        sm->destroyStreamObj();
        sm->setMasterVolume(1.0f);
    }
    if (_pSofdec) {
        _pSofdec->destroy();
        _pSofdec->finishMw();
        _pSofdec.reset();
    }
    // The callback is cleared only if it still points here, so a later screen that installed its
    // own is left alone.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

// m_counter counts run steps and keeps rising, so the music starts exactly once, on step 24, and
// only if the BGM loaded.
void clAdvertiseMovie::clPimpl::run(clFiber& hfiber)
{
    for (;;) {
        const long st = _pSofdec->getStatus();
        if (m_failed || st == MWE_PLY_STAT_PLAYEND || st == MWE_PLY_STAT_ERROR) {
            requestSeq(SEQ_ID_EXIT);
            return;
        }
        if (++m_counter == BGM_FRAME && m_bgm_id >= 0) {
            if (clStreamManager* sm = streams()) {
                sm->play(m_bgm_id);
            }
        }
        hfiber.yield();
    }
}

void clAdvertiseMovie::clPimpl::draw()
{
    drawMovie_();
}

void clAdvertiseMovie::clPimpl::drawMovie_()
{
    if (m_failed) {
        return;
    }
    // Every frame from the first, so the player's clock runs from the start.
    if (_pSofdec->getFrame(_texture.get(), MOVIE_W, MOVIE_H) == 0) {
        m_new_picture = true;
    }
    if (m_counter < PICTURE_FROM) {
        return;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    // The quad's corners span 0 to 1 on both axes inside the matrices set up here.
    pushUnitSquareMatrices();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, _idTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Only a picture the player has not handed before is uploaded.
    if (m_new_picture) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, MOVIE_W, MOVIE_H, GL_RGBA, GL_UNSIGNED_BYTE, _texture.get());
        m_new_picture = false;
    }
    // The frame's first row at the top of the screen.
    glBegin(GL_TRIANGLE_STRIP);
    // Texture v = 0, the buffer's first row, goes on vertex y = 1.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
    // Only alpha test is turned back on; the other states disabled above stay off.
    glEnable(GL_ALPHA_TEST);
    popUnitSquareMatrices();
}

clAdvertiseMovie::clAdvertiseMovie() : m_pimpl(std::make_unique<clPimpl>()) {}

clAdvertiseMovie::~clAdvertiseMovie() = default;

void* clAdvertiseMovie::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqAdvertiseMovie()
{
    return runScreen<clAdvertiseMovie>("advertise movie");
}
