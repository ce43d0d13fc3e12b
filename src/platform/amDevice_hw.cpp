// The real device nodes, in the cabinet build only.
#ifdef KELMOR_CABINET_HARDWARE

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/root_path.h"
#include "platform/amDevice.h"

namespace {

class clAmNodeDevice : public clAmDevice {
public:
    explicit clAmNodeDevice(int fd) : m_Fd(fd) {}
    ~clAmNodeDevice() override { ::close(m_Fd); }
    int ioctl(unsigned long request, void* arg) override { return ::ioctl(m_Fd, request, arg); }
    int ioctlValue(unsigned long request, unsigned long value) override
    {
        return ::ioctl(m_Fd, request, value);
    }
    ssize_t read(void* buffer, size_t length) override { return ::read(m_Fd, buffer, length); }
    ssize_t write(const void* buffer, size_t length) override
    {
        return ::write(m_Fd, buffer, length);
    }
    int waitReadable(int64_t timeout_us) override
    {
        pollfd p = {m_Fd, POLLIN, 0};
        int rc = ::poll(&p, 1, int(timeout_us / 1000));
        return rc < 0 ? -1 : (rc > 0 ? 1 : 0);
    }

protected:
    int m_Fd;
};

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Address 0x57 of bus 0 can be a memory module's EEPROM on an ordinary PC, and
// even setting the part's address is a write there. Every write waits until
// the adapter has been checked: a chipset SMBus adapter, no memory-module
// driver holding 0x57, and the cabinet image's marker that the part is ours.
class clAmI2cDevice : public clAmNodeDevice {
public:
    using clAmNodeDevice::clAmNodeDevice;
    int ioctl(unsigned long request, void* arg) override
    {
        if (request == I2C_SMBUS &&
            static_cast<i2c_smbus_ioctl_data*>(arg)->read_write == I2C_SMBUS_WRITE &&
            !AdapterChecked()) {
            errno = EPERM;
            return -1;
        }
        return clAmNodeDevice::ioctl(request, arg);
    }

private:
    bool AdapterChecked()
    {
        if (m_Checked < 0) {
            std::ifstream in(RootPath("/sys/class/i2c-adapter/i2c-0/name"));
            std::string name;
            std::getline(in, name);
            bool smbus = name.compare(0, 5, "SMBus") == 0;
            bool claimed = FileExists(RootPath("/sys/bus/i2c/devices/0-0057/driver"));
            bool marked = FileExists(RootPath("/etc/kelmor/cabinet-eeprom"));
            m_Checked = smbus && !claimed && marked ? 1 : 0;
        }
        return m_Checked == 1;
    }
    int m_Checked = -1;
};

int OpenNode(const char* system_path)
{
    return ::open(RootPath(system_path).c_str(), O_RDWR | O_CLOEXEC);
}

}  // namespace

clAmDevice* bcDevOpen(const char* system_path)
{
    int fd = OpenNode(system_path);
    return fd > 0 ? new clAmNodeDevice(fd) : nullptr;
}

clAmDevice* amI2cDevOpen(const char* system_path)
{
    int fd = OpenNode(system_path);
    return fd > 0 ? new clAmI2cDevice(fd) : nullptr;
}

#endif
