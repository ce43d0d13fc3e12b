/*
 * Encodes commands for a steering unit and decodes its one-byte replies. A send packet holds one
 * pending command as a code and two 7-bit parameters. The force setters scale their inputs by the
 * file-wide torque level and ratio through scaleK, so those must be set before a command is built.
 * A receive packet keeps a pointer to its unit's send packet, so that some replies can swap the
 * pending command for a dummy, and it records the error kind that a reply reports.
 */
#include "kernel/steer_device_packet.h"

namespace {

// Starts at NORMAL with full ratio, so scaleK gives 0.9 × 1 × 127 = 114.3 until either is changed.
emSteerDeviceTRQLevel l_trq_level = SDTL_NORMAL;
float l_trq_ratio = 1.0f;
// Scale per torque level, indexed by the level: OFF 0, SOFT 0.6, NORMAL 0.9.
const float l_trq_scale_list[SDTL_TERMINAL] = {0.0f, 0.6f, 0.9f};

// Truncated toward zero and clamped to the 7 bits of a parameter; NaN is 0.
unsigned char param7(float v)
{
    // The negated test sends NaN here as well as zero and negatives; 63.5 passes both tests and is
    // cut to 63 below.
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 127.0f) {
        return 127;
    }
    return static_cast<unsigned char>(static_cast<int>(v));
}

// K = (S x R) x 127 of the current level and ratio.
float scaleK()
{
    // At SOFT with ratio 0.5 this is 0.6 × 0.5 × 127 = 38.1. At OFF it is 0, which zeroes every
    // scaled force.
    return (l_trq_scale_list[l_trq_level] * l_trq_ratio) * 127.0f;
}

}  // namespace

void SteerDeviceTrqSet(emSteerDeviceTRQLevel hlevel)
{
    // Out-of-range levels are ignored and the current level stays.
    if (hlevel >= SDTL_OFF && hlevel < SDTL_TERMINAL) {
        l_trq_level = hlevel;
    }
}

emSteerDeviceTRQLevel SteerDeviceTrqGet()
{
    return l_trq_level;
}

void SteerDeviceTrqRatioSet(float hratio)
{
    // NaN and non-positive ratios become 0, 1.7 becomes 1, and 0.25 stays 0.25.
    if (!(hratio > 0.0f)) {
        l_trq_ratio = 0.0f;
    } else if (hratio > 1.0f) {
        l_trq_ratio = 1.0f;
    } else {
        l_trq_ratio = hratio;
    }
}

float SteerDeviceTrqRatioGet()
{
    return l_trq_ratio;
}

unsigned char SteerDeviceCheckByte(const unsigned char* data, int count)
{
    unsigned char c = 0;
    for (int i = 0; i < count; ++i) {
        c = static_cast<unsigned char>(c ^ data[i]);
    }
    // The mask keeps bit 7 clear. For example, 0x85 ^ 0x10 ^ 0x03 = 0x96, which is masked to 0x16.
    return static_cast<unsigned char>(c & 0x7F);
}

bool SteerDeviceReplyWellFormed(unsigned char reply)
{
    // Bits 0–2 must equal bits 4–6, while bits 3 and 7 are free. 0x44 and 0x99 pass; 0x14 fails
    // because 4 differs from 1.
    return (reply & 0x07) == ((reply >> 4) & 0x07);
}

void clSteerDeviceSendPacket::set(unsigned char code, unsigned char p1, unsigned char p2)
{
    m_code = code;
    // Parameters are cut to 7 bits, so no byte but the code carries bit 7 in a frame.
    m_param[0] = static_cast<unsigned char>(p1 & 0x7F);
    m_param[1] = static_cast<unsigned char>(p2 & 0x7F);
}

void clSteerDeviceSendPacket::setServoEnable(bool on)
{
    set(0, 1, on ? 1 : 0);
}

void clSteerDeviceSendPacket::setLimiter(float trq, float accel)
{
    set(1, param7(trq * 127.0f), param7(accel * 127.0f));
}

// Splits v into its top bit and its low 7 bits: 200 gives p1 = 1 and p2 = 72.
void clSteerDeviceSendPacket::setDirectTRQ(unsigned char v)
{
    set(4, static_cast<unsigned char>(v >> 7), static_cast<unsigned char>(v & 0x7F));
}

void clSteerDeviceSendPacket::setVibrate(float interval, float trq)
{
    set(5, param7(interval * 127.0f), param7(scaleK() * trq));
}

void clSteerDeviceSendPacket::setViscosity(float max_accel, float saturate)
{
    const float k = scaleK();
    // At the default level k = 114.3, so max_accel 0.5 gives 57. At level OFF k is 0, and p1 would
    // be 0 without the step below.
    unsigned char p1 = param7(max_accel * k);
    // The unit takes 0 as no limit at all.
    if (p1 == 0) {
        p1 = 1;
    }
    set(6, p1, param7(k * saturate));
}

void clSteerDeviceSendPacket::initCenter(unsigned char v)
{
    set(7, static_cast<unsigned char>(v >> 7), static_cast<unsigned char>(v & 0x7F));
}

void clSteerDeviceSendPacket::setCenterResultMode()
{
    set(20, 0, 0);
}

void clSteerDeviceSendPacket::setEasyResultMode()
{
    set(31, 0, 0);
}

void clSteerDeviceSendPacket::setCenter()
{
    set(112, 0, 0);
}

void clSteerDeviceSendPacket::setTRQCurveHalfPoint(float point, float scale)
{
    const float k = scaleK();
    set(113, param7(point * k), param7(k * scale));
}

// trq above 127 is clamped rather than masked: 200 sends 127, where set alone would give 72.
void clSteerDeviceSendPacket::setSelfCheck(unsigned char trq)
{
    set(CODE_SELF_CHECK, 1, trq > 127 ? 127 : trq);
}

void clSteerDeviceSendPacket::setDummy()
{
    set(CODE_DUMMY, 0, 0);
}

void clSteerDeviceSendPacket::setReset()
{
    set(127, 0, 0);
}

void clSteerDeviceSendPacket::getData(char* out, int) const
{
    // The code gets bit 7 to mark the frame start; code 125 goes out as 0xFD.
    unsigned char f[4] = {static_cast<unsigned char>(m_code | 0x80), m_param[0], m_param[1], 0};
    f[3] = SteerDeviceCheckByte(f, 3);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>(f[i]);
    }
}

void clSteerDeviceReceivePacket::setSelfCheckFlag(bool on)
{
    m_self_check_flag = on;
    // Entering self-check clears a recorded encoder fault. Other error ids stay.
    if (on && m_error_id == SD_ERROR_ID_ENCODER) {
        m_error_id = SD_ERROR_ID_NO;
    }
}

emSteerDeviceResultCode clSteerDeviceReceivePacket::set(char reply, bool drop)
{
    // A dropped reply leaves m_error_id untouched and stores 0 as the last reply.
    if (drop) {
        m_receive = 0;
        return SDRC_RESEND;
    }
    m_receive = static_cast<unsigned char>(reply);
    // A malformed byte sets no error id.
    if (!SteerDeviceReplyWellFormed(m_receive)) {
        return SDRC_NG;
    }
    switch (m_receive) {
    case 0x00:
        // Reply 0x00 is OK and swaps the pending command for a dummy, so the next frame does not
        // repeat it.
        m_sender->setDummy();
        return SDRC_OK;
    case 0x11:
        // While the self-check flag is set, 0x11 still returns NG but records no encoder error.
        if (!m_self_check_flag) {
            m_error_id = SD_ERROR_ID_ENCODER;
        }
        return SDRC_NG;
    case 0x22:
        m_error_id = SD_ERROR_ID_MOTOR_TROUBLE1;
        return SDRC_NG;
    case 0x33:
        m_error_id = SD_ERROR_ID_MOTOR_TROUBLE2;
        return SDRC_NG;
    case 0x44:
        // Reply 0x44 also swaps in a dummy, but asks for a resend.
        m_sender->setDummy();
        return SDRC_RESEND;
    case 0xEE:
        m_error_id = SD_ERROR_ID_RECEIVE;
        return SDRC_NG;
    default:
        // For other well-formed bytes, any with bit 3 or bit 7 set ask for a resend (0x99), and
        // the rest are NG (0x55).
        return (m_receive & 0x88) != 0 ? SDRC_RESEND : SDRC_NG;
    }
}
