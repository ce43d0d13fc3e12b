/*
 * Declares the engine's math: trig and root helpers, affine matrix builders and operators, a
 * matrix stack over caller storage, quaternion routines and two vector forms. As the matrix files
 * use it, an NNS_MATRIX is column-major, with element (row r, column c) at M[4c + r], the
 * translation in M[12..14], and the bottom row M[3], M[7], M[11], M[15] meant to be 0, 0, 0, 1.
 * The two-argument operators multiply on the right, dst = src × op, so op acts on a vector before
 * src does. The NNS_MATRIX44 routines put their operator on the left instead.
 */
#pragma once

#include "nn/nntypes.h"

// Angles and roots.
Float nnSin(Angle32 ang);
Float nnCos(Angle32 ang);
void nnSinCos(Angle32 ang, Float* s, Float* c);
Float nnSqrt(Float n);
Float nnInvertSqrt(Float n);

// Matrix builders.
void nnMakeUnitMatrix(NNS_MATRIX* dst);
void nnMakeScaleMatrix(NNS_MATRIX* dst, Float x, Float y, Float z);
void nnMakeTranslateMatrix(NNS_MATRIX* dst, Float x, Float y, Float z);
void nnMakeRotateXMatrix(NNS_MATRIX* dst, Angle32 ax);
void nnMakeRotateYMatrix(NNS_MATRIX* dst, Angle32 ay);
void nnMakeRotateZMatrix(NNS_MATRIX* dst, Angle32 az);
void nnMakeRotateXMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c);
void nnMakeRotateYMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c);
void nnMakeRotateZMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c);
void nnMakeRotateXYZMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void nnMakeRotateXZYMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void nnMakeRotateZXYMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void nnMakeRotateAxisMatrix(NNS_MATRIX* dst, Float vx, Float vy, Float vz, Angle32 ang);
void nnMakeQuaternionMatrix(NNS_MATRIX* dst, const NNS_QUATERNION* quat);
void nnMakeOrthoMatrix(NNS_MATRIX44* mtx, Float left, Float right, Float bottom, Float top,
                       Float znear, Float zfar);
void nnMakePerspectiveMatrix(NNS_MATRIX44* mtx, Angle32 fovy, Float aspect, Float znear,
                             Float zfar);

// Operators on an existing matrix; dst may be src.
void nnRotateXMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax);
void nnRotateYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ay);
void nnRotateZMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 az);
// s and c are used as given, with no nnSinCos call, so a pair that is not the sine and cosine of
// one angle also scales the two mixed columns. With s = 1 and c = 0, the X form moves column 2
// into column 1 and minus column 1 into column 2.
void nnRotateXMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c);
void nnRotateYMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c);
void nnRotateZMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c);
// Runs Z, then Y, then X as single-axis steps, so dst = src × Rz × Ry × Rx and a vector is turned
// about X first; a zero angle skips its step.
void nnRotateXYZMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
// dst = src × Ry × Rz × Rx.
void nnRotateXZYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
// dst = src × Ry × Rx × Rz, so Z turns a vector first and Y last.
void nnRotateZXYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
// Builds the factor with nnMakeRotateAxisMatrix and post-multiplies through nnMultiplyMatrix, so
// dst may be src.
void nnRotateAxisMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float vx, Float vy, Float vz,
                        Angle32 ang);
// Same route as the axis form, with nnMakeQuaternionMatrix building the factor.
void nnQuaternionMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, const NNS_QUATERNION* quat);
void nnScaleMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float x, Float y, Float z);
void nnTranslateMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float x, Float y, Float z);
// Both inputs are taken as affine: their bottom rows are never read, the result's bottom row is
// written as 0, 0, 0, 1, and dst may be either input.
void nnMultiplyMatrix(NNS_MATRIX* dst, const NNS_MATRIX* mtx1, const NNS_MATRIX* mtx2);
// Fails only on an exactly zero 3×3 determinant, and then leaves all sixteen entries of dst zero,
// M[15] included; a tiny nonzero determinant still inverts.
NNE_BOOL nnInvertMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src);
// Uses the transpose of the 3×3 part with no check, so the result is the inverse only when that
// part is orthonormal.
void nnInvertOrthoMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src);
// Only the 3×3 part comes from src; column 3 and row 3 come from nnMakeUnitMatrix, so src's
// translation is not carried over.
void nnTransposeMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src);
// Copies all sixteen floats with memmove, so dst and src may be the same or overlap.
void nnCopyMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src);
void nnCopyVectorMatrixTranslation(NNS_MATRIX* mtx, const NNS_VECTOR* vec);
void nnCopyVectorFastMatrixTranslation(NNS_MATRIX* mtx, const NNS_VECTORFAST* vec);
void nnCopyMatrixTranslationVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx);
void nnCopyMatrixTranslationVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx);
// dst = projmtx × src, reading from projmtx only M[0], M[5], M[10], M[11] and the last column;
// every other entry of projmtx is treated as zero.
void nnMultiplyProjectionMatrix(NNS_MATRIX44* dst, const NNS_MATRIX44* projmtx,
                                const NNS_MATRIX* src);
// dst = T × src: each column gains (x, y, z) times that column's own w.
void nnMultiplyTranslationMatrix44(NNS_MATRIX44* dst, Float x, Float y, Float z,
                                   const NNS_MATRIX44* src);
// dst = S × src: rows 0–2 are scaled by x, y, z and row 3 is copied.
void nnMultiplyScalingMatrix44(NNS_MATRIX44* dst, Float x, Float y, Float z,
                               const NNS_MATRIX44* src);

// Matrix stack over a caller's buffer.
void nnSetUpMatrixStack(NNS_MATRIXSTACK* mstk, void* buf, Uint32 size);
void nnClearMatrixStack(NNS_MATRIXSTACK* mstk);
// mtx may be null, which pushes a copy of the current matrix.
void nnPushMatrix(NNS_MATRIXSTACK* mstk, const NNS_MATRIX* mtx);
void nnPopMatrix(NNS_MATRIXSTACK* mstk);
// Points into the caller's buffer, not a copy; nnSetCurrentMatrix overwrites that slot, and after
// a pop so does the next push.
NNS_MATRIX* nnGetCurrentMatrix(NNS_MATRIXSTACK* mstk);
void nnSetCurrentMatrix(NNS_MATRIXSTACK* mstk, const NNS_MATRIX* mtx);

// Quaternions.
void nnMakeUnitQuaternion(NNS_QUATERNION* dst);
void nnCopyQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src);
void nnMultiplyQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                          const NNS_QUATERNION* quat2);
NNE_BOOL nnInvertQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src);
NNE_BOOL nnNormalizeQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src);
void nnMakeRotateXYZQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);
void nnMakeRotateXZYQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);
void nnMakeRotateZXYQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);
void nnMakeRotateAxisQuaternion(NNS_QUATERNION* dst, Float vx, Float vy, Float vz, Angle32 ang);
void nnMakeRotateMatrixQuaternion(NNS_QUATERNION* dst, const NNS_MATRIX* mtx);
void nnExpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src);
void nnLogQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src);
void nnSlerpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                       const NNS_QUATERNION* quat2, Float t);
void nnSlerpNoInvQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* q1,
                            const NNS_QUATERNION* q2, Float t);
void nnSquadQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                       const NNS_QUATERNION* quata, const NNS_QUATERNION* quatb,
                       const NNS_QUATERNION* quat2, Float t);
void nnSplineQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quatprev,
                        const NNS_QUATERNION* quat, const NNS_QUATERNION* quatnext);
void nnLerpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                      const NNS_QUATERNION* quat2, Float t);

// Vectors; the Fast forms touch x, y, z only (nnCopyVectorFast copies w too).
void nnAddVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
void nnSubtractVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
void nnScaleVector(NNS_VECTOR* dst, const NNS_VECTOR* src, Float scale);
void nnScaleAddVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2, Float scale);
void nnCrossProductVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
Float nnDotProductVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
Float nnLengthSqVector(const NNS_VECTOR* vec);
Float nnLengthVector(const NNS_VECTOR* vec);
Float nnDistanceSqVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
Float nnDistanceVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2);
NNE_BOOL nnNormalizeVector(NNS_VECTOR* dst, const NNS_VECTOR* src);
void nnTransformVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx, const NNS_VECTOR* src);
void nnTransformNormalVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx, const NNS_VECTOR* src);
void nnCopyVector(NNS_VECTOR* dst, const NNS_VECTOR* src);

void nnAddVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2);
void nnSubtractVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1,
                          const NNS_VECTORFAST* vec2);
void nnScaleVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src, Float scale);
void nnScaleAddVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1,
                          const NNS_VECTORFAST* vec2, Float scale);
void nnCrossProductVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1,
                              const NNS_VECTORFAST* vec2);
Float nnDotProductVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2);
Float nnLengthSqVectorFast(const NNS_VECTORFAST* vec);
Float nnLengthVectorFast(const NNS_VECTORFAST* vec);
Float nnDistanceSqVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2);
Float nnDistanceVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2);
NNE_BOOL nnNormalizeVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src);
void nnTransformVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx, const NNS_VECTORFAST* src);
void nnTransformNormalVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx,
                                 const NNS_VECTORFAST* src);
void nnCopyVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src);
void nnSetUpVectorFast(NNS_VECTORFAST* dst, Float x, Float y, Float z);

// In-place operators of the node walks: mtx = mtx x operator, touching only
// what the operator changes.
void nnTranslateMatrixFast(NNS_MATRIX* mtx, Float x, Float y, Float z);
// Leaves row 3 and the translation alone, whereas nnScaleMatrix rewrites row 3.
void nnScaleMatrixFast(NNS_MATRIX* mtx, Float x, Float y, Float z);
// Gives the same result as the two-argument form with dst = src.
void nnRotateXYZMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az);
void nnRotateXZYMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az);
void nnRotateZXYMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az);
void nnRotateXMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c);
void nnRotateYMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c);
void nnRotateZMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c);
// clm must be 0–3 to stay inside M; rows 0–2 of that column are scaled and row 3 is not.
void nnNormalizeColumn(NNS_MATRIX* mtx, Sint32 clm);
// Copies the upper-left 3×3 only; dst keeps its translation and row 3.
void nnCopyMatrix33(NNS_MATRIX* dst, const NNS_MATRIX* src);
