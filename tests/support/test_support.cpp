/*
 * Helpers shared by the tests: running child programs, copying demo data out of the build's tree,
 * temporary folders removed with their contents, scoped changes of working folder and path root,
 * and a table of foreign files to put where data is read. Each scoped helper restores what it
 * changed in its destructor.
 */
#include "support/test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/root_path.h"

namespace testsupport {

// Each maker's ASSERT_EQ returns from its lambda alone, so a failed mkfifo or mkdir marks the test
// failed while the caller goes on.
const ForeignFile FOREIGN_FILES[4] = {
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    {"an empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary); }},
    {"random bytes",
     [](const std::string& p) {
         // A fixed seed gives the same 3000 bytes on every run, so a failure can be replayed.
         std::mt19937 rng(84);
         std::string bytes(3000, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         std::ofstream(p, std::ios::binary) << bytes;
     }},
};

int runProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    // execv wants non-const char pointers, and args is this function's own copy, so pointing into
    // its strings holds for as long as the call lasts.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the child's copy of atexit handlers and
        // stream buffers, and 127 is what the parent then reports.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal yields -1 rather than an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Copies folder hpart of the build's demo tree ("" the whole tree) to the
// same place under hdir.
bool copyDemoPart(const std::string& hpart, const std::string& hdir, std::string* herror)
{
    const std::filesystem::path tree = std::filesystem::path(KELMOR_BINARY_DIR) / "demo-tree";
    if (!std::filesystem::is_directory(tree)) {
        *herror = tree.string() + ": no demo data tree (the build's kelmor_demo_tree target writes it)";
        return false;
    }
    // An empty hpart copies the whole tree straight into hdir; otherwise a part such as
    // "data-kelmor/data/jp/sprite" lands at that same relative path under hdir.
    const std::filesystem::path from = hpart.empty() ? tree : tree / hpart;
    const std::filesystem::path to = hpart.empty() ? std::filesystem::path(hdir) : std::filesystem::path(hdir) / hpart;
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    if (!ec) {
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        *herror = from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool copyDemoTree(const std::string& hdir, std::string* herror) { return copyDemoPart("", hdir, herror); }

bool copyDemoSpriteSet(const std::string& hdir, std::string* herror)
{
    for (const char* language : {"jp", "us", "cn"}) {
        for (const char* folder : {"sprite", "anime"}) {
            // Stops at the first failed copy, leaving its message in herror; folders copied before
            // it stay in hdir.
            if (!copyDemoPart(std::string("data-kelmor/data/") + language + "/" + folder, hdir, herror)) {
                return false;
            }
        }
    }
    return true;
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/kelmor-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place; when it fails, m_path keeps the unfilled template.
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    m_path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

ScopedChdir::ScopedChdir(const std::string& dir) : m_old(std::filesystem::current_path().string())
{
    std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir()
{
    std::error_code ec;
    std::filesystem::current_path(m_old, ec);
}

void RootedTest::SetUp()
{
    SetRootPath(m_dir.path());
}

void RootedTest::TearDown()
{
    SetRootPath("");
}

WorkingFolder::WorkingFolder(const std::string& hpath)
{
    char buf[4096];
    // The old folder is stored only after both calls succeed, so on failure m_old stays empty and
    // the destructor changes nothing.
    if (getcwd(buf, sizeof buf) == nullptr || chdir(hpath.c_str()) != 0) {
        ADD_FAILURE() << "cannot work in " << hpath;
        return;
    }
    m_old = buf;
}

WorkingFolder::~WorkingFolder()
{
    if (!m_old.empty() && chdir(m_old.c_str()) != 0) {
        ADD_FAILURE() << "cannot return to " << m_old;
    }
}

}  // namespace testsupport
