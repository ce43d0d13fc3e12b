/*
 * Samples the I/O board's analog channels for both handles once, at construction, and only when
 * the JVS link is live and a node answers. It copies them into the input layer's defaults only if
 * the start switch is held in that same frame; otherwise m_pimpl stays null or the sample is
 * dropped.
 */
#include "service/calibration.h"

#include "kernel/input_device.h"
#include "kernel/input_jvs.h"
#include "kernel/jvs.h"

class clCalibration::clPimpl {
public:
    struct stParam {
        int m_center = 0x8000;
        int m_width = 20480;
        // The min starts above and the max below any reading, so the first widen sets both to the
        // sample.
        int m_accel[2] = {0xFFFF, 0};  // min, max
        int m_brake[2] = {0xFFFF, 0};
    };
    void capture();

    stParam m_param[2];
};

static void widen(int range[2], int v)
{
    if (v < range[0]) range[0] = v;
    if (v > range[1]) range[1] = v;
}

void clCalibration::clPimpl::capture()
{
    const ARCADE_CONTEXT ctx = clJVS::getContext();
    const JVS_NODE& node = ctx.m_JvsNode[0];
    for (int h = 0; h < 2; ++h) {
        // Handle 0 reads channels 0 to 2 and handle 1 reads channels 4 to 6, in the order
        // steering, accel, brake.
        const int base = h == 0 ? 0 : 4;
        stParam& p = m_param[h];
        p.m_center = node.Analog[base].Now;
        widen(p.m_accel, node.Analog[base + 1].Now);
        widen(p.m_brake, node.Analog[base + 2].Now);
    }
    clInputInterface* dev = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
    if (dev != nullptr && dev->chkSW(SW_START)) {
        for (int h = 0; h < 2; ++h) {
            const stParam& p = m_param[h];
            clInputJVS::setDefaultCenter(h, p.m_center, p.m_width);
            clInputJVS::setDefaultAccel(h, p.m_accel[0], p.m_accel[1]);
            clInputJVS::setDefaultBrake(h, p.m_brake[0], p.m_brake[1]);
        }
    }
}

clCalibration::clCalibration()
{
    if (clJVS::isLive() && clJVS::foundNode()) {
        m_pimpl = std::make_unique<clPimpl>();
        m_pimpl->capture();
    }
}

clCalibration::~clCalibration() = default;
