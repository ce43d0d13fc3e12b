#pragma once

#include <memory>
#include <string>

#include "base/clock.h"

class clNameEntryManager;

// The name entry after a ranked race: each member of the car dials a name
// of up to four characters with the wheel; run() is true once the screen
// has closed, and getName gives each member's cleaned four-character name.
class clNameEntry {
public:
    struct stPimpl;

    // hclock bounds the wait for the wheels' force to go off at the end.
    explicit clNameEntry(int hnumber, clClock& hclock = clClock::system());
    virtual ~clNameEntry();
    clNameEntry(const clNameEntry&) = delete;
    clNameEntry& operator=(const clNameEntry&) = delete;

    void setRank(int hrank);
    bool run();
    void draw();
    std::string getName(int hmember, bool hamend) const;
    bool getFont() const;

    // Test seam: the entry's frame countdown and a member's widgets.
    int getWait() const;
    int getMembers() const;
    clNameEntryManager& getManager(int hmember);

    // Shown in place of a name left empty or refused.
    static const char* const DEFAULT_NAME;

private:
    std::unique_ptr<stPimpl> m_pimpl;
};
