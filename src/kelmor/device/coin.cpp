/*
 * Drives the coin and credit display as a single instance made by create, attached as a frame
 * device and a credit port. Each update_ reads the credit module's text and parses it into credit,
 * remain and base counts, and derives a display type from the module's status. It rebuilds the
 * credit line's digit images when the counts change. It also counts linked machines on the same
 * server for the link ad and blinks the start lamp. draw_ then draws the prompt, the credit line
 * and the ad through the instance's own sprite manager.
 */
#include "kelmor/device/coin.h"

#include <cstdio>
#include <cstdlib>

#include "kelmor/records/game_backup.h"
#include "kernel/jvs.h"
#include "netbox/network.h"
#include "platform/amCredit.h"
#include "service/application.h"
#include "sprite/sprite_manager.h"

namespace {

const int ANIME_ID_PRESS_START = 122;
const int ANIME_ID_FREE_PLAY = 127;
const int ANIME_ID_CREDIT = 211;
const int ANIME_ID_INSERT_COIN = 173;
const int ANIME_ID_LINK_AD = 58;
const int ANIME_ID_LINK_AD_SMALL = 18;

const int IMAGE_BLANK = 1;
// Digit images 0 to 9 of the credit line.
const int drawTbl_credit[10] = {1834, 1833, 1836, 1835, 1830, 1829, 1832, 1831, 1839, 1838};
// Places in the credit line, named by the image shown there.
const int PLACE_REMAIN_TENS = 1834;
const int PLACE_REMAIN_ONES = 1833;
const int PLACE_BASE_TENS = 1836;
const int PLACE_BASE_ONES = 1835;
const int PLACE_CREDIT_TENS = 1830;
const int PLACE_CREDIT_ONES = 1829;
// The insert-coin prompt's parts.
const int IMAGE_INSERT_A = 78;
const int IMAGE_INSERT_B = 2046;
const int IMAGE_INSERT_LANG2 = 2246;
const int IMAGE_INSERT_MORE = 922;
const int IMAGE_INSERT_COIN = 2720;
// The link advertisement's two places and what they show by linked count.
const int PLACE_AD_A = 1029;
const int PLACE_AD_B = 857;

// Two digits at most on the line: a count above 99 shows as 99.
int shown(int hvalue)
{
    // Negative counts show as 0.
    return hvalue < 0 ? 0 : hvalue > 99 ? 99 : hvalue;
}

int languageMode()
{
    // Returns 0 when no backup is live, so the default layout is used.
    return clBackup::isLive() ? clBackup::getInstance().getGameIo().m_language_mode : 0;
}

const AM_CREDIT_CONFIG* creditConfig()
{
    // Null when the JVS layer is not live; callers then fall back to a cost of 1.
    return clJVS::isLive() ? &clJVS::getWakeupTimeContext().m_Credit.m_Config : nullptr;
}

}  // namespace

// Creates the instance on the first call only, and always reports success.
bool clCoin::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clCoin();
    }
    return true;
}

clCoin::clCoin()
    : m_sprite_manager(new clSpriteManager(32)),
      m_anime(m_sprite_manager.get()),
      m_free_play(m_sprite_manager.get()),
      m_credit_anime(m_sprite_manager.get()),
      m_credit_inmore(m_sprite_manager.get()),
      m_ad_anime(m_sprite_manager.get()),
      m_ad_s_anime(m_sprite_manager.get())
{
    const AM_CREDIT_CONFIG* config = creditConfig();
    // Cost[0] is only a first value; below, Cost[m_cost_type] replaces it when a config exists.
    m_play_credit = config != nullptr ? config->Cost[0] : 1;
    m_anime.setAnime(ANIME_ID_PRESS_START, ANM_FLOOP, 200, 60, 10000);
    m_free_play.setAnime(ANIME_ID_FREE_PLAY, ANM_FLOOP, 0, 0, 10000);
    m_credit_anime.setAnime(ANIME_ID_CREDIT, ANM_STOP, 0, 1, 10000);
    m_credit_inmore.setAnime(ANIME_ID_INSERT_COIN, ANM_FLOOP, 600, 100, 10000);
    m_ad_anime.setAnime(ANIME_ID_LINK_AD, ANM_FLOOP, 0, 0, 10000);
    m_ad_s_anime.setAnime(ANIME_ID_LINK_AD_SMALL, ANM_FLOOP, 0, 0, 10000);
    // Language mode 2 shifts the free-play line's x by 40 and the credit line's by 30.
    const bool lang2 = languageMode() == 2;
    m_free_play.setPosition(lang2 ? -1024.0f : -1064.0f, 0.0f);
    m_credit_anime.setPosition(lang2 ? -964.0f : -994.0f, 0.0f);
    m_ad_anime.setPosition(0.0f, -160.0f);
    m_ad_s_anime.setPosition(0.0f, -160.0f);
    if (config != nullptr) {
        m_max_credit = config->MaxCredit;
        m_play_credit = config->Cost[m_cost_type];
    }
    // Reads the credit and builds the digit and prompt images once, so they are set before the
    // first frame.
    update_();
    creditFlash();
    m_jump_mode = JUMP_MODE_NONE;
    clFrameDevice::attach(SLOT_COIN, this);
    clCreditPort::attach(this);
}

clCoin::~clCoin()
{
    clCreditPort::detach(this);
    clFrameDevice::detach(SLOT_COIN, this);
}

bool clCoin::parseCredit(const char* htext, int* hcredit, int* hremain, int* hbase)
{
    // Null or empty text means no credit: credit and remain become 0, base keeps its value, and
    // the parse succeeds.
    const std::string text = htext != nullptr ? htext : "";
    if (text.empty()) {
        *hcredit = 0;
        *hremain = 0;
        return true;
    }
    // Separators that are neither the first nor the last character.
    size_t inner[2] = {0, 0};
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '/') {
            // Leading and trailing separators are not counted, and a third inner separator rejects
            // the text.
            if (i != 0 && i + 1 != text.size()) {
                if (count == 2) {
                    return false;
                }
                inner[count++] = i;
            }
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // Reads the number at or after from, skipping separators first. Values above 100000 fail,
    // which keeps the result within int.
    auto number = [&](size_t from, int* out) {
        while (from < text.size() && (text[from] == ' ' || text[from] == '/')) {
            ++from;
        }
        if (from >= text.size() || text[from] < '0' || text[from] > '9') {
            return false;
        }
        long v = 0;
        for (; from < text.size() && text[from] >= '0' && text[from] <= '9'; ++from) {
            v = v * 10 + (text[from] - '0');
            if (v > 100000) {
                return false;
            }
        }
        *out = static_cast<int>(v);
        return true;
    };
    int a = 0, b = 0, c = 0;
    // With no inner separator, "3" gives credit 3 and remain 0 and leaves base alone. With one,
    // "1/4" gives credit 0, remain 1 and base 4. With two, "2 1/4" gives credit 2, remain 1 and
    // base 4.
    switch (count) {
    case 0:
        if (!number(0, &a)) {
            return false;
        }
        *hcredit = a;
        *hremain = 0;
        return true;
    case 1:
        if (!number(0, &a) || !number(inner[0] + 1, &b)) {
            return false;
        }
        *hcredit = 0;
        *hremain = a;
        *hbase = b;
        return true;
    default:
        if (!number(0, &a) || !number(inner[0] + 1, &b) || !number(inner[1] + 1, &c)) {
            return false;
        }
        *hcredit = a;
        *hremain = b;
        *hbase = c;
        return true;
    }
}

void clCoin::startPrompt_()
{
    m_anime.setAnimeParam(ANM_FLOOP, 200, 60, 10000);
}

void clCoin::update_()
{
    const char* text = amCreditGetCreditString(0);
    m_credit = text != nullptr ? text : "";
    // The previous values are kept for the change checks below.
    m_past_credit_coin = m_credit_coin;
    m_past_base_coin = m_base_coin;
    m_past_remain_coin = m_remain_coin;
    m_coin_change = false;

    // Starts from the current values, so a failed parse leaves them as they were.
    int credit = m_credit_coin, remain = m_remain_coin, base = m_base_coin;
    if (parseCredit(m_credit.c_str(), &credit, &remain, &base)) {
        m_credit_coin = credit;
        m_remain_coin = remain;
        m_base_coin = base;
        m_bad_said = false;
    } else if (!m_bad_said) {
        std::fprintf(stderr, "coin: the credit module's text \"%s\" is not a credit count; the last values stay\n",
                     m_credit.c_str());
        m_bad_said = true;
    }
    // At the credit limit, remain and base are dropped.
    if (m_credit_coin >= m_max_credit) {
        m_remain_coin = 0;
        m_base_coin = 0;
    }

    const int status = amCreditGetStatus(0, m_cost_type);
    const int old_type = m_data_type;
    // Status 2 gives type 2, or type 3 when the text is empty; status 1 gives type 1, and any
    // other status type 0. Type 3 draws the free-play line, and spendCredit then passes without
    // asking the module.
    if (status == 2) {
        m_data_type = m_credit.empty() ? 3 : 2;
    } else {
        m_data_type = status == 1 ? 1 : 0;
    }
    // The prompt restarts on entering type 2 or 3 while the insert flag is set.
    if ((m_data_type == 2 || m_data_type == 3) && m_data_type != old_type && m_insert_flag) {
        startPrompt_();
    }

    // m_coin_change watches only credit and remain. A change in base alone still reflashes, but
    // type 3 never reflashes.
    m_coin_change = m_credit_coin != m_past_credit_coin || m_remain_coin != m_past_remain_coin;
    if (m_data_type != 3 && (m_coin_change || m_base_coin != m_past_base_coin)) {
        creditFlash();
    }
    updateAd_();
    m_anime.update();
    m_free_play.update();
    m_credit_anime.update();
    m_credit_inmore.update();
    m_ad_anime.update();
    m_ad_s_anime.update();
    updateStartLamp_(status);
}

void clCoin::updateAd_()
{
    // Counts connected members whose reported server id equals this machine's.
    int count = 0;
    if (clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        const int own = net.getGameNetServerId();
        for (int m = 0; m < clNetwork::MEMBER; ++m) {
            int region = 0, version = 0, server = -1, machines = 0, color = 0, difficulty = 0;
            bool winner = false;
            if (net.isConnect(m) &&
                net.getApplicationInfo(m, &region, &version, &server, &machines, &color, &difficulty, &winner) &&
                server == own) {
                ++count;
            }
        }
    }
    // The ad is drawn only with two or more linked machines and m_ad_flag set.
    m_ad_mini_flag = count >= 2 && m_ad_flag;
    // Fewer than 3, exactly 3 and more than 3 each pick one image pair. From 4 up, the places show
    // their own images.
    const int a = count < 3 ? 1028 : count == 3 ? 1027 : 1029;
    const int b = count < 3 ? 856 : count == 3 ? 855 : 857;
    for (clSpriteAnime* ad : {&m_ad_anime, &m_ad_s_anime}) {
        ad->setImageReplace(PLACE_AD_A, a);
        ad->setImageReplace(PLACE_AD_B, b);
    }
}

void clCoin::updateStartLamp_(int hstatus)
{
    // The lamp blinks only while starting is allowed, no error is in, a JVS node is found and the
    // status is 2.
    if (!m_start_flag || l_error_in || !clJVS::isLive() || !clJVS::foundNode() || hstatus != 2) {
        return;
    }
    // m_frame counts down once per update. Once in the cycle, values 59 to 31 leave the lamp off
    // and 30 to 0 light it. After 0 it restarts at 60, giving a 60-update cycle.
    --m_frame;
    if (m_frame < 31) {
        clJVS::setGOut(GOUT0_BIT_START_LAMP);
    } else {
        clJVS::clearGOut(GOUT0_BIT_START_LAMP);
    }
    if (m_frame < 1) {
        m_frame = 60;
    }
}

void clCoin::creditFlash()
{
    if (m_jump_flag) {
        // While m_jump_flag is set, each reflash re-decides whether to head to the game or the
        // title.
        m_jump_mode = isEnoughCredit() ? JUMP_MODE_GAME : JUMP_MODE_TITLE;
    }
    const int c = shown(m_credit_coin), r = shown(m_remain_coin), b = shown(m_base_coin);
    // Every digit place is blanked first, so no digit from the previous count stays.
    for (int image : drawTbl_credit) {
        m_credit_anime.setImageReplace(image, IMAGE_BLANK);
    }
    // whole means no part is pending and at least one credit is held; only the credit count shows
    // then.
    const bool whole = r == 0 && c > 0;
    // A base of 10 or more uses layout 0 with two-digit remain and base, and base 2 to 9 uses
    // layout 1 with single digits. For example, c 0, r 1, b 4 uses layout 1 showing 1 and 4 and
    // leaves the credit place blank.
    if (b >= 10 && !whole) {
        m_credit_anime.setAnimeParam(ANM_STOP, 0, 1, 10000);
        if (r / 10 != 0) {
            m_credit_anime.setImageReplace(PLACE_REMAIN_TENS, drawTbl_credit[r / 10]);
        }
        m_credit_anime.setImageReplace(PLACE_REMAIN_ONES, drawTbl_credit[r % 10]);
        m_credit_anime.setImageReplace(PLACE_BASE_TENS, drawTbl_credit[b / 10]);
        m_credit_anime.setImageReplace(PLACE_BASE_ONES, drawTbl_credit[b % 10]);
    } else if (b >= 2 && !whole) {
        m_credit_anime.setAnimeParam(ANM_STOP, 1, 1, 10000);
        m_credit_anime.setImageReplace(PLACE_REMAIN_ONES, drawTbl_credit[r % 10]);
        m_credit_anime.setImageReplace(PLACE_BASE_ONES, drawTbl_credit[b % 10]);
    } else {
        m_credit_anime.setAnimeParam(ANM_STOP, 2, 1, 10000);
    }
    if (c >= 10) {
        m_credit_anime.setImageReplace(PLACE_CREDIT_TENS, drawTbl_credit[c / 10]);
    }
    // The credit ones digit shows when any credit is held or when base is below 2, so a plain
    // credit line still reads 0.
    if (c > 0 || b < 2) {
        m_credit_anime.setImageReplace(PLACE_CREDIT_ONES, drawTbl_credit[c % 10]);
    }

    m_credit_inmore.setImageReplace(IMAGE_INSERT_A, IMAGE_BLANK);
    m_credit_inmore.setImageReplace(IMAGE_INSERT_B, IMAGE_BLANK);
    if (languageMode() == 2) {
        m_credit_inmore.setImageReplace(IMAGE_INSERT_LANG2, IMAGE_BLANK);
    }
    // A cost of 2 or more shows the insert-more part, which switches to the coin image when
    // nothing is inserted.
    if (m_play_credit >= 2) {
        m_credit_inmore.setAnimeParam(ANM_FLOOP, 800, 100, 10000);
        m_credit_inmore.setImageReplace(IMAGE_INSERT_MORE, r == 0 && c == 0 ? IMAGE_INSERT_COIN : IMAGE_INSERT_MORE);
    } else if (c == 0) {
        if (r == 0) {
            m_credit_inmore.setAnimeParam(ANM_FLOOP, 600, 100, 10000);
            m_credit_inmore.setImageReplace(IMAGE_INSERT_COIN, IMAGE_INSERT_COIN);
        } else if (r < b) {
            m_credit_inmore.setImageReplace(IMAGE_INSERT_COIN, IMAGE_INSERT_MORE);
        }
    }
    // Each reflash restarts the prompt while the insert flag is set.
    if (m_insert_flag) {
        startPrompt_();
    }
}

void clCoin::draw_()
{
    m_sprite_manager->begin();
    if (m_disp_flag) {
        // Types 2 and 3 draw m_anime; types 0 and 1 draw the insert prompt.
        clSpriteAnime& prompt = m_data_type >= 2 ? m_anime : m_credit_inmore;
        prompt.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    if (m_credit_flag) {
        clSpriteAnime& line = m_data_type == 3 ? m_free_play : m_credit_anime;
        line.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    if (m_ad_mini_flag) {
        (m_ad_size ? m_ad_s_anime : m_ad_anime).draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    m_sprite_manager->end();
    // The sprite manager draws only when something was queued this frame.
    if (m_sprite_manager->getPacketCount() > 0) {
        m_sprite_manager->draw();
    }
}

void clCoin::setCenerInfo_Bottom()
{
    setInsertPosition(0.0f, 0.0f);
    m_anime.setScale(1.0f, 1.0f);
    m_credit_inmore.setScale(1.0f, 1.0f);
}

void clCoin::setCenerInfo_Center()
{
    setInsertPosition(-384.0f, -661.6f);
    m_anime.setScale(1.6f, 1.6f);
    m_credit_inmore.setScale(1.6f, 1.6f);
}

void clCoin::setInsertPosition(float hx, float hy)
{
    m_anime.setPosition(hx, hy);
    m_credit_inmore.setPosition(hx, hy);
}

void clCoin::setCostType(int htype)
{
    // Types outside 0 to 7 are ignored and keep the current cost.
    if (htype < 0 || htype >= 8) {
        return;
    }
    m_cost_type = htype;
    m_play_credit = getCostNeed(htype);
}

int clCoin::getCostNeed(int htype) const
{
    const AM_CREDIT_CONFIG* config = creditConfig();
    return config != nullptr && htype >= 0 && htype < 8 ? config->Cost[htype] : 1;
}

bool clCoin::isEnoughCredit()
{
    return amCreditGetStatus(0, m_cost_type) == 2;
}

bool clCoin::spendCredit()
{
    // Type 3 passes without asking the credit module.
    if (m_data_type == 3) {
        return true;
    }
    return amCreditIsEnough(0, m_cost_type) != 0;
}

void clCoin::setStart()
{
    // Clearing the insert flag stops creditFlash and update_ from restarting the prompt.
    m_anime.setAnimeParam(ANM_FEND, 260, 100, 10000);
    m_insert_flag = false;
}
