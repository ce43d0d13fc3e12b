#pragma once

// The steering units' protocol: one unit's pending command, the decoding of a
// unit's one-byte reply, and the global torque level and ratio that scale
// every force value when a command is packed.

enum emSteerDeviceResultCode { SDRC_OK = 0, SDRC_NG, SDRC_WAIT, SDRC_RESEND, SDRC_TERMINAL };

enum emSteerDeviceErrorId {
    SD_ERROR_ID_NO = -1,
    SD_ERROR_ID_ENCODER = 0,
    SD_ERROR_ID_MOTOR_TROUBLE1,
    SD_ERROR_ID_MOTOR_TROUBLE2,
    SD_ERROR_ID_RECEIVE,
    SD_ERROR_ID_TERMINAL
};

enum emSteerDeviceTRQLevel {
    SDTL_OFF = 0,
    SDTL_TOP = SDTL_OFF,
    SDTL_SOFT = 1,
    SDTL_NORMAL = 2,
    SDTL_END = SDTL_NORMAL,
    SDTL_DEFAULT = SDTL_NORMAL,
    SDTL_TERMINAL = 3
};

void SteerDeviceTrqSet(emSteerDeviceTRQLevel hlevel);
emSteerDeviceTRQLevel SteerDeviceTrqGet();
// Clamped to 0 .. 1.
void SteerDeviceTrqRatioSet(float hratio);
float SteerDeviceTrqRatioGet();

class clSteerDeviceSendPacket {
public:
    static constexpr unsigned char CODE_SELF_CHECK = 124;
    static constexpr unsigned char CODE_DUMMY = 125;

    clSteerDeviceSendPacket() { setDummy(); }

    // Each setter replaces the pending command.
    void setServoEnable(bool on);
    void setLimiter(float trq, float accel);
    void setDirectTRQ(unsigned char v);
    void setVibrate(float interval, float trq);
    void setViscosity(float max_accel, float saturate);
    void initCenter(unsigned char v);
    void setCenterResultMode();
    void setEasyResultMode();
    void setCenter();
    void setTRQCurveHalfPoint(float point, float scale);
    void setSelfCheck(unsigned char trq);
    void setDummy();
    void setReset();

    unsigned char getCode() const { return m_code; }
    unsigned char getParam(int i) const { return m_param[i]; }
    // The single-unit frame of the command: code | 0x80, the parameters, the check byte.
    void getData(char* out, int size) const;

private:
    void set(unsigned char code, unsigned char p1, unsigned char p2);

    unsigned char m_code;
    unsigned char m_param[2];
};

class clSteerDeviceReceivePacket {
public:
    explicit clSteerDeviceReceivePacket(clSteerDeviceSendPacket* sender) : m_sender(sender) {}

    // Decodes one reply byte; with drop the reply belongs to a superseded
    // command and is not decoded.
    emSteerDeviceResultCode set(char reply, bool drop);
    void setSelfCheckFlag(bool on);
    bool getSelfCheckFlag() const { return m_self_check_flag; }
    emSteerDeviceErrorId getErrorId() const { return m_error_id; }

private:
    clSteerDeviceSendPacket* m_sender;
    unsigned char m_receive = 0;
    emSteerDeviceErrorId m_error_id = SD_ERROR_ID_NO;
    bool m_self_check_flag = true;
};

// The check byte of a steering frame: XOR of the bytes before it, 7 bits.
unsigned char SteerDeviceCheckByte(const unsigned char* data, int count);
// A unit's reply byte passes its check: both nibbles carry the same low three bits.
bool SteerDeviceReplyWellFormed(unsigned char reply);
