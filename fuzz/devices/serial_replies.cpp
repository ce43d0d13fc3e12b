// Arbitrary bytes on the steering and seat lines, as the devices read them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/serial_interface.h"
#include "kernel/sheet_motor_device.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"

namespace {

// A line that hands out the input in pieces whose sizes come from the input.
class FuzzLine : public clSerialInterface {
public:
    FuzzLine(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool open() override { return true; }
    bool close() override { return true; }
    // Each call spends one input byte: when it is a multiple of 3 the line reports half the frame
    // sent (a 9-byte frame comes back as 4), otherwise all of it. Past the end the byte is 0, so
    // every later send reports half.
    int send(const char*, int size) override
    {
        // Sometimes the line takes only part of a frame.
        return next() % 3 == 0 ? size / 2 : size;
    }
    int receive(char* out, int size) override
    {
        // The byte that sets the piece size (0 to size) is taken first, so the copied reply starts
        // just after it.
        int n = next() % (size + 1);
        // Clamps the piece to the bytes left, so the copy never reads past the input.
        if (static_cast<size_t>(n) > m_size - m_pos) {
            n = static_cast<int>(m_size - m_pos);
        }
        std::memcpy(out, m_data + m_pos, static_cast<size_t>(n));
        m_pos += static_cast<size_t>(n);
        // An empty piece with input still left returns 0; -1 comes only once every byte is used.
        return n == 0 && m_pos >= m_size ? -1 : n;
    }
    uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool done() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    clSqAppConf::create("/nonexistent/kernel.nut");
    // The low bit of the first byte picks one handle when set, two when clear.
    clSqAppConf::getInstance().setHandles((data[0] & 1) ? 1 : 2);

    // The steering loop below draws both its operation bytes and the device's replies from this
    // one cursor, so each op byte is followed by the reply bytes the device reads.
    FuzzLine* steer_line = new FuzzLine(data + 1, size - 1);
    clSteerDualDevice::create(steer_line);
    clSteerDualDevice& d = clSteerDualDevice::getInstance();
    d.setUseFlag(true, (data[0] & 2) != 0);
    for (int i = 0; i < 4096 && !steer_line->done(); ++i) {
        const uint8_t op = steer_line->next();
        // Bytes below 32 set a self-check, 32 to 63 a direct torque of op times 3 cut to a byte
        // (40 gives 120), and 64 and up send nothing before the service step.
        if (op < 32) {
            d.setSelfCheck(op & 1, op);
        } else if (op < 64) {
            d.setDirectTRQ(op & 1, static_cast<unsigned char>(op * 3));
        }
        d.serviceStep();
        d.wait();
        d.getSubErrorId(0);
        d.getSubErrorId(1);
        d.isError();
    }
    clSteerDualDevice::destroy();

    {
        // The seat gets a fresh line over the same bytes, so it reads them from the start again.
        clSheetMotorDevice seat(new FuzzLine(data + 1, size - 1));
        for (int i = 0; i < 4096; ++i) {
            // A reply of 0xFFFFFFFF ends the loop only after 65 tries, so the seat is polled at
            // least that many times.
            if (seat.checkResponse() == 0xFFFFFFFF && i > 64) {
                break;
            }
            seat.dummy();
        }
    }
    clSqAppConf::destroy();
    return 0;
}
