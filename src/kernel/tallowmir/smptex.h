#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "nn/nnobject.h"

// Model data files and DDS textures: reading with path prefixes, and turning
// DDS images into GL textures. All on the GL thread.

typedef Uint32 smpTexId;
constexpr smpTexId SMP_TEX_ID_NONE = 0;

typedef smpTexId (*smpTexLoadFileCallBack)(const char* filename);
typedef void (*smpTexLoadFileAfterCallBack)(const char* filename, int index, int texName);

struct SMPTEX_REPLACE {
    const char* def;
    const char* rep;
};

struct SMPTEX_EXT2 {
    const char* def;
    const char* base;
    const char* sub;
};

struct SMPTEX_EXT4 {
    const char* def;
    const char* base;
    const char* sub1;
    const char* sub2;
    const char* sub3;
};

// Prefixes: a full path (prefix + name) must stay below 260 characters, else
// the read fails.
void smpBinSetFilePath(const char* sPath);
void smpTexSetFilePath(const char* sPath);
const char* smpTexSetFilePath();
const char* smpBinGetFilePath();

// Size of data prefix + sFile on disk, 0 when it does not exist.
Uint32 smpBinGetFileSize(const char* sFile);
// Reads data prefix + sFile whole into pBuf of `capacity` bytes; the number of
// bytes, or -1 (also when the file does not fit).
Sint32 smpBinReadFile(const char* sFile, void* pBuf, Uint32 capacity);

// The whole file at pFilePath (no prefix) in a new array (delete[]), or null.
void* smpTexLoadFile(const char* pFilePath, int* hfilesize);
// hfailed, when given, receives the names of the files that did not load.
Sint32 smpTexLoadFile(NNS_TEXLIST* pTexList, NNS_TEXFILELIST* pFileList,
                      std::vector<std::string>* hfailed = nullptr);
Sint32 smpTexLoadFileOne(NNS_TEXINFO* pTexInfo, NNS_TEXFILE* pTexFile);

// A DDS image of `size` bytes into the bound GL_TEXTURE_2D; 1, or -1 for a
// damaged image, a format it does not take or a level GL refused (reported
// on stderr with `name`, the file the image came from).
Sint32 smpTexLoadDDSTexImage2D(const void* ddsimg, Uint32 size, const char* name = nullptr);
Sint32 smpTexLoadDDSTexSubImage2D(const void* ddsimg, Uint32 size, GLint xoffset, GLint yoffset,
                                  const char* name = nullptr);

// Checks a DDS image without GL: the number of levels an upload would take,
// or -1 for a damaged image or a format it does not take.
Sint32 smpTexCheckDDS(const void* ddsimg, Uint32 size);

Sint32 smpTexRelease(NNS_TEXLIST* pTexList);

smpTexLoadFileCallBack smpTexSetLoadFileCallBack(smpTexLoadFileCallBack pFunc);
smpTexLoadFileAfterCallBack smpTexSetLoadFileAfterCallBack(smpTexLoadFileAfterCallBack pFunc);
const SMPTEX_REPLACE* smpTexSetReplaceList(const SMPTEX_REPLACE* pTexReplaceList);
const SMPTEX_EXT2* smpTexSetExt2List(const SMPTEX_EXT2* pTexExtList);
const SMPTEX_EXT4* smpTexSetExt4List(const SMPTEX_EXT4* pTexExtList);
int smpTexMaxMipmapLevelSet(int level);
void setMipmapBiasFloat(float fBias);
float getMipmapBiasFloat();

// GL filter of a texture-file filter code.
GLenum smpTexMinFilter(Uint32 code);
GLenum smpTexMagFilter(Uint32 code);
