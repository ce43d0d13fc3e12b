/*
 * Creates the demo data tree on disk. writeDemoTree makes the two top folders, then calls each
 * format's writer in a fixed order and stops at the first that fails. Every writer reports through
 * the same error string. makeDirs and writeFile are the shared helpers that create parent folders
 * and write whole files in binary.
 */
#include "datawriter/demo_tree.h"

#include "datawriter/car_models.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_logs.h"
#include "datawriter/drive_models.h"
#include "datawriter/menu_data.h"
#include "datawriter/effect_models.h"
#include "datawriter/fgl_effect_models.h"
#include "datawriter/fragile_data.h"
#include "datawriter/kernel_nut.h"
#include "datawriter/navi_sprites.h"
#include "datawriter/post_shaders.h"
#include "datawriter/race_scripts.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/movie_writer.h"
#include "datawriter/sound_data.h"
#include "datawriter/sprite_set.h"
#include "datawriter/stage_models.h"
#include "datawriter/std_shader.h"
#include "datawriter/result_time.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace demodata {

bool makeDirs(const std::string& path, std::string* error)
{
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Builds each prefix in turn, so a/b/c makes a, a/b and a/b/c. A folder that already
            // exists is accepted, and the empty prefix before an absolute path's first slash is
            // skipped.
            if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                *error = part + ": " + std::strerror(errno);
                return false;
            }
        }
        if (i < path.size()) {
            part += path[i];
        }
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    // Copies the bytes into a string and hands it to the string overload.
    return writeFile(path, std::string(bytes.begin(), bytes.end()), error);
}

bool writeFile(const std::string& path, const std::string& bytes, std::string* error)
{
    size_t slash = path.rfind('/');
    // Parent folders come first. A path with no slash is written in the current folder.
    if (slash != std::string::npos && !makeDirs(path.substr(0, slash), error)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failed open, write or flush all report as cannot write.
    if (!out) {
        *error = path + ": cannot write";
        return false;
    }
    return true;
}

// The link's address-conflict checker of the working folder: on one
// development machine nothing else holds the cabinet's address.
static bool writeCheckIp(const std::string& dir, std::string* error)
{
    const std::string path = dir + "/check_ip.sh";
    if (!writeFile(path, std::string("#!/bin/sh\nexit 0\n"), error)) {
        return false;
    }
    // The script is made executable after writing so that it can be run.
    if (chmod(path.c_str(), 0755) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The && chain stops at the first failing step, leaving its message in *error and running no later
// writer.
bool writeDemoTree(const std::string& dir, std::string* error)
{
    // Each format's writer adds its files here, one line each.
    return makeDirs(dir + "/data-kelmor/config", error) && makeDirs(dir + "/data-global", error) &&
           writeKernelNut(dir, error) &&
           writeResultTimeNut(dir, error) &&
           writeCarTuneScripts(dir, error) &&
           writeRaceScripts(dir, error) &&
           writeShadowMapConf(dir, error) &&
           writeDriveLogs(dir, error) &&
           writeDriveModels(dir, error) &&
           writeRaceTextures(dir, error) &&
           writeStageModels(dir, error) &&
           writeFragileData(dir, error) &&
           writeSoundData(dir, error) &&
           writeSpriteSet(dir, error) &&
           writeNaviData(dir, error) &&
           writePostShaders(dir, error) &&
           writeStandardShader(dir, error) &&
           writeCarModels(dir, error) &&
           writeEffectModels(dir, error) &&
           writeFglEffectModels(dir, error) &&
           writeMenuData(dir, error) &&
           writeDemoMovie(dir, error) &&
           writeCheckIp(dir, error);
}

}  // namespace demodata
