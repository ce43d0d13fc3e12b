/*
 * Builds two script texts as fixed strings and writes them into the data tree's config folder.
 * Each text function only returns its string, and writeCarHitScripts passes each one to writeFile,
 * collision reactions first. The files share no state and depend on nothing else in this file, so
 * either text can be edited on its own.
 */
#include "datawriter/car_hit_scripts.h"

#include "datawriter/demo_tree.h"

namespace demodata {

// Every key is created with <-. The first block has 18 lines: three pair codes (PP, PE, EP), each
// with forward and back, each with SCALE, TIME and MULTIPLE. Then come eight crash keys, four
// plain and four with the _ENEMY suffix, which lets enemy crashes be tuned apart.
std::string carCollitionReactionNutText()
{
    // A struck car is carried along for a third of a second; a rear hit may
    // be followed by another. Computer pairs read the PE rows.
    return "// Car-to-car reactions: force scale, frames, whether a new hit replaces a running one.\n"
           "CAR_COLL_PP_FORWARD_SCALE <- 0.9\n"
           "CAR_COLL_PP_FORWARD_TIME <- 20\n"
           "CAR_COLL_PP_FORWARD_MULTIPLE <- true\n"
           "CAR_COLL_PP_BACK_SCALE <- 0.6\n"
           "CAR_COLL_PP_BACK_TIME <- 15\n"
           "CAR_COLL_PP_BACK_MULTIPLE <- false\n"
           "CAR_COLL_PE_FORWARD_SCALE <- 0.85\n"
           "CAR_COLL_PE_FORWARD_TIME <- 18\n"
           "CAR_COLL_PE_FORWARD_MULTIPLE <- true\n"
           "CAR_COLL_PE_BACK_SCALE <- 0.5\n"
           "CAR_COLL_PE_BACK_TIME <- 12\n"
           "CAR_COLL_PE_BACK_MULTIPLE <- false\n"
           "CAR_COLL_EP_FORWARD_SCALE <- 1.1\n"
           "CAR_COLL_EP_FORWARD_TIME <- 24\n"
           "CAR_COLL_EP_FORWARD_MULTIPLE <- true\n"
           "CAR_COLL_EP_BACK_SCALE <- 0.7\n"
           "CAR_COLL_EP_BACK_TIME <- 15\n"
           "CAR_COLL_EP_BACK_MULTIPLE <- false\n"
           "// Takedown by a boosting car: the slide's power and turn, the spin's end rate and least steps.\n"
           "CRASH_DIR <- 20.0\n"
           "CRASH_POWER <- 0.8\n"
           "CRASH_SPIN <- 0.5\n"
           "CRASH_TIMER <- 40\n"
           "CRASH_DIR_ENEMY <- 30.0\n"
           "CRASH_POWER_ENEMY <- 0.9\n"
           "CRASH_SPIN_ENEMY <- -0.6\n"
           "CRASH_TIMER_ENEMY <- 50\n";
}

std::string carOperationNutText()
{
    // The root slots must be created with <- before getCarOperationParam runs, because the
    // function assigns them with =, which in Squirrel only updates a slot that already exists. Any
    // id other than 0 takes the second branch, so id 1 or -1 both set the out range to 160.
    return "// Search fans: the operation manager's fans read the root keys as they stand;\n"
           "// each car radar calls getCarOperationParam with its id first.\n"
           "SEARCH_FAN_OUT_RANGE <- 400.0\n"
           "SEARCH_FAN_IN_RANGE <- 0.0\n"
           "SEARCH_FAN_AZIMUTH <- 0.0\n"
           "SEARCH_FAN_ANGLE <- 60.0\n"
           "SEARCH_FAN_OFFSET_CENTER <- 20.0\n"
           "// Computer cars: a car ahead slower than this (km/h) is an obstacle.\n"
           "EVASION_BRAKE_LIIMIT_MIN <- 30.0\n"
           "\n"
           "function getCarOperationParam(id)\n"
           "{\n"
           "    if (id == 0) {\n"
           "        // Brake radar: narrow and long, straight ahead.\n"
           "        SEARCH_FAN_OUT_RANGE = 300.0\n"
           "        SEARCH_FAN_IN_RANGE = 0.0\n"
           "        SEARCH_FAN_AZIMUTH = 0.0\n"
           "        SEARCH_FAN_ANGLE = 20.0\n"
           "        SEARCH_FAN_OFFSET_CENTER = 10.0\n"
           "    } else {\n"
           "        // Evasion radar: wide and short, from behind the car.\n"
           "        SEARCH_FAN_OUT_RANGE = 160.0\n"
           "        SEARCH_FAN_IN_RANGE = 10.0\n"
           "        SEARCH_FAN_AZIMUTH = 0.0\n"
           "        SEARCH_FAN_ANGLE = 70.0\n"
           "        SEARCH_FAN_OFFSET_CENTER = 30.0\n"
           "    }\n"
           "}\n";
}

bool writeCarHitScripts(const std::string& dir, std::string* error)
{
    // The && stops at the first failed write, so car_operation.nut is not written when the
    // reaction file fails, and error is left as the first call set it.
    return writeFile(dir + "/data-kelmor/config/car_collition_reaction.nut", carCollitionReactionNutText(), error) &&
           writeFile(dir + "/data-kelmor/config/car_operation.nut", carOperationNutText(), error);
}

}  // namespace demodata
