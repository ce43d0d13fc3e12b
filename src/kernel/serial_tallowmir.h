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

    // The system name of a port: "/dev/tts/0" .. "/dev/tts/3".
    static std::string deviceName(int hpid);

private:
    int m_fid = -1;
    clSerialParam m_param;
};
