/*
 * Produces a script whose getParam fills the shadow light's position, target offset and colour for
 * a stage and shadow kind, and writes it to the config folder under dir.
 */
#include "datawriter/shadow_conf.h"

#include "datawriter/demo_tree.h"

namespace demodata {

std::string shadowMapConfNutText()
{
    // The globals are created with <- when the script loads, so getParam can set them with =,
    // which in Squirrel needs the slot to exist; kind 0 keeps the table position with an offset of
    // 2, and any other kind scales it by 4 with an offset of 60, so stage 1, kind 1 puts the light
    // at (-200, 320, 160).
    return "// Shadow light per stage (0 canyon, 1 jungle, 2 snow, 3 factory) and kind\n"
           "// (0 the cars' map, 1 the stage's map): where the light stands from its\n"
           "// target, how far ahead of the car the target lies, and the shadow colour.\n"
           "LIGTH_POS_X <- 0.0;\nLIGTH_POS_Y <- 0.0;\nLIGTH_POS_Z <- 0.0;\n"
           "TARGET_FRONT_OFFSET <- 0.0;\n"
           "COLOR_R <- 0.0;\nCOLOR_G <- 0.0;\nCOLOR_B <- 0.0;\n"
           "// A high sun for the canyon, a low one in the jungle, a grey sky on the snow,\n"
           "// hall lamps straight above the factory floor.\n"
           "function getParam(stage, kind)\n"
           "{\n"
           "    local light = [[30.0, 120.0, 20.0], [-50.0, 80.0, 40.0], [20.0, 150.0, -10.0], [0.0, 200.0, 0.0]];\n"
           "    local shade = [[0.45, 0.35, 0.3], [0.25, 0.35, 0.25], [0.55, 0.6, 0.7], [0.3, 0.3, 0.35]];\n"
           "    local l = light[stage];\n"
           "    local c = shade[stage];\n"
           "    // The stage map looks over a wider area from further away.\n"
           "    local far = kind == 0 ? 1.0 : 4.0;\n"
           "    LIGTH_POS_X = l[0] * far;\n"
           "    LIGTH_POS_Y = l[1] * far;\n"
           "    LIGTH_POS_Z = l[2] * far;\n"
           "    TARGET_FRONT_OFFSET = kind == 0 ? 2.0 : 60.0;\n"
           "    COLOR_R = c[0];\n"
           "    COLOR_G = c[1];\n"
           "    COLOR_B = c[2];\n"
           "}\n";
}

bool writeShadowMapConf(const std::string& dir, std::string* error)
{
    return writeFile(dir + "/data-kelmor/config/shadow_map_conf.nut", shadowMapConfNutText(), error);
}

}  // namespace demodata
