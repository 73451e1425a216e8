// Indexes of the cell-ID database's tree: cells by key in a hash table; per network its cells, and
// per country its networks, in ordered sets by (count, list order), whose first entry is what the
// linear scans for the least-updated find.
#include "cbrp04Index.h"

#include <exception>
#include <functional>
#include <new>
#include <set>
#include <unordered_map>

bool g_CbrpPlainSearch = false;

namespace {

// A network without cells ranks after every count, and is no candidate.
constexpr uint32_t k_NoCells = 0x10000u;

struct CellKey {
    uint64_t v_High;  // type, MCC, MNC
    uint64_t v_Low;   // LAC or LTE cell id; cell id, or physical cell id and TAC
    bool operator==(const CellKey& o) const { return v_High == o.v_High && v_Low == o.v_Low; }
};

struct CellKeyHash {
    size_t operator()(const CellKey& k) const {
        uint64_t h = k.v_High * 0x9E3779B97F4A7C15ull ^ k.v_Low;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return size_t(h ^ (h >> 32));
    }
};

CellKey KeyOf(uint32_t cellType, uint16_t mcc, uint16_t mnc, uint32_t lacOrCellId,
              uint32_t second) {
    return {uint64_t(cellType) << 32 | uint64_t(mcc) << 16 | mnc,
            uint64_t(lacOrCellId) << 32 | second};
}

CellKey KeyOfNode(const CbrpCellNode* c) {
    const uint32_t second =
        c->v_CellType == CBRP_CELL_LTE ? uint32_t(c->v_Tac) << 16 | c->v_PhyCellId : c->v_CellId;
    return KeyOf(c->v_CellType, c->v_Mcc, c->v_Mnc, c->v_LacOrCellId, second);
}

// An entry of a group (a network's cells, a country's networks) by (count, list order).
template <typename Node>
struct Rank {
    const void* p_Group;
    uint32_t v_Count;
    uint64_t v_Order;
    Node* p_Node;
};
struct RankLess {
    template <typename R>
    bool operator()(const R& a, const R& b) const {
        if (a.p_Group != b.p_Group) return std::less<const void*>()(a.p_Group, b.p_Group);
        if (a.v_Count != b.v_Count) return a.v_Count < b.v_Count;
        return a.v_Order < b.v_Order;
    }
};
using CellRanks = std::set<Rank<CbrpCellNode>, RankLess>;
using MncRanks = std::set<Rank<CbrpMncNode>, RankLess>;

std::unordered_map<CellKey, CbrpCellNode*, CellKeyHash> s_Cells;
CellRanks s_CellRanks;
MncRanks s_MncRanks;
// The entries of the node being made: one at a time.
CellRanks::node_type s_PendingCell;
MncRanks::node_type s_PendingMnc;
uint64_t s_NextOrder = 1;

template <typename Set>
typename Set::node_type MakeEntry(const typename Set::value_type& v) {
    Set one;
    one.insert(v);
    return one.extract(one.begin());
}

Rank<CbrpCellNode> CellRank(const CbrpCellNode* c) {
    return {c->p_Mnc, c->v_RankedCount, c->v_ListOrder, const_cast<CbrpCellNode*>(c)};
}
Rank<CbrpMncNode> MncRank(const CbrpMncNode* m) {
    return {m->p_Mcc, m->v_RankedLeast, m->v_ListOrder, const_cast<CbrpMncNode*>(m)};
}

// The entry moves to its new place without allocating.
template <typename Set, typename R>
void Move(Set& set, const R& from, uint32_t count) {
    auto it = set.find(from);
    if (it == set.end()) return;
    auto entry = set.extract(it);
    entry.value().v_Count = count;
    set.insert(std::move(entry));
}

uint32_t LeastOf(const CbrpMncNode* m) {
    return m->p_Least != nullptr ? m->v_LeastCount : k_NoCells;
}

}  // namespace

bool cbrp04_01PrepareCell(CbrpCellNode* p_Cell) {
    p_Cell->v_ListOrder = s_NextOrder++;
    p_Cell->v_RankedCount = p_Cell->v_NumUpdates;
    try {
        s_PendingCell = MakeEntry<CellRanks>(CellRank(p_Cell));
        s_Cells[KeyOfNode(p_Cell)] = p_Cell;
    } catch (const std::bad_alloc&) {
        s_PendingCell = CellRanks::node_type();
        return false;
    }
    return true;
}

bool cbrp04_02PrepareMnc(CbrpMncNode* p_Mnc) {
    p_Mnc->v_ListOrder = s_NextOrder++;
    p_Mnc->v_RankedLeast = LeastOf(p_Mnc);
    try {
        s_PendingMnc = MakeEntry<MncRanks>(MncRank(p_Mnc));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void cbrp04_03LinkCell(CbrpCellNode* p_Cell) {
    if (s_PendingCell.empty()) return;
    s_PendingCell.value() = CellRank(p_Cell);
    s_CellRanks.insert(std::move(s_PendingCell));
    s_PendingCell = CellRanks::node_type();
}

void cbrp04_04LinkMnc(CbrpMncNode* p_Mnc) {
    if (s_PendingMnc.empty()) return;
    s_PendingMnc.value() = MncRank(p_Mnc);
    s_MncRanks.insert(std::move(s_PendingMnc));
    s_PendingMnc = MncRanks::node_type();
}

void cbrp04_05DropCell(CbrpCellNode* p_Cell) {
    const auto it = s_Cells.find(KeyOfNode(p_Cell));
    if (it != s_Cells.end() && it->second == p_Cell) s_Cells.erase(it);
    s_CellRanks.erase(CellRank(p_Cell));
    // The cell evicted to make room for a new one leaves that one's entry pending.
    if (!s_PendingCell.empty() && s_PendingCell.value().p_Node == p_Cell)
        s_PendingCell = CellRanks::node_type();
}

void cbrp04_06DropMnc(CbrpMncNode* p_Mnc) {
    s_MncRanks.erase(MncRank(p_Mnc));
    if (!s_PendingMnc.empty() && s_PendingMnc.value().p_Node == p_Mnc)
        s_PendingMnc = MncRanks::node_type();
}

void cbrp04_07RankCell(CbrpCellNode* p_Cell) {
    if (p_Cell->v_RankedCount == p_Cell->v_NumUpdates) return;
    Move(s_CellRanks, CellRank(p_Cell), p_Cell->v_NumUpdates);
    p_Cell->v_RankedCount = p_Cell->v_NumUpdates;
}

void cbrp04_08RankMnc(CbrpMncNode* p_Mnc) {
    const uint32_t least = LeastOf(p_Mnc);
    if (p_Mnc->v_RankedLeast == least) return;
    Move(s_MncRanks, MncRank(p_Mnc), least);
    p_Mnc->v_RankedLeast = least;
}

CbrpCellNode* cbrp04_09FindCell(const CbrpMncNode* p_Mnc, uint32_t cellType,
                                const CbrpCellKey* p_Key) {
    uint32_t second = 0;
    switch (cellType) {
        case CBRP_CELL_GSM:
            second = p_Key->u.v_GsmCellId;
            break;
        case CBRP_CELL_WCDMA:
            second = p_Key->u.v_WcdmaCellId;
            break;
        case CBRP_CELL_LTE:
            second = uint32_t(p_Key->u.lte.v_Tac) << 16 | p_Key->u.lte.v_PhyCellId;
            break;
        default:
            return nullptr;
    }
    const auto it =
        s_Cells.find(KeyOf(cellType, p_Key->v_Mcc, p_Key->v_Mnc, p_Key->v_LacOrCellId, second));
    if (it == s_Cells.end() || it->second->p_Mnc != p_Mnc) return nullptr;
    return it->second;
}

CbrpCellNode* cbrp04_10LeastCell(const CbrpMncNode* p_Mnc) {
    const auto it = s_CellRanks.lower_bound({p_Mnc, 0, 0, nullptr});
    return it != s_CellRanks.end() && it->p_Group == p_Mnc ? it->p_Node : nullptr;
}

CbrpMncNode* cbrp04_11LeastMnc(const CbrpMccNode* p_Mcc) {
    const auto it = s_MncRanks.lower_bound({p_Mcc, 0, 0, nullptr});
    if (it == s_MncRanks.end() || it->p_Group != p_Mcc || it->v_Count == k_NoCells) return nullptr;
    return it->p_Node;
}

void cbrp04_14Reserve(uint32_t records) {
    const uint32_t max = uint32_t(g_CbrpMaxEntriesInDb);
    try {
        s_Cells.reserve(records < max ? records : max);
    } catch (const std::exception&) {
    }
}

void cbrp04_12Clear(void) {
    s_Cells.clear();
    s_CellRanks.clear();
    s_MncRanks.clear();
    s_PendingCell = CellRanks::node_type();
    s_PendingMnc = MncRanks::node_type();
}

bool cbrp04_13Consistent(void) {
    size_t cells = 0, mncs = 0;
    for (const CbrpMccNode* mcc = g_CbrpDb.p_Mccs; mcc != nullptr; mcc = mcc->p_Next) {
        uint64_t lastMnc = 0;
        for (const CbrpMncNode* mnc = mcc->p_Mncs; mnc != nullptr; mnc = mnc->p_Next) {
            ++mncs;
            if (mnc->p_Mcc != mcc || mnc->v_ListOrder <= lastMnc ||
                mnc->v_RankedLeast != LeastOf(mnc) || s_MncRanks.count(MncRank(mnc)) != 1)
                return false;
            lastMnc = mnc->v_ListOrder;
            uint64_t lastCell = 0;
            const CbrpCellNode* prev = nullptr;
            for (const CbrpCellNode* c = mnc->p_Cells; c != nullptr; prev = c, c = c->p_Next) {
                ++cells;
                const auto it = s_Cells.find(KeyOfNode(c));
                if (c->p_Mnc != mnc || c->p_Prev != prev || c->v_ListOrder <= lastCell ||
                    c->v_RankedCount != c->v_NumUpdates || s_CellRanks.count(CellRank(c)) != 1 ||
                    it == s_Cells.end() || it->second != c)
                    return false;
                lastCell = c->v_ListOrder;
            }
        }
    }
    return cells == s_Cells.size() && cells == s_CellRanks.size() && mncs == s_MncRanks.size();
}
