// Packing of the steering units' commands and decoding of their replies.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/steer_device_packet.h"

namespace {

// The torque level and ratio are set through free functions rather than through a packet, so a
// test that changes them must put them back. TearDown restores NORMAL and 1.0, which later tests
// and the level check at the end of the check-byte test rely on.
class SteerProtocol : public ::testing::Test {
protected:
    void TearDown() override
    {
        SteerDeviceTrqSet(SDTL_NORMAL);
        SteerDeviceTrqRatioSet(1.0f);
    }
};

}  // namespace

// Cases like "viscosity SOFT" and "viscosity NORMAL" make the same call and expect different
// parameters, 45 against 68. "ratio halves K" expects 57, half of the 114 seen with ratio 3. That
// value shows a ratio above 1 clamps to 1. Direct torque and centre values split across both
// parameters: 128 gives (1, 0), 127 gives (0, 127) and 255 gives (1, 127).
TEST_F(SteerProtocol, SettersPackCodeAndParameters)
{
    struct Case {
        const char* what;
        emSteerDeviceTRQLevel level;
        float ratio;
        std::function<void(clSteerDeviceSendPacket&)> set;
        int code, p1, p2;
    };
    using P = clSteerDeviceSendPacket;
    const Case cases[] = {
        {"new packet", SDTL_NORMAL, 1.0f, [](P&) {}, 125, 0, 0},
        {"servo on", SDTL_NORMAL, 1.0f, [](P& p) { p.setServoEnable(true); }, 0, 1, 1},
        {"servo off", SDTL_NORMAL, 1.0f, [](P& p) { p.setServoEnable(false); }, 0, 1, 0},
        {"viscosity (0, 0)", SDTL_NORMAL, 1.0f, [](P& p) { p.setViscosity(0, 0); }, 6, 1, 0},
        {"vibrate (0.3, 0.7)", SDTL_NORMAL, 1.0f, [](P& p) { p.setVibrate(0.3f, 0.7f); }, 5, 38, 80},
        {"viscosity SOFT", SDTL_SOFT, 1.0f, [](P& p) { p.setViscosity(0.6f, 0.6f); }, 6, 45, 45},
        {"viscosity NORMAL", SDTL_NORMAL, 1.0f, [](P& p) { p.setViscosity(0.6f, 0.6f); }, 6, 68, 68},
        {"level OFF vibrate", SDTL_OFF, 1.0f, [](P& p) { p.setVibrate(0.5f, 1.0f); }, 5, 63, 0},
        {"level OFF viscosity", SDTL_OFF, 1.0f, [](P& p) { p.setViscosity(1.0f, 1.0f); }, 6, 1, 0},
        {"level OFF torque curve", SDTL_OFF, 1.0f, [](P& p) { p.setTRQCurveHalfPoint(1.0f, 1.0f); }, 113, 0, 0},
        {"ratio halves K", SDTL_NORMAL, 0.5f, [](P& p) { p.setTRQCurveHalfPoint(1.0f, 1.0f); }, 113, 57, 57},
        {"ratio above 1 clamps", SDTL_NORMAL, 3.0f, [](P& p) { p.setTRQCurveHalfPoint(1.0f, 1.0f); }, 113, 114, 114},
        {"force above 127 clamps", SDTL_NORMAL, 1.0f, [](P& p) { p.setVibrate(2.0f, 5.0f); }, 5, 127, 127},
        {"negative force is 0", SDTL_NORMAL, 1.0f, [](P& p) { p.setVibrate(-1.0f, -1.0f); }, 5, 0, 0},
        {"direct torque 128", SDTL_NORMAL, 1.0f, [](P& p) { p.setDirectTRQ(128); }, 4, 1, 0},
        {"direct torque 127", SDTL_NORMAL, 1.0f, [](P& p) { p.setDirectTRQ(127); }, 4, 0, 127},
        {"direct torque 255", SDTL_NORMAL, 1.0f, [](P& p) { p.setDirectTRQ(255); }, 4, 1, 127},
        {"init centre 128", SDTL_NORMAL, 1.0f, [](P& p) { p.initCenter(128); }, 7, 1, 0},
        {"init centre 64", SDTL_NORMAL, 1.0f, [](P& p) { p.initCenter(64); }, 7, 0, 64},
        {"limiter", SDTL_OFF, 1.0f, [](P& p) { p.setLimiter(0.5f, 1.0f); }, 1, 63, 127},
        {"centre result mode", SDTL_NORMAL, 1.0f, [](P& p) { p.setCenterResultMode(); }, 20, 0, 0},
        {"easy result mode", SDTL_NORMAL, 1.0f, [](P& p) { p.setEasyResultMode(); }, 31, 0, 0},
        {"set centre", SDTL_NORMAL, 1.0f, [](P& p) { p.setCenter(); }, 112, 0, 0},
        {"self check", SDTL_NORMAL, 1.0f, [](P& p) { p.setSelfCheck(40); }, 124, 1, 40},
        {"self check clamps", SDTL_NORMAL, 1.0f, [](P& p) { p.setSelfCheck(200); }, 124, 1, 127},
        {"reset", SDTL_NORMAL, 1.0f, [](P& p) { p.setReset(); }, 127, 0, 0},
    };
    for (const Case& c : cases) {
        SteerDeviceTrqSet(c.level);
        SteerDeviceTrqRatioSet(c.ratio);
        P p;
        // Calling setReset and then setDummy leaves every packet on the dummy command before the
        // setter runs. That is why "new packet", whose setter does nothing, expects code 125 with
        // both parameters 0.
        p.setReset();
        p.setDummy();
        c.set(p);
        // Each expectation streams the case's label, so a failure names the row rather than a loop
        // index.
        EXPECT_EQ(p.getCode(), c.code) << c.what;
        EXPECT_EQ(p.getParam(0), c.p1) << c.what;
        EXPECT_EQ(p.getParam(1), c.p2) << c.what;
    }
}

// getData writes four bytes: a lead byte, the two parameters and a check byte. In these rows the
// lead byte is the code with its top bit set (125 to 0xFD, 0 to 0x80, 112 to 0xF0). The check byte
// equals the XOR of the first three bytes with the top bit cleared.
TEST_F(SteerProtocol, SingleUnitFormCarriesTheCheckByte)
{
    struct Case {
        std::function<void(clSteerDeviceSendPacket&)> set;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {[](clSteerDeviceSendPacket&) {}, {0xFD, 0x00, 0x00, 0x7D}},
        {[](clSteerDeviceSendPacket& p) { p.setServoEnable(true); }, {0x80, 0x01, 0x01, 0x00}},
        {[](clSteerDeviceSendPacket& p) { p.setCenter(); }, {0xF0, 0x00, 0x00, 0x70}},
    };
    for (const Case& c : cases) {
        clSteerDeviceSendPacket p;
        c.set(p);
        char out[4];
        p.getData(out, 4);
        EXPECT_EQ(std::vector<unsigned char>(out, out + 4), c.bytes);
    }
    // SDTL_TERMINAL is refused as a level, so the level stays at the NORMAL restored by TearDown.
    SteerDeviceTrqSet(SDTL_TERMINAL);  // not a level: ignored
    EXPECT_EQ(SteerDeviceTrqGet(), SDTL_NORMAL);
}

// In these rows, a reply whose two nibbles differ decodes as NG. Only 0x00 and 0x44 replace the
// pending setCenter command with the dummy; 0x88 and 0x99 ask for a resend and keep it. An encoder
// error (0x11) is reported only when the self-check flag is off.
TEST_F(SteerProtocol, RepliesDecodeToResultsAndErrors)
{
    struct Case {
        unsigned char reply;
        bool self_check;
        emSteerDeviceResultCode result;
        emSteerDeviceErrorId error;
        bool command_dropped;  // the pending command became the dummy
    } cases[] = {
        {0x00, false, SDRC_OK, SD_ERROR_ID_NO, true},
        {0x12, false, SDRC_NG, SD_ERROR_ID_NO, false},  // nibbles differ
        {0x88, false, SDRC_RESEND, SD_ERROR_ID_NO, false},
        {0x55, false, SDRC_NG, SD_ERROR_ID_NO, false},
        {0x99, false, SDRC_RESEND, SD_ERROR_ID_NO, false},
        {0x11, false, SDRC_NG, SD_ERROR_ID_ENCODER, false},
        {0x11, true, SDRC_NG, SD_ERROR_ID_NO, false},
        {0x22, false, SDRC_NG, SD_ERROR_ID_MOTOR_TROUBLE1, false},
        {0x33, false, SDRC_NG, SD_ERROR_ID_MOTOR_TROUBLE2, false},
        {0x44, false, SDRC_RESEND, SD_ERROR_ID_NO, true},
        {0xEE, false, SDRC_NG, SD_ERROR_ID_RECEIVE, false},
    };
    for (const Case& c : cases) {
        clSteerDeviceSendPacket s;
        s.setCenter();
        // The receive packet holds the send packet, so a decoded reply can swap that packet's
        // pending command for the dummy.
        clSteerDeviceReceivePacket r(&s);
        r.setSelfCheckFlag(c.self_check);
        // set takes a char, so replies at 0x80 and above go through a cast.
        EXPECT_EQ(r.set(static_cast<char>(c.reply), false), c.result) << std::hex << int(c.reply);
        EXPECT_EQ(r.getErrorId(), c.error) << std::hex << int(c.reply);
        // 112 is setCenter's code, still pending; 125 is the dummy's code, left when the command
        // was dropped.
        EXPECT_EQ(s.getCode(), c.command_dropped ? 125 : 112) << std::hex << int(c.reply);
    }
}

// The stored error id is only overwritten by a later error reply or cleared by a self check.
TEST_F(SteerProtocol, ErrorIdStaysUntilReplacedOrClearedBySelfCheck)
{
    clSteerDeviceSendPacket s;
    clSteerDeviceReceivePacket r(&s);
    r.setSelfCheckFlag(false);
    r.set(0x22, false);
    r.set(0x00, false);
    EXPECT_EQ(r.getErrorId(), SD_ERROR_ID_MOTOR_TROUBLE1) << "an OK reply keeps the error";
    r.set(0x11, false);
    EXPECT_EQ(r.getErrorId(), SD_ERROR_ID_ENCODER);
    // Turning the self-check flag on clears a stored encoder error at once.
    r.setSelfCheckFlag(true);
    EXPECT_EQ(r.getErrorId(), SD_ERROR_ID_NO) << "a self check clears an encoder error";
    r.set(0x33, false);
    // A motor error survives the same call.
    r.setSelfCheckFlag(true);
    EXPECT_EQ(r.getErrorId(), SD_ERROR_ID_MOTOR_TROUBLE2) << "and only an encoder error";

    // A superseded reply is not decoded, whatever it says.
    s.setCenter();
    // Passing true as the second argument marks the reply as superseded. It then yields RESEND
    // without decoding, so the pending command stays (112) and the 0xEE receive error does not
    // replace the stored id.
    EXPECT_EQ(r.set(0x00, true), SDRC_RESEND);
    EXPECT_EQ(s.getCode(), 112);
    EXPECT_EQ(r.set(static_cast<char>(0xEE), true), SDRC_RESEND);
    EXPECT_EQ(r.getErrorId(), SD_ERROR_ID_MOTOR_TROUBLE2);
}
