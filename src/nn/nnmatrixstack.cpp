/*
 * Keeps a matrix stack in a caller buffer of size matrices, moving StackIdx and pCurrent together;
 * setup and clear leave a unit matrix in slot 0, and a pop at slot 0 does nothing.
 */
#include "nn/nnmath.h"

void nnSetUpMatrixStack(NNS_MATRIXSTACK* mstk, void* buf, Uint32 size)
{
    mstk->nMtx = size;
    mstk->StackIdx = 0;
    mstk->pStackTop = static_cast<NNS_MATRIX*>(buf);
    mstk->pCurrent = mstk->pStackTop;
    nnMakeUnitMatrix(mstk->pCurrent);
}

void nnClearMatrixStack(NNS_MATRIXSTACK* mstk)
{
    mstk->StackIdx = 0;
    mstk->pCurrent = mstk->pStackTop;
    nnMakeUnitMatrix(mstk->pCurrent);
}

void nnPushMatrix(NNS_MATRIXSTACK* mstk, const NNS_MATRIX* mtx)
{
    // A full stack ignores the push without notice: with size 4, slots 0–3 allow three pushes and
    // drop a fourth.
    if (mstk->StackIdx + 1 >= mstk->nMtx) {
        return;
    }
    NNS_MATRIX* next = mstk->pCurrent + 1;
    nnCopyMatrix(next, mtx ? mtx : mstk->pCurrent);
    mstk->StackIdx++;
    mstk->pCurrent = next;
}

void nnPopMatrix(NNS_MATRIXSTACK* mstk)
{
    if (mstk->StackIdx == 0) {
        return;
    }
    mstk->StackIdx--;
    mstk->pCurrent--;
}

NNS_MATRIX* nnGetCurrentMatrix(NNS_MATRIXSTACK* mstk)
{
    return mstk->pCurrent;
}

void nnSetCurrentMatrix(NNS_MATRIXSTACK* mstk, const NNS_MATRIX* mtx)
{
    nnCopyMatrix(mstk->pCurrent, mtx);
}
