#pragma once

#include "base/clock.h"
#include "base/singleton.h"

// The motion seat as the whole game sees it: a game status that the flow,
// the race, the error display and the test mode set, a lamp, the car data the
// race feeds every frame, and queries of the seat's state. This base class is
// the seat that is not there: every operation has a neutral answer.

enum emKelmorSheetGameStatus {
    KSGS_TOP = 0,
    KSGS_MOTIONBD_COMMUNICATION_CHECK = 0,
    KSGS_MOTIONBD_INITIALIZE_POSITION,
    KSGS_MOTIONBD_NEUTRAL_POSITION,
    KSGS_HANDLE_INITIALIZE,
    KSGS_NETWORK_COMMUNICATION,
    KSGS_CABINET_INITIALIZE,
    KSGS_ADVERTISE,
    KSGS_ADVERTISE_WITH_SHEET_INIT,
    KSGS_ADVERTISE_AGING_INIT,
    KSGS_ADVERTISE_TITLE_CALL,
    KSGS_ADVERTISE_TITLE_CALL_CANCEL,
    KSGS_ADVERTISE_DEMO_RACE,
    KSGS_GAME_MENU,
    KSGS_PLAY_WAIT,
    KSGS_PLAY,
    KSGS_PLAY_END,
    KSGS_GAME_END,
    KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION,
    KSGS_MOTION_STOP_SW_WITH_NO_MOVING_SHEET,
    KSGS_SAFETY_SHEET_STOP,
    KSGS_SAFETY_SHEET_MOVING,
    KSGS_NO_SEATBELT_RESETTING,
    KSGS_SAFETY_CHECK,
    KSGS_SAFETY_CHECK_MOTION_STOP,
    KSGS_TRY_AGAIN,
    KSGS_ENDING,
    KSGS_ENTER_TEST_MODE,
    KSGS_EXIT_TEST_MODE,
    KSGS_GB_MCB_DISCONNECT = KSGS_EXIT_TEST_MODE,
    KSGS_TOLV_SHEET_TEST,
    KSGS_TOLV_AGING_TEST,
    KSGS_SHEET_TEST_MODE,
    KSGS_ERROR,
    KSGS_NO,
    KSGS_DEFAULT = KSGS_NO,
    KSGS_END = KSGS_NO,
    KSGS_TERMINAL
};

enum emKelmorSheetActuatorStatus {
    KSAS_ETC_POSITION = 0,
    KSAS_MOVE,
    KSAS_INITIAL_POSITION,
    KSAS_NEUTRAL_POSITION,
    KSAS_SAFETY_STOP,
    KSAS_SAFETY_RECOVER,
    KSAS_NO_FINISH_INITIALIZE,
    KSAS_UNIT_INITIALIZED,
    KSAS_TERMINAL
};

enum emKelmorSheetMDXError {
    KSME_NONE = 0,
    KSME_DRIVERBOARD_COMM_ERROR,
    KSME_SEAT_MOTOR_INIT_ERROR,
    KSME_MOTOR_ENCORDER_ERROR,
    KSME_MOTOR_OVER_CURRENT_ERROR,
    KSME_MOTOR_OVER_HEAT_ERROR,
    KSME_SEAT_VOLUME_ABNORMAL,
    KSME_UP_LIMIT_SENSOR_ERROR,
    KSME_DOWN_LIMIT_SENSOR_ERROR,
    KSME_SEAT_SENSOR_ERROR,
    KSME_TERMINAL
};

enum emKelmorSheetCollisionId { KSCI_NO = 0, KSCI_FRAGILE_OBJECT, KSCI_CPU_CAR, KSCI_RIVAL_CAR, KSCI_TERMINAL };
enum emKelmorSheetCollisionDirection {
    KSC_NO = 0,
    KSCD_FRONT,
    KSCD_REAR,
    KSCD_LEFT,
    KSCD_RIGHT,
    KSCD_UPPER,
    KSCD_BOTTOM,
    KSCD_TERMINAL
};
enum emKelmorSheetCollisionPower {
    KSCP_NO = 0,
    KSCP_POWER1,
    KSCP_POWER2,
    KSCP_POWER3,
    KSCP_POWER4,
    KSCP_POWER5,
    KSCP_POWER6,
    KSCP_POWER7,
    KSCP_TERMINAL
};

enum emKelmorSheetRoadStatus {
    KSRS_JUMP = 0,
    KSRS_FLY,
    KSRS_LANDING,
    KSRS_DART1,
    KSRS_ROAD_TOP = KSRS_DART1,
    KSRS_NORMAL = KSRS_DART1,
    KSRS_DEFAULT = KSRS_DART1,
    KSRS_DART2,
    KSRS_MUD1,
    KSRS_SOIL,
    KSRS_WIRENETTING1,
    KSRS_GRASS1,
    KSRS_PUDDLE1,
    KSRS_RIVER1,
    KSRS_WOOD1,
    KSRS_SNOW1,
    KSRS_SNOWPOWDER1,
    KSRS_HEAVYSNOW1,
    KSRS_ICE1,
    KSRS_ASPHALT1,
    KSRS_IRONPLATE1,
    KSRS_RUBBLE1,
    KSRS_ROCK,
    KSRS_STONE_FLOOR,
    KSRS_TERMINAL
};

enum emKelmorSheetSpecialMotion {
    KSSM_NO = 0,
    KSSM_SPIN_LEFT,
    KSSM_SPIN_RIGHT,
    KSSM_FLY_L_LEFT,
    KSSM_FLY_L_RIGHT,
    KSSM_FLY_H_LEFT,
    KSSM_FLY_H_RIGHT,
    KSSM_FALLDOWN_NOBODY,
    KSSM_CRASH_NOBODY,
    KSSM_TERMINAL
};

enum emKelmorSheetStageId { KSSI_NO = 0, KSSI_STAGE1, KSSI_STAGE2, KSSI_STAGE3, KSSI_STAGE4, KSSI_TERMINAL };

enum emKelmorSheetCabinetMotionLevel {
    KSCML_NO = 0,
    KSCML_LEVEL1,
    KSCML_LEVEL2,
    KSCML_LEVEL3,
    KSCML_DEFAULT = KSCML_LEVEL3,
    KSCML_TERMINAL
};

enum emKelmorSheetActuatorMovement {
    KSAM_STOP = 0,
    KSAM_LEFT_UP,
    KSAM_LEFT_DOWN,
    KSAM_RIGHT_UP,
    KSAM_RIGHT_DOWN,
    KSAM_INITIALIZE,
    KSAM_TERMINAL
};

enum emKelmorSheetSeatBeltBit { KSSB_BIT_NOP = 0, KSSB_LEFT = 1, KSSB_RIGHT = 2, KSSB_ALL = 3, KSSB_MEMBER = 3 };
enum emKelmorSheetFloorSensorBit {
    KSFS_BIT_NO = 0,
    KSFS_BIT_LEFT = 1,
    KSFS_BIT_RIGHT = 2,
    KSFS_BIT_FRONT = 4,
    KSFS_BIT_REAR = 8,
    KSFS_BIT_REAR_L = 16,
    KSFS_BIT_REAR_R = 32,
    KSFS_MEMBER = 7
};
enum emKelmorSheetCommandError {
    KSCDE_NO = 0,
    KSCDE_ILLEGAL_DATA,
    KSCDE_CHECKSUM_ERROR,
    KSCDE_TIMEOUT,
    KSCDE_NO_RECEIVE,
    KSCDE_TERMINAL
};
enum emKelmorSheetResponseError { KSRE_NO = 0, KSRE_ILLEGAL_DATA, KSRE_CHECKSUM_ERROR, KSRE_TIMEOUT, KSRE_TERMINAL };

enum emSheetShockType {
    SHEET_SHOCK_TYPE_NONE = -1,
    SHEET_SHOCK_TYPE_FRAGILE = 0,
    SHEET_SHOCK_TYPE_WALL,
    SHEET_SHOCK_TYPE_CAR,
    SHEET_SHOCK_TYPE_TAKEDOWN,
    SHEET_SHOCK_TYPE_LANDING,
    SHEET_SHOCK_TYPE_TERMINAL
};

// The car state the race hands the seat each frame.
struct stKSCarData {
    float m_tns[3];
    float m_ang[3];  // degrees, 0 to 360
    float m_acc[3];
    emKelmorSheetCollisionId m_coll_id;
    emKelmorSheetCollisionDirection m_coll_dir;
    emKelmorSheetCollisionPower m_coll_pow;
    emKelmorSheetSpecialMotion m_sp_mot;
    emKelmorSheetRoadStatus m_rs_left_status;
    emKelmorSheetRoadStatus m_rs_right_status;
    bool m_rs_left_fly;
    bool m_rs_right_fly;
    bool m_boost;
    bool m_fly;
    float m_last_landing_dist;
};

// The seat's report.
struct stKSResutlData {
    emKelmorSheetGameStatus m_game_status;
    emKelmorSheetSeatBeltBit m_seat_belt;
    emKelmorSheetSeatBeltBit m_old_seat_belt;
    bool m_motion_stop;
    bool m_can_error;
    bool m_servo_error;
    bool m_sensor_error;
    emKelmorSheetActuatorStatus m_actuator_status;
    emKelmorSheetCommandError m_command_error;
    emKelmorSheetFloorSensorBit m_floor_sensor;
    emKelmorSheetResponseError m_response_error;
    unsigned char m_major;
    unsigned char m_minor;
};

class clKelmorSheetDevice : public teSingleton<clKelmorSheetDevice> {
public:
    // A seat with no motor board behind it.
    static bool create(emKelmorSheetGameStatus status, bool used);
    // Sets and sends a game status, when there is a seat.
    static void tellStatus(emKelmorSheetGameStatus status)
    {
        if (isLive()) {
            getInstance().setGameStatus(status, true);
            getInstance().transData();
        }
    }
    ~clKelmorSheetDevice() override {}

    virtual bool isError() { return m_error; }
    virtual bool cancelTestMode() { return false; }
    virtual bool execTestMode(bool) { return false; }
    virtual bool exitTestMode() { return false; }
    virtual bool sheetMoveTestMode(float) { return false; }
    virtual bool sheetMoveCenterTestMode(float, float) { return false; }
    virtual const char* getGameStatusName(emKelmorSheetGameStatus status);
    virtual emKelmorSheetGameStatus getGameStatus() { return m_gameStatus; }
    virtual void setGameStatus(emKelmorSheetGameStatus status, bool) { m_gameStatus = status; }
    // The seat lamp, as the lamp flag says.
    virtual void transData();
    virtual void setKSCarData(const stKSCarData&) {}
    virtual void setPosition(float, float, float) {}
    virtual void setAngle(float, float, float) {}
    virtual void setAcceleration(float, float, float) {}
    virtual void setRoadStatus(emKelmorSheetRoadStatus, bool, emKelmorSheetRoadStatus, bool) {}
    virtual void clearCollisionStatus() {}
    virtual void setCollisionStatus(emKelmorSheetCollisionId, emKelmorSheetCollisionDirection,
                                    emKelmorSheetCollisionPower)
    {
    }
    virtual void setViscosity(float, float) {}
    virtual void setVibrate(float, float) {}
    virtual void shock(emSheetShockType) {}
    virtual void setSpecialMotion(emKelmorSheetSpecialMotion) {}
    virtual void setStageId(emKelmorSheetStageId) {}
    virtual void setBoost(bool) {}
    // This cabinet's boost gauge while its car boosts, else 0: the race
    // motion reads it on the service thread, so the race hands it over.
    virtual void setBoostPower(float) {}
    virtual void setFly(bool) {}
    virtual void setLamp(bool on) { m_bLight = on; }
    virtual void setLandingDistance(float) {}
    virtual bool isNoMovingError() { return true; }
    virtual const stKSResutlData& getReceiveData();
    virtual emKelmorSheetGameStatus getReceiveGameStatus() { return KSGS_ERROR; }
    virtual emKelmorSheetActuatorStatus getReceiveActuatorStatus() { return KSAS_NO_FINISH_INITIALIZE; }
    virtual bool isReceiveActuatorStatus(emKelmorSheetActuatorStatus) { return false; }
    virtual bool getReceiveServoError() { return true; }
    virtual bool getReceiveCanError() { return true; }
    virtual bool getReceiveMotionStop() { return true; }
    virtual emKelmorSheetSeatBeltBit getReceiveSeatBeltBit() { return KSSB_BIT_NOP; }
    virtual emKelmorSheetFloorSensorBit getReceiveFloorSensor() { return KSFS_BIT_NO; }
    virtual emKelmorSheetCommandError getReceiveCommandError() const { return KSCDE_NO; }
    virtual void getReceiveVersion(unsigned char*, unsigned char*) {}
    virtual bool isSendError() { return true; }
    virtual bool isReceiveError() { return true; }
    virtual void raceStart() {}
    virtual emKelmorSheetMDXError getMDXErrorCode() { return KSME_NONE; }
    virtual void setMDXErrorCode(emKelmorSheetMDXError) {}
    virtual void setPlayer(bool, bool) {}
    virtual void setCabinetMotionLevel(emKelmorSheetCabinetMotionLevel) {}
    virtual emKelmorSheetCabinetMotionLevel getCabinetMotionLevel() { return KSCML_NO; }
    virtual void setActuatorMovement(emKelmorSheetActuatorMovement) {}
    virtual void setRealInput(unsigned char, unsigned char, unsigned char) {}
    virtual bool wait(emKelmorSheetGameStatus) { return true; }
    virtual void update() {}
    virtual bool send() { return false; }
    virtual bool sendRemain() { return false; }
    virtual bool receive() { return false; }

    bool isUsed() const { return m_used; }
    // The seat's service-thread slot lock, for code that must keep its step
    // out (a seat without a board has no step).
    virtual void lockSlot() {}
    virtual void unlockSlot() {}

protected:
    // Bit 0x40 of the first general-output byte is the seat lamp.
    static void writeLamp(bool on);

    clKelmorSheetDevice(emKelmorSheetGameStatus status, bool used) : m_gameStatus(status), m_used(used) {}

    bool m_bLight = false;
    emKelmorSheetGameStatus m_gameStatus;
    bool m_error = false;
    bool m_used;
};

// Parks the seat (start-up's exit, the attract loop after its demo race, the
// test mode): lamp off, the exit status, one second, then polls until the
// seat has reached it or reports an error, at most five seconds more.
// Returns the polls made; nothing without a seat.
int KelmorSheetPark(clClock& clock = clClock::system());
// The same for any status (the test mode's enter and exit): the lamp off,
// the status, one second, then polls for at most five seconds more.
int KelmorSheetEnterStatus(emKelmorSheetGameStatus status, clClock& clock = clClock::system());
