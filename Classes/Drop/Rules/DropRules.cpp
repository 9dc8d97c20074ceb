// The drop board's rules over a grid of value indexes: the fall interval, the equal neighbours, the
// settle, the landing chain and the drag, tap and drop targets. No engine: TetrisScene animates
// what these return.
#include "Drop/Rules/DropRules.h"

// Works on a BoardGrid in which a negative cell is empty and row 0 is the bottom. A landing goes
// through DropRules_Resolve: it asks DropRules_EqualNeighbours what joins a changed cell, raises
// that cell's index, then lets DropRules_Settle close the gaps and takes the fallen cells as the
// next ones to test. Those two, Resolve and Settle, write to the caller's grid; the other
// functions read it or work from numbers alone. No state is kept between calls.
float DropRules_FallInterval(float n, float current) {
    if (n < 0) return current;
    if (n < 60) return 0.72f;
    if (n < 120) return 0.66f;
    if (n < 240) return 0.60f;
    if (n < 420) return 0.54f;
    if (n < 660) return 0.48f;
    if (n < 960) return 0.42f;
    if (n < 1260) return 0.36f;
    return 0.24f;
}

bool DropRules_Rests(const BoardGrid& g, int c, int r) { return r == 0 || (g.inside(c, r - 1) && g.at(c, r - 1) >= 0); }

std::vector<MatrixPt> DropRules_EqualNeighbours(const BoardGrid& g, int c, int r) {
    std::vector<MatrixPt> out;
    if (!g.inside(c, r)) return out;
    int v = g.at(c, r);
    if (v < 0) return out;
    auto take = [&](int x, int y) {
        if (g.inside(x, y) && g.at(x, y) == v) out.push_back(MatrixPt{x, y});
    };
    take(c, r + 1);
    take(c, r - 1);
    if (DropRules_Rests(g, c, r)) {
        take(c - 1, r);
        take(c + 1, r);
    }
    return out;
}

std::vector<DropFall> DropRules_Settle(BoardGrid& g) {
    std::vector<DropFall> falls;
    for (int x = 0; x < g.cols; ++x) {
        for (int y = 0; y < g.rows; ++y) {
            if (g.at(x, y) >= 0) continue;
            // Rows are filled upwards, so a cell emptied here is visited later and can be filled
            // in turn: -1, 4, -1, 2 from the bottom becomes 4, 2, -1, -1, with falls 1 to 0 and 3
            // to 1.
            for (int above = y + 1; above < g.rows; ++above) {
                if (g.at(x, above) < 0) continue;
                g.at(x, y) = g.at(x, above);
                g.at(x, above) = -1;
                falls.push_back(DropFall{x, above, y});
                break;
            }
        }
    }
    return falls;
}

DropChain DropRules_Resolve(BoardGrid& g, std::vector<MatrixPt> changed) {
    DropChain chain;
    while (!changed.empty()) {
        size_t cursor = 0;
        while (cursor < changed.size()) {
            MatrixPt p = changed[cursor];
            std::vector<MatrixPt> eq = DropRules_EqualNeighbours(g, p.col, p.row);
            // A cell emptied by an earlier combination of the round also gives no neighbours and
            // is passed over. The cursor moves on only here; the loop still ends, as each
            // combination removes a block.
            if (eq.empty()) {
                ++cursor;
                continue;
            }
            for (const MatrixPt& n : eq) g.at(n.col, n.row) = -1;
            // One step up per joined block: index 3 with two equal neighbours becomes 5. The cap
            // keeps the NUMBER_VALS lookup in range.
            int index = g.at(p.col, p.row) + int(eq.size());
            if (index > MAX_VALUE_INDEX) index = MAX_VALUE_INDEX;
            g.at(p.col, p.row) = index;
            chain.combines.push_back(DropCombine{p.col, p.row, eq, index, NUMBER_VALS[index], chain.settles});
            chain.gain += NUMBER_VALS[index];
        }
        changed.clear();
        std::vector<DropFall> falls = DropRules_Settle(g);
        if (falls.empty()) break;
        for (DropFall f : falls) {
            changed.push_back(MatrixPt{f.col, f.toRow});
            f.round = chain.settles;
            chain.falls.push_back(f);
        }
        chain.settles += 1;
    }
    return chain;
}

int DropRules_DragCells(float f, int dir, int rememberedDir) {
    if (f <= 0) return 0;
    if (dir == rememberedDir) return int(f);
    // For f = 1.6 this counts to 2, because 1.6 > 1.5, where the remembered direction gives 1.
    int k = 0;
    while (f > float(k) + 0.5f) ++k;
    return k;
}

int DropRules_DragTarget(const BoardGrid& g, int c, int r, int n, int dir) {
    int target = c;
    for (int i = 0; i < n; ++i) {
        int next = target + (dir > 0 ? 1 : -1);
        if (!g.inside(next, r) || g.at(next, r) >= 0) break;
        target = next;
    }
    return target;
}

bool DropRules_CanTapTo(const BoardGrid& g, int c, int r, int t) {
    if (t == c || !g.inside(t, r)) return false;
    int step = t > c ? 1 : -1;
    // t is known to be on the board, so the walk reaches it before it could leave the row.
    for (int x = c + step;; x += step) {
        if (g.at(x, r) >= 0) return false;
        if (x == t) return true;
    }
}

int DropRules_DropRow(const BoardGrid& g, int c, int r) {
    int row = r;
    while (row - 1 >= 0 && g.at(c, row - 1) < 0) --row;
    return row;
}
