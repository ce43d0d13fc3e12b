#pragma once

#include <algorithm>
#include <string>

#include "base/game_def-kelmor.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"

// The name entry and the ranking board the race shows after a ranked goal.
#include "kelmor/menu/menu_rank_manager.h"
#include "kelmor/menu/seq_name_entry.h"
