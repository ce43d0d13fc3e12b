/*
 * Holds, for each of the four stages, the file paths of its road, background, sky and drop shadow
 * models. For each model it also holds a table of ground rectangles, each tied to a list of node
 * names, plus lists of node names to hide always or only in mirror races. l_stage_params gathers
 * one stStageParam aggregate per stage, and getStageModelParam picks one model kind out of an
 * entry into a stStageModelParam. All of it is constant static data, so pointers taken from
 * l_stage_params stay valid for the whole run.
 */
#include "kelmor/race/stage_param.h"

// The scenery of the four stages: model paths, the area tables that clip each
// model by the camera's place, and the node names always hidden or hidden in
// mirror races. The node names are those of our stage models, which the
// course compiler writes from the same tables.
namespace {

// Each node list ends in a null entry, and the area row that names it counts that entry too: five
// names plus the terminator give the 6 in grid_1's row. Adding or removing a name means changing
// both the list and that count.
const char* const k_grd_road_0[] = {"a1_road", "a2_road", "a3_road", "a6_road", "a7_road", nullptr};
const char* const k_grd_road_1[] = {"a1_road", "a2_road", "a3_road", "a7_road", nullptr};
const char* const k_grd_road_2[] = {"a2_road", "a3_road", nullptr};
const char* const k_grd_road_3[] = {"a3_road", "a4_road", "a7_road", nullptr};
const char* const k_grd_road_4[] = {"a3_road", "a4_road", "a5_road", "a6_road", "a7_road", nullptr};
const char* const k_grd_road_5[] = {"a3_road", "a4_road", "a5_road", "a6_road", "a7_road", nullptr};
const char* const k_grd_road_6[] = {"a4_road", "a5_road", "a6_road", "a7_road", nullptr};
const char* const k_grd_road_7[] = {"a1_road", "a2_road", "a4_road", "a5_road", "a6_road", "a7_road", nullptr};
// Rows are x0, z0, x1, z1 on the ground plane, then the node list and its count. A camera at x 0,
// z 1500 lies in grid_1, since -4780 <= 0 <= 2177 and 934 <= 1500 <= 2151. Neighbouring rows share
// edges; grid_6's top z of -3755 is grid_7's bottom, so a point exactly on that border matches
// both rows.
const stAreaData k_grd_road[] = {
    {"grid_1", -4780.0f, 934.0f, 2177.0f, 2151.0f, k_grd_road_0, 6},
    {"grid_2", 2117.0f, 175.0f, 3970.0f, 1607.0f, k_grd_road_1, 5},
    {"grid_3", 2810.0f, -2900.0f, 3970.0f, 175.0f, k_grd_road_2, 3},
    {"grid_4", 1900.0f, -4752.0f, 3970.0f, -2900.0f, k_grd_road_3, 4},
    {"grid_5", -1275.0f, -4806.0f, 1900.0f, -3844.0f, k_grd_road_4, 6},
    {"grid_6", -2914.0f, -4589.0f, -1275.0f, -3755.0f, k_grd_road_5, 6},
    {"grid_7", -7000.0f, -3755.0f, -2202.0f, 10.0f, k_grd_road_6, 5},
    {"grid_8", -6791.0f, 10.0f, -4780.0f, 2106.0f, k_grd_road_7, 7},
};
// Background lists are far longer than the road's; grid_1's list holds 23 names, hence the count
// 24 in its row.
const char* const k_grd_bkg_0[] = {"area1", "area2", "area6", "area7", "polymsh_extracted675", "null171_bg", "null168_bg", "null169_bg", "null170_bg", "null165_bg", "null152_bg", "polymsh1457", "polymsh1756", "polymsh_extracted811", "cube52", "cube64", "polymsh_detached248", "polymsh_detached249", "cube53", "cube54", "uv_anime_500_", "cube49", "cube65", nullptr};
const char* const k_grd_bkg_1[] = {"area1", "area2", "area3", "area6", "area7", "polymsh_extracted486", "polymsh_extracted675", "null171_bg", "null168_bg", "null169_bg", "null170_bg", "null165_bg", "null166_bg", "null152_bg", "polymsh1457", "polymsh1756", "polymsh_extracted811", "polymsh2015", "cube52", "cube56", "cube64", "polymsh_detached248", "polymsh_detached249", "cube53", "cube54", "uv_anime_500_", "cube71", "cube70", "cube49", "cube65", nullptr};
const char* const k_grd_bkg_2[] = {"area1", "area2", "area3", "polymsh_extracted486", "polymsh_extracted675", "null171_bg", "null168_bg", "null170_bg", "null166_bg", "null152_bg", "polymsh_extracted811", "polymsh2015", "cube52", "cube56", "polymsh_detached248", "polymsh_detached249", "cube53", "cube54", "cube71", "cube70", "cube49", "cube65", nullptr};
const char* const k_grd_bkg_3[] = {"area3", "area4", "area5", "polymsh_extracted486", "polymsh_extracted675", "null171_bg", "null168_bg", "null169_bg", "null170_bg", "null166_bg", "null152_bg", "null153_bg", "null167_bg", "polymsh_extracted811", "polymsh2015", "cube52", "cube56", "cube54", "cube61", "cone2", "cube60", "cube67", "cube68", "cube72", nullptr};
const char* const k_grd_bkg_4[] = {"area3", "area4", "area5", "polymsh_extracted486", "null168_bg", "null169_bg", "null170_bg", "null166_bg", "null153_bg", "null167_bg", "polymsh2015", "cube56", "cube61", "cone2", "cube60", "cube67", "cube68", "cube72", nullptr};
const char* const k_grd_bkg_5[] = {"area3", "area4", "area5", "area6", "polymsh_extracted486", "null169_bg", "null170_bg", "null166_bg", "null153_bg", "null167_bg", "polymsh2015", "cube56", "cube61", "cone2", "cube60", "cube67", "cube68", "cube72", nullptr};
const char* const k_grd_bkg_6[] = {"area4", "area5", "area6", "polymsh_extracted486", "null169_bg", "null153_bg", "null167_bg", "cone2", "cube60", "cube67", nullptr};
const char* const k_grd_bkg_7[] = {"area1", "area4", "area5", "area6", "area7", "polymsh_extracted675", "null171_bg", "null168_bg", "null169_bg", "null165_bg", "null153_bg", "null167_bg", "polymsh1457", "polymsh1756", "polymsh_extracted811", "cube52", "cube64", "cube54", "uv_anime_500_", nullptr};
// Repeats k_grd_road's eight rectangles row for row, so a camera lands in the same grid for both
// models; a change to one table's bounds is not carried to the other.
const stAreaData k_grd_bkg[] = {
    {"grid_1", -4780.0f, 934.0f, 2177.0f, 2151.0f, k_grd_bkg_0, 24},
    {"grid_2", 2117.0f, 175.0f, 3970.0f, 1607.0f, k_grd_bkg_1, 31},
    {"grid_3", 2810.0f, -2900.0f, 3970.0f, 175.0f, k_grd_bkg_2, 23},
    {"grid_4", 1900.0f, -4752.0f, 3970.0f, -2900.0f, k_grd_bkg_3, 25},
    {"grid_5", -1275.0f, -4806.0f, 1900.0f, -3844.0f, k_grd_bkg_4, 19},
    {"grid_6", -2914.0f, -4589.0f, -1275.0f, -3755.0f, k_grd_bkg_5, 19},
    {"grid_7", -7000.0f, -3755.0f, -2202.0f, 10.0f, k_grd_bkg_6, 11},
    {"grid_8", -6791.0f, 10.0f, -4780.0f, 2106.0f, k_grd_bkg_7, 20},
};
// Each list holds three pieces; grid_A has road_1, road_2 and road_5, and each later grid shifts
// by one piece, so grid_E wraps round to road_1, road_4 and road_5.
const char* const k_jun_road_0[] = {"road_1", "road_2", "road_5", nullptr};
const char* const k_jun_road_1[] = {"road_1", "road_2", "road_3", nullptr};
const char* const k_jun_road_2[] = {"road_2", "road_3", "road_4", nullptr};
const char* const k_jun_road_3[] = {"road_3", "road_4", "road_5", nullptr};
const char* const k_jun_road_4[] = {"road_1", "road_4", "road_5", nullptr};
// The rectangles differ widely in size; grid_E spans x -6053.59 to 1243.12, across the x ranges of
// grid_A and grid_B, and starts in z where grid_A ends, at 2402.94.
const stAreaData k_jun_road[] = {
    {"grid_A", -4297.05f, -1814.29f, -1634.78f, 2402.94f, k_jun_road_0, 4},
    {"grid_B", -3026.68f, -4609.02f, -29.1689f, -1814.29f, k_jun_road_1, 4},
    {"grid_C", -29.1689f, -4609.02f, 2973.29f, 314.719f, k_jun_road_2, 4},
    {"grid_D", 1243.12f, 314.719f, 2973.29f, 3328.21f, k_jun_road_3, 4},
    {"grid_E", -6053.59f, 2402.94f, 1243.12f, 6260.89f, k_jun_road_4, 4},
};
const char* const k_jun_bkg_0[] = {"bkg_1", "bkg_2", "bkg_5", nullptr};
const char* const k_jun_bkg_1[] = {"bkg_1", "bkg_2", "bkg_3", nullptr};
const char* const k_jun_bkg_2[] = {"bkg_2", "bkg_3", "bkg_4", nullptr};
const char* const k_jun_bkg_3[] = {"bkg_3", "bkg_4", "bkg_5", nullptr};
const char* const k_jun_bkg_4[] = {"bkg_1", "bkg_4", "bkg_5", nullptr};
// Shares its five rectangles with k_jun_road and k_jun_ds, and gives each grid the bkg pieces
// numbered like that grid's road pieces.
const stAreaData k_jun_bkg[] = {
    {"grid_A", -4297.05f, -1814.29f, -1634.78f, 2402.94f, k_jun_bkg_0, 4},
    {"grid_B", -3026.68f, -4609.02f, -29.1689f, -1814.29f, k_jun_bkg_1, 4},
    {"grid_C", -29.1689f, -4609.02f, 2973.29f, 314.719f, k_jun_bkg_2, 4},
    {"grid_D", 1243.12f, 314.719f, 2973.29f, 3328.21f, k_jun_bkg_3, 4},
    {"grid_E", -6053.59f, 2402.94f, 1243.12f, 6260.89f, k_jun_bkg_4, 4},
};
// grid_A holds area_1 and area_2, each later grid moves on by one, and grid_E wraps to area_5 and
// area_1; every count is 3, for two names and the terminator.
const char* const k_jun_ds_0[] = {"area_1", "area_2", nullptr};
const char* const k_jun_ds_1[] = {"area_2", "area_3", nullptr};
const char* const k_jun_ds_2[] = {"area_3", "area_4", nullptr};
const char* const k_jun_ds_3[] = {"area_4", "area_5", nullptr};
const char* const k_jun_ds_4[] = {"area_5", "area_1", nullptr};
const stAreaData k_jun_ds[] = {
    {"grid_A", -4297.05f, -1814.29f, -1634.78f, 2402.94f, k_jun_ds_0, 3},
    {"grid_B", -3026.68f, -4609.02f, -29.1689f, -1814.29f, k_jun_ds_1, 3},
    {"grid_C", -29.1689f, -4609.02f, 2973.29f, 314.719f, k_jun_ds_2, 3},
    {"grid_D", 1243.12f, 314.719f, 2973.29f, 3328.21f, k_jun_ds_3, 3},
    {"grid_E", -6053.59f, 2402.94f, 1243.12f, 6260.89f, k_jun_ds_4, 3},
};
// grid_A and grid_E carry a fourth name, road_xx, next to road_5 and road_1, so those two rows
// count 5 while the others count 4.
const char* const k_ice_road_0[] = {"road_5", "road_xx", "road_1", "road_2", nullptr};
const char* const k_ice_road_1[] = {"road_1", "road_2", "road_3", nullptr};
const char* const k_ice_road_2[] = {"road_2", "road_3", "road_4", nullptr};
const char* const k_ice_road_3[] = {"road_3", "road_4", "road_5", nullptr};
const char* const k_ice_road_4[] = {"road_4", "road_5", "road_xx", "road_1", nullptr};
// A camera at x 5000, z 0 falls in grid_B, which spans 4413.04 to 7945.84 in x and -4783.34 to
// 380.898 in z; grid_A meets it at x 4413.04 but stops at z -99.1202.
const stAreaData k_ice_road[] = {
    {"grid_A", -1125.1f, -6011.55f, 4413.04f, -99.1202f, k_ice_road_0, 5},
    {"grid_B", 4413.04f, -4783.34f, 7945.84f, 380.898f, k_ice_road_1, 4},
    {"grid_C", -1125.1f, 380.898f, 7945.84f, 5213.32f, k_ice_road_2, 4},
    {"grid_D", -7861.92f, 1828.77f, -1125.1f, 5498.77f, k_ice_road_3, 4},
    {"grid_E", -7861.92f, -4582.79f, -1125.1f, 1828.77f, k_ice_road_4, 5},
};
// As with the road, grid_A and grid_E add a fourth node, sea here, which the other three grids
// leave out.
const char* const k_ice_bkg_0[] = {"bkg_5", "bkg_1", "bkg_2", "sea", nullptr};
const char* const k_ice_bkg_1[] = {"bkg_1", "bkg_2", "bkg_3", nullptr};
const char* const k_ice_bkg_2[] = {"bkg_2", "bkg_3", "bkg_4", nullptr};
const char* const k_ice_bkg_3[] = {"bkg_3", "bkg_4", "bkg_5", nullptr};
const char* const k_ice_bkg_4[] = {"bkg_4", "bkg_5", "bkg_1", "sea", nullptr};
const stAreaData k_ice_bkg[] = {
    {"grid_A", -1125.1f, -6011.55f, 4413.04f, -99.1202f, k_ice_bkg_0, 5},
    {"grid_B", 4413.04f, -4783.34f, 7945.84f, 380.898f, k_ice_bkg_1, 4},
    {"grid_C", -1125.1f, 380.898f, 7945.84f, 5213.32f, k_ice_bkg_2, 4},
    {"grid_D", -7861.92f, 1828.77f, -1125.1f, 5498.77f, k_ice_bkg_3, 4},
    {"grid_E", -7861.92f, -4582.79f, -1125.1f, 1828.77f, k_ice_bkg_4, 5},
};
// Each list names two nodes, stepping by one from grid to grid and wrapping from grid_5 back to
// grid_1.
const char* const k_ice_ds_0[] = {"grid_1", "grid_2", nullptr};
const char* const k_ice_ds_1[] = {"grid_2", "grid_3", nullptr};
const char* const k_ice_ds_2[] = {"grid_3", "grid_4", nullptr};
const char* const k_ice_ds_3[] = {"grid_4", "grid_5", nullptr};
const char* const k_ice_ds_4[] = {"grid_5", "grid_1", nullptr};
// This table splits grid_D from grid_E at z 1482.28 rather than the 1828.77 used by k_ice_road and
// k_ice_bkg. A camera at z 1600 in that x range therefore reads grid_D here but grid_E for the
// road and background.
const stAreaData k_ice_ds[] = {
    {"grid_A", -1125.1f, -6011.55f, 4413.04f, -99.1202f, k_ice_ds_0, 3},
    {"grid_B", 4413.04f, -4783.34f, 7945.84f, 380.898f, k_ice_ds_1, 3},
    {"grid_C", -1125.1f, 380.898f, 7945.84f, 5213.32f, k_ice_ds_2, 3},
    {"grid_D", -7861.92f, 1482.28f, -1125.1f, 5498.77f, k_ice_ds_3, 3},
    {"grid_E", -7861.92f, -4582.79f, -1125.1f, 1482.28f, k_ice_ds_4, 3},
};
// Every sky list starts with sky_0, so that node is listed for every grid of this stage; the rest
// vary by grid.
const char* const k_fac_sky_0[] = {"sky_0", "sky_1", "sky_2", "sky_4", "sky_10", nullptr};
const char* const k_fac_sky_1[] = {"sky_0", "sky_2", "sky_3", nullptr};
const char* const k_fac_sky_2[] = {"sky_0", "sky_3", "sky_10", "sky_11", "sky_under", nullptr};
const char* const k_fac_sky_3[] = {"sky_0", "sky_3", "sky_10", "sky_11", "sky_4", nullptr};
const char* const k_fac_sky_4[] = {"sky_0", "sky_5", nullptr};
const char* const k_fac_sky_5[] = {"sky_0", "sky_5", "sky_9", nullptr};
const char* const k_fac_sky_6[] = {"sky_0", nullptr};
const char* const k_fac_sky_7[] = {"sky_0", nullptr};
const char* const k_fac_sky_8[] = {"sky_0", "sky_7", nullptr};
const char* const k_fac_sky_9[] = {"sky_0", "sky_7", "sky_8", "sky_10", nullptr};
const char* const k_fac_sky_10[] = {"sky_0", "sky_8", "sky_9", "sky_10", nullptr};
const char* const k_fac_sky_11[] = {"sky_0", "sky_9", "sky_10", "sky_11", nullptr};
const char* const k_fac_sky_12[] = {"sky_0", "sky_9", "sky_10", "sky_11", "sky_1", nullptr};
const char* const k_fac_sky_13[] = {"sky_0", "sky_10", "sky_11", "sky_1", nullptr};
const char* const k_fac_sky_14[] = {"sky_0", "sky_2", "sky_3", "sky_under", nullptr};
const char* const k_fac_sky_15[] = {"sky_0", "sky_2", "sky_3", nullptr};
const char* const k_fac_sky_16[] = {"sky_0", "sky_3", "sky_10", "sky_11", "sky_under", nullptr};
// This stage cuts its ground into 17 rectangles, grid_A to grid_Q, and its road, background and
// drop shadow tables reuse the same bounds. Counts run from 2 for grid_G and grid_H, which list
// only sky_0, to 6 where five names are listed.
const stAreaData k_fac_sky[] = {
    {"grid_A", -5600.0f, -3900.0f, -3200.0f, -1300.0f, k_fac_sky_0, 6},
    {"grid_B", -6500.0f, -3900.0f, -5600.0f, -2600.0f, k_fac_sky_1, 4},
    {"grid_C", -8500.0f, -800.0f, -6000.0f, 900.0f, k_fac_sky_2, 6},
    {"grid_D", -6000.0f, 1700.0f, -1100.0f, 2600.0f, k_fac_sky_3, 6},
    {"grid_E", -1100.0f, 1700.0f, 2000.0f, 2600.0f, k_fac_sky_4, 3},
    {"grid_F", 2000.0f, -900.0f, 4900.0f, 2600.0f, k_fac_sky_5, 4},
    {"grid_G", 4000.0f, -2300.0f, 4900.0f, -900.0f, k_fac_sky_6, 2},
    {"grid_H", 4900.0f, -2300.0f, 5900.0f, -400.0f, k_fac_sky_7, 2},
    {"grid_I", 5900.0f, -1350.0f, 7200.0f, 1500.0f, k_fac_sky_8, 3},
    {"grid_J", 7200.0f, -2300.0f, 10600.0f, 3000.0f, k_fac_sky_9, 5},
    {"grid_K", 5600.0f, -4100.0f, 8800.0f, -2300.0f, k_fac_sky_10, 5},
    {"grid_L", 1200.0f, -4100.0f, 5600.0f, -2600.0f, k_fac_sky_11, 5},
    {"grid_M", -1200.0f, -4100.0f, 1200.0f, -200.0f, k_fac_sky_12, 6},
    {"grid_N", -3200.0f, -4100.0f, -1200.0f, -200.0f, k_fac_sky_13, 5},
    {"grid_O", -6500.0f, -2600.0f, -5600.0f, -800.0f, k_fac_sky_14, 5},
    {"grid_P", -8500.0f, -2600.0f, -6500.0f, -800.0f, k_fac_sky_15, 4},
    {"grid_Q", -8500.0f, 900.0f, -6000.0f, 2600.0f, k_fac_sky_16, 6},
};
// Several lists hold a single piece, such as road_4 for grid_E or road_7 for grid_L and grid_M,
// for a count of 2.
const char* const k_fac_road_0[] = {"road_1", "road_7", nullptr};
const char* const k_fac_road_1[] = {"road_1", "road_2", "road_3", nullptr};
const char* const k_fac_road_2[] = {"road_2", "road_3", nullptr};
const char* const k_fac_road_3[] = {"road_1", "road_3", "road_4", nullptr};
const char* const k_fac_road_4[] = {"road_4", nullptr};
const char* const k_fac_road_5[] = {"road_4", "road_5", nullptr};
const char* const k_fac_road_6[] = {"road_5", nullptr};
const char* const k_fac_road_7[] = {"road_5", "road_6", nullptr};
const char* const k_fac_road_8[] = {"road_5", "road_6", nullptr};
const char* const k_fac_road_9[] = {"road_6", nullptr};
const char* const k_fac_road_10[] = {"road_6", "road_7", nullptr};
const char* const k_fac_road_11[] = {"road_7", nullptr};
const char* const k_fac_road_12[] = {"road_7", nullptr};
const char* const k_fac_road_13[] = {"road_7", "road_1", nullptr};
const char* const k_fac_road_14[] = {"road_1", "road_2", "road_3", nullptr};
const char* const k_fac_road_15[] = {"road_1", "road_2", "road_3", nullptr};
const char* const k_fac_road_16[] = {"road_2", "road_3", nullptr};
// A camera at x 3000, z 0 lies in grid_F, which spans 2000 to 4900 in x and -900 to 2600 in z, and
// so gets road_4 and road_5.
const stAreaData k_fac_road[] = {
    {"grid_A", -5600.0f, -3900.0f, -3200.0f, -1300.0f, k_fac_road_0, 3},
    {"grid_B", -6500.0f, -3900.0f, -5600.0f, -2600.0f, k_fac_road_1, 4},
    {"grid_C", -8500.0f, -800.0f, -6000.0f, 900.0f, k_fac_road_2, 3},
    {"grid_D", -6000.0f, 1700.0f, -1100.0f, 2600.0f, k_fac_road_3, 4},
    {"grid_E", -1100.0f, 1700.0f, 2000.0f, 2600.0f, k_fac_road_4, 2},
    {"grid_F", 2000.0f, -900.0f, 4900.0f, 2600.0f, k_fac_road_5, 3},
    {"grid_G", 4000.0f, -2300.0f, 4900.0f, -900.0f, k_fac_road_6, 2},
    {"grid_H", 4900.0f, -2300.0f, 5900.0f, -400.0f, k_fac_road_7, 3},
    {"grid_I", 5900.0f, -1350.0f, 7200.0f, 1500.0f, k_fac_road_8, 3},
    {"grid_J", 7200.0f, -2300.0f, 10600.0f, 3000.0f, k_fac_road_9, 2},
    {"grid_K", 5600.0f, -4100.0f, 8800.0f, -2300.0f, k_fac_road_10, 3},
    {"grid_L", 1200.0f, -4100.0f, 5600.0f, -2600.0f, k_fac_road_11, 2},
    {"grid_M", -1200.0f, -4100.0f, 1200.0f, -200.0f, k_fac_road_12, 2},
    {"grid_N", -3200.0f, -4100.0f, -1200.0f, -200.0f, k_fac_road_13, 3},
    {"grid_O", -6500.0f, -2600.0f, -5600.0f, -800.0f, k_fac_road_14, 4},
    {"grid_P", -8500.0f, -2600.0f, -6500.0f, -800.0f, k_fac_road_15, 4},
    {"grid_Q", -8500.0f, 900.0f, -6000.0f, 2600.0f, k_fac_road_16, 3},
};
// Background lists mix numbered pieces with extras such as bkg_sea and bkg_chimney, and one name
// can appear in many grids.
const char* const k_fac_bkg_0[] = {"bkg_1", "bkg_0", "bkg_2", "bkg_7", "bkg_chimney", nullptr};
const char* const k_fac_bkg_1[] = {"bkg_1", "bkg_0", "bkg_2", "bkg_chimney", "bkg_2a", "bkg_3a", nullptr};
const char* const k_fac_bkg_2[] = {"bkg_2", "bkg_3", "bkg_0", "bkg_sea", "bkg_chimney", "bkg_2a", "bkg_3a", "bkg_2_under", "bkg_2a_under", nullptr};
const char* const k_fac_bkg_3[] = {"bkg_1", "bkg_3", "bkg_4", "bkg_0", "bkg_sea", "bkg_chimney", "bkg_3a", nullptr};
const char* const k_fac_bkg_4[] = {"bkg_4", nullptr};
const char* const k_fac_bkg_5[] = {"bkg_4", "bkg_5", nullptr};
const char* const k_fac_bkg_6[] = {"bkg_5", nullptr};
const char* const k_fac_bkg_7[] = {"bkg_5", "bkg_6", "bkg_6_light", nullptr};
const char* const k_fac_bkg_8[] = {"bkg_5", "bkg_6", "bkg_6_light", "bkg_6_anime", nullptr};
const char* const k_fac_bkg_9[] = {"bkg_6", "bkg_6_light", "bkg_sea", "bkg_6_anime", "bkg_7_smoke", nullptr};
const char* const k_fac_bkg_10[] = {"bkg_6", "bkg_6_light", "bkg_7", "bkg_chimney", nullptr};
const char* const k_fac_bkg_11[] = {"bkg_7", "bkg_sea", "bkg_chimney", nullptr};
const char* const k_fac_bkg_12[] = {"bkg_7", "bkg_7_smoke", "bkg_7_anime", "bkg_sea", "bkg_chimney", nullptr};
const char* const k_fac_bkg_13[] = {"bkg_7", "bkg_7_smoke", "bkg_7_anime", "bkg_1", "bkg_0", "bkg_sea", "bkg_chimney", nullptr};
const char* const k_fac_bkg_14[] = {"bkg_1", "bkg_2", "bkg_0", "bkg_sea", "bkg_chimney", "bkg_2a", "bkg_2_under", "bkg_2a_under", "bkg_3a", nullptr};
const char* const k_fac_bkg_15[] = {"bkg_1", "bkg_2", "bkg_3", "bkg_0", "bkg_sea", "bkg_chimney", "bkg_2a", "bkg_2_under", "bkg_2a_under", "bkg_3a", nullptr};
const char* const k_fac_bkg_16[] = {"bkg_2a", "bkg_3", "bkg_0", "bkg_sea", "bkg_chimney", "bkg_3a", "bkg_2a_under", nullptr};
// Counts reach 11 for grid_P, whose list holds ten names.
const stAreaData k_fac_bkg[] = {
    {"grid_A", -5600.0f, -3900.0f, -3200.0f, -1300.0f, k_fac_bkg_0, 6},
    {"grid_B", -6500.0f, -3900.0f, -5600.0f, -2600.0f, k_fac_bkg_1, 7},
    {"grid_C", -8500.0f, -800.0f, -6000.0f, 900.0f, k_fac_bkg_2, 10},
    {"grid_D", -6000.0f, 1700.0f, -1100.0f, 2600.0f, k_fac_bkg_3, 8},
    {"grid_E", -1100.0f, 1700.0f, 2000.0f, 2600.0f, k_fac_bkg_4, 2},
    {"grid_F", 2000.0f, -900.0f, 4900.0f, 2600.0f, k_fac_bkg_5, 3},
    {"grid_G", 4000.0f, -2300.0f, 4900.0f, -900.0f, k_fac_bkg_6, 2},
    {"grid_H", 4900.0f, -2300.0f, 5900.0f, -400.0f, k_fac_bkg_7, 4},
    {"grid_I", 5900.0f, -1350.0f, 7200.0f, 1500.0f, k_fac_bkg_8, 5},
    {"grid_J", 7200.0f, -2300.0f, 10600.0f, 3000.0f, k_fac_bkg_9, 6},
    {"grid_K", 5600.0f, -4100.0f, 8800.0f, -2300.0f, k_fac_bkg_10, 5},
    {"grid_L", 1200.0f, -4100.0f, 5600.0f, -2600.0f, k_fac_bkg_11, 4},
    {"grid_M", -1200.0f, -4100.0f, 1200.0f, -200.0f, k_fac_bkg_12, 6},
    {"grid_N", -3200.0f, -4100.0f, -1200.0f, -200.0f, k_fac_bkg_13, 8},
    {"grid_O", -6500.0f, -2600.0f, -5600.0f, -800.0f, k_fac_bkg_14, 10},
    {"grid_P", -8500.0f, -2600.0f, -6500.0f, -800.0f, k_fac_bkg_15, 11},
    {"grid_Q", -8500.0f, 900.0f, -6000.0f, 2600.0f, k_fac_bkg_16, 8},
};
// The areas run from area_1 to area_9 along the grids, and grid_N pairs area_9 with area_1 to
// close the loop.
const char* const k_fac_ds_0[] = {"area_1", nullptr};
const char* const k_fac_ds_1[] = {"area_1", "area_2", "area_3", nullptr};
const char* const k_fac_ds_2[] = {"area_3", "area_4", nullptr};
const char* const k_fac_ds_3[] = {"area_4", "area_5", nullptr};
const char* const k_fac_ds_4[] = {"area_5", nullptr};
const char* const k_fac_ds_5[] = {"area_5", "area_6", nullptr};
const char* const k_fac_ds_6[] = {"area_6", nullptr};
const char* const k_fac_ds_7[] = {"area_6", nullptr};
const char* const k_fac_ds_8[] = {"area_6", "area_7", nullptr};
const char* const k_fac_ds_9[] = {"area_7", nullptr};
const char* const k_fac_ds_10[] = {"area_7", "area_8", nullptr};
const char* const k_fac_ds_11[] = {"area_8", "area_9", nullptr};
const char* const k_fac_ds_12[] = {"area_9", nullptr};
const char* const k_fac_ds_13[] = {"area_9", "area_1", nullptr};
const char* const k_fac_ds_14[] = {"area_1", "area_2", "area_3", nullptr};
const char* const k_fac_ds_15[] = {"area_1", "area_2", "area_3", nullptr};
const char* const k_fac_ds_16[] = {"area_3", "area_4", nullptr};
// Here grid_C runs in z from -800 to 2600, taller than the -800 to 900 in the sky, road and
// background tables, so it also covers grid_Q's rectangle. A camera at x -7000, z 1500 matches
// both grid_C and grid_Q in this table.
const stAreaData k_fac_ds[] = {
    {"grid_A", -5600.0f, -3900.0f, -3200.0f, -1300.0f, k_fac_ds_0, 2},
    {"grid_B", -6500.0f, -3900.0f, -5600.0f, -2600.0f, k_fac_ds_1, 4},
    {"grid_C", -8500.0f, -800.0f, -6000.0f, 2600.0f, k_fac_ds_2, 3},
    {"grid_D", -6000.0f, 1700.0f, -1100.0f, 2600.0f, k_fac_ds_3, 3},
    {"grid_E", -1100.0f, 1700.0f, 2000.0f, 2600.0f, k_fac_ds_4, 2},
    {"grid_F", 2000.0f, -900.0f, 4900.0f, 2600.0f, k_fac_ds_5, 3},
    {"grid_G", 4000.0f, -2300.0f, 4900.0f, -900.0f, k_fac_ds_6, 2},
    {"grid_H", 4900.0f, -2300.0f, 5900.0f, -400.0f, k_fac_ds_7, 2},
    {"grid_I", 5900.0f, -1350.0f, 7200.0f, 1500.0f, k_fac_ds_8, 3},
    {"grid_J", 7200.0f, -2300.0f, 10600.0f, 3000.0f, k_fac_ds_9, 2},
    {"grid_K", 5600.0f, -4100.0f, 8800.0f, -2300.0f, k_fac_ds_10, 3},
    {"grid_L", 1200.0f, -4100.0f, 5600.0f, -2600.0f, k_fac_ds_11, 3},
    {"grid_M", -1200.0f, -4100.0f, 1200.0f, -200.0f, k_fac_ds_12, 2},
    {"grid_N", -3200.0f, -4100.0f, -1200.0f, -200.0f, k_fac_ds_13, 3},
    {"grid_O", -6500.0f, -2600.0f, -5600.0f, -800.0f, k_fac_ds_14, 4},
    {"grid_P", -8500.0f, -2600.0f, -6500.0f, -800.0f, k_fac_ds_15, 4},
    {"grid_Q", -8500.0f, 900.0f, -6000.0f, 2600.0f, k_fac_ds_16, 3},
};

// Hide lists carry no null terminator, and LIST counts just the names, 11 here, unlike the area
// node lists whose counts include the terminator. Only the first stage entry uses an always-hidden
// list, and only for its background.
const char* const k_grd_hide_bkg[] = {"windmill",   "puropera10",  "puropera7",   "puropera11",
                                      "puropera12", "balloon_Q1",  "balloon_Q2",  "balloon_Q3",
                                      "polymsh1794", "polymsh1762", "polymsh1288"};
// Hidden only in mirror races, and only from the third stage entry's background.
const char* const k_ice_hide_mirror_bkg[] = {"bkg3_40", "area2_signboard"};
// The single node hidden from the fourth stage entry's sky in mirror races.
const char* const k_fac_hide_mirror_sky[] = {"null14"};

// Dividing the whole array's size by one element's size gives its length, so this works only on a
// true array in scope, never on a pointer. For an area table it yields the row count, 8 for
// k_grd_road. The macro expands to two initializers, the pointer and then the count.
#define AREA(t) t, static_cast<int>(sizeof(t) / sizeof(t[0]))
// Expands exactly as AREA does; for a hide list the result is the number of names. Both macros
// stay defined past the namespace's closing brace, because the preprocessor ignores namespaces.
#define LIST(t) t, static_cast<int>(sizeof(t) / sizeof(t[0]))

}  // namespace

// Initializers must follow stStageParam's field order: road, background, sky and drop shadow
// paths, then pointer-count pairs for the four area tables, the four always-hidden lists and the
// four mirror lists. A null pointer with count 0 fills each slot a stage lacks, such as the sky
// table of the first three entries. Any entries beyond these four are zero-initialised.
const stStageParam l_stage_params[nsKelmorGameDef::STAGE_ID_TERMINAL] = {
    {"data-kelmor/stage_1/grd_road.lno", "data-kelmor/stage_1/grd_bkg.lno", "data-kelmor/stage_1/grd_sky.lno",
     "data-kelmor/stage_1/grd_drop_shadow.lno",
     nullptr, 0, AREA(k_grd_road), AREA(k_grd_bkg), nullptr, 0,
     nullptr, 0, nullptr, 0, LIST(k_grd_hide_bkg), nullptr, 0,
     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"data-kelmor/stage_2/jun_road.lno", "data-kelmor/stage_2/jun_bkg.lno", "data-kelmor/stage_2/jun_sky.lno",
     "data-kelmor/stage_2/jun_drop_shadow.lno",
     nullptr, 0, AREA(k_jun_road), AREA(k_jun_bkg), AREA(k_jun_ds),
     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"data-kelmor/stage_3/ice_road.lno", "data-kelmor/stage_3/ice_bkg.lno", "data-kelmor/stage_3/ice_sky.lno",
     "data-kelmor/stage_3/ice_drop_shadow.lno",
     nullptr, 0, AREA(k_ice_road), AREA(k_ice_bkg), AREA(k_ice_ds),
     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     nullptr, 0, nullptr, 0, LIST(k_ice_hide_mirror_bkg), nullptr, 0},
    {"data-kelmor/stage_4/fac_road.lno", "data-kelmor/stage_4/fac_bkg.lno", "data-kelmor/stage_4/fac_sky.lno",
     "data-kelmor/stage_4/fac_drop_shadow.lno",
     AREA(k_fac_sky), AREA(k_fac_road), AREA(k_fac_bkg), AREA(k_fac_ds),
     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     LIST(k_fac_hide_mirror_sky), nullptr, 0, nullptr, 0, nullptr, 0},
};

// Copies one model kind's pointers and counts out of a stage entry; no names or tables are copied,
// so the result points into the same data as p.
stStageModelParam getStageModelParam(const stStageParam& p, emStageModel hmodel)
{
    switch (hmodel) {
    case STAGE_MODEL_SKY:
        return {p.m_sky, p.m_area_sky_data, p.m_area_sky_member, p.m_hide_node_list_sky, p.m_hide_node_list_sky_num,
                p.m_hide_node_list_mirror_sky, p.m_hide_node_list_mirror_sky_num};
    // The road's path is kept in m_ground_shadow_on.
    case STAGE_MODEL_ROAD:
        return {p.m_ground_shadow_on, p.m_area_road_data, p.m_area_road_member, p.m_hide_node_list_road,
                p.m_hide_node_list_road_num, p.m_hide_node_list_mirror_road, p.m_hide_node_list_mirror_road_num};
    // The background's path is kept in m_ground_shadow_off.
    case STAGE_MODEL_BKG:
        return {p.m_ground_shadow_off, p.m_area_bkg_data, p.m_area_bkg_member, p.m_hide_node_list_bkg,
                p.m_hide_node_list_bkg_num, p.m_hide_node_list_mirror_bkg, p.m_hide_node_list_mirror_bkg_num};
    case STAGE_MODEL_DROP_SHADOW:
    // Any other value, STAGE_MODEL_TERMINAL or an out-of-range one, falls through to the drop
    // shadow fields, so some model's data is always returned.
    default:
        return {p.m_stage_drop_shadow, p.m_area_ds_data, p.m_area_ds_member, p.m_hide_node_list_ds,
                p.m_hide_node_list_ds_num, p.m_hide_node_list_mirror_ds, p.m_hide_node_list_mirror_ds_num};
    }
}
