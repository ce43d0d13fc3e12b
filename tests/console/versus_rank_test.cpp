// The versus rank exchange over the link: linked cabinets on loopback UDP in
// one match room, this process's race in one slot, scripted peers in the
// others. The match server sends the cabinets' ranks; the others show them.
#include <array>
#include <memory>

#include "carcore/grdcoll.h"
#include "console_fixture.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_vs_position.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "support/versus_link.h"

using namespace nsKelmorGameDef;

namespace {

class VersusRank : public ConsoleTest {
protected:
    void TearDown() override
    {
        m_race.reset();
        m_match.reset();
        ConsoleTest::TearDown();
    }
    // A versus race of hmembers cabinets with this one in slot hown.
    clRace& race(int hnet, int hmembers, emPlayerId hown)
    {
        m_match = std::make_unique<versuslink::Match>(hnet, hmembers, hown);
        EXPECT_TRUE(m_match->form());
        startRace(GAME_MODE_VERSUS);
        clGameIo& io = clGameIo::getInstance();
        io.setActiveMachineId(hown);
        io.setOtherCarMember(2);
        clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
        m_race = std::make_unique<clRace>();
        for (int i = 0; i < 400; ++i) m_race->getConsole()->run(0);
        return *m_race;
    }
    void setRanks(const std::array<int, 4>& hranks)
    {
        for (int k = 0; k < 4; ++k) rule().mimp_car_list[k].m_players_rank = hranks[k];
    }
    std::array<int, 4> ranks() const
    {
        std::array<int, 4> a{};
        for (int k = 0; k < 4; ++k) a[k] = clRaceService::getInstance().getGameRule().mimp_car_list[k].m_players_rank;
        return a;
    }
    // What a cabinet last received from hfrom; all -1 when nothing came.
    static std::array<int, 4> received(clNetwork& hnet, int hfrom)
    {
        std::array<int, 4> a{-1, -1, -1, -1};
        int r[4];
        if (hnet.getRanks(hfrom, r)) {
            for (int k = 0; k < 4; ++k) a[k] = r[k];
        }
        return a;
    }
    // The rank each cabinet's plate shows after one console frame, by slot
    // (-1 for a slot without a plate).
    std::array<int, 4> plates()
    {
        m_race->getConsole()->run(0);
        std::array<int, 4> a{-1, -1, -1, -1};
        const clRaceConsoleVSPosition& vs = *m_race->getConsole()->vsPosition();
        for (int i = 0; i < vs.playNum(); ++i) a[vs.plate(i)._nPlayerID] = vs.plate(i)._nNowRank;
        return a;
    }
    static void sendRanks(clNetwork& hfrom, const std::array<int, 4>& hranks)
    {
        clNBGPGNRaceInfo info;
        info.setRank(hranks[0], hranks[1], hranks[2], hranks[3]);
        hfrom.sendOtherMember(info);
    }

    std::unique_ptr<versuslink::Match> m_match;
    std::unique_ptr<clRace> m_race;
};

}  // namespace

// This cabinet is the match server (the room's lowest slot): each feed sends
// the referee's four cabinet ranks to every other member, and sends again
// when they change.
TEST_F(VersusRank, TheMatchServerSendsTheCabinetRanks)
{
    clRace& r = race(50, 4, PLAYER_ID_1);
    ASSERT_TRUE(r.getNetInfo().m_match_owner);
    setRanks({2, 0, 3, 1});
    r.updateConsole();
    m_match->frames(2, true);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(received(*m_match->peer(k), 0), (std::array<int, 4>{2, 0, 3, 1})) << "cabinet " << k;
    }
    EXPECT_EQ(plates(), (std::array<int, 4>{2, 0, 3, 1}));

    setRanks({0, 1, 2, 3});
    r.updateConsole();
    m_match->frames(2, true);
    EXPECT_EQ(received(*m_match->peer(3), 0), (std::array<int, 4>{0, 1, 2, 3}));
    // What the server sent is what it keeps: no member's rank is changed by
    // ranks another member sends.
    sendRanks(*m_match->peer(2), {3, 3, 3, 3});
    m_match->frames(2, true);
    r.updateConsole();
    EXPECT_EQ(ranks(), (std::array<int, 4>{0, 1, 2, 3}));
}

// This cabinet is not the match server: it takes the ranks last received
// from the server for every slot in the race, skips negative ones, ignores a
// non-server member's ranks, and stops taking them once its result exists.
TEST_F(VersusRank, OtherCabinetsShowTheServerRanks)
{
    clRace& r = race(51, 3, PLAYER_ID_2);
    ASSERT_FALSE(r.getNetInfo().m_match_owner);
    ASSERT_EQ(r.getNetInfo().m_match_server_id, 0);
    setRanks({0, 1, 2, 3});

    sendRanks(*m_match->peer(0), {1, 2, -1, 0});
    sendRanks(*m_match->peer(2), {2, 1, 0, 0});  // not the server: ignored
    m_match->frames(2, true);
    r.updateConsole();
    EXPECT_EQ(ranks(), (std::array<int, 4>{1, 2, 2, 3})) << "slot 2 keeps its rank; slot 3 is not racing";

    sendRanks(*m_match->peer(0), {2, 0, 1, 3});
    m_match->frames(2, true);
    r.updateConsole();
    EXPECT_EQ(ranks(), (std::array<int, 4>{2, 0, 1, 3}));
    EXPECT_EQ(plates(), (std::array<int, 4>{2, 0, 1, -1}));

    // Once the result exists the ranks are this cabinet's own.
    r.m_result_create = true;
    sendRanks(*m_match->peer(0), {0, 2, 1, 3});
    m_match->frames(2, true);
    r.updateConsole();
    EXPECT_EQ(ranks(), (std::array<int, 4>{2, 0, 1, 3}));
}
