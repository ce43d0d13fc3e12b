/*
 * Builds view matrices for four camera kinds and a perspective matrix, choosing the kind from a
 * camera pointer's type tag. The three target kinds turn position minus target into a unit
 * inverse-look vector, derive right and up from it by cross products, and pass all three axes to
 * nnMakeVectorCameraViewMatrix. The rotation kind instead undoes the camera's Euler rotation and
 * then its position. Each builder writes only its output matrix, so the order of calls does not
 * matter.
 */
#include "nn/nncamera.h"

#include "nn/nnmath.h"

namespace {

// Subtracting from 0u wraps modulo 2^32, so no signed overflow can occur; 0 stays 0 and 1 becomes
// 0xFFFFFFFF.
Angle32 negate(Angle32 a)
{
    return Angle32(0u - Uint32(a));
}

// ilook = normalise(position - target)
void lookFrom(NNS_VECTOR* ilook, const NNS_VECTOR* pos, const NNS_VECTOR* target)
{
    nnSubtractVector(ilook, pos, target);
    nnNormalizeVector(ilook, ilook);
}

}  // namespace

Uint32 nnEstimateCameraBufferSize(NNF_CAMERATYPE type)
{
    // Every other value, including ones outside the enumeration, gets 56.
    return (type == NNE_CAMERATYPE_TARGET_ROLL || type == NNE_CAMERATYPE_ROTATION) ? 48 : 56;
}

// The axes are taken to be orthonormal, so placing them as the rotation part undoes the camera's
// orientation without a real inverse. Each translation entry is minus that axis's dot product with
// the position, which sends the camera position to the origin. For example, pos (0,0,5) with ilook
// (0,0,1) gives m[14] = -5, and pos then maps to z 0.
void nnMakeVectorCameraViewMatrix(NNS_MATRIX* mtx, const NNS_VECTOR* pos, const NNS_VECTOR* right,
                                  const NNS_VECTOR* up, const NNS_VECTOR* ilook)
{
    Float* m = mtx->M;
    m[0] = right->x;
    m[4] = right->y;
    m[8] = right->z;
    m[1] = up->x;
    m[5] = up->y;
    m[9] = up->z;
    m[2] = ilook->x;
    m[6] = ilook->y;
    m[10] = ilook->z;
    m[12] = -nnDotProductVector(right, pos);
    m[13] = -nnDotProductVector(up, pos);
    m[14] = -nnDotProductVector(ilook, pos);
    // With these entries zero and m[15] one, the matrix stays affine.
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void nnMakeTargetRollCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_ROLL* cam)
{
    NNS_VECTOR ilook, right, up;
    lookFrom(&ilook, &cam->Position, &cam->Target);
    // This is world Y crossed with ilook, so right stays horizontal. For example, ilook (0,0,1)
    // gives right (1,0,0). A camera looking straight up or down makes it zero.
    right = {ilook.z, 0.0f, -ilook.x};
    nnNormalizeVector(&right, &right);
    // ilook and right are unit length and perpendicular, so up comes out unit length without
    // normalising; ilook (0,0,1) and right (1,0,0) give up (0,1,0).
    nnCrossProductVector(&up, &ilook, &right);
    nnMakeVectorCameraViewMatrix(mtx, &cam->Position, &right, &up, &ilook);
    NNS_MATRIX roll;
    // The roll is built with the negated angle and composed with the finished view matrix, which
    // is both operand and destination.
    nnMakeRotateZMatrix(&roll, negate(cam->Roll));
    nnMultiplyMatrix(mtx, &roll, mtx);
}

void nnMakeTargetUpVectorCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_UPVECTOR* cam)
{
    NNS_VECTOR ilook, right, up;
    lookFrom(&ilook, &cam->Position, &cam->Target);
    // UpVector is only a hint: it need not be unit length or perpendicular to ilook, since the
    // cross product and the normalising remove both. If it is parallel to ilook, right comes out
    // zero.
    nnCrossProductVector(&right, &cam->UpVector, &ilook);
    nnNormalizeVector(&right, &right);
    nnCrossProductVector(&up, &ilook, &right);
    nnMakeVectorCameraViewMatrix(mtx, &cam->Position, &right, &up, &ilook);
}

void nnMakeTargetUpTargetCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_TARGET_UPTARGET* cam)
{
    NNS_VECTOR ilook, right, up, toUp;
    lookFrom(&ilook, &cam->Position, &cam->Target);
    // The direction from the position toward UpTarget serves as the up hint, in the same way as
    // UpVector in the previous builder.
    nnSubtractVector(&toUp, &cam->UpTarget, &cam->Position);
    nnCrossProductVector(&right, &toUp, &ilook);
    nnNormalizeVector(&right, &right);
    nnCrossProductVector(&up, &ilook, &right);
    nnMakeVectorCameraViewMatrix(mtx, &cam->Position, &right, &up, &ilook);
}

void nnMakeRotationCameraViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERA_ROTATION* cam)
{
    // The inverse of the camera's rotation: its factors reversed, angles negated.
    const Angle32 x = negate(cam->Rotation.x), y = negate(cam->Rotation.y), z = negate(cam->Rotation.z);
    // Each string lists, in order, which axis rotation is applied to the accumulated matrix, and
    // RotType indexes the list.
    static const char* const orders[6] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};
    nnMakeUnitMatrix(mtx);
    // A RotType outside 0..5 falls back to NNE_ROTATETYPE_XYZ rather than reading past the table.
    Sint32 type = cam->RotType >= 0 && cam->RotType < 6 ? cam->RotType : NNE_ROTATETYPE_XYZ;
    for (const char* f = orders[type]; *f; ++f) {
        if (*f == 'x') {
            nnRotateXMatrix(mtx, mtx, x);
        } else if (*f == 'y') {
            nnRotateYMatrix(mtx, mtx, y);
        } else {
            nnRotateZMatrix(mtx, mtx, z);
        }
    }
    // The translation comes last, by the negated position, completing the inverse of the camera's
    // placement.
    nnTranslateMatrix(mtx, mtx, -cam->Position.x, -cam->Position.y, -cam->Position.z);
}

void nnMakeCameraPointerViewMatrix(NNS_MATRIX* mtx, const NNS_CAMERAPTR* camptr)
{
    // An unknown type leaves mtx untouched.
    switch (camptr->fType) {
    case NNE_CAMERATYPE_TARGET_ROLL:
        nnMakeTargetRollCameraViewMatrix(mtx, static_cast<const NNS_CAMERA_TARGET_ROLL*>(camptr->pCamera));
        break;
    case NNE_CAMERATYPE_TARGET_UPVECTOR:
        nnMakeTargetUpVectorCameraViewMatrix(mtx, static_cast<const NNS_CAMERA_TARGET_UPVECTOR*>(camptr->pCamera));
        break;
    case NNE_CAMERATYPE_TARGET_UPTARGET:
        nnMakeTargetUpTargetCameraViewMatrix(mtx, static_cast<const NNS_CAMERA_TARGET_UPTARGET*>(camptr->pCamera));
        break;
    case NNE_CAMERATYPE_ROTATION:
        nnMakeRotationCameraViewMatrix(mtx, static_cast<const NNS_CAMERA_ROTATION*>(camptr->pCamera));
        break;
    default:
        break;
    }
}

void nnMakeCameraPointerPerspectiveMatrix(NNS_MATRIX44* dst, const NNS_CAMERAPTR* camptr)
{
    switch (camptr->fType) {
    case NNE_CAMERATYPE_TARGET_ROLL:
    case NNE_CAMERATYPE_TARGET_UPVECTOR:
    case NNE_CAMERATYPE_TARGET_UPTARGET:
    case NNE_CAMERATYPE_ROTATION: {
        // The four records share their first 32 bytes.
        const auto* c = static_cast<const NNS_CAMERA_TARGET_ROLL*>(camptr->pCamera);
        // A single call serves all four kinds because Fovy, Aspect, ZNear and ZFar are read
        // through the target-roll layout.
        nnMakePerspectiveMatrix(dst, c->Fovy, c->Aspect, c->ZNear, c->ZFar);
        break;
    }
    default:
        // Unknown types leave dst unchanged.
        break;
    }
}
