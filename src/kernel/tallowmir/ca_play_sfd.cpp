/*
 * Drives one player of the movie middleware. initMw sets up the library once for a 59.94 Hz
 * display. create sizes a work area from the creation parameters and makes the player. playfile
 * starts a file once it is found on disk. getFrame moves the player's clock and converts the
 * current frame into the caller's buffer, and destroy frees the player and then its work area.
 * _bAlive gates the player calls, so calls before create or after destroy return -1 or the stop
 * status.
 */
#include "kernel/tallowmir/ca_play_sfd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

// The middleware's output levels for volume steps 0..255: silence, then
// 20 dB per decade in tenths of a decibel, cut toward zero.
struct AdxVolumeTable {
    int level[256];
    AdxVolumeTable()
    {
        level[0] = MWPLY_OUTVOL_SILENT;
        // Levels are cut toward zero. Step 255 gives 0, step 128 gives 200·log10(0.502) = -59.9,
        // so -59, and step 1 gives -481.
        for (int i = 1; i < 256; ++i) {
            level[i] = static_cast<int>(200.0 * std::log10(i / 255.0));
        }
    }
};

const AdxVolumeTable adxvolumetbl;

}  // namespace

caPlaySFD::caPlaySFD() = default;

caPlaySFD::~caPlaySFD()
{
    destroy();
}

int caPlaySFD::volumeLevel(int vol)
{
    // Out-of-range steps are clamped: 300 plays at full level and -5 is silent.
    return adxvolumetbl.level[std::clamp(vol, 0, 255)];
}

void caPlaySFD::initMw()
{
    _iprm = MwsfdInitPrm{};
    _iprm.vhz = 59.94f;
    _iprm.disp_cycle = 1;
    _iprm.disp_latency = 1;
    _iprm.dec_svr = 0;
    mwPlyInitSfdFx(&_iprm);
}

int caPlaySFD::create(int w, int h)
{
    // Any earlier player is destroyed first, so create can be called again with a new size.
    destroy();
    _cprm = MwsfdCrePrm{};
    _cprm.ftype = 1;
    _cprm.max_bps = 12000000;
    _cprm.max_width = w;
    _cprm.max_height = h;
    _cprm.nfrm_pool_wk = 2;
    _cprm.max_stm = 1;
    _cprm.compo_mode = 0;
    _cprm.buffmt = 0;
    const int wksize = mwPlyCalcWorkCprmSfd(&_cprm);
    if (wksize <= 0) {
        return -1;
    }
    // The zero-filled work area belongs to m_work and must outlive the player, so destroy frees it
    // only after mwPlyDestroy.
    m_work.reset(new unsigned char[wksize]());
    _cprm.work = m_work.get();
    _cprm.wksize = wksize;
    _mwply = mwPlyCreateSofdec(&_cprm);
    if (_mwply == nullptr) {
        m_work.reset();
        _cprm.work = nullptr;
        return -1;
    }
    mwPlySetUpdateTimeAuto(_mwply, 0);
    _bAlive = true;
    return 0;
}

int caPlaySFD::playfile(const char* fname)
{
    struct stat st;
    if (!_bAlive || fname == nullptr) {
        return -1;
    }
    if (stat(fname, &st) != 0) {
        std::fprintf(stderr, "movie %s: not found\n", fname);
        return -1;
    }
    mwPlyStartFname(_mwply, fname);
    return mwPlyGetStat(_mwply) == MWE_PLY_STAT_ERROR ? -1 : 0;
}

long caPlaySFD::getStatus()
{
    return _bAlive ? mwPlyGetStat(_mwply) : MWE_PLY_STAT_STOP;
}

int caPlaySFD::getFrame(void* buf, int w, int h)
{
    if (!_bAlive) {
        return -1;
    }
    mwPlyUpdateTime(_mwply);
    MwsfdFrmObj frm;
    mwPlyGetCurFrm(_mwply, &frm);
    int copied = -1;
    if (buf != nullptr && frm.bufadr != nullptr && w > 0 && h > 0) {
        // The pitch is w*4 bytes, so buf must hold w*h*4 bytes; 640x480 needs 1,228,800.
        mwPlyFxSetOutBufPitchHeight(_mwply, w * 4, h);
        mwPlyFxCnvFrmARGB8888(_mwply, &frm, buf);
        // B, G, R, A to R, G, B, A, eight pixels a step.
        uint8_t* p = static_cast<uint8_t*>(buf);
        const size_t pixels = size_t(w) * size_t(h);
        size_t i = 0;
        // Swaps bytes 0 and 2 of each pixel. Ten pixels go as one block of 8, then 2 one at a
        // time.
        for (; i + 8 <= pixels; i += 8) {
            for (int k = 0; k < 8; ++k) {
                std::swap(p[(i + k) * 4], p[(i + k) * 4 + 2]);
            }
        }
        for (; i < pixels; ++i) {
            std::swap(p[i * 4], p[i * 4 + 2]);
        }
        copied = 0;
    }
    // The frame is released whether or not it was copied.
    mwPlyRelCurFrm(_mwply);
    return copied;
}

void caPlaySFD::setVolume(int vol)
{
    if (_bAlive) {
        mwPlySetOutVol(_mwply, volumeLevel(vol));
    }
}

void caPlaySFD::destroy()
{
    if (_bAlive) {
        mwPlyDestroy(_mwply);
        _mwply = nullptr;
        m_work.reset();
        _cprm.work = nullptr;
        _bAlive = false;
    }
}

void caPlaySFD::finishMw()
{
    mwPlyFinishSfdFx();
}
