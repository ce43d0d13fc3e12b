#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/game_def-kelmor.h"

// The sorted lists of one ranking, one per stage: rank size ranked entries,
// best first, and a spare after them that takes a new candidate. Traits
// give the row type, the reading of a stored row, the order and the key.
template <class Traits>
class teRankGradeList {
public:
    typedef typename Traits::Param Param;

    explicit teRankGradeList(int hnum)
    {
        for (int s = 0; s < nsKelmorGameDef::STAGE_ID_TERMINAL; ++s) {
            for (int i = 0; i <= hnum; ++i) {
                m_rank[s].push_back(std::make_unique<Param>(Traits::stored(s, i % hnum)));
            }
        }
    }

    // The instance of a grade singleton with hnum ranks, made once; a rank
    // size outside 1 to 20 or a missing ranking memory is refused.
    template <class Grade>
    static bool createOnce(Grade*& hinstance, int hnum, bool hmemory, const char* hwhat)
    {
        if (hinstance != nullptr) return true;
        if (hnum < 1 || hnum > 20 || !hmemory) {
            std::fprintf(stderr, "ranking: %s lists of %d ranks refused\n", hwhat, hnum);
            return false;
        }
        hinstance = new Grade(hnum);
        return true;
    }

    // The place 1 to list size a new result takes: after every entry it
    // only ties. 0 when it gets ahead of none.
    int GetEntryRank(int hkey, nsKelmorGameDef::emStageId hstage) const
    {
        if (!valid(hstage)) return 0;
        const auto& list = m_rank[hstage];
        for (size_t i = 0; i < list.size(); ++i) {
            if (Traits::beats(hkey, *list[i])) return int(i) + 1;
        }
        return 0;
    }

    // Orders the ranked entries, then lets the spare in at the place
    // GetEntryRank announced for it; the row that drops out becomes the spare.
    void Sort(nsKelmorGameDef::emStageId hstage)
    {
        if (!valid(hstage)) return;
        auto& list = m_rank[hstage];
        if (list.size() < 2) return;
        const auto ranked_end = list.end() - 1;
        std::stable_sort(list.begin(), ranked_end, [](const std::unique_ptr<Param>& a, const std::unique_ptr<Param>& b) {
            return Traits::before(*a, *b);
        });
        const int key = Traits::key(*list.back());
        auto place = std::find_if(list.begin(), ranked_end,
                                  [key](const std::unique_ptr<Param>& e) { return Traits::beats(key, *e); });
        std::rotate(place, ranked_end, list.end());
    }

    int setSort(const Param& hparam, nsKelmorGameDef::emStageId hstage)
    {
        if (!valid(hstage)) return -1;
        const auto& list = m_rank[hstage];
        if (list.empty()) throw std::out_of_range("rank list is empty");
        Sort(hstage);
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i].get() == &hparam) return int(i) + 1;
        }
        return -1;
    }

    // An entry outside the list reads as the default row and is not stored.
    Param getGradeParam(nsKelmorGameDef::emStageId hstage, int hindex) const
    {
        if (!validEntry(hstage, hindex)) return Param();
        return *m_rank[hstage][size_t(hindex)];
    }
    void setGradeParam(const Param& hparam, nsKelmorGameDef::emStageId hstage, int hindex)
    {
        if (validEntry(hstage, hindex)) *m_rank[hstage][size_t(hindex)] = hparam;
    }
    void getDump(nsKelmorGameDef::emStageId) {}

private:
    static bool valid(int hstage)
    {
        if (hstage >= 0 && hstage < nsKelmorGameDef::STAGE_ID_TERMINAL) return true;
        std::fprintf(stderr, "ranking: stage %d refused: no such list\n", hstage);
        return false;
    }
    bool validEntry(int hstage, int hindex) const
    {
        if (!valid(hstage)) return false;
        if (hindex >= 0 && size_t(hindex) < m_rank[hstage].size()) return true;
        std::fprintf(stderr, "ranking: entry %d of stage %d refused: no such entry\n", hindex, hstage);
        return false;
    }

    std::vector<std::unique_ptr<Param>> m_rank[nsKelmorGameDef::STAGE_ID_TERMINAL];
};
