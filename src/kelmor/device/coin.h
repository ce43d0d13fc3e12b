#pragma once

#include <memory>
#include <string>

#include "base/singleton.h"
#include "service/application.h"
#include "sprite/sprite_anime.h"

class clSpriteManager;

// The game's view of coins and credits: the credit line, the insert-coin or
// press-start prompt, the link advertisement and the start lamp's blink.
class clCoin : public teSingleton<clCoin>, public clFrameDevice, public clCreditPort {
public:
    enum emJumpMode {
        JUMP_MODE_NONE = 0,
        JUMP_MODE_TITLE = 1,
        JUMP_MODE_GAME = 2,
    };

    static bool create();
    ~clCoin() override;

    void update() { update_(); }
    void draw() { draw_(); }
    void update_();
    void draw_();

    void setDispFlag(bool hprompt, bool hcredit)
    {
        m_disp_flag = hprompt;
        m_credit_flag = hcredit;
    }
    // Called with or without an instance (the attract replay sets them).
    static void setDispAdFlag(bool hflag)
    {
        if (isLive()) getInstance().m_ad_flag = hflag;
    }
    static void setAdSize(bool hsize)
    {
        if (isLive()) getInstance().m_ad_size = hsize;
    }
    void setStartLed(bool hflag) { m_start_flag = hflag; }
    void setLogoFlag(bool hflag) { m_logo_flag = hflag; }
    void setCenerInfo_Bottom();
    void setCenerInfo_Center();
    void setInsertPosition(float hx, float hy);
    void setCostType(int htype);
    int getCostNeed(int htype) const;
    int getNeedCredit() const { return m_play_credit; }
    int getCredit() const { return m_credit_coin; }
    int getRemain() const { return m_remain_coin; }
    int getBase() const { return m_base_coin; }
    int getDataType() const { return m_data_type; }
    bool isCoinChange() const { return m_coin_change; }
    bool isAdMini() const { return m_ad_mini_flag; }
    bool isEnoughCredit() override;
    bool spendCredit();
    void setStart();
    void creditFlash();
    void setJumpFlag(bool hflag) override { m_jump_flag = hflag; }
    void clearJumpMode() override { m_jump_mode = JUMP_MODE_NONE; }
    void drawOverlay() override { draw_(); }
    void runFrame() override { update_(); }

    // The animations, for what a test reads of them.
    const clSpriteAnime& getCreditAnime() const { return m_credit_anime; }
    const clSpriteAnime& getInsertAnime() const { return m_credit_inmore; }
    const clSpriteAnime& getPromptAnime() const { return m_anime; }
    const clSpriteAnime& getAdAnime(bool hsmall) const { return hsmall ? m_ad_s_anime : m_ad_anime; }

    // The credit module's text: "3 ", "1/2" or "2 1/2". False for a text
    // outside those forms; the values are then untouched. base keeps its
    // value when the text has no fraction.
    static bool parseCredit(const char* htext, int* hcredit, int* hremain, int* hbase);

private:
    clCoin();
    void startPrompt_();
    void updateAd_();
    void updateStartLamp_(int hstatus);

    bool m_disp_flag = false;
    bool m_credit_flag = false;
    bool m_start_flag = false;
    bool m_insert_flag = true;
    bool m_coin_change = false;
    bool m_logo_flag = false;
    bool m_ad_flag = false;
    bool m_ad_mini_flag = false;
    bool m_ad_size = false;
    int m_data_type = 0;
    int m_max_credit = 9;
    int m_play_credit = 1;
    int m_cost_type = 0;
    int m_credit_coin = 0;
    int m_base_coin = 0;
    int m_remain_coin = 0;
    int m_past_credit_coin = 0;
    int m_past_base_coin = 0;
    int m_past_remain_coin = 0;
    int m_frame = 60;
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    clSpriteAnime m_anime;
    clSpriteAnime m_free_play;
    clSpriteAnime m_credit_anime;
    clSpriteAnime m_credit_inmore;
    clSpriteAnime m_ad_anime;
    clSpriteAnime m_ad_s_anime;
    // A copy: the credit module rewrites its buffer on the next call.
    std::string m_credit;
    emJumpMode m_jump_mode = JUMP_MODE_NONE;
    bool m_jump_flag = false;
    // A malformed credit text is reported once per run of bad texts.
    bool m_bad_said = false;
};
