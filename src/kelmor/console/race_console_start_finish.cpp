/*
 * Plays one of three banner animations (start, time-up or goal) at a time, chosen by _nDispState:
 * 0, 1 and 2 select the start, time-up and goal objects, and -1 means nothing is shown. setStart,
 * setTimeUp and setFinish all go through start_, which starts that object's range and then applies
 * its placeholder table. update advances only the current object and drops the state back to -1
 * once it reports isBound. draw shows only the current object.
 */
#include "kelmor/console/race_console_start_finish.h"

using stPair = clRaceConsoleStartFinish::stPair;

// Each table is applied in array order by replaceAll every time its animation is started, right
// after play.
const stPair clRaceConsoleStartFinish::l_start[10] = {{2475, 170}, {1224, 190}, {2688, 204}, {1225, 188},
                                                      {2069, 101}, {1223, 240}, {714, 67},   {1329, 260},
                                                      {713, 80},   {2002, 77}};
const stPair clRaceConsoleStartFinish::l_timeup[12] = {{1222, 203}, {2450, 23},  {1215, 278}, {2035, 5},
                                                       {1383, 116}, {2474, 39},  {1601, 117}, {1610, 133},
                                                       {1608, 100}, {1331, 192}, {386, 180},  {1602, 115}};
const stPair clRaceConsoleStartFinish::l_goal[12] = {{531, 292},  {1428, 9},  {2034, 111}, {2038, 205},
                                                     {2036, 69},  {2039, 142}, {2510, 244}, {1057, 98},
                                                     {2487, 81},  {1163, 120}, {1972, 172}, {713, 80}};

namespace {

// N is deduced from the array reference, so each table's length comes from its declaration and no
// count is passed.
template <size_t N>
void replaceAll(clConsoleAnimObj& hobj, const stPair (&hpairs)[N])
{
    for (const stPair& p : hpairs) {
        hobj.replaceUV(p.m_image, p.m_uv);
    }
}

}  // namespace

// All three objects are built once and live as long as this console, so switching the display
// state never allocates.
clRaceConsoleStartFinish::clRaceConsoleStartFinish(clSpriteManager* hsprite_manager)
    : m_start_obj(new clConsoleAnimObj(hsprite_manager, 152, ANM_ERASE)),
      m_timeup_obj(new clConsoleAnimObj(hsprite_manager, 219, ANM_ERASE)),
      m_goal_obj(new clConsoleAnimObj(hsprite_manager, 100, ANM_ERASE))
{
    m_start_obj->setPosition(0.0f, 0.0f);
    m_timeup_obj->setPosition(0.0f, 0.0f);
    m_goal_obj->setPosition(0.0f, 0.0f);
}

clRaceConsoleStartFinish::~clRaceConsoleStartFinish() {}

// Values other than 0, 1 and 2, including -1, give nullptr, which update and draw treat as nothing
// to do.
clConsoleAnimObj* clRaceConsoleStartFinish::current_()
{
    switch (_nDispState) {
    case 0:
        return m_start_obj.get();
    case 1:
        return m_timeup_obj.get();
    case 2:
        return m_goal_obj.get();
    default:
        return nullptr;
    }
}

// Asking for the state already showing is ignored, so calling setStart every frame does not rewind
// it. Any state other than 0 or 1 plays the goal range.
void clRaceConsoleStartFinish::start_(int hstate)
{
    if (_nDispState == hstate) {
        return;
    }
    _nDispState = hstate;
    switch (hstate) {
    case 0:
        m_start_obj->play(nsConsoleAnime::RANGE_START);
        replaceAll(*m_start_obj, l_start);
        break;
    case 1:
        m_timeup_obj->play(nsConsoleAnime::RANGE_TIME_UP);
        replaceAll(*m_timeup_obj, l_timeup);
        break;
    default:
        m_goal_obj->play(nsConsoleAnime::RANGE_GOAL);
        replaceAll(*m_goal_obj, l_goal);
        break;
    }
}

void clRaceConsoleStartFinish::setStart()
{
    start_(0);
}

void clRaceConsoleStartFinish::setTimeUp()
{
    start_(1);
}

void clRaceConsoleStartFinish::setFinish()
{
    start_(2);
}

void clRaceConsoleStartFinish::update()
{
    clConsoleAnimObj* obj = current_();
    if (obj == nullptr) {
        return;
    }
    obj->update();
    // Resetting to -1 lets a later call for the same message start it again instead of being
    // swallowed by start_'s early return.
    if (obj->isBound()) {
        _nDispState = -1;
    }
}

void clRaceConsoleStartFinish::draw()
{
    if (clConsoleAnimObj* obj = current_()) {
        obj->draw(1.0f);
    }
}

int clRaceConsoleStartFinish::getNowFrame_StartObj() const
{
    // After the start animation ends the state is -1, so this returns -1 from then on.
    return _nDispState == 0 ? m_start_obj->anime().getDrawFrame() : -1;
}
