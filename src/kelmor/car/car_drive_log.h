#pragma once

#include <cstdint>
#include <vector>

// One car's run, one 44-byte record per race frame behind a 32-byte header:
// replay logs hold the driver's inputs, ghost logs the car's pose. Files are
// the buffer written out byte for byte, little-endian.

struct stDriveLogFrameData_ {
    float fSteer;
    float fAccel;
    float fBrake;
    float vecX;
    float vecY;
    float vecZ;
    float rotX;  // Euler angles of the posture, Y-Z-X order
    float rotY;
    float rotZ;
    int32_t iBoost;  // bit 0: boost requested; bit 1: boosting
    float fBoostPower;
};

// The header's last 16 bytes in a replay log and in a ghost log.
struct stReplayLog {
    int32_t stage_id;
    int32_t mycar_id;
    int32_t enemy_num;
    int32_t random_seed;
};
struct stGhostCar {
    int32_t mycar_id;
    float total_time;
    int32_t reserve[2];
};

struct stDriveLogData_ {
    uint32_t ver_code;
    int32_t size;  // bytes of the file: 76 + 44 x frame
    int32_t frame;
    int32_t game_mode;
    union {
        stReplayLog replay;
        stGhostCar ghost;
    };
    stDriveLogFrameData_ data[1];  // the records; one more, left zero, ends the file
};

static_assert(sizeof(stDriveLogFrameData_) == 44, "a drive-log record is 44 bytes");
static_assert(sizeof(stDriveLogData_) == 76, "a drive-log header and its end record are 76 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "drive logs are the buffer written out");

class clCarDriveLog {
public:
    static constexpr int HEADER_SIZE = 32;
    static constexpr int RECORD_SIZE = 44;
    static constexpr int EMPTY_SIZE = 76;

    clCarDriveLog() {}
    virtual ~clCarDriveLog() {}
    clCarDriveLog(const clCarDriveLog&) = delete;
    clCarDriveLog& operator=(const clCarDriveLog&) = delete;

    bool startSaveLog(uint32_t hver, int hgame_mode, int hstage, int hmy_car, int henemy_num, int hrandom_seed,
                      unsigned hframe_max)
    {
        return startSaveLog_(hver, hgame_mode, hstage, hmy_car, henemy_num, hrandom_seed, hframe_max);
    }
    bool startSaveLog(uint32_t hver, int hmy_car, unsigned hframe_max) { return startSaveLog_(hver, hmy_car, hframe_max); }
    bool updateSaveLog(const stDriveLogFrameData_& hrecord) { return updateSaveLog_(hrecord); }
    bool endSaveLog(const char* hfile) { return endSaveLog_(hfile); }
    bool endSaveLog(const char* hfile, float htotal_time) { return endSaveLog_(hfile, htotal_time); }
    static int loadLog(const char* hfile, int hread_size, char* hbuffer) { return loadLog_(hfile, hread_size, hbuffer); }

    // Record hindex of the run; false past the recorded frames and for a
    // record holding a value that is not a number.
    bool ReadLog(unsigned hindex, stDriveLogFrameData_* hrecord) const;

    const stDriveLogData_* getHeader() const { return m_log_data; }
    const std::vector<uint8_t>& getBuffer() const { return m_log_data_buff; }
    unsigned getFrame() const { return m_log_frame; }
    unsigned getFrameMax() const { return m_log_frame_max; }

protected:
    bool startSaveLog_(uint32_t hver, int hgame_mode, int hstage, int hmy_car, int henemy_num, int hrandom_seed,
                       unsigned hframe_max);
    bool startSaveLog_(uint32_t hver, int hmy_car, unsigned hframe_max);
    bool updateSaveLog_(const stDriveLogFrameData_& hrecord);
    // Writes the log in place of the file: a newly made temporary file beside
    // it, synced, then renamed over it (a link at the name is replaced, never
    // followed), so a cut leaves the old file or the new one whole. False,
    // with a message naming the file, when that fails.
    bool endSaveLog_(const char* hfile);
    bool endSaveLog_(const char* hfile, float htotal_time);
    static int loadLog_(const char* hfile, int hread_size, char* hbuffer);
    int calcSaveLogSize_() const { return EMPTY_SIZE + RECORD_SIZE * static_cast<int>(m_log_frame); }

    void clear_();
    // Sets up a zero buffer for hframe_max records and the end record.
    bool setUp_(unsigned hframe_max);
    // Reads a whole log of version hver: the header's frames, as far as the
    // file holds whole records. False, and the object empty, otherwise.
    bool load_(uint32_t hver, const char* hfile);
    // The loaded header's fields are in range for this kind of log.
    virtual bool validHeader_(const stDriveLogData_& hheader) const = 0;

    stDriveLogData_* m_log_data = nullptr;
    std::vector<uint8_t> m_log_data_buff;
    unsigned m_log_frame = 0;
    unsigned m_log_frame_max = 0;
};

// A replay log: the inputs of the cabinet's own car.
class clCarDriveLog2 : public clCarDriveLog {
public:
    static constexpr uint32_t VERSION = 0x88010005;

    void InitLog(int hgame_mode, int hstage, int hcar, int henemy_num, int hrandom_seed, int hframe_max);
    bool StartRec()
    {
        return startSaveLog_(VERSION, m_iGameModeId, m_iStageId, m_iCarId, m_iEnemyCarNum, m_iRandomSeed,
                             static_cast<unsigned>(m_iFrameMax));
    }
    bool UpdateRec(const stDriveLogFrameData_& hrecord) { return updateSaveLog_(hrecord); }
    bool LoadLogFile(uint32_t hver, const char* hfile);

    int m_iGameModeId = 0;
    int m_iStageId = 0;
    int m_iCarId = 0;
    int m_iEnemyCarNum = 0;
    int m_iRandomSeed = 0;
    int m_iFrameMax = 0;

protected:
    bool validHeader_(const stDriveLogData_& hheader) const override;
};

// A ghost log: the pose of the best time-attack run, with its total time.
class clCarDriveLog4GhostCar : public clCarDriveLog {
public:
    static constexpr uint32_t VERSION = 0x88000004;

    void InitLog(int hframe_max, int hcar, float htotal_time);
    bool StartRec() { return startSaveLog_(VERSION, m_iCarId, static_cast<unsigned>(m_iFrameMax)); }
    bool UpdateRec(const stDriveLogFrameData_& hrecord) { return updateSaveLog_(hrecord); }
    bool LoadLogFile(uint32_t hver, const char* hfile);

    int m_iFrameMax = 0;
    int m_iCarId = 0;
    float m_fTotalTime = 0.0f;

protected:
    bool validHeader_(const stDriveLogData_& hheader) const override;
};
