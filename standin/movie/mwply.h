#pragma once

// The movie calls of the cabinet's middleware. On a development machine our
// own player stands behind them: FFmpeg demuxes the MPEG program stream and
// decodes its MPEG-1 or MPEG-2 video; the sound track is never played (the
// game mutes it and plays its own music).

typedef struct MwplyTag* MWPLY;

// A player's status.
const long MWE_PLY_STAT_STOP = 0;
const long MWE_PLY_STAT_PREP = 1;
const long MWE_PLY_STAT_PLAYING = 2;
const long MWE_PLY_STAT_PLAYEND = 3;
const long MWE_PLY_STAT_ERROR = 4;

// Output levels in tenths of a decibel: 0 full, -960 silent.
const int MWPLY_OUTVOL_SILENT = -960;

struct MwsfdInitPrm {
    float vhz;  // the display's refresh: one clock step a frame
    int disp_cycle;
    int disp_latency;
    int dec_svr;
    int rsv[4];
};

struct MwsfdCrePrm {
    int ftype;  // 1: a program stream file
    int max_bps;
    int max_width;
    int max_height;
    int nfrm_pool_wk;
    int max_stm;
    void* work;
    int wksize;
    int compo_mode;
    int buffmt;
    int rsv[4];
};

// The frame a player hands out: bufadr is null when no new picture is due.
struct MwsfdFrmObj {
    void* bufadr;
    int width;
    int height;
    int fno;  // pictures decoded before this one
};

void mwPlyInitSfdFx(MwsfdInitPrm* iprm);
void mwPlyFinishSfdFx();
int mwPlyCalcWorkCprmSfd(MwsfdCrePrm* cprm);
// Null when the parameters or the work area do not fit.
MWPLY mwPlyCreateSofdec(MwsfdCrePrm* cprm);
void mwPlyDestroy(MWPLY ply);
// With automatic time off the clock moves one display frame per
// mwPlyUpdateTime.
void mwPlySetUpdateTimeAuto(MWPLY ply, int sw);
void mwPlyStartFname(MWPLY ply, const char* fname);
long mwPlyGetStat(MWPLY ply);
void mwPlyUpdateTime(MWPLY ply);
void mwPlyGetCurFrm(MWPLY ply, MwsfdFrmObj* frm);
void mwPlyRelCurFrm(MWPLY ply);
// The converter's output: rows of pitch bytes, height rows, top first.
void mwPlyFxSetOutBufPitchHeight(MWPLY ply, int pitch, int height);
// The frame's picture scaled to fill the output, four bytes a pixel in the
// order B, G, R, A.
void mwPlyFxCnvFrmARGB8888(MWPLY ply, MwsfdFrmObj* frm, void* buf);
void mwPlySetOutVol(MWPLY ply, int vol);
int mwPlyGetOutVol(MWPLY ply);
