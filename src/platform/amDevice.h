#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// One open device node as the platform library sees it: the driver's requests,
// plain reads and writes, and a bounded wait for readable data. The cabinet
// build opens the real nodes; the default build opens the stand-ins.
class clAmDevice {
public:
    virtual ~clAmDevice() {}
    // A driver request with a pointer argument; -1 on failure, as ioctl.
    virtual int ioctl(unsigned long request, void* arg) = 0;
    // A driver request whose argument is passed by value (or unused).
    virtual int ioctlValue(unsigned long request, unsigned long value) = 0;
    virtual ssize_t read(void* buffer, size_t length) = 0;
    virtual ssize_t write(const void* buffer, size_t length) = 0;
    // 1 when a read would find data, 0 after timeout_us without any, -1 on failure.
    virtual int waitReadable(int64_t timeout_us) = 0;
};

// The baseboard driver's node ("/dev/tmx"); null when it cannot be opened.
clAmDevice* bcDevOpen(const char* system_path);
// An I2C adapter's node ("/dev/i2c/0"); null when it cannot be opened.
clAmDevice* amI2cDevOpen(const char* system_path);
