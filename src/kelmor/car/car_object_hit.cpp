/*
 * Resolves contacts between the player car and other cars each frame and turns them into sparks,
 * pushes, collision reactions, spins and takedown rewards. updateHit clears m_obb_hit_state, runs
 * the OBB check, and then updateCarHitResult_ reads the per-face contacts that setCarHitState_
 * adds. updateCarHitResult_ picks one hit face, asks the collision reaction object for a response
 * and moves the car out of the overlap with collBody_. A takedown is credited in one of two
 * places: here, when this car boosts into a computer car, or in victimSpin_, when a boosting
 * player car strikes this one. Positions and forces of the other cars come from the game rule's
 * records, with zero when a record is not live.
 */
#include <algorithm>
#include <cmath>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {




// A record not in use counts as standing still at the origin.
clVector3 recordForce(const clGameRule* hrule, int hid)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (hrule != nullptr && hrule->isCarLive(static_cast<emPlayerId>(hid))) {
        hrule->getCarForce(static_cast<emPlayerId>(hid), &x, &y, &z);
    }
    return clVector3(x, y, z);
}

// Uses the same fallback as recordForce: the origin when there is no rule or the car is not live.
clVector3 recordPosition(const clGameRule* hrule, int hid)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (hrule != nullptr && hrule->isCarLive(static_cast<emPlayerId>(hid))) {
        hrule->getCarPosition(static_cast<emPlayerId>(hid), &x, &y, &z);
    }
    return clVector3(x, y, z);
}

// Player ids stop short of PLAYER_ID_TERMINAL, while computer ids include both PLAYER_COM_TOP and
// PLAYER_COM_END.
bool isPlayer(int hid) { return hid >= PLAYER_ID_1 && hid < PLAYER_ID_TERMINAL; }
bool isComputer(int hid) { return hid >= PLAYER_COM_TOP && hid <= PLAYER_COM_END; }

bool isRunning(const clGameRule& hrule, emPlayerId hid)
{
    // Indexes mimp_car_list by hid directly. A car counts as running when its record is in use and
    // its status is RUNNING or LOSS_TIME.
    const clGameRule::clCarWork& w = hrule.mimp_car_list[hid];
    return w.m_used &&
           (w.m_race_status == RACE_STATUS_RUNNING || w.m_race_status == RACE_STATUS_LOSS_TIME);
}

}  // namespace

// The car-to-car test asks each car for these.
bool isAgainstWall(const clCarObject& hcar) { return hcar.isHitWall_(); }

// Records one contact on one face of this car: which car, the contact point and the overlap that
// collBody_ later reverses.
void clCarObject::setCarHitState_(clOBB::emObbSurfaceIndex hface, emPlayerId hother, const clVector3f& hcoll_point,
                                  const clVector3f& hoverlap)
{
    nsCarHitState::add(m_obb_hit_state, hface, hother, hcoll_point, hoverlap);
}

void clCarObject::resetCarHitResult_() { nsCarHitState::reset(m_obb_hit_state); }

void clCarObject::updateHit()
{
    // The reset must come first, or the previous frame's contacts would be read again as new hits.
    resetCarHitResult_();
    clCarCollision::chkHitOBB(*this, nullptr);
    updateCarHitResult_();
}

void clCarObject::updateCarHitResult_()
{
    // These per-frame outputs are cleared on every call. m_other_car_impact is reset here but
    // never set in this method.
    m_hit_boost_enemy = false;
    m_hit_boost_player = false;
    m_other_car_impact = 0.0f;
    bool hit = false;
    int target = -1;
    clGameRule* r = gameRule();
    clRaceCarCollitionReaction* react = reaction();
    const clVector3f own_pos = clVector3f(m_car_logic->m_tns.x, m_car_logic->m_tns.y, m_car_logic->m_tns.z);
    const clVector3f own_force = clVector3f(m_car_logic->m_force.x, m_car_logic->m_force.y, m_car_logic->m_force.z);
    auto otherForce = [&](int hid) {
        clVector3 f = recordForce(r, hid);
        return clVector3f(f.x, f.y, f.z);
    };

    // Side faces are tested before front and back, so a car touching both its left and front faces
    // is handled as a left hit.
    static const clOBB::emObbSurfaceIndex order[4] = {clOBB::OBB_ID_L, clOBB::OBB_ID_R, clOBB::OBB_ID_F,
                                                      clOBB::OBB_ID_B};
    clOBB::emObbSurfaceIndex face = clOBB::OBB_ID_TERMINAL;
    for (clOBB::emObbSurfaceIndex f : order) {
        if (m_obb_hit_state[f].is_hit) {
            face = f;
            break;
        }
    }
    if (face == clOBB::OBB_ID_TERMINAL) {
        m_obb_prev_hit_surface = clOBB::OBB_ID_TERMINAL;
    } else if (face == clOBB::OBB_ID_B && m_obb_prev_hit_surface == clOBB::OBB_ID_B) {
        // A held back contact is evaluated every other frame.
        m_obb_prev_hit_surface = clOBB::OBB_ID_TERMINAL;
        // In this skipped frame the car still sparks, lights the lamp and counts as hit, but gets
        // no reaction and no push. Because the remembered face was cleared, the next back hit
        // takes the full path, so held back contacts alternate.
        m_effector.CreateSpark(face);
        clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
        hit = true;
    } else {
        m_obb_prev_hit_surface = face;
        m_effector.CreateSpark(face);
        clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
        const std::list<_stHitData>& list = m_obb_hit_state[face].data_list;
        // While boosting, every listed car is walked. A computer car sets the enemy flag and stops
        // the walk. A player car is pushed and, on the back face, triggers a forward reaction that
        // uses the other car's force. target ends as the last id examined.
        if (isBoostNow_()) {
            for (const _stHitData& d : list) {
                target = d.player_id;
                if (isComputer(target)) {
                    m_hit_boost_enemy = true;
                    break;
                }
                if (isPlayer(target)) {
                    m_hit_boost_player = true;
                    if (face == clOBB::OBB_ID_B && react != nullptr) {
                        react->setReaction_(m_player_id, CAR_COLLITION_MODE_PP_FORWARD, own_pos, own_force,
                                            otherForce(target));
                    }
                    collBody_(target, d.overlap);
                }
            }
            hit = true;
        } else if (list.empty()) {
            hit = true;
        } else {
            // Without boost, only the first listed car is handled.
            const _stHitData& d = list.front();
            target = d.player_id;
            const bool player = isPlayer(target);
            // Side contacts go to side-by-side handling. A front contact asks for a back mode with
            // this car's force passed twice, and a back contact asks for a forward mode with the
            // other car's force.
            if (face == clOBB::OBB_ID_L || face == clOBB::OBB_ID_R) {
                if (react != nullptr) {
                    react->updateSideBySide_(m_player_id, d.player_id);
                }
            } else if (react != nullptr) {
                if (face == clOBB::OBB_ID_F) {
                    react->setReaction_(m_player_id, player ? CAR_COLLITION_MODE_PP_BACK : CAR_COLLITION_MODE_EP_BACK,
                                        own_pos, own_force, own_force);
                } else {
                    react->setReaction_(m_player_id,
                                        player ? CAR_COLLITION_MODE_PP_FORWARD : CAR_COLLITION_MODE_EP_FORWARD,
                                        own_pos, own_force, otherForce(target));
                }
            }
            collBody_(target, d.overlap);
            hit = true;
        }
    }

    // Without a race service, conf is null and the takedown boost is 0.
    const clSqRaceConf* conf = clRaceService::isLive() ? clRaceService::getInstance().m_race_conf.get() : nullptr;
    const float takedown_boost = conf != nullptr ? conf->m_game_rule_takedown_boost : 0.0f;
    const bool own_machine = isActiveMachine_();
    // The enemy flag is set only together with the break, so target here is that computer car. The
    // takedown count is added only while this car is running, but the boost power is added
    // regardless.
    if (m_hit_boost_enemy && isEnableTakeDown(m_player_id, static_cast<emPlayerId>(target)) && r != nullptr) {
        if (isRunning(*r, m_player_id)) {
            r->addOtherCarTakeDownCount(m_player_id);
        }
        r->addBoostPower(m_player_id, takedown_boost, BOOST_ADD_TAKEDOWN);
        // The bonus, sound and takedown bookkeeping happen only for the car played on this
        // machine.
        if (own_machine) {
            launchBonus_(takedown_boost);
            _nTakeDownLastTarget = target;
            _nTakeDownContinuosTimer = 0;
            if (raceSound() != nullptr) {
                raceSound()->playEnemyAttack();
            }
            _bLocalPlayerTakeDown = true;
        }
    }
    // This is the reverse case: a boosting player car hit this one. If no car was listed, target
    // stays -1 and isPlayer fails. This car spins only when it is not boosting itself, but any
    // pending reaction is cancelled either way.
    if (isPlayer(target) && r != nullptr && r->isBoostNow(static_cast<emPlayerId>(target)) &&
        isEnableTakeDown(static_cast<emPlayerId>(target), m_player_id)) {
        if (!isBoostNow_()) {
            victimSpin_(static_cast<emPlayerId>(target));
        }
        if (react != nullptr) {
            react->cancel_(m_player_id);
        }
    }
    // A hit is reported to the rule and the image effect, and m_car_hit_flag feeds the quake
    // choice in getCamera_.
    if (hit) {
        if (r != nullptr) {
            r->hitCar(m_player_id);
        }
        if (conf != nullptr) {
            m_image_effect.hitCar(conf->m_image_break_add_car);
        }
    }
    m_car_hit_flag = hit;
}

// Throws this car into a spin away from a boosting attacker, then credits the attacker with boost
// and a takedown.
void clCarObject::victimSpin_(emPlayerId hattacker)
{
    clGameRule* r = gameRule();
    clRaceCarCollitionReaction* react = reaction();
    const clVector3 road = courseDirection_();
    const clVector3 rr = road;
    // push is the attacker's recorded force scaled by the crash power; it is zero when there is no
    // reaction object.
    clVector3 push = recordForce(r, hattacker);
    push *= react != nullptr ? react->getCrashPower() : 0.0f;
    const clVector3 yaxis(0.0f, 1.0f, 0.0f);
    // a is horizontal and at right angles to push, and b is at right angles to both, so turning
    // about b swings push toward or away from a.
    clVector3 a = push.cross(&yaxis);
    a.normalize();
    clVector3 b = a.cross(&push);
    b.normalize();
    float angle = react != nullptr ? react->getCrashDir() : 0.0f;
    // The sign of the angle depends on whether the course direction lies on the a side of the
    // push, so the spin turns the same way relative to the road.
    if (rr.dot(&a) >= 0.0f) {
        angle = -angle;
    }
    // The quaternion takes half of the scaled crash angle, built here with sin and cos of that
    // half.
    const float half = angle * 0.017453292f * 0.5f;
    clQuaternion q;
    q.x = b.x * std::sin(half);
    q.y = b.y * std::sin(half);
    q.z = b.z * std::sin(half);
    q.w = std::cos(half);
    clMatrix m;
    m.identity();
    q.getMatrix3(&m);
    clVector3 turned;
    m.calcVector3(&turned, &push);
    // A spin starts only when the car is neither crashing nor already spinning. The vertical part
    // of the turned push is dropped.
    if (m_car_crash->getMode() == tdCrash::CRASH_MODE_NOTHING && !m_car_crash->getSpinCrash().m_is_action) {
        clVector3 move(turned.x, 0.0f, turned.z);
        m_car_crash->setSpinCrash(road, move, react != nullptr ? react->getCrashSpin() : 0.0f,
                                  react != nullptr ? react->getCrashTimer() : 0);
    }
    if (r == nullptr) {
        return;
    }
    const float boost = clRaceService::getInstance().getRaceConf().m_game_rule_takedown_boost;
    r->addBoostPower(hattacker, boost, BOOST_ADD_TAKEDOWN);
    // If the attacker is played on this machine, it gets the count, bonus, sound and takedown
    // state. Otherwise, when the victim is the local car, only the attacked sound plays.
    const bool attacker_own = clGameIo::isLive() && clGameIo::getInstance().getActiveMachineId() == hattacker;
    if (attacker_own) {
        if (isRunning(*r, hattacker)) {
            r->addPlayerCarTakeDownCount(hattacker, m_player_id);
        }
        launchBonus_(boost);
        if (raceSound() != nullptr) {
            raceSound()->playEnemyAttack();
        }
        _bLocalPlayerTakeDown = true;
        _nTakeDownLastTarget = m_player_id;
        _nTakeDownContinuosTimer = 0;
    } else if (isActiveMachine_() && raceSound() != nullptr) {
        raceSound()->playAttackedByEnemy();
    }
}

// Moves this car out of an overlap with car hother and nudges its contact vector away from that
// car.
void clCarObject::collBody_(int hother, const clVector3f& hoverlap)
{
    // No push happens while the wall-hit timer is running.
    if (m_wallhit_timer >= 1) {
        return;
    }
    // The overlap is reversed and scaled. An upward or zero y overlap keeps all three axes at 0.8.
    // A downward one keeps x and z at 0.9 and drops y, so an overlap of (1,-2,0) gives a push of
    // (-0.9,0,0).
    clVector3 push = hoverlap.m_y >= 0.0f ? clVector3(hoverlap.m_x * -0.8f, hoverlap.m_y * -0.8f, hoverlap.m_z * -0.8f)
                                          : clVector3(hoverlap.m_x * -0.9f, 0.0f, hoverlap.m_z * -0.9f);
    clPlayerCar& car = *m_car_logic;
    clVector3 moved = car.m_tns;
    moved.add(&push);
    // A push that would put the car into a wall is skipped entirely.
    if (car.isSetPosWallHit(moved)) {
        return;
    }
    clGameRule* r = gameRule();
    clVector3 other = recordPosition(r, hother);
    // dir points horizontally from this car to the other, and n is the other car's direction of
    // motion. When d is below 0 the other car moves toward this one. A head-on case gives d = -1,
    // which adds 1.1 times the reversed dir to the contact.
    clVector3 dir(other.x - car.m_posture.list[12], 0.0f, other.z - car.m_posture.list[14]);
    dir.normalize();
    clVector3 n = recordForce(r, hother);
    n.normalize();
    float d = n.dot(&dir);
    if (d < 0.0f) {
        clVector3 c = dir;
        c *= d * 1.1f;
        car.m_contact.add(&c);
    }
    // Both m_tns and the posture translation are moved, so the two stay at the same position.
    car.m_tns.add(&push);
    car.m_posture.list[12] += push.x;
    car.m_posture.list[13] += push.y;
    car.m_posture.list[14] += push.z;
    // The hit power is 1 when the push opposes this car's motion or is at right angles to it, and
    // 0 when it points along it.
    m_other_car_hit_pow = push.dot(&car.m_force) <= 0.0f ? 1 : 0;
    // The timer is set to five frame steps, so at a frame count of 60 it is about 0.083.
    m_other_car_hit_timer = 5.0f / frameCount_();
}
