#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The start countdown, time-up and goal animations, one at a time.
class clRaceConsoleStartFinish {
public:
    // A message's placeholder and the UV record of the sheet it shows.
    struct stPair {
        int m_image;
        int m_uv;
    };
    static const stPair l_start[10];
    static const stPair l_timeup[12];
    static const stPair l_goal[12];

    explicit clRaceConsoleStartFinish(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleStartFinish();

    void setStart();
    void setTimeUp();
    void setFinish();
    void update();
    void draw();
    // The start animation's frame while it plays; -1 otherwise.
    int getNowFrame_StartObj() const;
    int getDispState() const { return _nDispState; }
    const clConsoleAnimObj& startObj() const { return *m_start_obj; }
    const clConsoleAnimObj& timeUpObj() const { return *m_timeup_obj; }
    const clConsoleAnimObj& goalObj() const { return *m_goal_obj; }

private:
    clConsoleAnimObj* current_();
    void start_(int hstate);

    int _nDispState = -1;
    std::unique_ptr<clConsoleAnimObj> m_start_obj;
    std::unique_ptr<clConsoleAnimObj> m_timeup_obj;
    std::unique_ptr<clConsoleAnimObj> m_goal_obj;
};
