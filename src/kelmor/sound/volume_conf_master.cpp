#include "kelmor/sound/volume_conf_master.h"

#include <sys/stat.h>

#include <cstdio>

#include "kernel/sq_object.h"

const char* const VolumeConfMasterFile = "data-kelmor/sound/volume_conf_master.nut";

namespace {

const char* const l_VolumeKey[VOLUME_CONF_NUM] = {
    "MASTER_VOLUME_SE", "MASTER_VOLUME_STREAM", "VOLUME_PLAYER_CAR", "VOLUME_OTHER_CAR", "VOLUME_GRD_ATTRIBUTE",
    "VOLUME_AMBIENT",   "VOLUME_ONE_SHOT",      "VOLUME_BGM",        "VOLUME_VOICE",
};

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
    clSQObject sq(VolumeConfMasterFile, 1024);
    if (sq.isError()) {
        std::fprintf(stderr, "%s: unreadable (see the script message above); every volume at 1.0\n",
                     VolumeConfMasterFile);
        return;
    }
    for (int i = 0; i < VOLUME_CONF_NUM; ++i) {
        const float v = sq.get<float>(l_VolumeKey[i]);
        hvolume[i] = v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
        if (hvolume[i] != v) {
            std::fprintf(stderr, "%s: %s %g is outside 0..1; %g is used\n", VolumeConfMasterFile, l_VolumeKey[i],
                         double(v), double(hvolume[i]));
        }
    }
}
