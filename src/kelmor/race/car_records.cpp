/*
 * Bridges car code to the race service's referee. Reads of a car slot's position, posture and
 * force go through liveRule, which yields the referee only for an in-range slot that it reports
 * live. carRecordWrite pushes all three records in one call, and courseDirectionAhead reads the
 * normal of the route plane ahead.
 */
#include "kelmor/race/car_records.h"

#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

namespace {

const clGameRule* liveRule(emPlayerId hid)
{
    if (hid < PLAYER_ALL_ID_TOP || hid > PLAYER_ALL_ID_END || !clRaceService::isLive() ||
        !clRaceService::getInstance().m_game_rule) {
        return nullptr;
    }
    const clGameRule& r = clRaceService::getInstance().getGameRule();
    return r.isCarLive(hid) ? &r : nullptr;
}

}  // namespace

bool carRecordPosition(emPlayerId hid, nsSystem::nsMath::clVector3f* hpos)
{
    const clGameRule* r = liveRule(hid);
    return r != nullptr && r->getCarPosition(hid, &hpos->m_x, &hpos->m_y, &hpos->m_z);
}

bool carRecordPosture(emPlayerId hid, clMatrix* hposture)
{
    const clGameRule* r = liveRule(hid);
    return r != nullptr && r->getCarPosture(hid, hposture);
}

// There is no slot check here. The referee's setCarPosition marks a slot in use on its first
// write, so the position is written before the posture and the force.
void carRecordWrite(emPlayerId hid, const clVector3& hpos, const clMatrix& hposture, const clVector3& hforce)
{
    if (!clRaceService::isLive() || !clRaceService::getInstance().m_game_rule) {
        return;
    }
    clGameRule& r = clRaceService::getInstance().getGameRule();
    r.setCarPosition(hid, nsSystem::nsMath::clVector3f(hpos.x, hpos.y, hpos.z));
    r.setCarPosture(hid, hposture);
    r.setCarForce(hid, nsSystem::nsMath::clVector3f(hforce.x, hforce.y, hforce.z));
}

// The zeros stay when there is no referee or it reports the slot unused, because getCarForce then
// leaves x, y and z unwritten.
clVector3 carRecordForce(emPlayerId hid)
{
    const clGameRule* r = liveRule(hid);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (r != nullptr) {
        r->getCarForce(hid, &x, &y, &z);
    }
    return clVector3(x, y, z);
}

bool courseDirectionAhead(const clVector3& hpos, clVector3* hdir)
{
    if (!clRaceService::isLive() || !clRaceService::getInstance().m_drive) {
        return false;
    }
    const clDrive& drive = clRaceService::getInstance().getDrive();
    int i = drive.getForwardPlaneIndex_(nsSystem::nsMath::clVector3f(hpos.x, hpos.y, hpos.z));
    if (i < 0) {
        return false;
    }
    nsSystem::nsMath::clVector3f n = drive.getPlaneNormal(i);
    hdir->init(n.m_x, n.m_y, n.m_z);
    return true;
}
