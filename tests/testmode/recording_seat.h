#pragma once

#include <string>
#include <vector>

#include "kernel/kelmor_device-sheet.h"

namespace testmodetest {

// A seat without a board that keeps every status and order it is given and
// answers what the test sets; at first it reports the faults of the seat
// that is not there.
class RecordingSeat : public clKelmorSheetDevice {
public:
    static RecordingSeat& install()
    {
        clKelmorSheetDevice::destroy();
        RecordingSeat* s = new RecordingSeat();
        sm_instance = s;
        return *s;
    }
    void setGameStatus(emKelmorSheetGameStatus status, bool send) override
    {
        statuses.push_back(int(status));
        clKelmorSheetDevice::setGameStatus(status, send);
    }
    bool wait(emKelmorSheetGameStatus s) override { return !stuck && clKelmorSheetDevice::wait(s); }
    bool isSendError() override { return !stuck && serial_error; }
    bool isReceiveError() override { return !stuck && serial_error; }
    bool getReceiveServoError() override { return !stuck && servo_can_error; }
    bool getReceiveCanError() override { return !stuck && servo_can_error; }
    void getReceiveVersion(unsigned char* hmajor, unsigned char* hminor) override
    {
        *hmajor = major;
        *hminor = minor;
    }
    emKelmorSheetSeatBeltBit getReceiveSeatBeltBit() override { return belt; }
    emKelmorSheetFloorSensorBit getReceiveFloorSensor() override { return floor; }
    emKelmorSheetActuatorStatus getReceiveActuatorStatus() override { return actuator; }
    void setActuatorMovement(emKelmorSheetActuatorMovement move) override
    {
        orders.push_back("move " + std::to_string(int(move)));
    }
    void transData() override
    {
        orders.push_back("send");
        clKelmorSheetDevice::transData();
    }

    std::vector<int> statuses;
    std::vector<std::string> orders;
    // A seat that never reaches a status and reports no fault.
    bool stuck = false;
    bool serial_error = true;
    bool servo_can_error = true;
    unsigned char major = 0, minor = 0;
    emKelmorSheetSeatBeltBit belt = KSSB_BIT_NOP;
    emKelmorSheetFloorSensorBit floor = KSFS_BIT_NO;
    emKelmorSheetActuatorStatus actuator = KSAS_NEUTRAL_POSITION;

private:
    RecordingSeat() : clKelmorSheetDevice(KSGS_NO, true) {}
};

}  // namespace testmodetest
