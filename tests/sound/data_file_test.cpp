// Every data loader refuses what is not a regular file at once, with a message
// naming the path: a FIFO nobody writes, a device, /dev/zero, a folder, a
// missing file. The sound loaders share the sound rig; the others need none.
#include <sys/stat.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "kernel/sq_object.h"
#include "netbox/network.h"
#include "service/csv_load.h"
#include "service/load_csv.h"
#include "sound_fixture.h"

namespace {

class DataFiles : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(streams().createStreamObj(2));
    }
    // The loader's outcome and what it printed.
    bool load(const std::function<bool()>& loader, std::string* said)
    {
        testing::internal::CaptureStderr();
        const bool ok = loader();
        *said = testing::internal::GetCapturedStderr();
        return ok;
    }

    struct Loader {
        const char* name;
        std::function<bool(const std::string&)> load;
    };
    std::vector<Loader> loaders()
    {
        return {
            {"cue sheet", [&](const std::string& p) { return se().loadCueSheet(p.c_str(), 1); }},
            {"memory stream", [&](const std::string& p) { return streams().load(p.c_str(), true) >= 0; }},
            {"file stream",
             [&](const std::string& p) {
                 // The file is opened when it starts to play.
                 const int id = streams().load(p.c_str(), false);
                 const bool played = id >= 0 && streams().play(id) && (frames(2), streams().isPlay(id));
                 streams().destroy(id);
                 return played;
             }},
            {"CSV table", [](const std::string& p) { return !clCsvLoad(p.c_str()).isError(); }},
            {"CSV lines", [](const std::string& p) { return !clLoadCsv(p.c_str(), 0).isError(); }},
            {"script", [](const std::string& p) { return !clSQObject(p.c_str(), 1024).isError(); }},
            {"address list",
             [](const std::string& p) {
                 std::array<std::string, 4> list;
                 return clNetwork::readIpList(p, &list);
             }},
        };
    }
};

TEST_F(DataFiles, EveryLoaderRefusesWhatIsNotARegularFileAtOnce)
{
    const std::string fifo = m_dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir / "folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string paths[] = {fifo, "/dev/null", "/dev/zero", folder, m_dir / "missing"};

    for (const Loader& l : loaders()) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(l.name) + " from " + path);
            std::string said;
            EXPECT_FALSE(load([&] { return l.load(path); }, &said));
            EXPECT_NE(said.find(path), std::string::npos) << said;
        }
    }
}

TEST_F(DataFiles, AFileLargerThanItsReaderTakesIsRefused)
{
    // A sparse file: its size is over every reader's bound, its blocks are none.
    const std::string big = m_dir / "big";
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), (1LL << 31) + 1), 0);
        std::fclose(f);
    }
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.name);
        std::string said;
        EXPECT_FALSE(load([&] { return l.load(big); }, &said));
        EXPECT_NE(said.find(big + ": 2147483649 bytes, more than"), std::string::npos) << said;
    }
}

}  // namespace
