#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kelmor/car/draw_object_cache.h"
#include "kernel/app_system.h"
#include "kernel/draw_object.h"

namespace {

typedef clDrawObjectCache C;

// A cache of a few slots for one test; models are unloaded draw objects
// handed over with entry_, so no window is needed.
struct DrawObjectCache : ::testing::Test {
    void SetUp() override
    {
        C::destroy();
        C::create(4);
    }
    void TearDown() override { C::destroy(); }
    C& cache() { return C::getInstance(); }
    clDrawObject* put(const char* name, C::emLoadKey key, C::emLoadType type = C::kLOAD_DEFAULT)
    {
        clDrawObject* o = new clDrawObject();
        EXPECT_TRUE(cache().entry_(name, o, key, type)) << name;
        return o;
    }
};

TEST_F(DrawObjectCache, FirstEntryOfANameStaysWithItsKey)
{
    clDrawObject* first = put("car.lno", C::LOAD_KEY_ATTRACT);
    // A load of the same name under the race key changes nothing.
    cache().load_("car.lno", C::LOAD_KEY_RACE, C::kLOAD_DEFAULT);
    EXPECT_EQ(cache().getObject_("car.lno"), first);
    cache().releaseFromKey_(C::LOAD_KEY_RACE);
    EXPECT_EQ(cache().getObject_("car.lno"), first);
    cache().releaseFromKey_(C::LOAD_KEY_ATTRACT);
    EXPECT_EQ(cache().getObject_("car.lno"), nullptr);
}

TEST_F(DrawObjectCache, ReleasesByKeyAndSparesCommonEntries)
{
    clDrawObject* common = put("shadow.lno", C::LOAD_KEY_DEFAULT, C::kLOAD_COMMON);
    clDrawObject* def = put("menu.lno", C::LOAD_KEY_DEFAULT);
    put("stage.lno", C::LOAD_KEY_RACE);
    clDrawObject* attract = put("scene.lno", C::LOAD_KEY_ATTRACT);

    cache().releaseFromKey_(C::LOAD_KEY_RACE);
    EXPECT_EQ(cache().getObject_("stage.lno"), nullptr);
    EXPECT_EQ(cache().getObject_("menu.lno"), def);
    EXPECT_EQ(cache().getObject_("scene.lno"), attract);

    cache().releaseAll_();
    EXPECT_EQ(cache().getObject_("shadow.lno"), common);
    EXPECT_EQ(cache().getObject_("menu.lno"), nullptr);
    EXPECT_EQ(cache().getObject_("scene.lno"), nullptr);
}

TEST_F(DrawObjectCache, RefusedEntryLeavesTheModelWithTheCaller)
{
    clDrawObject* first = put("a.lno", C::LOAD_KEY_RACE);
    clDrawObject mine;  // the caller's: a take-over would delete it twice
    EXPECT_FALSE(cache().entry_("a.lno", &mine, C::LOAD_KEY_RACE, C::kLOAD_DEFAULT));
    EXPECT_EQ(cache().getObject_("a.lno"), first);

    put("b.lno", C::LOAD_KEY_RACE);
    put("c.lno", C::LOAD_KEY_RACE);
    put("d.lno", C::LOAD_KEY_RACE);
    // Full: nothing taken, nothing loaded.
    EXPECT_FALSE(cache().entry_("e.lno", &mine, C::LOAD_KEY_RACE, C::kLOAD_DEFAULT));
    cache().load_("f.lno", C::LOAD_KEY_RACE, C::kLOAD_DEFAULT);
    EXPECT_EQ(cache().getObject_("e.lno"), nullptr);
    EXPECT_EQ(cache().getObject_("f.lno"), nullptr);
    // A freed slot is taken again, the first free one in order.
    cache().releaseFromKey_(C::LOAD_KEY_RACE);
    put("g.lno", C::LOAD_KEY_DEFAULT);
    EXPECT_TRUE(cache().getList()[0]->m_used);
    EXPECT_EQ(cache().getList()[0]->m_name, "g.lno");
}

TEST_F(DrawObjectCache, FindsALongNameAgainAndOnlyExactly)
{
    const std::string longer = std::string("data-kelmor/") + std::string(188, 'x') + ".lno";
    ASSERT_EQ(longer.size(), 204u);
    clDrawObject* o = put(longer.c_str(), C::LOAD_KEY_RACE);
    EXPECT_EQ(cache().getObject_(longer.c_str()), o);
    // A second load of the long name does not pile up a second entry.
    cache().load_(longer.c_str(), C::LOAD_KEY_RACE, C::kLOAD_DEFAULT);
    EXPECT_FALSE(cache().getList()[1]->m_used);
    EXPECT_EQ(cache().getObject_(longer.substr(0, 128).c_str()), nullptr);
    EXPECT_EQ(cache().getObject_("DATA-KELMOR/x.lno"), nullptr);
}

TEST_F(DrawObjectCache, KeepsAModelThatFailedToLoad)
{
    testing::internal::CaptureStderr();
    cache().load_("no/such/model.lno", C::LOAD_KEY_RACE, C::kLOAD_DEFAULT);
    const std::string err = testing::internal::GetCapturedStderr();
    clDrawObject* o = cache().getObject_("no/such/model.lno");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->isLoad());
    EXPECT_NE(err.find("no/such/model.lno"), std::string::npos) << err;
}


// Models are GL objects: every cache call off the main thread is refused
// with a message, in every build.
TEST_F(DrawObjectCache, CallsOffTheMainThreadAreRefusedAndSaid)
{
    ASSERT_TRUE(clAppSystem::create());
    clDrawObject* kept = put("kept.lno", C::LOAD_KEY_RACE);
    clDrawObject mine;
    std::string said;
    std::thread([&] {
        testing::internal::CaptureStderr();
        cache().load_("other.lno", C::LOAD_KEY_RACE, C::kLOAD_DEFAULT);
        EXPECT_FALSE(cache().entry_("mine.lno", &mine, C::LOAD_KEY_RACE, C::kLOAD_DEFAULT));
        EXPECT_EQ(cache().getObject_("kept.lno"), nullptr);
        cache().releaseFromKey_(C::LOAD_KEY_RACE);
        cache().releaseAll_();
        said = testing::internal::GetCapturedStderr();
    }).join();
    clAppSystem::destroy();
    for (const char* what : {"a load", "an entry", "a look-up", "a release"}) {
        EXPECT_NE(said.find(std::string(what) + " is refused off the main thread"), std::string::npos) << said;
    }
    EXPECT_EQ(cache().getObject_("kept.lno"), kept);
    EXPECT_EQ(cache().getObject_("other.lno"), nullptr);
    EXPECT_EQ(cache().getObject_("mine.lno"), nullptr);
}

}  // namespace
