#pragma once

#include <cstdint>
#include <string>

// In-process stand-in for the baseboard driver and firmware behind "/dev/tmx":
// the driver requests of all three interface generations, the shared memory
// window, the command channel with its acknowledges, and 256 KiB of backup
// SRAM kept in a file under the path root so it survives a restart.

// The JVS bus behind the baseboard, where simulated I/O boards answer.
class clBbJvsBus {
public:
    virtual ~clBbJvsBus() {}
    // The bus sense line as the firmware reports it (1 all boards addressed,
    // 2 no board, 3 boards not yet all addressed).
    virtual int sense() = 0;
    // One exchange: the escaped request frame in, the escaped reply frame out
    // (at most capacity bytes). The reply length, or negative when no board
    // answered.
    virtual int exchange(const uint8_t* request, int length, uint8_t* reply, int capacity) = 0;
};

// How the next opened device behaves. Tests change it before bcLibInit.
struct BbStandinConfig {
    bool bMissing = false;            // the device node does not open
    bool bVersionFails = false;       // the version request fails
    uint8_t Version[4] = {1, 0, 0, 0};  // driver version bytes (major, minor, ...)
    bool bStartFails = false;         // request 0x0300 fails
    int StaleRecords = 0;             // legacy: answers of a previous run waiting at open
    int HostBusyPolls = 0;            // legacy: host command area busy for this many polls (-1: always)
    bool bRefuseCommands = false;     // every command is refused
    bool bHoldAnswers = false;        // answers wait until bbStandinReleaseAnswers
    int ZeroStatusPolls = 0;          // 0.15, 1.00: polls answered with status 0 before the answer
    int64_t PendingPollCostUs = 10;   // clock time an unanswered poll takes
    // Write requests counted from the device's opening:
    int SramFailFromWrite = -1;       // from this one on they fail
    int SramCutAtWrite = -1;          // this one lands half and the process dies
    // Read requests that touch SRAM addresses [SramFailReadFrom, SramFailReadTo) fail.
    int64_t SramFailReadFrom = -1;
    int64_t SramFailReadTo = -1;
    std::string Serial = "SIMBB00000000001";
};

BbStandinConfig& bbStandinConfig();
// Back to the defaults, the JVS bus detached, the counters cleared.
void bbStandinReset();
// Attaches the JVS bus (null: no board on the bus). The caller keeps it alive.
void bbStandinSetJvsBus(clBbJvsBus* bus);
// Answers held back by bHoldAnswers become visible.
void bbStandinReleaseAnswers();

struct BbStandinStats {
    int SramReadRequests = 0;
    int SramWriteRequests = 0;
    int StartRequests = 0;
    int DrainedRecords = 0;
    int Commands = 0;
};
BbStandinStats& bbStandinStats();

// The file that holds the backup SRAM.
std::string bbStandinSramPath();
