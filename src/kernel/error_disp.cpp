/*
 * Each update_ polls the I/O board, operator settings, seat and steering devices, and the network
 * link, in priority order. The error found becomes current when its level is at least the current
 * level. draw_ enters the current error's image and the lost-cabinet notice into a sprite manager.
 * An error whose flag for the current display is -1 fades the screen to black; on its first
 * showing it halts the hardware through stopHardDevice_ and enters SeqErrorLoop. Parallel tables
 * indexed by emErrorId hold the codes, images, display flags, levels, prefixes and messages.
 * m_appears records which ids have been raised, and raise_ reports only ids not yet seen.
 */
#include "kernel/error_disp.h"

#include <cstdio>

#include "base/backup_data.h"
#include "base/game_io_port.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/error_loop.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/input_jvs.h"
#include "kernel/jvs.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace {

// Indexes l_prefixs. PREFIX_TERMINAL is the count, so no message row may use it as a prefix.
enum emPrefix {
    PREFIX_ERROR = 0,
    PREFIX_CAUTION = 1,
    PREFIX_TERMINAL = 2,
};

// One row per emErrorId. The display flags are indexed by emErrorDispCon, and the level is
// compared against m_error_level in update_.
struct stErrorParam {
    short m_disp_ids[2];  // message image; message record
    int m_error_code;
    int m_draw_flag[5];  // by emErrorDispCon: -1 stop, 0 hidden, 1 shown
    int m_add_error;     // level
};

struct stStringMessage {
    emPrefix m_prefix_id;
    const char* m_mes2;
};

// Rows follow emErrorId order up to ERROR_ID_TERMINAL and match l_string_messages row for row, so
// all three must change together. In every row, the second display id equals the row's own index.
const stErrorParam l_error_params[ERROR_ID_TERMINAL] = {
    {{2058, 0}, 11, {-1, -1, -1, -1, 0}, 2},
    {{2059, 1}, 12, {-1, -1, -1, -1, 0}, 2},
    {{0, 2}, 15, {0, 0, 0, 0, 0}, -2},
    {{0, 3}, 39, {0, 0, 0, 0, 0}, -2},
    {{2266, 4}, 1001, {-1, 0, 0, 0, 0}, -2},
    {{2263, 5}, 1002, {-1, 0, 0, 0, 0}, -2},
    {{2264, 6}, 1003, {-1, 0, 0, 0, 0}, -2},
    {{2040, 7}, 1011, {-1, 0, 0, 0, 0}, -2},
    {{2042, 8}, 1012, {-1, 0, 0, 0, 0}, -2},
    {{507, 9}, 1021, {0, 1, 1, 0, 0}, 1},
    {{2469, 10}, 1101, {0, -1, -1, 1, 0}, 1},
    {{2468, 11}, 1102, {0, -1, -1, 1, 0}, 1},
    {{2467, 12}, 1103, {0, -1, -1, 1, 0}, 1},
    {{2472, 13}, 1104, {0, -1, 0, 0, 0}, -2},
    {{2471, 14}, 1105, {0, -1, 0, 0, 0}, -2},
    {{2660, 15}, 1111, {-1, -1, -1, 1, 0}, 2},
    {{2661, 16}, 1112, {-1, -1, -1, 1, 0}, 2},
    {{23, 17}, 1113, {-1, -1, -1, 1, 0}, 2},
    {{2663, 18}, 1114, {-1, -1, -1, 1, 0}, 2},
    {{43, 19}, 1115, {-1, -1, -1, 1, 0}, 2},
    {{142, 20}, 1121, {-1, -1, -1, 1, 0}, 2},
    {{145, 21}, 1122, {-1, -1, -1, 1, 0}, 2},
    {{144, 22}, 1123, {-1, -1, -1, 1, 0}, 2},
    {{140, 23}, 1124, {-1, -1, -1, 1, 0}, 2},
    {{993, 24}, 1201, {0, 0, 1, 1, 0}, 0},
    {{994, 25}, 1202, {1, 1, 1, 1, 0}, 1},
    {{827, 26}, 1211, {1, 1, 1, 1, 0}, 1},
    {{826, 27}, 1212, {1, 1, 1, 1, 0}, 1},
    {{825, 28}, 1213, {1, 1, -1, 1, 0}, 1},
    {{830, 29}, 1214, {1, 1, -1, 1, 0}, 1},
    {{829, 30}, 1215, {1, 1, -1, 1, 0}, 1},
    {{1417, 31}, 1221, {1, 1, 1, 1, 0}, 1},
    {{1415, 32}, 1222, {1, 1, 1, 1, 0}, 1},
    {{1416, 33}, 1223, {1, 1, -1, 1, 0}, 1},
    {{1418, 34}, 1224, {1, 1, -1, 1, 0}, 1},
    {{1419, 35}, 1225, {1, 1, -1, 1, 0}, 1},
    {{1226, 36}, 1301, {0, 0, 0, 1, 0}, 1},
    {{1229, 37}, 1302, {0, 0, 0, 0, 1}, -2},
    {{1228, 38}, 1303, {0, 0, 0, 0, 1}, -2},
    {{1231, 39}, 1304, {0, -1, 0, 0, 1}, -2},
    {{1230, 40}, 1305, {0, -1, 0, 0, 1}, -2},
    {{1233, 41}, 1306, {0, 0, 0, 1, 0}, 1},
};

// The boot's screens word 1112 as an unrecognised motor; the wording here is
// the error display's own, which the message image carries.
const stStringMessage l_string_messages[ERROR_ID_TERMINAL] = {
    {PREFIX_ERROR, "JVS I/O board is not connected to main board."},
    {PREFIX_ERROR, "JVS I/O board does not fulfill the game spec."},
    {PREFIX_ERROR, ""},
    {PREFIX_ERROR, ""},
    {PREFIX_ERROR, "There is an error in the COIN ASSIGNMENTS SETTINGS."},
    {PREFIX_ERROR, "There is an error in the NETWORK SETTINGS."},
    {PREFIX_ERROR, "There is an error in the GAME COST SETTINGS."},
    {PREFIX_ERROR, "The CALIBRATION SETTING has not been set correctly."},
    {PREFIX_ERROR, "Please run BACKUP DATA CLEAR in order to change DIFFICULTY SETTING."},
    {PREFIX_CAUTION, "The CABINET MOTION SETTING is set to OFF."},
    {PREFIX_ERROR, "Unable to conduct GAME BD - MOTION CONTROL BD communication connection."},
    {PREFIX_ERROR, "An error has occurred in the MOTION CONTROL BD - ACTUATOR DRIVER communication connection."},
    {PREFIX_ERROR, "An abnormality has occurred in the ACTUATOR DRIVER."},
    {PREFIX_ERROR, "The ACTUATOR is not in its initial position."},
    {PREFIX_ERROR, "A safety device activated while the cabinet was initializing."},
    {PREFIX_ERROR, "Unable to recognize SEAT MOTOR DRIVE BD."},
    {PREFIX_ERROR, "The SEAT MOTOR did not initialize successfully."},
    {PREFIX_ERROR, "The SEAT MOTOR is using abnormal encoder data."},
    {PREFIX_ERROR, "An overcurrent has passed through the SEAT MOTOR."},
    {PREFIX_ERROR, "The SEAT MOTOR has overheated."},
    {PREFIX_ERROR, "The SEAT VOLUME is abnormal."},
    {PREFIX_ERROR, "The SEAT UP LIMIT SENSOR did not find."},
    {PREFIX_ERROR, "The SEAT DOWN LIMIT SENSOR did not find."},
    {PREFIX_ERROR, "The SEAT SENSOR is abnormal."},
    {PREFIX_ERROR, "Unable to recognize STEERING MOTOR DRIVE BD."},
    {PREFIX_ERROR, "The STEERING MOTOR did not initialize successfully."},
    {PREFIX_ERROR, "Unable to recognize LEFT STEERING MOTOR DRIVE BD."},
    {PREFIX_ERROR, "The LEFT STEERING MOTOR did not initialize successfully."},
    {PREFIX_ERROR, "The LEFT STEERING MOTOR is using abnormal encoder data."},
    {PREFIX_ERROR, "An overcurrent has passed through the LEFT STEERING MOTOR."},
    {PREFIX_ERROR, "The LEFT STEERING MOTOR has overheated."},
    {PREFIX_ERROR, "Unable to recognize RIGHT STEERING MOTOR DRIVE BD."},
    {PREFIX_ERROR, "The RIGHT STEERING MOTOR did not initialize successfully."},
    {PREFIX_ERROR, "The RIGHT STEERING MOTOR is using abnormal encoder data."},
    {PREFIX_ERROR, "An overcurrent has passed through the RIGHT STEERING MOTOR."},
    {PREFIX_ERROR, "The RIGHT STEERING MOTOR has overheated."},
    {PREFIX_ERROR, "Unable to conduct internal cabinet communication connection."},
    {PREFIX_ERROR, "There is an error in the TOTAL MACHINE SETTING."},
    {PREFIX_ERROR, "There is an error in the LINK ID SETTING."},
    {PREFIX_ERROR, "The cabinet which is being communicated with uses a different version of the game."},
    {PREFIX_ERROR, "The cabinet which is being communicated with uses a different GAME BD region."},
    {PREFIX_ERROR, "A cabinet has lost connection. "},
};

// Only two entries, for the error and caution prefixes.
const char* const l_prefixs[PREFIX_TERMINAL] = {"Error", "Caution"};

// The lost-cabinet notice.
const int IMAGE_ID_DISCONNECT = 934;
const float ERROR_IMAGE_X = 640.0f;
const float ERROR_IMAGE_Y = 114.0f;

// Shared bounds check for the table lookups. Out-of-range ids make the getters return 0 or nullptr
// instead of reading a table.
bool inTable(emErrorId hid)
{
    return hid >= 0 && hid < ERROR_ID_TERMINAL;
}

// True only when the motion alert port exists and reports action.
bool motionAlertActive()
{
    return clMotionAlertPort::get() != nullptr && clMotionAlertPort::get()->isAction();
}

}  // namespace

// Restarts the notice's frame count at 0. m_under_disp is taken from the alert port when one
// exists; without a port it keeps its previous value.
void clErrorDisp::clDisconnectError::startDisp()
{
    m_disp_flag = true;
    m_frame = 0;
    if (clMotionAlertPort::get() != nullptr) {
        m_under_disp = clMotionAlertPort::get()->isAction();
    }
}

// Creates the single instance on the first call. Later calls keep that instance, and the function
// always returns true.
bool clErrorDisp::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clErrorDisp();
    }
    return true;
}

clErrorDisp::clErrorDisp() : m_sprite_manager(new clSpriteManager(8)) {}

clErrorDisp::~clErrorDisp() {}

int clErrorDisp::getErrorCode(emErrorId hid)
{
    return inTable(hid) ? l_error_params[hid].m_error_code : 0;
}

int clErrorDisp::getImageId(emErrorId hid)
{
    return inTable(hid) ? l_error_params[hid].m_disp_ids[0] : 0;
}

int clErrorDisp::getLevel(emErrorId hid)
{
    return inTable(hid) ? l_error_params[hid].m_add_error : 0;
}

// hcon must lie between 0 and ERROR_DISP_CABINET to index the five flags. The result is -1 for
// stop, 0 for hidden or 1 for shown, and 0 for any id or display out of range.
int clErrorDisp::getDrawFlag(emErrorId hid, emErrorDispCon hcon)
{
    return inTable(hid) && hcon >= 0 && hcon <= ERROR_DISP_CABINET ? l_error_params[hid].m_draw_flag[hcon] : 0;
}

const char* clErrorDisp::getPrefix(emErrorId hid)
{
    return inTable(hid) ? l_prefixs[l_string_messages[hid].m_prefix_id] : nullptr;
}

const char* clErrorDisp::getMessage(emErrorId hid)
{
    return inTable(hid) ? l_string_messages[hid].m_mes2 : nullptr;
}

// Switching the display on reruns setup_ with hinit set. The current id is then marked as appeared
// again even though it has not changed. Switching off leaves the id in place.
void clErrorDisp::setDispFlag(bool hflag)
{
    m_disp_flag = hflag;
    if (hflag) {
        setup_(m_error_id, m_disp_scale_mode, true);
    }
}

bool clErrorDisp::isAppear(emErrorId hid) const
{
    return inTable(hid) && m_appears[hid];
}

// Clearing the flag lets raise_ report the id again. If the id was current, the display falls back
// to m_error_id_old.
void clErrorDisp::clearAppear(emErrorId hid)
{
    if (!inTable(hid)) {
        return;
    }
    m_appears[hid] = false;
    if (m_error_id == hid) {
        m_error_id = m_error_id_old;
    }
}

// Returns false when nothing would change: the same id and mode without hinit. It also returns
// false for an id outside the table. ERROR_ID_NO is accepted; it clears the current error without
// marking anything.
bool clErrorDisp::setup_(emErrorId hid, emErrorDispScaleMode hmode, bool hinit)
{
    if (!hinit && hid == m_error_id && hmode == m_disp_scale_mode) {
        return false;
    }
    // An id outside the table would index past the flags: it stays as it was.
    if (hid != ERROR_ID_NO && !inTable(hid)) {
        return false;
    }
    if (hid != ERROR_ID_NO) {
        m_appears[hid] = true;
    }
    m_error_id = hid;
    m_disp_scale_mode = hmode;
    return true;
}

// Writes only ids that have not yet appeared, and it overwrites *hresult. When several calls
// report, the last unseen id wins. There is no bounds check, so hid must be inside the table.
void clErrorDisp::raise_(emErrorId hid, emErrorId* hresult) const
{
    if (!m_appears[hid]) {
        *hresult = hid;
    }
}

// The checks form an else-if chain, so only the first failing setting is examined. If that error
// has already appeared, the result stays ERROR_ID_NO and the later settings are not tried.
emErrorId clErrorDisp::checkSettings_()
{
    emErrorId result = ERROR_ID_NO;
    const ARCADE_CONTEXT& c = clJVS::getWakeupTimeContext();
    const AM_CREDIT_CONFIG& credit = c.m_Credit.m_Config;
    if (credit.ChuteType == 1 || credit.ServiceType == 1) {
        raise_(ERROR_ID_1001, &result);
    } else if ((c.m_NetworkType.m_NetworkType & 1) == 0) {
        raise_(ERROR_ID_1002, &result);
    } else if (credit.Cost[1] < credit.Cost[0] || credit.Cost[3] < credit.Cost[2]) {
        raise_(ERROR_ID_1003, &result);
    } else if (clInputJVS::isError()) {
        raise_(ERROR_ID_1011, &result);
    }
    return result;
}

// Returns the seat or steering error to show next, or ERROR_ID_NO. A seat error takes priority
// over every steering check.
emErrorId clErrorDisp::checkSeatAndSteering_()
{
    static const emErrorId seat_errors[] = {
        ERROR_ID_1111, ERROR_ID_1112, ERROR_ID_1113, ERROR_ID_1114, ERROR_ID_1115,
        ERROR_ID_1121, ERROR_ID_1122, ERROR_ID_1123, ERROR_ID_1124,
    };
    emErrorId result = ERROR_ID_NO;
    // A missing backup port counts as motion switched on.
    const bool motion_on = clBackupPort::get() == nullptr || clBackupPort::get()->getData().m_hard_setting.m_motion_level != 0;
    if (!motion_on) {
        // Motion switched off is reported once, until clearAppear resets it. No seat device error
        // is checked in that case.
        if (!m_appears[ERROR_ID_1021]) {
            return ERROR_ID_1021;
        }
    } else if (clKelmorSheetDevice::isLive()) {
        const int code = clKelmorSheetDevice::getInstance().getMDXErrorCode();
        // Device codes map by offset into seat_errors. For example, KSME_DRIVERBOARD_COMM_ERROR +
        // 2 gives the third entry, ERROR_ID_1113. Codes outside the range raise nothing.
        if (code >= KSME_DRIVERBOARD_COMM_ERROR && code <= KSME_SEAT_SENSOR_ERROR) {
            raise_(seat_errors[code - KSME_DRIVERBOARD_COMM_ERROR], &result);
        }
    }
    // Steering is skipped when a seat error was found, when there is no steering device, or once
    // ERROR_ID_1201 has appeared. After that, 1201 suppresses all the later steering checks as
    // well.
    if (result != ERROR_ID_NO || !clSteerDualDevice::isLive() || m_appears[ERROR_ID_1201]) {
        return result;
    }
    clSteerDualDevice& steer = clSteerDualDevice::getInstance();
    if (steer.isError()) {
        return ERROR_ID_1201;
    }
    if (!steer.isInitCenter(0) || !steer.isInitCenter(1)) {
        // Raised again every frame while it holds.
        return ERROR_ID_1202;
    }
    // One row per steering unit, with columns indexed by the unit's sub error id from 0 up to
    // SD_ERROR_ID_TERMINAL minus 1.
    static const emErrorId unit_errors[2][SD_ERROR_ID_TERMINAL] = {
        {ERROR_ID_1213, ERROR_ID_1214, ERROR_ID_1215, ERROR_ID_1211},
        {ERROR_ID_1223, ERROR_ID_1224, ERROR_ID_1225, ERROR_ID_1221},
    };
    // Unit 0 is checked first, and the loop stops at the first error raised.
    for (int unit = 0; unit < 2 && result == ERROR_ID_NO; ++unit) {
        const int sub = steer.getSubErrorId(unit);
        if (sub >= 0 && sub < SD_ERROR_ID_TERMINAL) {
            raise_(unit_errors[unit][sub], &result);
        }
    }
    return result;
}

// An error passed in keeps priority. Link checks run only when hresult is ERROR_ID_NO and the
// network is live.
emErrorId clErrorDisp::checkLink_(emErrorId hresult)
{
    if (!clNetwork::isLive()) {
        return hresult;
    }
    clNetwork& net = clNetwork::getInstance();
    bool connected[clNetwork::MEMBER] = {};
    int count = 0;
    for (int m = 0; m < clNetwork::MEMBER; ++m) {
        connected[m] = net.isConnect(m);
        count += connected[m] ? 1 : 0;
    }
    if (hresult != ERROR_ID_NO) {
        return hresult;
    }
    // The three checks run in the order 1303, 1302, 1301, and each overwrites the result. The last
    // unseen one therefore wins: 1301 over 1302 over 1303.
    if (net.isIPConflict()) {
        raise_(ERROR_ID_1303, &hresult);
    }
    // Without a backup port the expected machine total is 1.
    const int total = clBackupPort::get() != nullptr ? clBackupPort::get()->getData().m_hard_setting.m_total_machine : 1;
    // Zero connections are accepted only when the total is 1. For example, a total of 4 with 3
    // members connected raises ERROR_ID_1302, while a total of 1 with 0 connected raises nothing.
    if (count == 0 ? total != 1 : count != total) {
        raise_(ERROR_ID_1302, &hresult);
    }
    if (net.isDispError()) {
        raise_(ERROR_ID_1301, &hresult);
    }
    if (hresult != ERROR_ID_NO) {
        return hresult;
    }
    // Member information is gathered only when no link error has been found.
    int region[clNetwork::MEMBER] = {}, version[clNetwork::MEMBER] = {};
    bool known[clNetwork::MEMBER] = {};
    for (int m = 0; m < clNetwork::MEMBER; ++m) {
        int server = 0, machines = 0, color = 0, difficulty = 0;
        bool winner = false;
        // A member counts as known only when it is connected and getApplicationInfo succeeds. The
        // other outputs are read and then discarded.
        known[m] = connected[m] &&
                   net.getApplicationInfo(m, &region[m], &version[m], &server, &machines, &color, &difficulty, &winner);
    }
    // Every ordered pair of known members is compared. The region check runs after the version
    // check, so when both differ and both are unseen, ERROR_ID_1305 wins.
    for (int a = 0; a < clNetwork::MEMBER; ++a) {
        for (int b = 0; b < clNetwork::MEMBER; ++b) {
            if (a == b || !known[a] || !known[b]) {
                continue;
            }
            if (version[a] != version[b]) {
                raise_(ERROR_ID_1304, &hresult);
            }
            if (region[a] != region[b]) {
                raise_(ERROR_ID_1305, &hresult);
            }
        }
    }
    return hresult;
}

// Priority order: I/O board, settings, seat and steering, link, then the versus match error, which
// overrides all of them.
emErrorId clErrorDisp::checkError_()
{
    emErrorId result = ERROR_ID_NO;
    if (clJVS::isLive()) {
        // Board absence or failure is checked before spec. The settings are read only when both
        // board checks raise nothing.
        if (!clJVS::foundNode() || clJVS::isError()) {
            raise_(ERROR_ID_11, &result);
        } else if (!clJVS::checkFillSpec()) {
            raise_(ERROR_ID_12, &result);
        }
        if (result == ERROR_ID_NO) {
            result = checkSettings_();
        }
    }
    if (result == ERROR_ID_NO) {
        result = checkSeatAndSteering_();
    }
    result = checkLink_(result);
    // ERROR_ID_1306 bypasses raise_ and replaces any result. The current id is saved first, so it
    // can be restored when the notice appears.
    if (clGameIoPort::get() != nullptr && clGameIoPort::get()->getGameMode() == nsKelmorGameDef::GAME_MODE_VERSUS &&
        !m_appears[ERROR_ID_1306] && clNetwork::isLive() && clNetwork::getInstance().isMatchError()) {
        m_error_id_old = m_error_id;
        result = ERROR_ID_1306;
    }
    // Once the disconnect notice is showing, ERROR_ID_1306 is cleared so it can be raised again,
    // and the previous current id returns.
    if (m_appears[ERROR_ID_1306] && m_disconnect_error.m_disp_flag) {
        m_appears[ERROR_ID_1306] = false;
        m_error_id = m_error_id_old;
    }
    return result;
}

// Runs the checks only while m_update_flag is set. The disconnect notice's timer advances every
// call regardless.
void clErrorDisp::update_()
{
    if (m_update_flag) {
        const emErrorId id = checkError_();
        if (id != ERROR_ID_NO) {
            // The id is marked as appeared even when its level is too low to become current, so it
            // is not raised again.
            m_appears[id] = true;
            // An equal level replaces the current error. For example, with the current level at 1,
            // a level -2 error stays hidden and a level 2 error becomes current.
            if (l_error_params[id].m_add_error >= m_error_level) {
                // The engineer reads in the log what the screen may show over the game.
                if (id != m_error_id) {
                    // Logged only when the current id changes, so a held error prints once.
                    std::printf("error display: %s %d \"%s\" is current\n", l_prefixs[l_string_messages[id].m_prefix_id],
                                l_error_params[id].m_error_code, l_string_messages[id].m_mes2);
                    std::fflush(stdout);
                }
                m_error_id = id;
                m_error_level = l_error_params[id].m_add_error;
            }
        }
    }
    if (m_disconnect_error.m_disp_flag) {
        // The notice shows for DISP_TIME updates. The flag clears when the count reaches
        // DISP_TIME.
        if (++m_disconnect_error.m_frame > clDisconnectError::DISP_TIME - 1) {
            m_disconnect_error.m_disp_flag = false;
            m_disconnect_error.m_frame = 0;
        }
    }
}

void clErrorDisp::enterImage_(int himage_id, float hx, float hy)
{
    // Each entry raises m_entries, which draw_ uses to decide whether to draw at all.
    clSpriteEntry e(himage_id, true);
    e.setPosition(hx, hy, 0.0f);
    e.setScale(1.0f, 1.0f);
    e.setCenter(0.5f, 0.0f);
    m_sprite_manager->entry(e);
    ++m_entries;
}

void clErrorDisp::draw_()
{
    if (!m_disp_flag) {
        return;
    }
    // The count is reset each frame so that it reflects only this frame's entries.
    m_entries = 0;
    m_sprite_manager->begin();
    if (m_disconnect_error.m_disp_flag) {
        // Once an alert is seen while the notice shows, m_under_disp stays true for that notice.
        if (motionAlertActive()) {
            m_disconnect_error.m_under_disp = true;
        }
        // The notice is centred horizontally on the configured screen width. It sits lower, at y
        // 220, while under a motion alert, and at 130 otherwise.
        const float x = 0.5f * float(clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_xsize
                                                            : clSqAppConf::DEFAULT_SCREEN_XSIZE);
        enterImage_(IMAGE_ID_DISCONNECT, x, m_disconnect_error.m_under_disp ? 220.0f : 130.0f);
    }
    bool stop = false;
    if (inTable(m_error_id)) {
        // The column is the current display m_disp_con. Flag 0 draws nothing.
        switch (l_error_params[m_error_id].m_draw_flag[m_disp_con]) {
        case 1:
            // Caution errors are hidden in logo mode. Other errors are always entered.
            if (!(l_string_messages[m_error_id].m_prefix_id == PREFIX_CAUTION && m_isAdvLogoMode)) {
                enterImage_(l_error_params[m_error_id].m_disp_ids[0], ERROR_IMAGE_X, ERROR_IMAGE_Y);
            }
            break;
        case -1:
            if (clGraphics::isLive()) {
                clGraphics::getInstance().getFader().setFade(0.0f, 0.0f, 0.0f, true);
            }
            enterImage_(l_error_params[m_error_id].m_disp_ids[0], ERROR_IMAGE_X, ERROR_IMAGE_Y);
            // Stops only when l_error_in is false and no stop has happened yet. m_stopping stays
            // set, so later frames keep drawing the image without stopping again.
            stop = !l_error_in && !m_stopping;
            break;
        default:
            break;
        }
    }
    m_sprite_manager->end();
    // Draws only when this frame entered at least one image.
    if (m_entries > 0) {
        m_sprite_manager->draw();
    }
    // The stop runs after this frame's sprites are drawn, and then hands control to SeqErrorLoop
    // when the application is live.
    if (stop) {
        m_stopping = true;
        stopHardDevice_();
        if (clApplication::isLive()) {
            SeqErrorLoop(m_error_id);
        }
    }
}

// Brings every live device to rest for a stopping error. It clears the board outputs, silences and
// destroys sound, stops the steering, puts the seat into its error status, and tells every network
// member that this cabinet is disconnecting.
void clErrorDisp::stopHardDevice_()
{
    if (clJVS::isLive()) {
        clJVS::lock();
        // Keeps only bit 0 of the general outputs and clears the rest. The JVS lock is held during
        // the change.
        GeneralOutput0 = static_cast<tdGOut0>(GeneralOutput0 & 0x01);
        clJVS::unlock();
    }
    if (clSoundManager::isLive()) {
        // Destroys every stream and sets both the stream and the sound-effect master volumes to
        // zero.
        clStreamManager& streams = clSoundManager::getInstance().getStreamManager();
        streams.all_destroy();
        streams.destroyStreamObj();
        streams.setMasterVolume(0.0f);
        clSoundManager::getInstance().getSEManager().setMasterVolume(0.0f);
    }
    if (clSteerDualDevice::isLive()) {
        clSteerDualDevice::getInstance().stop();
    }
    if (clKelmorSheetDevice::isLive()) {
        clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
        // The error status is set first and then sent to the seat by transData.
        seat.setGameStatus(KSGS_ERROR, true);
        seat.transData();
    }
    if (clNetwork::isLive() && clNetwork::getInstance().getGameNet() != nullptr) {
        clNBGameNet& net = *clNetwork::getInstance().getGameNet();
        // One disconnect packet with server id -1 is queued to every member slot, then flushed
        // with sendBuffer before the network stops.
        clNBGPDisconnect packet;
        packet.set();
        packet.setServerId(-1);
        const std::vector<char> bytes = packet.toBytes();
        for (int m = 0; m < clNBGameNet::MEMBER; ++m) {
            net.getServer().queue(m, bytes.data(), static_cast<int>(bytes.size()));
        }
        net.sendBuffer();
        // The link thread ends at its next tick: the wait is bounded.
        net.stop();
    }
}
