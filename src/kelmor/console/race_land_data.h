#pragma once

// The graded landings of a race in the order landed, kept by the console's
// jump pop-up part and read by the result screens.
class cRaceLandData {
public:
    static const int HISTORY_MAX = 32;

    void init() { *this = cRaceLandData(); }
    int getNum() const { return _nNum; }
    int getHistory(int i) const { return i >= 0 && i < _nNum ? _aHistory[i] : 0; }
    bool getIsLeftPlayer(int i) const { return i >= 0 && i < _nNum && _aIsLeftPlayer[i]; }
    void addGood(bool hleft) { add_(1, hleft); }
    void addExcellent(bool hleft) { add_(2, hleft); }
    void addFantastic(bool hleft) { add_(3, hleft); }
    void addAmazing(bool hleft) { add_(4, hleft); }

private:
    void add_(int hvalue, bool hleft)
    {
        if (_nNum < HISTORY_MAX) {
            _aHistory[_nNum] = hvalue;
            _aIsLeftPlayer[_nNum] = hleft;
            ++_nNum;
        }
    }

    int _nNum = 0;
    int _aHistory[HISTORY_MAX] = {};
    bool _aIsLeftPlayer[HISTORY_MAX] = {};
};

// The jump pop-up part that keeps it.
#include "kelmor/console/race_console_jump_pop.h"
