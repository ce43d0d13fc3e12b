/*
 * Prints one resource line per attract cycle when KELMOR_SOAK_REPORT is set to a non-empty value.
 * SoakReportStart reads the variable once and turns on the GL loader's object counting.
 * SoakReportCycle then bumps the cycle number and gathers figures that are all read fresh on each
 * call: resident memory, live GL objects of each kind, live fiber threads, open descriptors and
 * tasks.
 */
#include "soak_report.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/fiber.h"
#include "kernel/tallowmir/glprocs_link.h"

namespace {

bool l_on = false;
int l_cycle = 0;

// Entries of a /proc folder, without "." and "..".
long countEntries(const char* hpath)
{
    DIR* dir = opendir(hpath);
    if (dir == nullptr) {
        return -1;
    }
    long n = 0;
    while (const dirent* e = readdir(dir)) {
        n += e->d_name[0] != '.';
    }
    closedir(dir);
    return n;
}

long residentKb()
{
    long size = 0;
    long resident = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) {
            resident = -1;
        }
        std::fclose(f);
    }
    // The second field of statm counts pages. With 4096-byte pages, 300 resident pages give 300 ×
    // 4 = 1200 kB. A failed open or parse gives -1.
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

void SoakReportStart()
{
    const char* env = std::getenv("KELMOR_SOAK_REPORT");
    l_on = env != nullptr && env[0] != '\0';
    if (l_on) {
        orvaglSetCounting(true);
    }
}

void SoakReportCycle()
{
    if (!l_on) {
        return;
    }
    ++l_cycle;
    const OrvaglCounts c = orvaglTotalCounts();
    auto live = [&](OrvaglObjectKind k) { return static_cast<long long>(c.made[k] - c.deleted[k]); };
    // The folder listing holds one descriptor of its own while it reads.
    const long listed = countEntries("/proc/self/fd");
    const long fds = listed < 0 ? -1 : listed - 1;
    std::printf("soak: cycle %d rss_kb %ld textures %lld buffers %lld programs %lld framebuffers %lld fibers %d "
                "fds %ld threads %ld\n",
                l_cycle, residentKb(), live(ORVAGL_TEXTURE), live(ORVAGL_BUFFER), live(ORVAGL_PROGRAM),
                live(ORVAGL_FRAMEBUFFER), clFiberControl::liveThreads(), fds, countEntries("/proc/self/task"));
    std::fflush(stdout);
}
