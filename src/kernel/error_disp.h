#pragma once

#include <memory>

#include "kernel/singleton.h"

class clSpriteManager;

// The errors the cabinet can show; the boot's error screens use the same ids.
enum emErrorId {
    ERROR_ID_NO = -1,
    ERROR_ID_11 = 0,
    ERROR_ID_12,
    ERROR_ID_15,  // reserved: nothing raises it
    ERROR_ID_39,  // reserved: nothing raises it
    ERROR_ID_1001,
    ERROR_ID_1002,
    ERROR_ID_1003,
    ERROR_ID_1011,
    ERROR_ID_1012,
    ERROR_ID_1021,
    ERROR_ID_1101,
    ERROR_ID_1102,
    ERROR_ID_1103,
    ERROR_ID_1104,
    ERROR_ID_1105,
    ERROR_ID_1111,
    ERROR_ID_1112,
    ERROR_ID_1113,
    ERROR_ID_1114,
    ERROR_ID_1115,
    ERROR_ID_1121,
    ERROR_ID_1122,
    ERROR_ID_1123,
    ERROR_ID_1124,
    ERROR_ID_1201,
    ERROR_ID_1202,
    ERROR_ID_1211,
    ERROR_ID_1212,
    ERROR_ID_1213,
    ERROR_ID_1214,
    ERROR_ID_1215,
    ERROR_ID_1221,
    ERROR_ID_1222,
    ERROR_ID_1223,
    ERROR_ID_1224,
    ERROR_ID_1225,
    ERROR_ID_1301,
    ERROR_ID_1302,
    ERROR_ID_1303,
    ERROR_ID_1304,
    ERROR_ID_1305,
    ERROR_ID_1306,
    ERROR_ID_TERMINAL = 42,
};

// The part of the flow the cabinet is in: picks each error's draw flag.
enum emErrorDispCon {
    ERROR_DISP_START = 0,
    ERROR_DISP_INITIALIZE = 1,
    ERROR_DISP_ADVERTISE = 2,
    ERROR_DISP_GAME = 3,
    ERROR_DISP_CABINET = 4,
};

enum emErrorDispScaleMode {
    ERROR_DISP_SCALE_MODE_SMALL = 0,
    ERROR_DISP_SCALE_MODE_LARGE = 1,
    ERROR_DISP_SCALE_MODE_TERMINAL = 2,
};

// Watches the devices, the settings and the link once a frame, keeps the most
// severe error that appeared and shows it over the picture, or stops the
// cabinet when the current part of the flow cannot go on with it.
class clErrorDisp : public teSingleton<clErrorDisp> {
public:
    // The short notice that a linked cabinet left the match.
    class clDisconnectError {
    public:
        static const int DISP_TIME = 240;
        virtual ~clDisconnectError() {}
        void startDisp();

        int m_frame = 0;
        bool m_disp_flag = false;
        bool m_under_disp = false;
    };

    static bool create();
    ~clErrorDisp() override;

    void update() { update_(); }
    void draw() { draw_(); }
    virtual void update_();
    virtual void draw_();

    void setUpdateFlag(bool hflag) { m_update_flag = hflag; }
    void setDispFlag(bool hflag);
    bool isDispFlag() const { return m_disp_flag; }
    void setDispCon(emErrorDispCon hcon) { m_disp_con = hcon; }
    void setAdvLogoFlag(bool hflag) { m_isAdvLogoMode = hflag; }
    void setError(emErrorId hid, bool hinit) { setup_(hid, m_disp_scale_mode, hinit); }
    void setDisconnectError() { m_disconnect_error.startDisp(); }
    bool isAppear(emErrorId hid) const;
    void clearAppear(emErrorId hid);

    emErrorId getErrorId() const { return m_error_id; }
    bool isDisconnectDisp() const { return m_disconnect_error.m_disp_flag; }

    // The error table, for the boot's error screens. Ids outside the table
    // answer 0 or null.
    static int getErrorCode(emErrorId hid);
    static int getImageId(emErrorId hid);
    static int getLevel(emErrorId hid);
    static int getDrawFlag(emErrorId hid, emErrorDispCon hcon);
    static const char* getPrefix(emErrorId hid);
    static const char* getMessage(emErrorId hid);

protected:
    clErrorDisp();

private:
    bool setup_(emErrorId hid, emErrorDispScaleMode hmode, bool hinit);
    emErrorId checkError_();
    emErrorId checkSettings_();
    emErrorId checkSeatAndSteering_();
    emErrorId checkLink_(emErrorId hresult);
    void raise_(emErrorId hid, emErrorId* hresult) const;
    void enterImage_(int himage_id, float hx, float hy);
    void stopHardDevice_();

    bool m_update_flag = false;
    bool m_disp_flag = false;
    emErrorId m_error_id = ERROR_ID_NO;
    emErrorId m_error_id_old = ERROR_ID_NO;
    emErrorDispScaleMode m_disp_scale_mode = ERROR_DISP_SCALE_MODE_LARGE;
    emErrorDispCon m_disp_con = ERROR_DISP_START;
    int m_wait = 300;
    int m_error_level = -1;
    bool m_isAdvLogoMode = false;
    bool m_appears[ERROR_ID_TERMINAL] = {};
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    clDisconnectError m_disconnect_error;
    // The stop runs once per run, even when its own steps raise another error.
    bool m_stopping = false;
    int m_entries = 0;
};
