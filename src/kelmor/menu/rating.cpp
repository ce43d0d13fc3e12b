#include "kelmor/menu/rating.h"

#include "kelmor/coin.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "service/menu_input.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

class clRating::clPimpl : public clGraphics::clCallback {
public:
    clPimpl() : m_image(nsSpriteId::IMAGE_ID_ATR_RATING, true)
    {
        m_image.setPosition(0.0f, 0.0f, 0.0f);
        if (clGraphics::isLive()) {
            clGraphics::getInstance().setCallback(this);
        }
    }
    ~clPimpl() override
    {
        if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
            clGraphics::getInstance().setCallback(nullptr);
        }
    }
    void draw() override
    {
        if (clGraphics::isLive()) {
            clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)->entry(m_image);
        }
        DebugString(3, 3, "RATING");
    }

    int m_wait = 150;
    clSpriteEntry m_image;
};

clRating::clRating() : m_pimpl(std::make_unique<clPimpl>()) {}

clRating::~clRating() = default;

void* clRating::run(void*)
{
    for (;;) {
        const clCoin* c = clCoin::isLive() ? &clCoin::getInstance() : nullptr;
        const bool coin_in = c != nullptr && c->isCoinChange() && c->getCredit() <= 23;
        if (--m_pimpl->m_wait <= 0 || coin_in) {
            break;
        }
        yield();
    }
    nsMenuSeq::requestSeq(SEQ_ID_EXIT);
    kill();
    return nullptr;
}

emSeqId SeqRating()
{
    return nsMenuSeq::runScreen<clRating>("rating", [](clRating&) {
        if (clMenuInput* in = nsMenuSeq::menuInput(0)) {
            in->setEnable(true);
        }
        if (clCoin::isLive()) {
            clCoin::getInstance().setDispFlag(false, false);
        }
        clCoin::setDispAdFlag(false);
    });
}
