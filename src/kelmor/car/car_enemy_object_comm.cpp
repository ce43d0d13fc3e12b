/*
 * Keeps computer cars alike on every cabinet of a versus race. Each frame the cabinet that drives
 * them packs each car's position, posture angles and force for the race's comm manager; the others
 * call updateCommRecv_ to pull that data and move their local copy toward it.
 */
#include <cmath>

#include "kelmor/car/car_enemy_object.h"
#include "kelmor/race/race_service.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// The cabinet that drives the computer cars of a versus race: the first
// machine entered in this cabinet's match room, or -1.
int drivingCabinet()
{
    if (!clNetwork::isLive()) {
        return -1;
    }
    clClientReceiver& rx = clNetwork::getInstance().getClientReceiver();
    return rx.getMatchRoomServer(rx.getMatchRoomId());
}

clRaceEnemyCarCommManager* commManager()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_race_enemycar_comm_manager.get() : nullptr;
}

}  // namespace

void clCarEnemyObject::updateComm_()
{
    if (!clGameIo::isLive() || clGameIo::getInstance().getGameMode() != GAME_MODE_VERSUS) {
        return;
    }
    const int own = clGameIo::getInstance().getActiveMachineId();
    // Only the machine that drives the computer cars sends.
    if (own == drivingCabinet()) {
        updateCommSend_();
    }
}

void clCarEnemyObject::updateCommSend_()
{
    clRaceEnemyCarCommManager* comm = commManager();
    if (comm == nullptr) {
        return;
    }
    const clEnemyCar& car = *m_car_logic;
    m_send_comm_data.player_id = m_player_id;
    m_send_comm_data.position = clVector3f(car.m_tns.x, car.m_tns.y, car.m_tns.z);
    m_send_comm_data.posture = enemyCarCommAngles(car.m_posture.list, m_send_comm_data.posture.m_x);
    m_send_comm_data.force = clVector3f(car.m_force.x, car.m_force.y, car.m_force.z);
    comm->setCommData(m_send_comm_data);
}

void clCarEnemyObject::updateCommRecv_()
{
    clRaceEnemyCarCommManager* comm = commManager();
    // The id selects this car's data and is set again after the query.
    m_recv_comm_data.player_id = m_player_id;
    if (comm == nullptr || !comm->getCommData(&m_recv_comm_data, true)) {
        return;
    }
    m_recv_comm_data.player_id = m_player_id;
    const clVector3f& a = m_recv_comm_data.posture;
    clMatrix rx, ry, rz, t, r;
    rx.identity();
    ry.identity();
    rz.identity();
    // The received angles rebuild the posture from rotations about X, Y and Z, combined in that
    // order.
    rx.rotateAX(a.m_x);
    ry.rotateAY(a.m_y);
    rz.rotateAZ(a.m_z);
    rx.mul(&t, &ry);
    t.mul(&r, &rz);

    const clVector3f& pos = m_recv_comm_data.position;
    // An all-zero position counts as no data and leaves the car unchanged.
    if (pos.m_x == 0.0f && pos.m_y == 0.0f && pos.m_z == 0.0f) {
        return;
    }
    clEnemyCar& car = *m_car_logic;
    // The local copy closes a fifth of the way on the driving cabinet's car.
    const clVector3 p(car.m_tns.x + 0.2f * (pos.m_x - car.m_tns.x), car.m_tns.y + 0.2f * (pos.m_y - car.m_tns.y),
                      car.m_tns.z + 0.2f * (pos.m_z - car.m_tns.z));
    // A local x of 100 and a received x of 150 give 110; the previous position is kept as the old
    // one.
    car.m_old_tns = car.m_tns;
    r.setTrans(&p);
    car.m_posture = r;
    car.m_tns = p;
    const float fx = r.list[8];
    const float fz = r.list[10];
    const float l = std::sqrt(fx * fx + fz * fz);
    // Heading in degrees from the flat forward axis, posture elements 8 and 10; a vertical forward
    // axis gives 0.
    car.m_dir = l > 0.0f ? std::atan2(fx / l, fz / l) * 57.29578f : 0.0f;
    const clVector3f& f = m_recv_comm_data.force;
    // The force is replaced outright, not blended.
    car.m_force.init(f.m_x, f.m_y, f.m_z);
}
