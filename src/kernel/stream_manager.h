#pragma once

#include <memory>
#include <vector>

#include "standin/audio/adx.h"

class clClock;

// Long sounds (music, voices) from .adx files, played from the file or from a
// copy held in memory. A stream is addressed by the small id load() gives.
class clStreamManager {
public:
    enum { STREAM_OBJ_MAX = 16, FNAME_SIZE = 256 };

    class clStreamObj {
    public:
        clStreamObj();
        virtual ~clStreamObj();
        clStreamObj(const clStreamObj&) = delete;
        clStreamObj& operator=(const clStreamObj&) = delete;

        // Stops the stream and frees the memory copy; the object becomes free.
        void release();

        int srm_id;
        int loopflg;
        float volume;
        int ply_type;
        char fname[FNAME_SIZE];
        ADXT adxt;
        unsigned char* wk;
        unsigned char* adx_buff;
    };

    clStreamManager();
    virtual ~clStreamManager();
    clStreamManager(const clStreamManager&) = delete;
    clStreamManager& operator=(const clStreamManager&) = delete;

    bool createStreamObj(int obj_num);
    bool destroyStreamObj();
    int load(const char* srm_name, bool b_memload);
    bool changeStreamFile(int srm_id, const char* srm_name);
    bool play(int srm_id);
    bool isPlay(int srm_id) const;
    void stop(int srm_id);
    void pause(int srm_id);
    void setLoop(int srm_id);
    void setVolume(int srm_id, double vol);
    void setMasterVolume(float vol);
    bool destroy(int srm_id);
    void all_destroy();

    bool b_init;
    float m_MasterVolume;
    std::vector<std::unique_ptr<clStreamObj>> plylist;

private:
    clStreamObj* find_(int srm_id) const;
    void deleteObjects_();
};
