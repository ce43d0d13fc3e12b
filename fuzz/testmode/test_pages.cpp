// Arbitrary backup images under the game assignments and bookkeeping pages:
// the image is put in place as loaded, with none of the load's range checks,
// the pages are entered, stepped by the event words that follow it and
// their lines read back. No line may pass 63 characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kelmor/records/game_backup.h"
#include "kelmor/testmode/bookkeeping_detail_menu.h"
#include "kelmor/testmode/my_bookkeeping_menu.h"
#include "kelmor/testmode/my_game_assignments_menu.h"
#include "kernel/app_system.h"
#include "platform/arcade/tcl_test.h"

namespace {

// The image the pages read, installed without a read of backup memory.
class FuzzImage : public clBackup {
public:
    static FuzzImage& install()
    {
        if (sm_instance == nullptr) {
            sm_instance = new FuzzImage();
        }
        return static_cast<FuzzImage&>(*sm_instance);
    }

private:
    FuzzImage() {}
};

void checkLines(TCL_MENU& page)
{
    for (Int i = 0; i < page.GetItemCount(); ++i) {
        const char* line = page.GetItem(i)->GetCaption();
        if (std::strlen(line) > 63) {
            std::fprintf(stderr, "line %d is %zu characters: %s\n", int(i), std::strlen(line), line);
            std::abort();
        }
    }
}

// Entered, then one tick per event byte, lines read after each.
void run(TCL_MENU& page, const uint8_t* events, size_t count)
{
    TCL_TEST root;
    root.AddMenu(&page);
    root.OnTick(0);
    checkLines(page);
    for (size_t i = 0; i < count; ++i) {
        // SERVICE and TEST only: the select press steps a value or closes the page.
        root.OnTick(TCL_EVENT(events[i]) & (TCL_EVENT_DOWN | TCL_EVENT_SELECT));
        checkLines(page);
        if (root.OnTick(0) == 0) {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    clAppSystem::create();
    FuzzImage::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clBackup& image = clBackup::getInstance();
    std::memset(&image.m_data, 0, sizeof image.m_data);
    const size_t n = size < sizeof image.m_data ? size : sizeof image.m_data;
    std::memcpy(&image.m_data, data, n);
    const uint8_t* events = data + n;
    const size_t count = size - n;
    clAppSystem::getInstance().setRegionCode(size > 0 && (data[0] & 1) ? REGION_CODE_EX : REGION_CODE_JP);

    MY_GAME_ASSIGNMENTS_MENU assignments;
    run(assignments, events, count);
    MT_BOOKKEEPING_CREDIT_MENU credit;
    run(credit, events, count);
    BOOKKEEPING_TIME_MENU times;
    run(times, events, count);
    BOOKKEEPING_TEAMWORK_MENU teamwork;
    run(teamwork, events, count);
    BOOKKEEPING_STAGE_MENU single(0), versus(1);
    run(single, events, count);
    run(versus, events, count);
    return 0;
}
