#pragma once

#include <string>

#include "kernel/serial_interface.h"

// A serial line through the terminal interface: "/dev/tts/<port>" under the
// path root, raw, non-blocking.
class clSerialTallowmir : public clSerialInterface {
public:
    explicit clSerialTallowmir(const clSerialParam& hparam);
    ~clSerialTallowmir() override;

    bool open() override;
    bool close() override;
    int send(const char* data, int size) override;
    int receive(char* data, int size) override;
    bool isLineDead() const override { return m_dead; }

    // The system name of a port: "/dev/tts/0" .. "/dev/tts/3".
    static std::string deviceName(int hpid);

private:
    template <class Op>
    int transfer(short events, Op op);

    int m_fid = -1;
    bool m_dead = false;  // said once, then every call fails without a system call
    clSerialParam m_param;
};
