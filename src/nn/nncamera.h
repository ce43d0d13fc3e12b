/*
 * Declares the camera helpers: the buffer size per camera kind, view and perspective matrices
 * chosen from a camera pointer's type, the view builder for each camera kind, and the axis-based
 * builder they share.
 */
#pragma once

#include "nn/nnobject.h"

Uint32 nnEstimateCameraBufferSize(NNF_CAMERATYPE type);
void nnMakeCameraPointerViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERAPTR* camptr);
void nnMakeCameraPointerPerspectiveMatrix(NNS_MATRIX44* dst, const NNS_CAMERAPTR* camptr);
void nnMakeTargetRollCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_ROLL* cam);
void nnMakeTargetUpVectorCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_UPVECTOR* cam);
void nnMakeTargetUpTargetCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_UPTARGET* cam);
void nnMakeRotationCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_ROTATION* cam);
void nnMakeVectorCameraViewMatrix(NNS_MATRIX* mtx, const NNS_VECTOR* pos, const NNS_VECTOR* right,
                                  const NNS_VECTOR* up, const NNS_VECTOR* ilook);
