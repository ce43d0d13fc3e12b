/*
 * Shows the team-play driver-change HUD: a main animation with the wheel animation embedded in it,
 * and a character animation that always plays the same row as the main one. Each update first
 * checks the game rule for a driver-change frame. Such a frame switches to a hand-over row, sets
 * the reason image and restarts the count sounds. When a row ends, the HUD moves to the looping
 * row for whoever now drives, and the wheel turns with the current player's steering input.
 */
#include "kelmor/console/race_console_driver_change.h"

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_util.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/input_interface.h"

namespace nsTeamPlayAnime {

// Rows of first frame, end frame and mode. In the main table, rows 0 and 1 are the intro and loop
// when player 0 drives, 4 and 5 the same for player 1, and 2 and 3 the hand-overs.
const stRow anime_table_main[6] = {{9, 44, ANM_FEND},     {61, 62, ANM_FLOOP},     {207, 534, ANM_FEND},
                                   {715, 1042, ANM_FEND}, {1053, 1088, ANM_FEND}, {1091, 1092, ANM_FLOOP}};
const stRow anime_table_handle[6] = {{9, 62, ANM_FEND},    {63, 142, ANM_FLOOP}, {143, 182, ANM_FLOOP},
                                     {185, 194, ANM_FLOOP}, {207, 534, ANM_FEND}, {565, 577, ANM_FEND}};

void play(clConsoleAnimObj& hobj, const stRow& hrow)
{
    hobj.setAnimeParam(hrow.first, hrow.end, hrow.mode);
}

}  // namespace nsTeamPlayAnime

using nsTeamPlayAnime::anime_table_handle;
using nsTeamPlayAnime::anime_table_main;
using nsTeamPlayAnime::play;

// Reason image for each change factor 0 to 7; other factors leave the image as it was.
const int clRaceConsoleDriverChange::reason_image[8] = {1, 575, 1465, 1, 1, 1, 2473, 1};

clRaceConsoleDriverChange::clRaceConsoleDriverChange(clSpriteManager* hsprite_manager)
    : _pAnimeMain(new clConsoleAnimObj(hsprite_manager, ANIME_MAIN, ANM_FEND)),
      _pAnimeChara(new clConsoleAnimObj(hsprite_manager, ANIME_CHARA, ANM_FEND)),
      _pAnimeHandle(new clConsoleAnimObj(hsprite_manager, ANIME_HANDLE, ANM_FEND))
{
    // The wheel slot of the main animation draws the handle animation, so the handle appears
    // inside the main one.
    _pAnimeMain->replace(WHEEL_IMAGE, &_pAnimeHandle->anime());
    _pAnimeHandle->setOffsetPos(120.0f, 120.0f);
    _kAnimeHandleMode = 0;
    play(*_pAnimeHandle, anime_table_handle[0]);
    clGameRule* rule = ConsoleGameRule();
    playMain_(rule != nullptr && rule->getCurrentPlayer() == 1 ? 4 : 0);
}

clRaceConsoleDriverChange::~clRaceConsoleDriverChange() {}

void clRaceConsoleDriverChange::playMain_(int hrow)
{
    _kAnimeMainMode = hrow;
    play(*_pAnimeMain, anime_table_main[hrow]);
    play(*_pAnimeChara, anime_table_main[hrow]);
}

void clRaceConsoleDriverChange::setDriverChangeStatus_()
{
    clGameRule* rule = ConsoleGameRule();
    // The flag is cleared once read, so each change triggers the hand-over only once.
    if (rule != nullptr && rule->isDriverChangeFrame()) {
        const int factor = ConsoleRawValue(rule->m_driver_change_factor);
        rule->clearDriverChangeFrame();
        // The member still driving is the one who hands over.
        const int row = rule->getCurrentPlayer() == 0 ? 2 : 3;
        if (clRaceSound* sound = ConsoleRaceSound()) {
            sound->playDriverChangeReason(factor);
        }
        playMain_(row);
        _kAnimeHandleMode = 4;
        play(*_pAnimeHandle, anime_table_handle[4]);
        if (factor >= 0 && factor <= 7) {
            _pAnimeMain->replace(REASON_IMAGE, reason_image[factor]);
        }
        _nSoundCount = 0;
    }
    clInputInterface* wheel = ConsoleInput(rule != nullptr ? rule->getCurrentPlayer() : 0);
    // The steering value times 130 gives the turn, so 0.5 turns the wheel 65; without input it
    // rests at 0.
    _pAnimeHandle->setRotateUV((wheel != nullptr ? wheel->getAnalogAX() : 0.0f) * 130.0f);
}

void clRaceConsoleDriverChange::count_()
{
    // Counts only while a hand-over row plays: count sounds at frames 4, 35 and 65 and the change
    // sound at 90. The count still advances when there is no race sound.
    ++_nSoundCount;
    clRaceSound* sound = ConsoleRaceSound();
    if (sound == nullptr) {
        return;
    }
    if (_nSoundCount == 90) {
        sound->playDriverChange();
    } else if (_nSoundCount == 4 || _nSoundCount == 35 || _nSoundCount == 65) {
        sound->playDriverChangeCount();
    }
}

void clRaceConsoleDriverChange::update()
{
    setDriverChangeStatus_();
    _pAnimeMain->update();
    _pAnimeHandle->update();
    _pAnimeChara->update();
    const bool ended = _pAnimeChara->isBound();
    switch (_kAnimeMainMode) {
    case 0:
        if (ended) playMain_(1);
        break;
    case 4:
        if (ended) playMain_(5);
        break;
    case 2:
        // A hand-over row either ends into the loop for the new driver or advances the sound
        // count.
        ended ? playMain_(5) : count_();
        break;
    case 3:
        ended ? playMain_(1) : count_();
        break;
    default:
        break;
    }
    // When the handle's one-shot intro or hand-over row ends, it gives way to loop row 1.
    if ((_kAnimeHandleMode == 0 || _kAnimeHandleMode == 4) && _pAnimeHandle->isBound()) {
        _kAnimeHandleMode = 1;
        play(*_pAnimeHandle, anime_table_handle[1]);
    }
}

void clRaceConsoleDriverChange::draw()
{
    _pAnimeMain->draw(1.0f);
    _pAnimeHandle->draw(1.0f);
    _pAnimeChara->draw(1.0f);
}
