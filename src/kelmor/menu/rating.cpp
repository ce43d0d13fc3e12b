/*
 * Shows the rating image full screen and ends after a countdown or on a coin. run decrements
 * m_wait once a frame and stops when it reaches zero or a coin change leaves the credit at 23 or
 * less, then requests the exit sequence. The runScreen callback re-enables menu input and hides
 * the coin and ad displays.
 */
#include "kelmor/menu/rating.h"

#include "kelmor/device/coin.h"
#include "kelmor/menu/full_screen_image.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/graphics.h"
#include "service/menu_input.h"
#include "sprite/sprite_id.h"

class clRating::clPimpl : public clFullScreenImage {
public:
    clPimpl() : clFullScreenImage(nsSpriteId::IMAGE_ID_ATR_RATING, "RATING") {}

    int m_wait = 150;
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
