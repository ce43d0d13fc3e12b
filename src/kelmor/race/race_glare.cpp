/*
 * Copies the race event's current glare values, either the blended zone values or the stage
 * defaults, into a glare object; does nothing without a live race service holding an event.
 */
#include "kelmor/race/race_glare.h"

#include "kelmor/effect/hdr.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_service.h"

void raceZoneGlare(clHDR& hhdr)
{
    if (!clRaceService::isLive() || clRaceService::getInstance().m_race_event == nullptr) {
        return;
    }
    const stHDRParam& p = clRaceService::getInstance().getRaceEvent().getHDRParam();
    hhdr.setGammaThreshold(p.m_gamma_threshold);
    hhdr.setLuminanceThreshold(p.m_luminance_threshold);
    hhdr.setDepthOffset(p.m_depth_offset);
    hhdr.setDepthMax(p.m_depth_max);
    hhdr.setDepthScale(p.m_depth_scale);
}
