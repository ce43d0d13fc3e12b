/*
 * The default screen size, 1280 by 768, holds until start-up sets the configured one.
 */
#include "base/conf.h"

namespace nsConf {

int SCREEN_XSIZE = 1280;
int SCREEN_YSIZE = 768;

}  // namespace nsConf
