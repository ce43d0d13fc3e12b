#pragma once

#include "base/game_def-kelmor.h"
#include "kernel/tallowmir/smptex.h"

// The texture replacement tables of the car models: body textures by stage
// and cabinet colour (CAR_BODY_EXTTEX_REPLIST_<stage>_<colour>, DEFAULT for a
// colour outside the four), tyre textures by stage
// (CAR_TIRE_EXTTEX_REPLIST_<stage>). Each ends with a null source; a stage
// outside 0-3 has none.
const SMPTEX_REPLACE* getCarBodyExtTexReplaceList(nsKelmorGameDef::emStageId hstage,
                                                  nsKelmorGameDef::emCabinetColor hcolor);
const SMPTEX_REPLACE* getCarTireExtTexReplaceList(nsKelmorGameDef::emStageId hstage);
