#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop and the link need until the backup image is built.
class clBackup : public teSingleton<clBackup> {
public:
    void update() {}

    // Hard settings: the number of linked cabinets.
    int m_total_machine = 1;
    // Game settings the link reports to the other cabinets.
    int m_cabinet_color = 2;
    int m_difficulty = 2;
    bool m_winner_continue = true;
};
