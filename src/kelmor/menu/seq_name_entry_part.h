/*
 * Declares the parts of one member's name entry: a rotating letter dial, a frame with four letter
 * slots, and a manager that owns one of each together with the name string. The dial keeps its
 * position as a dial position rather than a table index, so its character is looked up as
 * (position + 4) mod 47 in FONT_TBL. The dial also holds the tuning counts m_click, m_lag and
 * m_leave and a side value, which the screen reads and writes through the plain accessors. Both
 * parts own their sprite objects through unique_ptr, so neither can be copied.
 */
#pragma once

#include <memory>
#include <string>

#include "kelmor/console/console_object.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_anime_replace.h"
#include "sprite/sprite_entry.h"

class clSpriteManager;

namespace nsNameEntry {

// The dial's characters by position order: position p shows index (p + 4) mod 47.
extern const char FONT_TBL[48];
// The table holds 47 dial characters; the array has room for one more, and every position is taken
// mod this size.
const int FONT_TBL_SIZE = 47;
// Maps to index (43 + 4) mod 47 = 0, the table's first entry, which is also where a new dial
// starts.
const int DIAL_POS_START = 43;  // "A"
// Maps to index (42 + 4) mod 47 = 46, the last character of the table.
const int DIAL_POS_END_MARK = 42;
// Maps to index (41 + 4) mod 47 = 45, the entry just before the end mark.
const int DIAL_POS_SPACE = 41;
const int INTERVAL = 10000;
const int FONT_IMAGE = 1473;

// A glyph cell of the entry font (16 x 8 cells of 64 x 72).
std::unique_ptr<clSpriteRectIndexEntry> makeGlyph();

}  // namespace nsNameEntry

// The rotating letter dial of one member.
class clNameEntryDial {
public:
    // Sizes both m_dummy_dial and m_uv_dial, so getdummyDial and getuvDial accept 0 to 7 only;
    // neither checks its index.
    static const int CELLS = 8;
    // setA_ is true only for the dial built with this id.
    static const int DIAL_ID_A = 199;

    clNameEntryDial(int hdial_id, int hdial_mask_id);
    ~clNameEntryDial();
    // Copying is deleted because the dial owns its sprite manager and console objects through
    // unique_ptr.
    clNameEntryDial(const clNameEntryDial&) = delete;
    clNameEntryDial& operator=(const clNameEntryDial&) = delete;

    void setAnimeDial(ANM hanm, int hstart, int hsize, int hinterval);
    void setAnimeAllow(ANM hanm, int hstart, int hsize, int hinterval);
    void update();
    void draw(bool hfont, bool hstart, bool hblank);
    void maskdraw(bool hfont, bool hstart, bool hblank);
    void dialDraw(bool hstart, bool hblank);
    void arrowdraw();

    void setdialFlag(bool h) { m_dial_flag = h; }
    void setentryFlag(bool h) { m_entry_flag = h; }
    void setselectTarget(int h) { m_select_target = h; }
    void setentryStr(int h) { m_entry_str = h; }
    void setclick(int h) { m_click = h; }
    void setlag(int h) { m_lag = h; }
    void setleave(int h) { m_leave = h; }
    void setside(int h) { m_side = h; }
    bool getdialFlag() const { return m_dial_flag; }
    bool getentryFlag() const { return m_entry_flag; }
    int getselectTarget() const { return m_select_target; }
    int getentryStr() const { return m_entry_str; }
    int getclick() const { return m_click; }
    int getlag() const { return m_lag; }
    int getleave() const { return m_leave; }
    int getside() const { return m_side; }
    int getdialId() const { return m_dial_id; }
    clSpriteAnimeDummyBox& getdummyDial(int hi) { return m_dummy_dial[hi]; }
    // Dereferences the stored pointer, so the cell must have been created before this is called.
    clSpriteRectIndexEntry& getuvDial(int hi) { return *m_uv_dial[hi]; }
    const clSpriteAnime& getAllow() const { return m_entry_allow; }
    // Dereferences m_entry_dial, which must already exist.
    const clConsoleAnimObj& getDialBody() const { return *m_entry_dial; }

private:
    bool setA_() const { return m_dial_id == DIAL_ID_A; }

    bool m_dial_flag = true;
    bool m_entry_flag = false;
    int m_select_target = 0;
    // A fresh dial shows position 43, the table's index 0.
    int m_entry_str = nsNameEntry::DIAL_POS_START;
    int m_dial_id;
    int m_click = 5;
    int m_lag = 10;
    int m_leave = 5;
    int m_side = 0;
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    clSpriteAnimeDummyBox m_dummy_dial[CELLS];
    std::unique_ptr<clSpriteRectIndexEntry> m_uv_dial[CELLS];
    clSpriteAnime m_entry_allow;
    clSpriteAnime m_entry_end;
    clSpriteAnime m_dummy_pos;
    std::unique_ptr<clConsoleAnimObj> m_entry_dial;
    std::unique_ptr<clConsoleAnimObj> m_dial_mask;
    std::unique_ptr<clConsoleAnimObj> m_dial_gra;
};

// The frame of one member: rank, mode images and the four letter slots.
class clNameEntryFrame {
public:
    // Sizes m_uv_frame and m_name_part_frame, so getuvFrame and getPart accept 0 to 3;
    // getdummyFrame accepts 0 to 7 because m_dummy_frame has eight boxes.
    static const int SLOTS = 4;

    explicit clNameEntryFrame(int hframe_id);
    ~clNameEntryFrame();
    clNameEntryFrame(const clNameEntryFrame&) = delete;
    clNameEntryFrame& operator=(const clNameEntryFrame&) = delete;

    void update();
    void draw();
    void backdraw();
    void enddraw(bool hblank);
    void setAnimeFramePart(int hi, int hanime_id, ANM hanm, int hstart, int hsize, int hinterval);
    void setAnimeFrameParam(ANM hanm, int hstart, int hsize, int hinterval);
    void setAnimeImageReplace(int himage, int hshown);
    void setAnimeFramePartPosition(int hi, float hx, float hy);
    void setAnimeFrameEndPosition(float hx, float hy);

    clSpriteAnimeDummyBox& getdummyFrame(int hi) { return m_dummy_frame[hi]; }
    clSpriteRectIndexEntry& getuvFrame(int hi) { return *m_uv_frame[hi]; }
    // Any nonzero value sets the flag; only zero clears it.
    void setendFlag(int hflag) { m_end_flag = hflag != 0; }
    bool getendFlagg() const { return m_end_flag; }
    const clSpriteAnime& getFrameAnime() const { return m_entry_frame; }
    const clSpriteAnime& getPart(int hi) const { return m_name_part_frame[hi]; }

private:
    bool m_end_flag = false;
    clSpriteAnimeDummyBox m_dummy_frame[8];
    std::unique_ptr<clSpriteRectIndexEntry> m_uv_frame[SLOTS];
    clSpriteAnime m_entry_frame;
    clSpriteAnime m_name_part_frame[SLOTS];
    clSpriteAnime m_frame_end;
};

// One member's name, dial and frame.
class clNameEntryManager {
public:
    clNameEntryManager(int hframe_id, int hdial_id, int hdial_mask_id);

    // Both getters return non-owning pointers that stay valid only while this manager lives.
    clNameEntryFrame* getFrameInstance() { return m_entry_frame_man.get(); }
    clNameEntryDial* getDialInstance() { return m_entry_dial_man.get(); }

    // The member's entered name, kept outside the dial and frame.
    std::string m_str;

private:
    std::unique_ptr<clNameEntryFrame> m_entry_frame_man;
    std::unique_ptr<clNameEntryDial> m_entry_dial_man;
};
