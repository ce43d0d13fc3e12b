#pragma once

#include <memory>

#include "base/error_id.h"
#include "base/port.h"
#include "base/singleton.h"

class clSpriteManager;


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
// The seat's motion-stop alert as the error display sees it: the game's alert
// registers itself while it lives.
class clMotionAlertPort : public tePort<clMotionAlertPort> {
public:
    virtual bool isAction() const = 0;
};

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
