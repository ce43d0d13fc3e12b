// The serial port over a pseudo-terminal, and what it refuses to open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "base/root_path.h"
#include "kernel/serial_tallowmir.h"
#include "sim/sim_pty.h"
#include "support/test_support.h"

namespace {

using SerialPort = testsupport::RootedTest;

clSerialParam port(int pid, int btype = nsSerial::B_38400)
{
    clSerialParam p;
    p.m_pid = pid;
    p.m_btype = btype;
    return p;
}

}  // namespace

TEST_F(SerialPort, TalksToThePseudoTerminalWithoutWaiting)
{
    SimPty far;
    ASSERT_TRUE(far.open("/dev/tts/2"));
    clSerialTallowmir s(port(2));
    ASSERT_TRUE(s.open());
    EXPECT_TRUE(s.open()) << "an open port stays open";

    char buf[8];
    EXPECT_EQ(s.receive(buf, 8), 0) << "nothing waiting";
    EXPECT_EQ(s.send("\xFD\x00\x00\x7D", 4), 4);
    EXPECT_EQ(far.readAll(), (std::vector<uint8_t>{0xFD, 0x00, 0x00, 0x7D}));
    ASSERT_TRUE(far.write({0x00, 0x44, 0x80}));
    EXPECT_EQ(s.receive(buf, 2), 2);
    EXPECT_EQ(s.receive(buf + 2, 8), 1);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), (std::vector<uint8_t>{0x00, 0x44, 0x80}));

    // Raw line: no byte is translated on the way.
    ASSERT_TRUE(far.write({'\r', '\n', 0x03, 0x11, 0x13, 0x7F}));
    EXPECT_EQ(s.receive(buf, 8), 6);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{'\r', '\n', 0x03, 0x11, 0x13, 0x7F}));

    EXPECT_TRUE(s.close());
    EXPECT_EQ(s.send("x", 1), -1);
    EXPECT_EQ(s.receive(buf, 1), -1);
    EXPECT_TRUE(s.close()) << "closing twice is harmless";
}

TEST_F(SerialPort, RefusesWhatItCannotOrMayNotOpen)
{
    SimPty far;
    ASSERT_TRUE(far.open("/dev/tts/0"));
    // A bad speed or port number leaves the port closed.
    clSerialTallowmir bad_speed(port(0, nsSerial::B_TERMINAL));
    EXPECT_FALSE(bad_speed.open());
    EXPECT_EQ(bad_speed.send("x", 1), -1);
    clSerialTallowmir bad_port(port(4));
    EXPECT_FALSE(bad_port.open());
    clSerialTallowmir missing(port(3));
    EXPECT_FALSE(missing.open());

    // Anything but a pseudo-terminal is refused: a regular file, a pipe, a
    // character device that is not a terminal.
    const std::string dir = RootPath("/dev/tts");
    {
        FILE* f = std::fopen((dir + "/1").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_FALSE(clSerialTallowmir(port(1)).open());
    ASSERT_EQ(mkfifo((dir + "/2").c_str(), 0600), 0);
    EXPECT_FALSE(clSerialTallowmir(port(2)).open());
    std::filesystem::create_symlink("/dev/null", dir + "/3");
    EXPECT_FALSE(clSerialTallowmir(port(3)).open());
}
