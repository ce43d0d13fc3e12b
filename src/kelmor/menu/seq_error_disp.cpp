/*
 * Shows one error message, taken from a table of sprite images, for a given time and then moves on
 * to a given sequence. SeqErrorDisp turns down an out-of-range message or an unusable time by
 * logging it and returning the next sequence at once. Otherwise it passes clErrorDispThread to
 * runScreen with a callback that calls setMessage, which fills the pimpl and loads the sprite. run
 * then steps the animation and yields once a frame until the time is used up, while the pimpl
 * draws through the graphics callback.
 */
#include "kelmor/menu/seq_error_disp.h"

#include <cmath>
#include <cstdio>

#include "kelmor/menu/menu_seq.h"
#include "kernel/graphics.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"

using namespace nsSeqErrorDisp;

namespace {

// Indexed by emDispID; each entry replaces the placeholder image of its message group.
const int ReplaceID[DISP_TERM] = {
    765,  766,  767,  2505, 2506, 763,  764,  759,  760,  936,  935,  934,  933,  // menus
    1541, 2534, 2535, 1525, 1528, 2530, 2531, 2528,                              // race set-up
    1868,                                                                        // start-up
};
const int PLACEHOLDER_MENU = 765;
const int PLACEHOLDER_RACE = 1541;
// The count runs at 1/30 a frame although the frame loop runs at 60 Hz, so a
// time of 3.0 shows for 90 frames.
const float STEP = 1.0f / 30.0f;
// From here on a single-precision time no longer drops by a step.
const float TIMER_MAX = 1048576.0f;

bool isRaceMessage(emDispID hid) { return hid >= DISP_RACE_01 && hid <= DISP_RACE_08; }

}  // namespace

class clErrorDispThread::clPimpl : public clGraphics::clCallback {
public:
    clPimpl()
    {
        if (clGraphics::isLive()) {
            clGraphics::getInstance().setCallback(this);
        }
        m_Anime.setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_ERASE, 0, 0, 10000);
    }
    ~clPimpl() override
    {
        if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
            clGraphics::getInstance().setCallback(nullptr);
        }
        m_Anime.freeSprite();
    }
    void draw() override { m_Anime.draw(nsSprite::BLEND_MODE_NONE, 1.0f); }

    emDispID m_DispID = DISP_MENU_01;
    emSeqId m_NextSeq = SEQ_ID_EXIT;
    float m_fTimer = 3.0f;
    clSpriteAnime m_Anime;
};

clErrorDispThread::clErrorDispThread() : m_pimpl(std::make_unique<clPimpl>()) {}

clErrorDispThread::~clErrorDispThread() = default;

void clErrorDispThread::setMessage(emDispID hid, emSeqId hnext_seq, float htimer)
{
    m_pimpl->m_DispID = hid;
    m_pimpl->m_NextSeq = hnext_seq;
    m_pimpl->m_fTimer = htimer;
    const bool race = isRaceMessage(hid);
    // Race messages swap image 1541 and play from frame 101; menu messages swap 765 and play from
    // frame 1.
    m_pimpl->m_Anime.setImageReplace(race ? PLACEHOLDER_RACE : PLACEHOLDER_MENU, ReplaceID[hid]);
    m_pimpl->m_Anime.setAnimeParam(ANM_FLOOP, race ? 101 : 1, 89, 10000);
    m_pimpl->m_Anime.loadSprite();
}

void* clErrorDispThread::run(void*)
{
    // The first step is taken before the loop, so a time of one step or less, zero or a negative
    // time included, shows no frame.
    float x = m_pimpl->m_fTimer - STEP;
    while (x > 0.0f) {
        m_pimpl->m_Anime.update();
        yield();
        x = x - STEP;
    }
    nsMenuSeq::requestSeq(m_pimpl->m_NextSeq);
    kill();
    return nullptr;
}

emSeqId SeqErrorDisp(emDispID hid, emSeqId hnext_seq, float htimer)
{
    if (hid < 0 || hid >= DISP_TERM || !std::isfinite(htimer) || htimer >= TIMER_MAX) {
        std::fprintf(stderr, "error display: message %d for %g s cannot be shown; going on with sequence %d\n",
                     static_cast<int>(hid), static_cast<double>(htimer), static_cast<int>(hnext_seq));
        return hnext_seq;
    }
    return nsMenuSeq::runScreen<clErrorDispThread>(
        "error display", [&](clErrorDispThread& t) { t.setMessage(hid, hnext_seq, htimer); });
}
