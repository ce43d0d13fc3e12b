#pragma once

#include "base/game_def-kelmor.h"

// One rectangle of a stage's ground plane and the model nodes shown while the
// camera is inside it (bounds inclusive, x0 <= x1, z0 <= z1).
struct stAreaData {
    const char* m_name;  // the row's label, not consulted
    float m_x0, m_z0, m_x1, m_z1;
    const char* const* m_node_names;  // ended by a null entry
    int m_node_num;                   // entries, the null entry included
};

// The four scenery models of a stage, the area tables that clip them and the
// node names hidden always or in mirror races. The race and the course
// compiler share these tables.
struct stStageParam {
    const char* m_ground_shadow_on;   // the road
    const char* m_ground_shadow_off;  // the background
    const char* m_sky;
    const char* m_stage_drop_shadow;
    const stAreaData* m_area_sky_data;
    int m_area_sky_member;
    const stAreaData* m_area_road_data;
    int m_area_road_member;
    const stAreaData* m_area_bkg_data;
    int m_area_bkg_member;
    const stAreaData* m_area_ds_data;
    int m_area_ds_member;
    const char* const* m_hide_node_list_sky;
    int m_hide_node_list_sky_num;
    const char* const* m_hide_node_list_road;
    int m_hide_node_list_road_num;
    const char* const* m_hide_node_list_bkg;
    int m_hide_node_list_bkg_num;
    const char* const* m_hide_node_list_ds;
    int m_hide_node_list_ds_num;
    const char* const* m_hide_node_list_mirror_sky;
    int m_hide_node_list_mirror_sky_num;
    const char* const* m_hide_node_list_mirror_road;
    int m_hide_node_list_mirror_road_num;
    const char* const* m_hide_node_list_mirror_bkg;
    int m_hide_node_list_mirror_bkg_num;
    const char* const* m_hide_node_list_mirror_ds;
    int m_hide_node_list_mirror_ds_num;
};

extern const stStageParam l_stage_params[nsKelmorGameDef::STAGE_ID_TERMINAL];

// The model kinds of a stage in the clipping order.
enum emStageModel {
    STAGE_MODEL_SKY = 0,
    STAGE_MODEL_ROAD = 1,
    STAGE_MODEL_BKG = 2,
    STAGE_MODEL_DROP_SHADOW = 3,
    STAGE_MODEL_TERMINAL = 4,
};

// The path, area table and lists of one model kind of a stage.
struct stStageModelParam {
    const char* m_path;
    const stAreaData* m_area;
    int m_area_member;
    const char* const* m_hide;
    int m_hide_num;
    const char* const* m_hide_mirror;
    int m_hide_mirror_num;
};
stStageModelParam getStageModelParam(const stStageParam& hparam, emStageModel hmodel);
