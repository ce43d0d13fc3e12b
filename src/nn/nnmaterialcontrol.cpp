/*
 * Initial shadow-map controls and dual-paraboloid rotation, each starting as an identity matrix.
 */
#include "nn/nnmaterial.h"

NNS_MATCTRL_SHADOWMAP nngMatCtrlShadowMap[2] = {
    {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, 0, 0, 0},
    {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, 0, 0, 0},
};
Float nngDualParaboloidMatrix33[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
