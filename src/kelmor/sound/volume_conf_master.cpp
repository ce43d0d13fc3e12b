#include "kelmor/sound/volume_conf_master.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/log_text.h"
#include "kernel/said_once.h"
#include "kernel/sq_object.h"

const char* const VolumeConfMasterFile = "data-kelmor/sound/volume_conf_master.nut";

namespace {

// Enough for the file, the line and the engine's message.
const size_t SCRIPT_ERROR_MAX = 200;

const char* const l_VolumeKey[VOLUME_CONF_NUM] = {
    "MASTER_VOLUME_SE", "MASTER_VOLUME_STREAM", "VOLUME_PLAYER_CAR", "VOLUME_OTHER_CAR", "VOLUME_GRD_ATTRIBUTE",
    "VOLUME_AMBIENT",   "VOLUME_ONE_SHOT",      "VOLUME_BGM",        "VOLUME_VOICE",
};

// Every screen reads the script: a fault in it is said once, not per screen,
// and again only when the file has changed.
clSaidOnce l_said(INT64_MAX / 2);

void say(const struct stat& hst, const std::string& hmessage)
{
    const std::string version = " " + std::to_string(hst.st_ino) + " " + std::to_string(hst.st_size) + " " +
                                std::to_string(hst.st_mtim.tv_sec) + "." + std::to_string(hst.st_mtim.tv_nsec);
    if (l_said.firstFile(std::string(VolumeConfMasterFile) + version + hmessage)) {
        std::fprintf(stderr, "%s%s\n", VolumeConfMasterFile, hmessage.c_str());
    }
}

}  // namespace

void loadVolumeConfMaster(float hvolume[VOLUME_CONF_NUM])
{
    for (int i = 0; i < VOLUME_CONF_NUM; ++i) {
        hvolume[i] = 1.0f;
    }
    struct stat st;
    if (stat(VolumeConfMasterFile, &st) != 0) {
        return;
    }
    // The script engine's own line names where the script fails; it is said
    // with ours, once per version of the file, not at every read.
    clSQObject sq(VolumeConfMasterFile, 1024, clSQObject::QUIET);
    if (sq.isError()) {
        say(st, ": unreadable (" + LogText(std::string(sq.errorText()), SCRIPT_ERROR_MAX) + "); every volume at 1.0");
        return;
    }
    float read[VOLUME_CONF_NUM];
    bool found[VOLUME_CONF_NUM];
    std::string missing;
    int set = 0;
    for (int i = 0; i < VOLUME_CONF_NUM; ++i) {
        found[i] = sq.findFloat(l_VolumeKey[i], &read[i]);
        if (found[i]) {
            ++set;
        } else {
            missing += std::string(missing.empty() ? "" : ", ") + l_VolumeKey[i];
        }
    }
    // An empty script, or one whose keys are all misspelled, would silence
    // the whole cabinet: it counts as no script.
    if (set == 0) {
        say(st, ": sets none of the volume keys; every volume at 1.0");
        return;
    }
    if (!missing.empty()) {
        say(st, ": " + missing + (set == VOLUME_CONF_NUM - 1 ? " is" : " are") + " missing or not a number; 0 is used");
    }
    for (int i = 0; i < VOLUME_CONF_NUM; ++i) {
        const float v = read[i];
        hvolume[i] = v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
        if (found[i] && hvolume[i] != v) {
            char text[160];
            std::snprintf(text, sizeof text, ": %s %g is outside 0..1; %g is used", l_VolumeKey[i], double(v),
                          double(hvolume[i]));
            say(st, text);
        }
    }
}
