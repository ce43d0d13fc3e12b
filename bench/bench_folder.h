#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/root_path.h"

// The working folder of one benchmark: entered at construction, left for
// the folder before when it goes. A benchmark that cannot enter it or cannot
// go back is skipped with the reason.
class BenchFolder {
public:
    BenchFolder(benchmark::State& hstate, const std::string& hdir, const char* hwhy = "no working folder")
        : m_state(hstate)
    {
        m_ok = !hdir.empty() && getcwd(m_old, sizeof m_old) != nullptr && chdir(hdir.c_str()) == 0;
        if (!m_ok) {
            m_state.SkipWithError(hwhy);
        }
    }
    ~BenchFolder()
    {
        if (m_ok && chdir(m_old) != 0) {
            m_state.SkipWithError("cannot return to the working folder");
        }
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool ok() const { return m_ok; }

private:
    benchmark::State& m_state;
    char m_old[4096] = {};
    bool m_ok = false;
};

// A fresh path root of one benchmark under /tmp, the root while it lives and
// removed with what it holds when it goes. Skipped with the reason when it
// cannot be made.
class BenchRoot {
public:
    explicit BenchRoot(benchmark::State& hstate)
    {
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            hstate.SkipWithError("no folder");
            return;
        }
        m_root = tmpl;
        SetRootPath(m_root);
    }
    ~BenchRoot()
    {
        if (m_root.empty()) {
            return;
        }
        SetRootPath("");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    bool ok() const { return !m_root.empty(); }

private:
    std::string m_root;
};
