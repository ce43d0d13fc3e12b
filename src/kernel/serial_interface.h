#pragma once

// Settings of one serial line and the calls the devices make on it.
namespace nsSerial {
enum { DEVID_PORT0 = 0, DEVID_PORT1, DEVID_PORT2, DEVID_PORT3, DEVID_PORT_TERMINAL };
enum { B_9600 = 0, B_19200, B_38400, B_57600, B_115200, B_TERMINAL };
enum { PARITY_NO_USED = 0, PARITY_ODD, PARITY_EVEN, PARITY_TERMINAL };
}  // namespace nsSerial

struct clSerialParam {
    int m_pid = nsSerial::DEVID_PORT0;
    int m_btype = nsSerial::B_38400;
    int m_chr_size = 8;  // the port always uses 8 data bits
    int m_stop_size = 1;
    int m_parity_mode = nsSerial::PARITY_NO_USED;
    bool m_hard_flow_flag = false;
};

class clSerialInterface {
public:
    virtual ~clSerialInterface() {}
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Both return at once: the count taken or read, 0 when the line is not
    // ready, -1 when the port is closed. A short send leaves the rest to the caller.
    virtual int send(const char* data, int size) = 0;
    virtual int receive(char* data, int size) = 0;
    // True once the far end has gone (the line hung up or failed): a
    // communication error of the device, not a line that is merely busy.
    virtual bool isLineDead() const { return false; }

    // Drops what waits on the line before a new request, so one stray byte
    // cannot shift every later reply.
    void discardInput()
    {
        char scrap[64];
        for (int i = 0; i < kDiscardReads && receive(scrap, sizeof scrap) > 0; ++i) {
        }
    }

private:
    // More than a whole frame's worth of bytes at the line's speed.
    static constexpr int kDiscardReads = 16;
};
