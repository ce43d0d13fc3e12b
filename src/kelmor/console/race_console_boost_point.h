/*
 * Declares the boost-point HUD class, its pool size and hold timing, and read-only accessors to
 * its pop-ups, animations and states.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// Point pop-ups of breakable objects, the boost hit combo with rolling
// digits and its nice-combo voice, and the press-boost guide.
class clRaceConsoleBoostPoint {
public:
    // Digit images for the pop-ups; its entries also name the slots those digits are written into.
    static const int NUM_TABLE[10];
    static const int change_image_id_num_list[10];
    // Number of pop-ups that can play at once.
    static const int POPUP_NUM = 3;
    // Frames a final combo state is held before it plays out.
    static const int COMBO_HOLD_FRAMES = 75;

    struct sRaceConsoleData {
        std::unique_ptr<clConsoleAnimObj> m_anim_obj;
        bool m_used = false;
        int m_frame_cnt = 0;
    };

    explicit clRaceConsoleBoostPoint(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleBoostPoint();

    void setBoostPoint(int hpoint);
    void update();
    void draw();
    void startPressBoostButton();
    void endPressBoostButton();
    int getPressBoostButtonState() const { return _nPressBoostButtonState; }
    void changeBoostComboNum(int pre_num, int now_num);

    const sRaceConsoleData& popup(int i) const { return _pConsoleData[i]; }
    const clConsoleAnimObj& combo() const { return *_pAnimBoostCombo; }
    const clConsoleAnimObj& pressBoost() const { return *m_anim_press_boost; }
    int getComboState() const { return _nBoostComboState; }
    int getDispComboNum() const { return _nDispBoostComboNum; }
    int getComboTimer() const { return _BoostComboTimer; }

private:
    void setState_(int hstate);
    void writeHeldLayout_();
    void slot_(int hslot, int hdigit);

    // Pop-up pool; m_used marks the entries currently playing.
    sRaceConsoleData _pConsoleData[POPUP_NUM];
    int m_driver = 0;
    std::unique_ptr<clConsoleAnimObj> _pAnimBoostCombo;
    int _nDispBoostComboNum = 0;
    // -1 while the combo counter is hidden; otherwise a combo animation state number.
    int _nBoostComboState = -1;
    int _BoostComboTimer = 0;
    std::unique_ptr<clConsoleAnimObj> m_anim_press_boost;
    // -2 while the guide is hidden; 0 to 2 while it shows.
    int _nPressBoostButtonState = -2;
};
