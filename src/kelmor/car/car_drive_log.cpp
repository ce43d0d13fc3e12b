/*
 * Records a car's run into one zero-filled buffer laid out exactly as the log file, writes that
 * buffer to disk in one replacing step, and reads such files back with checks on size, version,
 * header ranges and record values. A recording goes startSaveLog_, which sizes the buffer and
 * fills the header, then one updateSaveLog_ per frame, then endSaveLog_. That last step writes the
 * header and the recorded records, followed by one all-zero end record. Loading reads the file
 * through loadLog_ twice, first for its length and then for its bytes. load_ then copies only
 * whole, recorded frames into a fresh buffer. The replay and ghost subclasses supply the header
 * range check and copy header fields into their public members.
 */
#include "kelmor/car/car_drive_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/regular_file.h"

namespace {

// A log file longer than this is not one of ours (a recording holds at most
// 20000 frames, under 1 MB).
const long long LOG_FILE_MAX = 64LL * 1024 * 1024;

// Checks every float field for NaN and infinity. iBoost is an integer and is not checked.
bool finiteRecord(const stDriveLogFrameData_& r)
{
    const float v[] = {r.fSteer, r.fAccel, r.fBrake, r.vecX, r.vecY, r.vecZ, r.rotX, r.rotY, r.rotZ, r.fBoostPower};
    for (float f : v) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    return true;
}

// Loops over partial writes and retries a write cut short by a signal (EINTR). A return of zero
// counts as failure, so the loop cannot spin forever.
bool writeAll(int hfd, const uint8_t* hdata, size_t hsize)
{
    while (hsize > 0) {
        ssize_t n = write(hfd, hdata, hsize);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        hdata += n;
        hsize -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void clCarDriveLog::clear_()
{
    // Swapping with an empty vector releases the buffer's memory, which clear() alone would keep.
    std::vector<uint8_t>().swap(m_log_data_buff);
    m_log_data = nullptr;
    m_log_frame = 0;
    m_log_frame_max = 0;
}

bool clCarDriveLog::setUp_(unsigned hframe_max)
{
    // Computed in size_t so a large frame limit cannot overflow int. For 100 frames: 76 + 44 x 100
    // = 4476 bytes.
    size_t bytes = static_cast<size_t>(EMPTY_SIZE) + static_cast<size_t>(RECORD_SIZE) * hframe_max;
    try {
        // Zero filling leaves unwritten records, and the end record, as zeros in the file.
        m_log_data_buff.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        clear_();
        return false;
    }
    // m_log_data points into the buffer, so every step that replaces the buffer (setUp_, clear_)
    // resets it.
    m_log_data = reinterpret_cast<stDriveLogData_*>(m_log_data_buff.data());
    m_log_frame = 0;
    m_log_frame_max = hframe_max;
    return true;
}

bool clCarDriveLog::startSaveLog_(uint32_t hver, int hgame_mode, int hstage, int hmy_car, int henemy_num,
                                  int hrandom_seed, unsigned hframe_max)
{
    // A zero frame limit is refused before any buffer is made.
    if (hframe_max == 0 || !setUp_(hframe_max)) {
        return false;
    }
    m_log_data->ver_code = hver;
    m_log_data->game_mode = hgame_mode;
    // This is the full capacity for now; endSaveLog_ cuts it down to the frames actually recorded.
    m_log_data->size = static_cast<int32_t>(m_log_data_buff.size());
    m_log_data->frame = 0;
    m_log_data->replay.stage_id = hstage;
    m_log_data->replay.mycar_id = hmy_car;
    m_log_data->replay.enemy_num = henemy_num;
    m_log_data->replay.random_seed = hrandom_seed;
    return true;
}

bool clCarDriveLog::startSaveLog_(uint32_t hver, int hmy_car, unsigned hframe_max)
{
    // A ghost log is written with game mode 1 and zero replay fields. The ghost fields share the
    // union with the replay fields and are written over them next.
    if (!startSaveLog_(hver, 1, 0, 0, 0, 0, hframe_max)) {
        return false;
    }
    m_log_data->ghost.mycar_id = hmy_car;
    m_log_data->ghost.total_time = 0.0f;
    return true;
}

bool clCarDriveLog::updateSaveLog_(const stDriveLogFrameData_& hrecord)
{
    // Once the buffer is full, further frames are refused instead of being written past its end.
    if (m_log_data == nullptr || m_log_frame >= m_log_frame_max) {
        return false;
    }
    // Frame 2, for example, lands at 32 + 44 x 2 = 120 bytes.
    std::memcpy(m_log_data_buff.data() + HEADER_SIZE + RECORD_SIZE * m_log_frame, &hrecord, RECORD_SIZE);
    ++m_log_frame;
    m_log_data->frame = static_cast<int32_t>(m_log_frame);
    return true;
}

bool clCarDriveLog::ReadLog(unsigned hindex, stDriveLogFrameData_* hrecord) const
{
    if (m_log_data == nullptr || hindex >= m_log_frame) {
        return false;
    }
    stDriveLogFrameData_ r;
    std::memcpy(&r, m_log_data_buff.data() + HEADER_SIZE + RECORD_SIZE * hindex, RECORD_SIZE);
    if (!finiteRecord(r)) {
        return false;
    }
    if (hrecord != nullptr) {
        *hrecord = r;
    }
    return true;
}

bool clCarDriveLog::endSaveLog_(const char* hfile)
{
    if (m_log_data == nullptr || hfile == nullptr) {
        return false;
    }
    m_log_data->frame = static_cast<int32_t>(m_log_frame);
    // Ten recorded frames give 76 + 440 = 516 bytes: the header, ten records and the zero end
    // record.
    m_log_data->size = calcSaveLogSize_();
    std::string path(hfile);
    // A name of its own, made new in the log's folder: whatever lies at a
    // guessable name there (a link above all) is never opened.
    std::string temp = path + ".tmp.XXXXXX";
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively.
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "drive log: cannot write beside \"%s\": %s\n", hfile, std::strerror(errno));
        return false;
    }
    // Short-circuits: the write is skipped if the mode cannot be set, and the sync is skipped if
    // the write fails.
    bool ok = fchmod(fd, 0644) == 0 && writeAll(fd, m_log_data_buff.data(), static_cast<size_t>(m_log_data->size)) &&
              fsync(fd) == 0;
    // Kept before close, which can overwrite errno.
    int err = errno;
    // close runs on both paths, and its own failure also fails the save.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "drive log: cannot write \"%s\": %s\n", temp.c_str(), std::strerror(err));
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "drive log: cannot replace \"%s\": %s\n", hfile, std::strerror(errno));
        unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is synced.
    size_t slash = path.rfind('/');
    // "a/b/log" gives "a/b", "/log" gives "/", and a bare "log" gives ".".
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // A failed folder sync is ignored: the rename has already taken place.
        fsync(dfd);
        close(dfd);
    }
    return true;
}

bool clCarDriveLog::endSaveLog_(const char* hfile, float htotal_time)
{
    if (m_log_data == nullptr || hfile == nullptr) {
        return false;
    }
    // The total time is placed in the header before the shared write.
    m_log_data->ghost.total_time = htotal_time;
    return endSaveLog_(hfile);
}

// With no buffer, returns the file's length. With a buffer, returns the bytes read, or 0 if the
// file is larger than hread_size or a read falls short.
int clCarDriveLog::loadLog_(const char* hfile, int hread_size, char* hbuffer)
{
    if (hfile == nullptr) {
        return 0;
    }
    // A FIFO or a device would block an ordinary open, a folder would read
    // as a huge length: only a regular file is opened.
    long long length = 0;
    bool not_regular = false;
    int fd = openRegularFile(hfile, &length, &not_regular);
    if (fd < 0) {
        if (not_regular) {
            std::fprintf(stderr, "drive log: \"%s\" is not a regular file; not read\n", hfile);
        } else if (errno != ENOENT) {
            std::fprintf(stderr, "drive log: \"%s\" cannot be opened: %s\n", hfile, std::strerror(errno));
        }
        return 0;  // no such file: a normal case, said nothing about
    }
    int len = 0;
    // The cap also keeps any accepted length within int.
    if (length > LOG_FILE_MAX) {
        std::fprintf(stderr, "drive log: \"%s\" is %lld bytes, over the %lld a log can hold; not read\n", hfile,
                     length, LOG_FILE_MAX);
    } else if (length == 0) {
        std::fprintf(stderr, "drive log: \"%s\" is empty; not read\n", hfile);
    } else if (hread_size > 0 && hbuffer != nullptr) {
        if (length <= hread_size && readFully(fd, hbuffer, static_cast<size_t>(length)) == length) {
            len = static_cast<int>(length);
        }
    } else {
        len = static_cast<int>(length);
    }
    close(fd);
    return len;
}

bool clCarDriveLog::load_(uint32_t hver, const char* hfile)
{
    if (hfile == nullptr) {
        return false;
    }
    // The first pass only measures; the second reads into a buffer of exactly that size.
    int length = loadLog_(hfile, 0, nullptr);
    if (length <= 0) {
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    // A length that differs from the first pass, as when the file changed between the two reads,
    // fails here.
    if (loadLog_(hfile, length, bytes.data()) != length) {
        std::fprintf(stderr, "drive log: \"%s\" cannot be read\n", hfile);
        return false;
    }
    // Whole records only, and no more than the header says were recorded.
    long long present = length < EMPTY_SIZE ? 0 : (length - EMPTY_SIZE) / RECORD_SIZE;
    // Zeroed first, so a header that is never filled reads as zero frames and is rejected below.
    stDriveLogData_ header{};
    if (length >= HEADER_SIZE) {
        std::memcpy(&header, bytes.data(), HEADER_SIZE);
    }
    // A negative or zero frame count in the header is also rejected below.
    long long frames = std::min<long long>(present, header.frame);
    if (frames <= 0) {
        std::fprintf(stderr, "drive log: \"%s\" holds no frame\n", hfile);
        return false;
    }
    if (header.ver_code != hver) {
        std::fprintf(stderr, "drive log: \"%s\" is not this kind of log (version 0x%08x)\n", hfile, header.ver_code);
        return false;
    }
    if (!validHeader_(header)) {
        std::fprintf(stderr, "drive log: \"%s\" names a mode, stage or car out of range\n", hfile);
        return false;
    }
    if (!setUp_(static_cast<unsigned>(frames))) {
        return false;
    }
    // Copies only the header and the kept records. The end record stays zero from setUp_, and the
    // frame limit now equals the frame count, so no more records can be appended.
    std::memcpy(m_log_data_buff.data(), bytes.data(), static_cast<size_t>(HEADER_SIZE + RECORD_SIZE * frames));
    m_log_frame = static_cast<unsigned>(frames);
    m_log_data->frame = static_cast<int32_t>(frames);
    // The size is recomputed from the kept frames, not taken from the file.
    m_log_data->size = calcSaveLogSize_();
    return true;
}

// Only stores the values; the header is written when StartRec passes them to startSaveLog_.
void clCarDriveLog2::InitLog(int hgame_mode, int hstage, int hcar, int henemy_num, int hrandom_seed, int hframe_max)
{
    m_iGameModeId = hgame_mode;
    m_iStageId = hstage;
    m_iCarId = hcar;
    m_iEnemyCarNum = henemy_num;
    m_iRandomSeed = hrandom_seed;
    m_iFrameMax = hframe_max;
}

bool clCarDriveLog2::validHeader_(const stDriveLogData_& h) const
{
    // Game mode must be 0 to 2, stage 0 to 3 and car 0 to 5.
    return h.game_mode >= 0 && h.game_mode <= 2 && h.replay.stage_id >= 0 && h.replay.stage_id <= 3 &&
           h.replay.mycar_id >= 0 && h.replay.mycar_id <= 5;
}

bool clCarDriveLog2::LoadLogFile(uint32_t hver, const char* hfile)
{
    // Emptied first, so a failed load never leaves the previous log in place.
    clear_();
    if (!load_(hver, hfile)) {
        clear_();
        return false;
    }
    m_iGameModeId = m_log_data->game_mode;
    m_iStageId = m_log_data->replay.stage_id;
    m_iCarId = m_log_data->replay.mycar_id;
    m_iEnemyCarNum = m_log_data->replay.enemy_num;
    m_iRandomSeed = m_log_data->replay.random_seed;
    // After a load, the frame limit equals the loaded frame count.
    m_iFrameMax = static_cast<int>(m_log_frame);
    return true;
}

void clCarDriveLog4GhostCar::InitLog(int hframe_max, int hcar, float htotal_time)
{
    m_iFrameMax = hframe_max;
    m_iCarId = hcar;
    m_fTotalTime = htotal_time;
}

bool clCarDriveLog4GhostCar::validHeader_(const stDriveLogData_& h) const
{
    return h.ghost.mycar_id >= 0 && h.ghost.mycar_id <= 5;
}

bool clCarDriveLog4GhostCar::LoadLogFile(uint32_t hver, const char* hfile)
{
    clear_();
    // Reset before loading, so a failed load leaves these at zero.
    m_iFrameMax = 0;
    m_iCarId = 0;
    m_fTotalTime = 0.0f;
    if (!load_(hver, hfile)) {
        clear_();
        return false;
    }
    m_iFrameMax = static_cast<int>(m_log_frame);
    m_iCarId = m_log_data->ghost.mycar_id;
    m_fTotalTime = m_log_data->ghost.total_time;
    return true;
}
