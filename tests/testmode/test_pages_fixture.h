#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jvs/jvs_rig.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_game_test_menu.h"
#include "kelmor/testmode/my_tcl_test.h"
#include "kelmor/testmode/seq_testmode.h"
#include "kernel/app_system.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "support/test_programs.h"
#include "testmode/testmode_screen.h"

namespace testmodetest {

// The main backup record's first copy in backup memory.
constexpr uint32_t kMainAt = 0xC000;
constexpr uint32_t kSmallAt = 0xE1B8;

// The I/O boards ticked by hand: the pages that need no other device.
class BoardsOnly : public JvsRig {
protected:
    void StartCabinet(int boards) { Start(boards); }
};

// The test menus on the cabinet: backup memory written by the records tool,
// the cabinet's devices started (Base::StartCabinet), the records over
// them, and the game test menu driven by the boards' TEST and SERVICE
// switches, one frame (Base::Frame) at a time.
template <class Base>
class PagesRigOn : public Base {
protected:
    using Base::Board;
    using Base::Frame;

    void SetUp() override
    {
        Base::SetUp();
        MY_GAME_TEST_MENU::SetBaseboardAnswer(1);
        ASSERT_TRUE(holdScreen());
        clearPrint();
    }
    void TearDown() override
    {
        m_root.reset();
        m_menu.reset();
        m_draw.reset();
        clearPrint();
        clBookkeeping::destroy();
        clBackup::destroy();
        clAppSystem::destroy();
        MY_GAME_TEST_MENU::SetBaseboardAnswer(-1);
        Base::TearDown();
    }

    // The records tool writes backup memory with these settings; then the
    // boards start, the image is read and the top menu is entered.
    void Open(std::vector<std::string> settings, int region = 0, int boards = 1)
    {
        std::filesystem::create_directories(std::filesystem::path(bbStandinSramPath()).parent_path());
        settings.insert(settings.begin(), {testsupport::backupToolPath(), "write", bbStandinSramPath(),
                                           "region=" + std::to_string(region)});
        ASSERT_EQ(0, testsupport::runProgram(settings));
        if (m_beforeStart) {
            m_beforeStart();
        }
        this->StartCabinet(boards);
        ASSERT_TRUE(clAppSystem::create());
        clAppSystem::getInstance().setRegionCode(static_cast<emRegionCode>(region));
        ASSERT_TRUE(clBackup::create());
        OpenMenus();
    }
    // The menus built again over the records as they are now.
    void OpenMenus()
    {
        m_root.reset();
        m_menu.reset();
        // The drawer is current from its construction until its destruction.
        m_draw.reset();
        m_draw = std::make_unique<DemoDraw>();
        m_root = std::make_unique<MY_TCL_TEST>();
        m_menu = std::make_unique<MY_GAME_TEST_MENU>(PageClock());
        m_root->AddMenu(m_menu.get());
        Step();
    }

    // What the pages that wait pace themselves by.
    virtual clClock& PageClock() { return clClock::system(); }

    // One test-mode frame: the boards polled, the menus ticked with the
    // switches' event word, then drawn. What the drawing printed.
    const Grid& Step()
    {
        Frame();
        // The event word's lines are dropped, unless the test captures itself.
        if (m_quiet) {
            testing::internal::CaptureStderr();
        }
        m_root->OnTick(clTestMode::MakeEvent(clJVS::getContext()));
        if (m_quiet) {
            testing::internal::GetCapturedStderr();
        }
        clearPrint();
        m_root->OnRender(TCL_LOCATOR(11, 2));
        m_grid = Grid();
        return m_grid;
    }
    // The cabinet's TEST (node 0's system byte) and SERVICE (player 0's
    // first byte) switches.
    void Hold(bool test, bool service)
    {
        Board().setSystem(test ? 0x80 : 0x00);
        Board().setSwitchBits(0, 0, 0x40, service ? 0x40 : 0x00);
    }
    // Held two frames, released two: one new press.
    void Press(bool test, bool service)
    {
        Hold(test, service);
        Step();
        Step();
        Hold(false, false);
        Step();
        Step();
    }
    void Test() { Press(true, false); }
    void Service() { Press(false, true); }
    // The row the cursor marks, -1 for none.
    int CursorRow() const
    {
        for (int r = 0; r < Grid::H; ++r) {
            if (m_grid.row(r).find("->") != std::string::npos) {
                return r;
            }
        }
        return -1;
    }
    // SERVICE until the cursor marks row r.
    void CursorTo(int r)
    {
        for (int i = 0; i < 16 && CursorRow() != r; ++i) {
            Service();
        }
        ASSERT_EQ(CursorRow(), r);
    }
    // The top menu's page line on row r chosen.
    void Choose(int r)
    {
        CursorTo(r);
        Test();
    }
    // The value text after a caption on a row.
    std::string Value(int r, const std::string& caption) const
    {
        const std::string row = m_grid.row(r);
        const size_t at = row.find(caption);
        return at == std::string::npos ? "<no " + caption + ">" : row.substr(at + caption.size());
    }
    // Whether a row's text from column c on is printed grey.
    bool Grey(int r, int c) const { return m_grid.at(c, r).printed && m_grid.at(c, r).r == 0x80; }

    static std::vector<uint8_t> Sram(uint32_t at, uint32_t size)
    {
        std::ifstream in(bbStandinSramPath(), std::ios::binary);
        std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
        all.resize(0x40000);
        return std::vector<uint8_t>(all.begin() + at, all.begin() + at + size);
    }
    // The main record as backup memory holds it.
    static stBackupData StoredMain()
    {
        const std::vector<uint8_t> b = Sram(kMainAt, sizeof(stBackupData));
        stBackupData d;
        std::memcpy(&d, b.data(), sizeof d);
        return d;
    }

    bool m_quiet = true;
    // Runs between the tool's write and the boards' start.
    std::function<void()> m_beforeStart;
    std::unique_ptr<DemoDraw> m_draw;
    std::unique_ptr<MY_TCL_TEST> m_root;
    std::unique_ptr<MY_GAME_TEST_MENU> m_menu;
    Grid m_grid;
};

using PagesRig = PagesRigOn<BoardsOnly>;

// n blanks.
inline std::string sp(int n) { return std::string(size_t(n), ' '); }

}  // namespace testmodetest
