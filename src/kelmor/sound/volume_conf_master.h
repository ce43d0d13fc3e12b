#pragma once

// The sound's master and category volumes, read from
// "data-kelmor/sound/volume_conf_master.nut" by the race and every screen
// that plays sound, in the order of its keys.
enum emVolumeConf {
    VOLUME_CONF_SE = 0,      // MASTER_VOLUME_SE
    VOLUME_CONF_STREAM,      // MASTER_VOLUME_STREAM
    VOLUME_CONF_PLAYER_CAR,  // VOLUME_PLAYER_CAR
    VOLUME_CONF_OTHER_CAR,   // VOLUME_OTHER_CAR
    VOLUME_CONF_GRD,         // VOLUME_GRD_ATTRIBUTE
    VOLUME_CONF_AMBIENT,     // VOLUME_AMBIENT
    VOLUME_CONF_ONE_SHOT,    // VOLUME_ONE_SHOT
    VOLUME_CONF_BGM,         // VOLUME_BGM
    VOLUME_CONF_VOICE,       // VOLUME_VOICE
    VOLUME_CONF_NUM,
};

extern const char* const VolumeConfMasterFile;

// Without the file every volume is 1.0. A script that does not run, or one
// that sets none of the keys, counts as missing, said once with the file's
// name (the script's own message gives the line): one typo must not silence
// the cabinet. A missing or wrong-typed key among others reads 0; it is said
// with its key, and a value outside 0..1 is held to it and said with its key.
void loadVolumeConfMaster(float hvolume[VOLUME_CONF_NUM]);
