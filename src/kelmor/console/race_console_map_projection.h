#pragma once

// The mini-map's projection of each stage onto its 256 x 512 picture. The
// course compiler draws the pictures and checks the courses with it, so it
// stands apart from the rest of the HUD.
namespace nsConsoleMap {

struct stStageInfo {
    const char* m_stage_name;
    int m_img_id;
    float m_sx, m_sz, m_ex, m_ez;  // the world box in the rotated frame
    float m_dir;
    float m_img_size_w, m_img_size_h;
};

extern const stStageInfo stage_info[4];
extern const float l_stage_rotate_adjust[4];

// (u, v) of a world (x, z) on the stage's picture, 0..1 inside the box; a
// stage outside 0..3 counts as stage 0.
void calcWorldPosToUV(int hstage, float hx, float hz, float* hu, float* hv);

// Pixels of the console layer where the picture shows (x, z): the picture
// drawn at scale 1.25 from x -32; u mirrored in the mirror view.
void calcWorldPosToImagePos(int hstage, bool hmirror, float hx, float hz, float* houtx, float* houtz);

}  // namespace nsConsoleMap
