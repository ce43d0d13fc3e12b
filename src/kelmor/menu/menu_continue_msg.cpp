/*
 * Shows one versus-continue result message by swapping an image inside one animation. The
 * constructor starts the animation looping; start switches it to a play-to-end run and puts the
 * chosen message image in place; update and draw act only after start. The sprite manager is the
 * caller's, or one this object makes and deletes.
 */
#include "kelmor/menu/menu_continue_msg.h"

#include <cstdio>

#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

using namespace nsSpriteId;

// The message image of each emMsg value.
const int MSG_IMAGE[6] = {IMAGE_ID_SEL_WAIT_MESS_A,  IMAGE_ID_SEL_WAIT_MESS_D2, IMAGE_ID_SEL_WAIT_MESS_D3,
                          IMAGE_ID_SEL_WAIT_MESS_D4, IMAGE_ID_SEL_WAIT_MESS_C,  IMAGE_ID_HIDE};

}  // namespace

clMenuContinueMsg::clMenuContinueMsg(clSpriteManager* hmng) : m_spr_mng(hmng)
{
    if (m_spr_mng == nullptr) {
        m_spr_mng = new clSpriteManager(100);
        m_spr_mng_create = true;
    }
    m_anim = std::make_unique<clSpriteAnime>(m_spr_mng);
    m_anim->setAnime(ANIME_ID_SEL_WAIT_CANCEL, ANM_FLOOP, 0, 0, 10000);
}

clMenuContinueMsg::~clMenuContinueMsg()
{
    if (m_spr_mng_create) {
        delete m_spr_mng;
    }
    m_anim.reset();
}

void clMenuContinueMsg::start(emMsg hmsg)
{
    m_state = 1;
    m_anim->setAnime(ANIME_ID_SEL_WAIT_CANCEL, ANM_FEND, 1, 75, 10000);
    int image = IMAGE_ID_HIDE;
    // MSG_IMAGE is indexed by emMsg, so MSG_REMATCH_3 (2) picks IMAGE_ID_SEL_WAIT_MESS_D3; any
    // value outside 0 to 5 hides the message.
    if (hmsg >= MSG_SINGLE && hmsg <= MSG_NONE) {
        image = MSG_IMAGE[hmsg];
    } else {
        std::fprintf(stderr, "continue message: message %d refused; none shown\n", static_cast<int>(hmsg));
    }
    m_anim->setImageReplace(IMAGE_ID_SEL_WAIT_MESS_C, image);
}

void clMenuContinueMsg::update()
{
    if (m_state == 1) {
        m_anim->update();
    }
}

// Before start this is true, so a caller waiting on it never blocks on a message that was not
// started.
bool clMenuContinueMsg::isBound() const { return m_state == 0 || m_anim->isBound(); }

void clMenuContinueMsg::draw()
{
    if (m_state != 1) {
        return;
    }
    m_spr_mng->begin();
    m_anim->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_spr_mng->end();
    m_spr_mng->draw();
}
