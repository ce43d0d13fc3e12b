/*
 * Builds the race service's managers in a fixed order and derives the referee's gate points from
 * the stage's lap lines. create publishes the singleton before init, because the managers reach
 * the service while they are built, and destroys it again when init fails, which happens only for
 * a stage without a usable start line. init records each built manager's name in m_build_order for
 * tests. The destructor resets the managers in reverse of that order, with the configuration last.
 */
#include "kelmor/race/race_service.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "carcore/grdcoll.h"
#include "kelmor/race/game_io.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// A line is usable when its ends differ by more than 0.001 in x or in z: (0,0)-(0,0.0005) is not
// usable, while (0,0)-(0,1) is.
bool usableLine(const stLapLine& hl)
{
    return std::fabs(hl.m_2[0] - hl.m_1[0]) > 0.001f || std::fabs(hl.m_2[1] - hl.m_1[1]) > 0.001f;
}

// Counts the linked cabinets entered in the match; the count is 0 outside versus mode or without a
// network.
int versusPlayerNum(emGameMode hmode)
{
    if (hmode != GAME_MODE_VERSUS || !clNetwork::isLive()) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < clNetwork::MEMBER; ++i) {
        n += clNetwork::getInstance().isEntryMatchMember(i) ? 1 : 0;
    }
    return n;
}

#ifdef KELMOR_TEST_BUILD
// A test that needs a race only to finish ends it at the goal after the gate
// crossings KELMOR_TEST_RACE_GATES names, as one lap.
void shortenRaceForTest(clGameRule& hrule)
{
    // With KELMOR_TEST_RACE_GATES=3 and m_lap_max 9, the race ends after three gate crossings
    // counted as one lap. A value of 0, a non-number or a value not below m_lap_max changes
    // nothing.
    const char* gates = std::getenv("KELMOR_TEST_RACE_GATES");
    const int n = gates != nullptr ? std::atoi(gates) : 0;
    if (n > 0 && n < hrule.m_lap_max) {
        hrule.m_lap_max = n;
        hrule.m_true_lap_max = 1;
    }
}
#else
void shortenRaceForTest(clGameRule&) {}
#endif

}  // namespace

bool clRaceService::create(bool his_race)
{
    // A second create keeps the existing service and reports success.
    if (sm_instance != nullptr) {
        return true;
    }
    // Published before init: the managers reach the service while they are built.
    sm_instance = new clRaceService();
    if (!sm_instance->init(his_race)) {
        // The managers built before the failure go with the service when destroy runs.
        destroy();
        return false;
    }
    return true;
}

clRaceService::clRaceService() : m_race_conf(new clSqRaceConf()) {}

clRaceService::~clRaceService()
{
    m_race_car_collition_reaction.reset();
    m_race_car_battle_manager.reset();
    m_race_sound.reset();
    m_race_event.reset();
    m_jump_action_area_manager.reset();
    m_game_rule.reset();
    m_race_car_operation_manager.reset();
    m_drive_mileage.reset();
    m_center_drive.reset();
    m_drive.reset();
    m_race_enemycar_comm_manager.reset();
    m_race_enemycar_status_manager.reset();
    m_race_conf.reset();
}

bool clRaceService::makeGatePoints(const clGameIo::sStageParam& hparam, std::vector<nsSystem::nsMath::clVector3f>* hpoints)
{
    hpoints->clear();
    // Only the first line is checked for usability, and at most four lines are read.
    int n = hparam.m_lap_line_member;
    if (n < 1 || n > 4 || !usableLine(hparam.m_lap_line[0])) {
        std::fprintf(stderr, "race service: stage %s has no usable start line; it cannot be raced\n",
                     hparam.m_stage_name);
        return false;
    }
    // A first line with no ground under it lies at height 0; later ones keep
    // the height of the line before.
    float height = 0.0f;
    for (int i = 0; i < n; ++i) {
        const stLapLine& l = hparam.m_lap_line[i];
        stVector3 mid = {(l.m_1[0] + l.m_2[0]) * 0.5f, 0.0f, (l.m_1[1] + l.m_2[1]) * 0.5f};
        float h = 0.0f;
        // Example: a line (10,20)-(30,20) probes (20,0,20); ground at height 5 yields points
        // (10,5,20) and (30,5,20), and a following line with no ground below it reuses 5.
        if (clGroundColl::chkPoint(&mid, &h, nullptr, nullptr)) {
            height = h;
        }
        hpoints->emplace_back(l.m_1[0], height, l.m_1[1]);
        hpoints->emplace_back(l.m_2[0], height, l.m_2[1]);
    }
    return true;
}

bool clRaceService::init(bool his_race)
{
    const clGameIo& io = clGameIo::getInstance();
    emStageId stage = io.getStageId();
    emGameMode mode = io.getGameMode();
    // Clearing the record makes a repeated init report only its own build.
    m_build_order.clear();

    // The computer cars' tuning first: the course routes read its route ids.
    m_race_enemycar_status_manager.reset(new clRaceEnamyCarStatusManager(stage, mode, io.getPlayMember()));
    m_build_order.push_back("status");
    m_race_enemycar_comm_manager.reset(new clRaceEnemyCarCommManager());
    m_build_order.push_back("link");
    std::vector<int> routes;
    // The base route id of each of the 24 player ids is gathered for the route builder, so the
    // status manager must already exist.
    for (int i = 0; i < 24; ++i) {
        routes.push_back(m_race_enemycar_status_manager->getStatus(static_cast<emPlayerId>(i)).m_base_root_id);
    }
    // A new route and mileage are built before the old ones go.
    std::unique_ptr<clDrive> drive(new clDrive(stage, mode, io.getPlayMember(), routes));
    m_drive = std::move(drive);
    m_build_order.push_back("routes");
    std::unique_ptr<clDriveMileage> mileage(new clDriveMileage(stage));
    m_drive_mileage = std::move(mileage);
    m_build_order.push_back("mileage");
    m_race_car_operation_manager.reset(new clRaceCarOperationManager());
    m_build_order.push_back("operation");

    std::vector<nsSystem::nsMath::clVector3f> points;
    if (!makeGatePoints(*clGameIo::getStageParam(stage), &points)) {
        // A stage that fails returns with the managers built so far still held; create then
        // destroys the whole service.
        return false;
    }
    std::unique_ptr<clGameRule> rule(
        new clGameRule(points, io.getMainPlayer(), io.getPlayMember(), versusPlayerNum(mode)));
    m_game_rule = std::move(rule);
    // The test shortening runs right after the referee is built, before any later manager is made.
    shortenRaceForTest(*m_game_rule);
    m_build_order.push_back("referee");

    const stJumpActionPlaneHeader* jap = clGameIo::getStageParam(stage)->m_jap_header;
    m_jump_action_area_manager.reset(jap != nullptr ? new clJumpActionAreaManager(*jap, 0)
                                                    : new clJumpActionAreaManager(0));
    m_build_order.push_back("jump areas");

    m_race_event.reset(new clRaceEvent(stage));
    m_build_order.push_back("zones");

    // The old race sound goes first: its end releases every race SE and stream.
    m_race_sound.reset();
    m_race_sound.reset(new clRaceSound(mode, stage, io.getActiveMachineId(), his_race));
    m_build_order.push_back("sound");

    m_race_car_battle_manager.reset(new clRaceCarBattleManager(stage, mode, io.getPlayMember()));
    m_build_order.push_back("battle");
    // The collision reactions last.
    m_race_car_collition_reaction.reset(new clRaceCarCollitionReaction());
    m_build_order.push_back("collision reactions");
    return true;
}
