/*
 * Drives one or two steering units sharing one serial line from a periodic service step that
 * alternates two phases. sendStep packs every unit's pending command into one frame with a single
 * check byte and sends it, possibly over several steps. receiveStep then collects one reply byte
 * per unit and decodes each through that unit's receive packet. Caller threads change pending
 * commands and read results under the signal-service slot lock. Queuing a command marks the frame
 * in flight as stale and clears the acknowledgement, so results read WAIT until a frame carrying
 * it is answered. create needs the configuration loaded, and stop takes the step off the signal
 * service.
 */
#include "kernel/steer_dual_device.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "kernel/serial_tallowmir.h"
#include "kernel/signal_service.h"
#include "kernel/sq_app_conf.h"

namespace {
constexpr int kUnits = 2;
// Reset to this on each send step and decremented on each receive step; going below 0 marks the
// line as failed.
constexpr int kReplyWait = 13;  // service cycles a whole reply may take
}  // namespace

class clSteerDualDevice::clPimpl {
public:
    struct clMotorControler {
        // The receive packet points at this unit's own send packet. Copying is deleted because a
        // copy would still point at the original's sender.
        clMotorControler() : m_recv(&m_send) {}
        clMotorControler(const clMotorControler&) = delete;
        clMotorControler& operator=(const clMotorControler&) = delete;

        clSteerDeviceSendPacket m_send;
        clSteerDeviceReceivePacket m_recv;
        emSteerDeviceResultCode m_status = SDRC_OK;
        bool m_use = false;
        // Code of the command last packed for this unit; 0xFF while the unit is unused.
        unsigned char m_code = 0xFF;
        bool m_init_center = false;
    };

    // Takes the slot lock unless this thread already holds it through lock().
    class clGuard {
    public:
        // Whether to lock is decided once, at construction, so the destructor unlocks only what
        // this guard took.
        explicit clGuard(clPimpl& p) : m_p(p), m_took(!p.lockedHere())
        {
            if (m_took) {
                m_p.lockSlot();
            }
        }
        ~clGuard()
        {
            if (m_took) {
                m_p.unlockSlot();
            }
        }

    private:
        clPimpl& m_p;
        bool m_took;
    };

    static void signalFunction(void* param);
    void step();
    void sendStep();
    void receiveStep();

    // True only on the thread that called lock() and has not yet called unlock().
    bool lockedHere() const { return m_lock.load() == std::this_thread::get_id(); }
    void lockSlot()
    {
        // Without a slot key (signal service absent, or device stopped), locking is skipped
        // entirely.
        if (m_signal >= 0) {
            clSignalService::getInstance().lockFromKey(m_signal);
        }
    }
    void unlockSlot()
    {
        if (m_signal >= 0) {
            clSignalService::getInstance().unlockFromKey(m_signal);
        }
    }
    // Every byte of the reply passes its check (a one-unit reply leaves byte 1 at 0).
    bool replyWellFormed() const
    {
        for (int i = 0; i < m_recv_data_size; ++i) {
            if (!SteerDeviceReplyWellFormed(m_recv_buff[i])) {
                return false;
            }
        }
        return true;
    }
    emSteerDeviceResultCode unitResult(int i) const
    {
        // RESEND and WAIT both read as WAIT to callers.
        switch (m_list[i].m_status) {
        case SDRC_OK: return SDRC_OK;
        case SDRC_NG: return SDRC_NG;
        default: return SDRC_WAIT;
        }
    }

    // Slot key written by the signal service on add; below 0 means stopped or never registered.
    int m_signal = -1;
    // The thread that holds the device through lock(): only it skips locking.
    std::atomic<std::thread::id> m_lock{};
    // Set once a reply to the current frame is handled; cleared whenever a command is queued.
    bool m_ack = false;
    // True when commands changed after the frame in flight was packed, so its reply is decoded as
    // dropped.
    bool m_drop = false;
    // Set by a dead line, a damaged reply or a reply timeout.
    bool m_error = false;
    std::unique_ptr<clSerialInterface> m_serial;
    int m_wait = kReplyWait;
    int m_mode = 0;  // 0 send, 1 receive
    // With two units a frame is 3 bytes per unit plus one check byte, answered by one byte per
    // unit; create shrinks these sizes to 4 and 1 for a single unit.
    int m_send_data_size = 7;
    int m_recv_data_size = 2;
    // Tail of a frame that the port accepted only in part; later send steps push it out before any
    // new frame.
    unsigned char m_send_remain_buff[7] = {};
    int m_send_remain = 0;
    unsigned char m_recv_buff[2] = {};
    // Reply bytes still awaited. m_recv_buff fills from index m_recv_data_size - m_recv_remain.
    int m_recv_remain = 2;
    clMotorControler m_list[kUnits];
};

void clSteerDualDevice::clPimpl::signalFunction(void* param)
{
    static_cast<clPimpl*>(param)->step();
}

void clSteerDualDevice::clPimpl::step()
{
    // The whole phase runs under the slot lock, so queued commands and results change only between
    // steps.
    lockSlot();
    // A line that died answers no more, as a silent unit.
    if (m_serial->isLineDead()) {
        m_error = true;
    }
    if (m_mode == 0) {
        sendStep();
    } else {
        receiveStep();
    }
    unlockSlot();
}

void clSteerDualDevice::clPimpl::sendStep()
{
    if (m_send_remain > 0) {
        int n = m_serial->send(reinterpret_cast<const char*>(m_send_remain_buff), m_send_remain);
        if (n < 0) {
            n = 0;
        }
        // Once the tail is out, the reply phase starts and each unit's current code is recorded as
        // sent.
        if (n >= m_send_remain) {
            m_send_remain = 0;
            m_mode = 1;
            for (clMotorControler& u : m_list) {
                u.m_code = u.m_send.getCode();
            }
        } else {
            // Keeps the unsent bytes at the buffer start: if 3 of 7 bytes were accepted, 4 remain
            // to send.
            std::memmove(m_send_remain_buff, m_send_remain_buff + n, static_cast<size_t>(m_send_remain - n));
            m_send_remain -= n;
        }
    } else {
        // Drops leftover input, so the reply bytes read next belong to this frame.
        m_serial->discardInput();
        unsigned char frame[7] = {};
        for (int i = 0; i < kUnits; ++i) {
            clMotorControler& u = m_list[i];
            // An unused unit is always sent a dummy, which overwrites whatever was queued for it.
            if (!u.m_use) {
                u.m_send.setDummy();
                u.m_code = 0xFF;
            } else {
                u.m_code = u.m_send.getCode();
            }
            const unsigned char code = static_cast<unsigned char>(u.m_send.getCode() & 0x7F);
            if (code == clSteerDeviceSendPacket::CODE_SELF_CHECK) {
                // Sending self-check sets the flag, so an encoder reply during it records no
                // error.
                u.m_recv.setSelfCheckFlag(true);
            }
            // Unit 0 fills bytes 0–2 and unit 1 bytes 3–5. With a single unit, the check byte then
            // overwrites byte 3, and only 4 bytes go out.
            frame[i * 3] = code;
            frame[i * 3 + 1] = u.m_send.getParam(0);
            frame[i * 3 + 2] = u.m_send.getParam(1);
            // A reset goes out once.
            if (code == 126 || code == 127) {
                u.m_send.setDummy();
            }
        }
        // Only the first byte gets bit 7, marking the frame start; unit 1's code byte stays below
        // 0x80.
        frame[0] |= 0x80;
        // The check covers every byte before it: 6 for two units, 3 for one.
        frame[m_send_data_size - 1] = SteerDeviceCheckByte(frame, m_send_data_size - 1);
        // This frame carries the newest commands: its reply counts.
        m_drop = false;
        int n = m_serial->send(reinterpret_cast<const char*>(frame), m_send_data_size);
        if (n < 0) {
            n = 0;
        }
        // A short send keeps the tail for the next step. A failed send (negative count) counts as
        // 0 bytes, so the whole frame is kept.
        if (n >= m_send_data_size) {
            m_mode = 1;
        } else {
            std::memcpy(m_send_remain_buff, frame + n, static_cast<size_t>(m_send_data_size - n));
            m_send_remain = m_send_data_size - n;
        }
    }
    // Every send step restarts the reply timeout, including steps that only push a tail.
    m_wait = kReplyWait;
}

void clSteerDualDevice::clPimpl::receiveStep()
{
    // Bytes already held, since a reply may arrive over several steps.
    const int have = m_recv_data_size - m_recv_remain;
    int n = m_serial->receive(reinterpret_cast<char*>(m_recv_buff) + have, m_recv_remain);
    if (n < 0) {
        n = 0;
    }
    m_recv_remain -= n;
    // The check runs only once all reply bytes are in.
    if (m_recv_remain <= 0 && !replyWellFormed()) {
        // Noise on the line is the line's fault: a damaged reply says nothing
        // about a motor, and its other byte cannot be trusted either.
        if (!m_error) {
            // Printed only for the first error, so a noisy line does not flood the log.
            std::fprintf(stderr, "steering: a damaged reply (%02X %02X) on the line: communication error\n",
                         m_recv_buff[0], m_recv_buff[1]);
        }
        m_error = true;
        m_list[0].m_status = SDRC_NG;
        m_list[1].m_status = SDRC_NG;
        m_mode = 0;
        m_recv_remain = m_recv_data_size;
        m_drop = false;
        // The exchange counts as answered, so wait() reports NG instead of WAIT.
        m_ack = true;
    } else if (m_recv_remain <= 0) {
        for (int i = 0; i < kUnits; ++i) {
            clMotorControler& u = m_list[i];
            // In one-unit mode byte 1 stays 0, which unit 1 decodes as OK unless the reply is
            // dropped.
            u.m_status = u.m_recv.set(static_cast<char>(m_recv_buff[i]), m_drop);
            // An OK answer ends the self-check phase for that unit.
            if (u.m_status == SDRC_OK) {
                u.m_recv.setSelfCheckFlag(false);
            }
        }
        m_mode = 0;
        m_recv_remain = m_recv_data_size;
        // A reply to a stale frame leaves both units at WAIT and m_ack false; the next send step
        // packs the newer commands.
        if (m_drop) {
            m_list[0].m_status = SDRC_WAIT;
            m_list[1].m_status = SDRC_WAIT;
            m_drop = false;
        } else {
            m_ack = true;
        }
    }
    // Counts every receive step. The 14th receive step after a send sets the error, even if it
    // completes the reply.
    if (--m_wait < 0) {
        m_error = true;
    }
}

bool clSteerDualDevice::create(clSerialInterface* hport)
{
    // A second create keeps the existing device. The caller gives up hport in every case.
    if (isLive()) {
        delete hport;
        return true;
    }
    if (!clSqAppConf::isLive()) {
        std::fprintf(stderr, "steering: the configuration is not loaded; the wheels are not started\n");
        delete hport;
        return false;
    }
    clSteerDualDevice* d = new clSteerDualDevice();
    d->m_pimpl = std::make_unique<clPimpl>();
    clPimpl& p = *d->m_pimpl;
    // A configuration with one handle switches to the 4-byte frame and 1-byte reply.
    if (clSqAppConf::getInstance().m_num_handles == 1) {
        p.m_send_data_size = 4;
        p.m_recv_data_size = 1;
    }
    if (hport != nullptr) {
        p.m_serial.reset(hport);
    } else {
        clSerialParam param;  // 38400 baud, 8N1, no flow control
        param.m_pid = nsSerial::DEVID_PORT0;
        p.m_serial = std::make_unique<clSerialTallowmir>(param);
    }
    // A port that does not open only leaves every send at 0 bytes.
    p.m_serial->open();
    p.m_send_remain = 0;
    p.m_recv_remain = p.m_recv_data_size;
    // Without the signal service no step runs on its own and m_signal stays -1. isStop is then
    // true and results read OK, though serviceStep can still drive the device.
    if (clSignalService::isLive()) {
        clSignalService::getInstance().add(clPimpl::signalFunction, &p, &p.m_signal);
    }
    sm_instance = d;
    return true;
}

clSteerDualDevice::~clSteerDualDevice()
{
    stop();
}

void clSteerDualDevice::stop()
{
    // Once the key is -1, lockSlot and unlockSlot do nothing and every result reads OK.
    if (m_pimpl->m_signal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().del(m_pimpl->m_signal);
    }
    m_pimpl->m_signal = -1;
}

bool clSteerDualDevice::isStop() const
{
    // The key doubles as the running flag.
    return m_pimpl->m_signal < 0;
}

void clSteerDualDevice::lock()
{
    // The slot is taken before the thread id is published, and unlock clears the id before
    // releasing. m_lock therefore names a thread only while that thread holds the slot.
    m_pimpl->lockSlot();
    m_pimpl->m_lock = std::this_thread::get_id();
}

void clSteerDualDevice::unlock()
{
    m_pimpl->m_lock = std::thread::id();
    m_pimpl->unlockSlot();
}

namespace {

bool validUnit(int i)
{
    return i >= 0 && i < kUnits;
}

}  // namespace

// Replaces unit i's pending command; the frame in flight, if any, is now
// stale. The caller holds the slot lock.
template <class F>
static void setCommand(clSteerDualDevice::clPimpl& p, int i, F set)
{
    set(p.m_list[i].m_send);
    // WAIT and a cleared m_ack make wait() report WAIT until a frame with this command is
    // answered. m_drop makes the reply to any frame already in flight count as stale.
    p.m_list[i].m_status = SDRC_WAIT;
    p.m_ack = false;
    p.m_drop = true;
}

template <class F>
static void queueCommand(clSteerDualDevice::clPimpl& p, int i, F set)
{
    // A bad unit index is ignored silently.
    if (!validUnit(i)) {
        return;
    }
    clSteerDualDevice::clPimpl::clGuard g(p);
    setCommand(p, i, set);
}

void clSteerDualDevice::setReset(int i)
{
    queueCommand(*m_pimpl, i, [](clSteerDeviceSendPacket& s) { s.setReset(); });
}

void clSteerDualDevice::setSelfCheck(int i, unsigned char trq)
{
    queueCommand(*m_pimpl, i, [trq](clSteerDeviceSendPacket& s) { s.setSelfCheck(trq); });
}

void clSteerDualDevice::setCenter(int i)
{
    queueCommand(*m_pimpl, i, [](clSteerDeviceSendPacket& s) { s.setCenter(); });
}

void clSteerDualDevice::initCenter(int i, unsigned char v)
{
    queueCommand(*m_pimpl, i, [v](clSteerDeviceSendPacket& s) { s.initCenter(v); });
}

void clSteerDualDevice::setDirectTRQ(int i, unsigned char v)
{
    queueCommand(*m_pimpl, i, [v](clSteerDeviceSendPacket& s) { s.setDirectTRQ(v); });
}

void clSteerDualDevice::setTRQCurveHalfPoint(int i, float point, float scale)
{
    queueCommand(*m_pimpl, i, [=](clSteerDeviceSendPacket& s) { s.setTRQCurveHalfPoint(point, scale); });
}

void clSteerDualDevice::setViscosity(int i, float max_accel, float saturate)
{
    queueCommand(*m_pimpl, i, [=](clSteerDeviceSendPacket& s) { s.setViscosity(max_accel, saturate); });
}

void clSteerDualDevice::setVibrate(int i, float interval, float trq)
{
    queueCommand(*m_pimpl, i, [=](clSteerDeviceSendPacket& s) { s.setVibrate(interval, trq); });
}

void clSteerDualDevice::setServoEnable(bool on0, bool on1)
{
    // Both units change under one guard, so a service step cannot pack one new command without the
    // other.
    clPimpl::clGuard g(*m_pimpl);
    setCommand(*m_pimpl, 0, [on0](clSteerDeviceSendPacket& s) { s.setServoEnable(on0); });
    setCommand(*m_pimpl, 1, [on1](clSteerDeviceSendPacket& s) { s.setServoEnable(on1); });
}

void clSteerDualDevice::setUseFlag(bool use0, bool use1)
{
    clPimpl::clGuard g(*m_pimpl);
    m_pimpl->m_list[0].m_use = use0;
    m_pimpl->m_list[1].m_use = use1;
}

bool clSteerDualDevice::getUseFlag(int i)
{
    if (!validUnit(i)) {
        return false;
    }
    clPimpl::clGuard g(*m_pimpl);
    return m_pimpl->m_list[i].m_use;
}

emSteerDeviceResultCode clSteerDualDevice::wait()
{
    return result(-1);
}

emSteerDeviceResultCode clSteerDualDevice::getStatus(int i)
{
    // An invalid index reads as NG rather than WAIT.
    return validUnit(i) ? result(i) : SDRC_NG;
}

// The result of the latest exchange for unit i, or for both units (i < 0).
emSteerDeviceResultCode clSteerDualDevice::result(int i)
{
    // A stopped device reads as stopped whatever was queued since.
    if (isStop()) {
        return SDRC_OK;
    }
    clPimpl& p = *m_pimpl;
    clPimpl::clGuard g(p);
    // Order of precedence: no answer yet beats a line error, and a line error beats unit statuses.
    if (!p.m_ack) {
        return SDRC_WAIT;
    }
    if (p.m_error) {
        return SDRC_NG;
    }
    if (i >= 0) {
        return p.unitResult(i);
    }
    const emSteerDeviceResultCode r0 = p.unitResult(0);
    // For both units, unit 0's status wins unless it is OK, in which case unit 1's is used. OK
    // with WAIT gives WAIT; NG with WAIT gives NG.
    return r0 != SDRC_OK ? r0 : p.unitResult(1);
}

bool clSteerDualDevice::isSubError(int i)
{
    if (isStop() || !validUnit(i)) {
        return false;
    }
    clPimpl::clGuard g(*m_pimpl);
    return m_pimpl->m_list[i].m_status == SDRC_NG;
}

emSteerDeviceErrorId clSteerDualDevice::getSubErrorId(int i)
{
    if (isStop() || !validUnit(i)) {
        return SD_ERROR_ID_NO;
    }
    clPimpl::clGuard g(*m_pimpl);
    return m_pimpl->m_list[i].m_recv.getErrorId();
}

bool clSteerDualDevice::isError()
{
    // With the steering motor off in the configuration, line errors are not reported.
    if (!clSqAppConf::getInstance().m_use_steer_motor) {
        return false;
    }
    clPimpl::clGuard g(*m_pimpl);
    return m_pimpl->m_error;
}

bool clSteerDualDevice::isInitCenter(int i) const
{
    // Read and written without the slot lock.
    return validUnit(i) && m_pimpl->m_list[i].m_init_center;
}

void clSteerDualDevice::setInitCenterFlag(int i, bool on)
{
    if (validUnit(i)) {
        m_pimpl->m_list[i].m_init_center = on;
    }
}

void clSteerDualDevice::serviceStep()
{
    // Runs the same step the service thread runs, slot lock included.
    m_pimpl->step();
}
