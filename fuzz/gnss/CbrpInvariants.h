#pragma once
// The cell-ID database's tree checked as a whole: every node counted, record numbers unique and
// in use, each least-updated reference on a cell with the smallest count below its node, the
// indexes holding every node as it is. A broken rule ends the run.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "cbrp02UpdateDb.h"
#include "cbrp04Index.h"

namespace cbrpfuzz {

inline void Require(bool ok) {
    if (!ok) abort();
}

inline void CheckTree() {
    std::set<int32_t> numbers;
    uint32_t nodes = 0;
    auto take = [&](int32_t n) {
        Require(n >= 1 && n <= g_CbrpDb.v_HighestRecNum);
        Require(numbers.insert(n).second);
        ++nodes;
    };
    const CbrpMccNode* lastMcc = nullptr;
    for (const CbrpMccNode* mcc = g_CbrpDb.p_Mccs; mcc != nullptr; mcc = mcc->p_Next) {
        take(mcc->v_RecNum);
        lastMcc = mcc;
        uint32_t mccLeast = 0;
        bool mccHasCells = false, mccRefInside = false;
        const CbrpMncNode* lastMnc = nullptr;
        for (const CbrpMncNode* mnc = mcc->p_Mncs; mnc != nullptr; mnc = mnc->p_Next) {
            take(mnc->v_RecNum);
            lastMnc = mnc;
            uint32_t least = 0;
            bool hasCells = false, refInside = false;
            const CbrpCellNode* lastCell = nullptr;
            for (const CbrpCellNode* c = mnc->p_Cells; c != nullptr; c = c->p_Next) {
                take(c->v_RecNum);
                lastCell = c;
                Require(c->v_NumUpdates >= 1);
                Require(c->v_Mcc == mcc->v_Mcc && c->v_Mnc == mnc->v_Mnc);
                if (!hasCells || c->v_NumUpdates < least) least = c->v_NumUpdates;
                hasCells = true;
                refInside = refInside || c == mnc->p_Least;
                mccRefInside = mccRefInside || c == mcc->p_Least;
            }
            Require(mnc->p_LastCell == lastCell);
            Require(hasCells == (mnc->p_Least != nullptr));
            if (hasCells) {
                Require(refInside);
                Require(mnc->v_LeastCount == least && mnc->p_Least->v_NumUpdates == least);
                if (!mccHasCells || least < mccLeast) mccLeast = least;
                mccHasCells = true;
            }
        }
        Require(mcc->p_LastMnc == lastMnc);
        Require(mccHasCells == (mcc->p_Least != nullptr));
        if (mccHasCells) {
            Require(mccRefInside);
            Require(mcc->v_LeastCount == mccLeast && mcc->p_Least->v_NumUpdates == mccLeast);
        }
    }
    Require(g_CbrpDb.p_LastMcc == lastMcc);
    Require(nodes == g_CbrpDb.v_NumEntries);
    Require(nodes <= uint32_t(g_CbrpMaxEntriesInDb));
    Require(cbrp04_13Consistent());
}

}  // namespace cbrpfuzz
