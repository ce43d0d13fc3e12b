#pragma once

#include <functional>
#include <memory>

#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/amLib.h"
#include "platform/am_sysdata.h"
#include "service/input_double_core.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "standin/i2c/eeprom_standin.h"
#include "standin/portio/portio_standin.h"
#include "support/cabinet_settings.h"
#include "support/test_support.h"

// The whole input chain on a test's own path root: simulated I/O boards behind
// the baseboard stand-in, the platform library, the arcade layer and the JVS
// manager, ticked by hand instead of by the service thread.
class JvsRig : public testsupport::RootedTest {
protected:
    void SetUp() override
    {
        RootedTest::SetUp();
        amLibSetClock(m_clock);
        bbStandinReset();
        eepromStandinReset();
        portioStandinReset();
        GeneralOutput0 = 0;
        GeneralOutput1 = 0;
    }
    void TearDown() override
    {
        clInputDoubleCore::destroy();
        clInputDevice::destroy();
        clJVS::destroy();
        bbStandinReset();
        eepromStandinReset();
        portioStandinReset();
        amLibSetClock(clClock::system());
        RootedTest::TearDown();
    }

    // The operator's credit and network settings, stored before the cabinet
    // starts (the stand-in's default service type, individual, is itself an
    // error); cost, when given, the first two credit costs.
    static void StoreSettings(int service_type, uint32_t network_type, const int* cost = nullptr)
    {
        ASSERT_TRUE(StoreCabinetSettings(service_type, network_type, cost));
    }
    // Boards on the bus, then the manager and the devices as start-up makes them.
    bool Start(int boards, bool test_mode = false)
    {
        m_bus = std::make_unique<JvsBus>(boards);
        if (m_prepare_bus) {
            m_prepare_bus(*m_bus);
        }
        bbStandinSetJvsBus(m_bus.get());
        const bool ok = clJVS::create(test_mode, m_clock);
        clInputDevice::create(false);
        clInputDoubleCore::create();
        return ok;
    }
    JvsBoard& Board(int i = 0) { return m_bus->board(i); }

    // One service tick: the last request answered, the next one sent.
    void Tick() { clJVS::signalFunction_(&clJVS::getInstance()); }
    // One frame of the frame loop after a tick.
    void Frame()
    {
        Tick();
        clJVS::idle();
        clJVS::update();
        clInputDevice::getInstance().exec();
        clInputDoubleCore::getInstance().update();
    }
    // A change made on the board is sent back with the next request and
    // decoded a tick later.
    void Settle()
    {
        Frame();
        Frame();
    }

    testsupport::FakeClock m_clock;
    std::unique_ptr<JvsBus> m_bus;
    // Runs on the new bus before the manager first speaks to it.
    std::function<void(JvsBus&)> m_prepare_bus;
};
