#pragma once

#include <string>
#include <vector>

#include "base/game_def-kelmor.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_anime_replace.h"

// What the two ranking boards' rows share: the two animations, the name
// anchors, the roll of the attract and the after-race board, and the name
// glyphs. Each board's row class gives its images and refreshes its record.
class clRankRow {
public:
    // The images of one board's rows.
    struct stLook {
        int anime_top;  // places 1 to 3
        int anime_low;  // places 4 to 20
        std::vector<int> hidden_top, hidden_low;
        std::vector<int> anchors_top, anchors_low;
        bool select_again;  // a new range selects the animation by id again
        float glyph_drop_top;  // name glyphs below their anchors, places 1 to 3
    };

    // What a test compares after n steps.
    struct stState {
        float pos_y;
        float reg_y;
        int wait, create, delete_time;
        int single_frame;
        ANM single_anm;
        bool operator==(const stState& o) const
        {
            return pos_y == o.pos_y && reg_y == o.reg_y && wait == o.wait && create == o.create &&
                   delete_time == o.delete_time && single_frame == o.single_frame && single_anm == o.single_anm;
        }
    };

    clRankRow(const stLook& hlook, nsKelmorGameDef::emStageId hstage_id, int hrank, bool hrank_flag);
    ~clRankRow();
    clRankRow(const clRankRow&) = delete;
    clRankRow& operator=(const clRankRow&) = delete;

    void entry(bool hrank_flag) { m_light_flag = hrank_flag; }
    void setMyRank(int hrank) { m_my_rank = hrank + 1; }
    void setRankType(bool htype) { m_rank_type = htype; }
    void setStage(nsKelmorGameDef::emStageId hstage);
    // Animation and movement of one step; the owner refreshes the data after it.
    void step();
    // The row animation, the back animation, then the names on the anchors.
    void draw(const std::string* hnames, int hcount);

    // Shows digit image hdigit of the record digits at slot image hslot.
    void showDigit(int hslot, int hdigit);
    // The data refresh both rows share: marks, car, place and plate.
    void refreshCommon(bool hmotion_stop, int hmark_top, int hmark_low, int hcar_id, int hcar_slot_top,
                       const int (&hcar_top)[6]);

    clSpriteAnime& single() { return m_single; }
    clSpriteAnime& back() { return m_back; }
    const clSpriteAnime& single() const { return m_single; }
    const clSpriteAnime& back() const { return m_back; }
    const clSpriteAnimeDummyBox& dummy(int hi) const { return m_dummy[size_t(hi)]; }
    int getRank() const { return m_rank; }
    bool isTop() const { return m_rank_flag; }
    float getPosY() const { return m_pos_y; }
    nsKelmorGameDef::emStageId getStage() const { return m_stage_id; }
    stState state() const;

    static const int RANK_MAX = 20;
    // The digit images of the records, digits 0 to 9.
    static const int DIGIT_IMAGE[10];

private:
    void start_();
    void play_(ANM hanm, int hstart, int hsize);
    void flash_();
    void moveAttract_();
    void moveAfterRace_();

    const stLook& m_look;
    clSpriteAnime m_single;
    clSpriteAnime m_back;
    std::vector<clSpriteAnimeDummyBox> m_dummy;
    nsKelmorGameDef::emStageId m_stage_id;
    int m_rank;
    float m_pos_x = 0.0f;
    float m_pos_y = 0.0f;
    float m_reg_y = 0.0f;
    int m_delete_time = 0;
    int m_create = 0;
    int m_wait = 480;
    bool m_rank_flag;
    bool m_light_flag = false;
    int m_my_rank = 0;
    bool m_rank_type;
};
