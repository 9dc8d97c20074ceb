// The rules of the line board over a grid of value indexes: the path, the produced tile, its score
// and the hop-by-hop growth. No engine: LineScene animates what these return.
#include "Modes/Rules/LineRules.h"

namespace {

// Works out how a drawn path of equal tiles grows, what it is worth and what it leaves on the
// grid. Cells are offered one at a time while the path is drawn; the finished path is then merged
// into its last cell. The result index, the score and the merge share one growth rule, so the
// points match the tile produced.
bool sameCell(const MatrixPt& a, int c, int r) { return a.col == c && a.row == r; }

bool orthogonal(const MatrixPt& a, int c, int r) {
    return (a.col == c && (a.row - r == 1 || r - a.row == 1)) || (a.row == r && (a.col - c == 1 || c - a.col == 1));
}

// Limits the top only; a negative index passes through, which the score relies on to return 0.
int clampIndex(int i) { return i > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : i; }

}  // namespace

LinePathStep LineRules_Offer(const BoardGrid& g, std::vector<MatrixPt>& path, int c, int r) {
    if (!g.inside(c, r) || g.at(c, r) < 0) return LINE_PATH_IGNORED;
    if (path.empty()) {
        path.push_back(MatrixPt{c, r});
        return LINE_PATH_STARTED;
    }
    const MatrixPt& last = path.back();
    if (sameCell(last, c, r)) return LINE_PATH_IGNORED;
    if (!orthogonal(last, c, r)) return LINE_PATH_IGNORED;
    if (g.at(c, r) != g.at(last.col, last.row)) return LINE_PATH_IGNORED;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!sameCell(path[i], c, r)) continue;
        // In a 2x2 block drawn as A, B, C, D, returning to A matches entry 0 and leaves just A.
        path.resize(i + 1);
        return LINE_PATH_CUT;
    }
    path.push_back(MatrixPt{c, r});
    return LINE_PATH_APPENDED;
}

int LineRules_PowerSteps(int n) {
    int k = 0;
    // Counts halvings: 6 goes to 3, then 1, giving 2 steps.
    while (n >= 2) {
        n >>= 1;
        ++k;
    }
    return k;
}

int LineRules_ResultIndex(int v, int n) { return clampIndex(v + LineRules_PowerSteps(n)); }

int LineRules_Score(int v, int n) {
    int idx = LineRules_ResultIndex(v, n);
    if (idx < 0) return 0;
    return n * NUMBER_VALS[idx];
}

int LineRules_StepIndex(int cur, int base, int n) {
    int d = cur - base;
    if (d < 0 || d >= NUMBER_VALS_COUNT) return cur;  // not a tile this path grew
    if (n < NUMBER_VALS2[d]) return cur - 1;
    // The bound is tested first so that the table is not read past its end when d is the last
    // step.
    if (d + 1 < NUMBER_VALS_COUNT && n >= NUMBER_VALS2[d + 1]) return clampIndex(cur + 1);
    return cur;
}

int LineRules_Merge(BoardGrid& g, const std::vector<MatrixPt>& path) {
    if (path.size() < 2) return -1;
    const MatrixPt& first = path.front();
    if (!g.inside(first.col, first.row)) return -1;
    // Taken before the loop below empties the first cell, which holds the value.
    int produced = LineRules_ResultIndex(g.at(first.col, first.row), int(path.size()));
    for (const MatrixPt& p : path)
        if (g.inside(p.col, p.row)) g.at(p.col, p.row) = -1;
    const MatrixPt& last = path.back();
    // Written after the loop, which clears the last cell as well.
    if (g.inside(last.col, last.row)) g.at(last.col, last.row) = produced;
    return produced;
}

bool LineRules_HasMove(const BoardGrid& g) {
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            int v = g.at(c, r);
            if (v < 0) continue;
            // Looking up and right is enough: each neighbouring pair is met once, from its lower
            // or left tile.
            if (r + 1 < g.rows && g.at(c, r + 1) == v) return true;
            if (c + 1 < g.cols && g.at(c + 1, r) == v) return true;
        }
    return false;
}
