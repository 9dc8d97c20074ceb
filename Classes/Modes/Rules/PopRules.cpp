// The pop board's rules over a grid of value indexes: the group, its merge, the settle, the refill
// cells and the live-board test. No engine: PopScene animates what these return.
#include "Modes/Rules/PopRules.h"

std::vector<MatrixPt> PopRules_EqualNeighbours(const BoardGrid& g, int c, int r) {
    std::vector<MatrixPt> out;
    if (!g.inside(c, r) || g.at(c, r) < 0) return out;
    int v = g.at(c, r);
    const MatrixPt around[4] = {{c, r + 1}, {c, r - 1}, {c - 1, r}, {c + 1, r}};
    for (const MatrixPt& p : around)
        if (g.inside(p.col, p.row) && g.at(p.col, p.row) == v) out.push_back(p);
    return out;
}

std::vector<MatrixPt> PopRules_FindGroup(const BoardGrid& g, int c, int r) {
    std::vector<MatrixPt> group;
    if (!g.inside(c, r) || g.at(c, r) < 0) return group;
    std::vector<char> seen(g.cells.size(), 0);
    group.push_back(MatrixPt{c, r});
    seen[size_t(c * g.rows + r)] = 1;
    // The group doubles as the work list: entry i is expanded once, in discovery order.
    for (size_t i = 0; i < group.size(); ++i) {
        for (const MatrixPt& n : PopRules_EqualNeighbours(g, group[i].col, group[i].row)) {
            char& s = seen[size_t(n.col * g.rows + n.row)];
            if (s) continue;
            s = 1;
            group.push_back(n);
        }
    }
    return group;
}

PopMerge PopRules_Merge(BoardGrid& g, const std::vector<MatrixPt>& group) {
    PopMerge m;
    if (group.size() < 2) return m;
    const MatrixPt& t = group.front();
    int index = g.at(t.col, t.row);
    if (index < 0) return m;
    m.points = int(group.size()) * NUMBER_VALS[index];
    for (size_t i = 1; i < group.size(); ++i) g.at(group[i].col, group[i].row) = -1;
    m.newIndex = index + 1 > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : index + 1;
    g.at(t.col, t.row) = m.newIndex;
    return m;
}

std::vector<PopFall> PopRules_Settle(BoardGrid& g) {
    std::vector<PopFall> falls;
    for (int x = 0; x < g.cols; ++x) {
        for (int y = 0; y < g.rows; ++y) {
            if (g.at(x, y) >= 0) continue;
            int above = y + 1;
            while (above < g.rows && g.at(x, above) < 0) ++above;
            if (above >= g.rows) break;  // nothing left above: the rest of the column is empty
            g.at(x, y) = g.at(x, above);
            g.at(x, above) = -1;
            falls.push_back(PopFall{x, above, y});
        }
    }
    return falls;
}

std::vector<MatrixPt> PopRules_EmptyCells(const BoardGrid& g) {
    std::vector<MatrixPt> out;
    for (int x = 0; x < g.cols; ++x)
        for (int y = 0; y < g.rows; ++y)
            if (g.at(x, y) < 0) out.push_back(MatrixPt{x, y});
    return out;
}

bool PopRules_HasMove(const BoardGrid& g) {
    for (int x = 0; x < g.cols; ++x) {
        for (int y = 0; y < g.rows; ++y) {
            int v = g.at(x, y);
            if (v < 0) continue;
            if (y + 1 < g.rows && g.at(x, y + 1) == v) return true;
            if (x + 1 < g.cols && g.at(x + 1, y) == v) return true;
        }
    }
    return false;
}
