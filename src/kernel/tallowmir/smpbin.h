#pragma once

#include <string>

#include "nn/nnobject.h"

// Set-up of model container images (models, node names, motions, cameras,
// lights, morphs). The image is read whole into a caller's buffer of `size`
// bytes. Set-up checks every header, offset, count, pointer-table entry and
// index against the buffer, then hands out records with native pointers:
// plain records and data arrays are used in place in the buffer, records
// with pointer fields are built beside it. The buffer must outlive the
// records and must not move; smpBinReleaseSetUp(buf) frees what set-up built
// for it (call it before freeing the buffer). A damaged image is refused with
// a message naming `name` (the file) and what is wrong: nothing is found, and
// nothing outside the buffer is touched. The image itself is not changed, so a
// second set-up of one buffer rebuilds the records (earlier ones die with it).

void smpBinSetUpObject(NNS_OBJECT** pObj, NNS_TEXFILELIST** pTexFileList, void* buf, Uint32 size,
                       const char* name = nullptr);
void smpBinSetUpNodeNameList(NNS_NODENAMELIST** pList, void* buf, Uint32 size,
                             const char* name = nullptr);
void smpBinSetUpMaterialMotion(NNS_MOTION** pMotion, void* buf, Uint32 size,
                               const char* name = nullptr);
void smpBinSetUpMotion(NNS_MOTION** pMotion, void* buf, Uint32 size, const char* name = nullptr);
void smpBinSetUpMorphTargetList(NNS_MORPHTARGETLIST** pList, void* buf, Uint32 size,
                                const char* name = nullptr);
void smpBinSetUpMorphMotion(NNS_MOTION** pMotion, void* buf, Uint32 size,
                            const char* name = nullptr);
void smpBinSetUpCameraPtr(NNS_CAMERAPTR** pCamera, void* buf, Uint32 size,
                          const char* name = nullptr);
void smpBinSetUpCameraMotion(NNS_CAMERAPTR** pCamera, NNS_MOTION** pMotion, void* buf, Uint32 size,
                             const char* name = nullptr);
void smpBinSetUpLightPtr(NNS_LIGHTPTR** pLight, void* buf, Uint32 size, const char* name = nullptr);
void smpBinSetUpLightMotion(NNS_LIGHTPTR** pLight, NNS_MOTION** pMotion, void* buf, Uint32 size,
                            const char* name = nullptr);

// OfsNOF0 - OfsData of the header; 0 for a buffer that is not an image.
Uint32 smpBinGetBinaryDataSize(const void* buf, Uint32 size);

// Frees the records set-up built for buf (nothing when there are none).
void smpBinReleaseSetUp(const void* buf);

// The message of the last refused image on this thread (empty when none).
const std::string& smpBinLastError();
