#pragma once

#include <memory>

#include "standin/movie/mwply.h"

// One movie player over the cabinet's movie middleware: its set-up, one
// player of a maximum size, a file started, the frame handed out as RGBA rows
// from the top, and the movie's output volume.
class caPlaySFD {
public:
    caPlaySFD();
    ~caPlaySFD();
    caPlaySFD(const caPlaySFD&) = delete;
    caPlaySFD& operator=(const caPlaySFD&) = delete;

    void initMw();
    // 0 done, -1 failed.
    int create(int w, int h);
    // 0 playing, -1 failed (a missing file, or the middleware's error).
    int playfile(const char* fname);
    // The middleware's status: 3 played to the end, 4 error.
    long getStatus();
    // Moves the player's clock one frame; 0 when a new picture was copied
    // into buf (w x h RGBA), -1 when none.
    int getFrame(void* buf, int w, int h);
    // vol 0..255 (clamped): silence to full.
    void setVolume(int vol);
    void destroy();
    void finishMw();

    // Output level of volume step i, in tenths of a decibel.
    static int volumeLevel(int vol);

private:
    MWPLY _mwply = nullptr;
    MwsfdInitPrm _iprm{};
    MwsfdCrePrm _cprm{};
    std::unique_ptr<unsigned char[]> m_work;
    bool _bAlive = false;
};
