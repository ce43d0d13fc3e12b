/*
 * Looks up node names and indices in a node name list, using binary search on whichever key the
 * list is sorted by and a linear scan on the other key. It also stores the node user-motion
 * callback and trigger time in module variables.
 */
#include <cstring>

#include "nn/nnnode.h"

const char* nnGetNodeName(const NNS_NODENAMELIST* pNodeNameList, Sint32 NodeIndex)
{
    const NNS_NODENAME* e = pNodeNameList->pNodeNameList;
    Sint32 n = pNodeNameList->nNode;
    // An index-sorted list is ascending by iNode, so a binary search applies. For example, with
    // iNode values 1, 3, 7, 9, 12 and NodeIndex 7, the first probe at mid 2 hits.
    if (pNodeNameList->SortType == NNE_NODENAME_SORTTYPE_INDEX) {
        Sint32 lo = 0;
        Sint32 hi = n - 1;
        while (lo <= hi) {
            // Computing mid as lo plus half the span keeps lo + hi from overflowing on large
            // counts.
            Sint32 mid = lo + (hi - lo) / 2;
            if (e[mid].iNode == NodeIndex) {
                return e[mid].Name;
            }
            if (e[mid].iNode < NodeIndex) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return nullptr;
    }
    // A name-sorted list has no order by iNode, so every entry is scanned. Any other SortType
    // falls through to nullptr.
    if (pNodeNameList->SortType == NNE_NODENAME_SORTTYPE_NAME) {
        for (Sint32 i = 0; i < n; ++i) {
            if (e[i].iNode == NodeIndex) {
                return e[i].Name;
            }
        }
    }
    return nullptr;
}

Sint32 nnGetNodeIndex(const NNS_NODENAMELIST* pNodeNameList, const char* NodeName)
{
    const NNS_NODENAME* e = pNodeNameList->pNodeNameList;
    Sint32 n = pNodeNameList->nNode;
    if (pNodeNameList->SortType == NNE_NODENAME_SORTTYPE_INDEX) {
        // An index-sorted list has no name order, so this is a linear strcmp scan. Every Name must
        // be a NUL-terminated string.
        for (Sint32 i = 0; i < n; ++i) {
            if (std::strcmp(e[i].Name, NodeName) == 0) {
                return e[i].iNode;
            }
        }
        return -1;
    }
    if (pNodeNameList->SortType == NNE_NODENAME_SORTTYPE_NAME) {
        // A name-sorted list is ascending in strcmp order, so the search halves on the sign of the
        // comparison. An unknown SortType, like a miss, returns -1.
        Sint32 lo = 0;
        Sint32 hi = n - 1;
        while (lo <= hi) {
            Sint32 mid = lo + (hi - lo) / 2;
            int c = std::strcmp(e[mid].Name, NodeName);
            if (c == 0) {
                return e[mid].iNode;
            }
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    return -1;
}

void nnSetNodeUserMotionCallback(NNS_NODEUSRMOT_CALLBACK_FUNC func)
{
    // Stored in a module variable, so the callback stays in effect for every later walk until it
    // is replaced.
    nngNodeUserMotionCallbackFunc = func;
}

NNS_NODEUSRMOT_CALLBACK_FUNC nnGetNodeUserMotionCallback()
{
    return nngNodeUserMotionCallbackFunc;
}

void nnSetNodeUserMotionTriggerTime(Float t)
{
    nngNodeUserMotionTriggerTime = t;
}
