/*
 * Tests shared base pieces: the teSingleton and teSingletonRef templates, FloatValueIsNaN with its
 * NaNcounter, and the fixed values of the game-wide id constants. The singleton types count
 * constructions and destructions in a static live field, so each test can see exactly when an
 * instance exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "base/UtilDefs.h"
#include "base/seqs.h"

namespace {

struct Counted : teSingleton<Counted> {
    static int live;
    Counted() { ++live; }
    // override shows the base destructor is virtual, so deleting through a base pointer still runs
    // this and lowers live.
    ~Counted() override { --live; }
    static bool create()
    {
        // Builds an instance only when none exists, which is why a second create keeps the first.
        if (sm_instance == nullptr) {
            sm_instance = new Counted;
        }
        return true;
    }
};
int Counted::live = 0;

struct Shared : teSingletonRef<Shared> {
    static int live;
    Shared() { ++live; }
    ~Shared() override { --live; }
};
int Shared::live = 0;

}  // namespace

TEST(Framework, SingletonCreateDestroyRules)
{
    EXPECT_FALSE(Counted::isLive());
    ASSERT_TRUE(Counted::create());
    Counted* first = &Counted::getInstance();
    ASSERT_TRUE(Counted::create());  // a second create keeps the instance
    EXPECT_EQ(&Counted::getInstance(), first);
    EXPECT_EQ(Counted::live, 1);

    Counted::destroy();
    // A second destroy with nothing held must not delete again; live would go negative if it did.
    Counted::destroy();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(Counted::isLive());

    ASSERT_TRUE(Counted::create());
    EXPECT_TRUE(Counted::isLive());
    EXPECT_EQ(Counted::live, 1);
    Counted::destroy();
}

TEST(Framework, SingletonRefLastHolderDeletes)
{
    // The first addRef builds the instance and the second only counts, so the two holders share
    // one instance.
    Shared::addRef();
    Shared::addRef();
    EXPECT_EQ(Shared::live, 1);
    Shared::decRef();
    EXPECT_TRUE(Shared::isLive());
    Shared::decRef();
    EXPECT_FALSE(Shared::isLive());
    EXPECT_EQ(Shared::live, 0);
    Shared::decRef();  // nothing held: nothing happens
    EXPECT_EQ(Shared::live, 0);
}

TEST(Framework, FloatValueIsNaNCountsOnlyHits)
{
    struct Case {
        float value;
        bool hit;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities and every kind of NaN count as hits; zero, the largest finite value and the
    // smallest denormal do not, and each hit adds exactly one to the counter.
    const Case cases[] = {
        {inf, true},
        {-inf, true},
        {std::numeric_limits<float>::quiet_NaN(), true},
        {-std::numeric_limits<float>::quiet_NaN(), true},
        {std::numeric_limits<float>::signaling_NaN(), true},
        {std::numeric_limits<float>::max(), false},
        {-std::numeric_limits<float>::max(), false},
        {0.0f, false},
        {-0.0f, false},
        {std::numeric_limits<float>::denorm_min(), false},
        {1.0f, false},
    };
    for (const Case& c : cases) {
        int before = NaNcounter.load();
        EXPECT_EQ(FloatValueIsNaN(c.value), c.hit) << c.value;
        EXPECT_EQ(NaNcounter.load() - before, c.hit ? 1 : 0) << c.value;
    }
}

TEST(Framework, NaNCounterIsExactAcrossThreads)
{
    int before = NaNcounter.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                FloatValueIsNaN(std::nanf(""));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // 4 threads of 10000 calls each: the count comes out exact only if no increment is lost.
    EXPECT_EQ(NaNcounter.load() - before, 40000);
}

TEST(Framework, SharedIdsKeepTheirValues)
{
    using namespace nsKelmorGameDef;
    EXPECT_EQ(SEQ_ID_LOGO_TOP, 32);
    EXPECT_EQ(SEQ_ID_LOGO_ORVA, SEQ_ID_LOGO_TOP);
    EXPECT_EQ(SEQ_ID_TEST_MODE, 9);
    EXPECT_EQ(SEQ_ID_RACE_AFTER, 52);
    EXPECT_EQ(SEQ_ID_TERMINAL, 69);
    EXPECT_EQ(STAGE_ID_END_, 4);
    EXPECT_EQ(STAGE_ID_TERMINAL, 4);
    EXPECT_EQ(STAGE_ID_END, 3);
    EXPECT_EQ(STAGE_ID_DEFAULT, STAGE_ID_JUNGLE_MOUNTAIN);
    EXPECT_EQ(CAR_ID_Q3_OC7, 26);
    // The other-car count spans Q1_OC1 through Q3_OC7, inclusive.
    EXPECT_EQ(CAR_ID_OTHER_CAR_MEMBER, CAR_ID_Q3_OC7 - CAR_ID_Q1_OC1 + 1);
    EXPECT_EQ(PLAYER_COM_END - PLAYER_COM_TOP + 1, OTHER_CAR_MAX);
}
