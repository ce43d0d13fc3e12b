#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"

namespace testsupport {

// Runs a program (args[0] its path) and waits; its exit code, -1 when it did
// not exit normally.
int runProgram(std::vector<std::string> args);

// Copies the demo data tree into hdir, a copy of its own for the test to
// change. The build writes the tree once (build folder's demo-tree): the
// sanitized writer takes most of a minute of CPU, a copy a fraction of a
// second.
bool copyDemoTree(const std::string& hdir, std::string* herror);
// Copies only the demo tree's sprite set (what demodata::writeSpriteSet
// writes: each language's sprite and animation folders) into hdir.
bool copyDemoSpriteSet(const std::string& hdir, std::string* herror);

// What nobody here wrote, at a path where data is read: a FIFO with no
// writer, a folder, an empty file, random bytes (seeded).
struct ForeignFile {
    const char* what;
    void (*make)(const std::string& hpath);
};
extern const ForeignFile FOREIGN_FILES[4];

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

private:
    std::string m_path;
};

// The working directory changed for a scope (data paths are relative to it).
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string m_old;
};

// Works in a folder while it lives: scripts and data are opened by names
// relative to the working folder. The old folder is restored at the end.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& hpath);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string m_old;
};

// A clock that moves only when told (or when code sleeps on it). Threads
// may share it: a rig whose service thread runs by itself reads it there too.
class FakeClock : public clClock {
public:
    int64_t monotonicUs() override { return m_mono += m_tick; }
    int64_t wallUs() override { return m_wall; }
    void sleepUs(int64_t us) override
    {
        if (us > 0) {
            advance(us);
        }
        m_slept += us > 0 ? us : 0;
    }

    // Moves both clocks forward.
    void advance(int64_t us)
    {
        m_mono += us;
        m_wall += us;
    }
    // Steps the wall clock alone, as an operator or NTP would.
    void stepWall(int64_t us) { m_wall += us; }
    void setWall(int64_t us) { m_wall = us; }
    int64_t slept() const { return m_slept; }
    // Each reading of the monotonic clock first moves it on by hus: work
    // that times itself by readings sees time pass.
    void setTickUs(int64_t hus) { m_tick = hus; }

private:
    std::atomic<int64_t> m_mono{1000000000};
    std::atomic<int64_t> m_wall{1700000000LL * 1000000};
    std::atomic<int64_t> m_slept{0};
    std::atomic<int64_t> m_tick{0};
};

// A test with its own folder as the path root for absolute system paths.
class RootedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDir m_dir;
};

}  // namespace testsupport
