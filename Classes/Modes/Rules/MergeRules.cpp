// The merge board's rules on plain grids: the four lines, the centre, the chain of waves and the
// whole touch. No engine: MergeScene animates what these return.
#include "Modes/Rules/MergeRules.h"

#include <cstdlib>

// Resolves a touch on an empty cell by drawing in tiles from its row and column. The tiles in the
// four directions are collected, one nearest tile is picked as the centre, and the chain then
// merges matching nearest tiles into it wave by wave. MergeRules_Apply runs these steps in that
// order, writes the merged tile to the touched cell and slides the remaining tiles up against it.
// The far-to-near order of the lists is shared throughout, so the end of a list is its nearest
// tile.
void MergeRules_Search(const BoardGrid& g, int x, int y, MergeLines& out) {
    for (auto& l : out.line) l.clear();
    if (!g.inside(x, y)) return;
    for (int c = 0; c < x; ++c)
        if (g.at(c, y) >= 0) out.line[MERGE_LEFT].push_back(MatrixPt{c, y});
    for (int r = g.rows - 1; r > y; --r)
        if (g.at(x, r) >= 0) out.line[MERGE_UP].push_back(MatrixPt{x, r});
    for (int c = g.cols - 1; c > x; --c)
        if (g.at(c, y) >= 0) out.line[MERGE_RIGHT].push_back(MatrixPt{c, y});
    for (int r = 0; r < y; ++r)
        if (g.at(x, r) >= 0) out.line[MERGE_DOWN].push_back(MatrixPt{x, r});
}

int MergeRules_PickCentre(const int nearest[4], const int dist[4]) {
    int pairValue = -1, pairDir = -1;
    for (int d = 0; d < 4; ++d) {
        if (nearest[d] < 0) continue;
        for (int e = d + 1; e < 4; ++e) {
            if (nearest[e] != nearest[d]) continue;
            if (pairValue < 0 || nearest[d] < pairValue) {
                pairValue = nearest[d];
                pairDir = d;
            }
        }
    }
    if (pairDir >= 0) return pairDir;
    int best = -1;
    for (int d = 0; d < 4; ++d) {
        if (nearest[d] < 0) continue;
        if (best < 0 || dist[d] < dist[best] || (dist[d] == dist[best] && nearest[d] < nearest[best])) best = d;
    }
    return best;
}

std::vector<MergeWave> MergeRules_Chain(std::vector<int> values[4], int centreDir) {
    std::vector<MergeWave> waves;
    if (centreDir < 0 || centreDir > 3 || values[centreDir].empty()) return waves;
    int centre = values[centreDir].back();
    bool centreIn = false;
    for (;;) {
        MergeWave w;
        for (int d = 0; d < 4; ++d) {
            // Each line gives up at most one tile per wave; the tile behind it can join only in a
            // later one.
            if (values[d].empty() || values[d].back() != centre) continue;
            if (!centreIn && d == centreDir) {
                centreIn = true;  // the centre itself flies into the touched cell
            } else {
                w.joined.push_back(d);
            }
            values[d].pop_back();
        }
        // With no joiners the chain ends, but a centre taken in this wave has still left its list,
        // so the caller counts it as moved.
        if (w.joined.empty()) break;
        // The index rises by one per joiner. With left 3, 2 and up 2, the first wave makes 3, and
        // the left 3 then joins to make 4.
        int next = centre + int(w.joined.size());
        if (next > MAX_VALUE_INDEX) next = MAX_VALUE_INDEX;
        w.newIdx = next;
        w.gain = NUMBER_VALS[next];
        centre = next;
        waves.push_back(std::move(w));
    }
    return waves;
}

MatrixPt MergeRules_Step(int x, int y, int dir, int k) {
    switch (dir) {
        case MERGE_LEFT: return MatrixPt{x - k, y};
        case MERGE_UP: return MatrixPt{x, y + k};
        case MERGE_RIGHT: return MatrixPt{x + k, y};
        default: return MatrixPt{x, y - k};
    }
}

bool MergeRules_Apply(BoardGrid& g, int x, int y, MergeOutcome& out) {
    out = MergeOutcome();
    if (!g.inside(x, y) || g.at(x, y) >= 0) return false;
    MergeLines lines;
    MergeRules_Search(g, x, y, lines);
    if (lines.empty()) return false;

    int nearest[4], dist[4];
    std::vector<int> values[4];
    for (int d = 0; d < 4; ++d) {
        nearest[d] = -1;
        dist[d] = 0;
        for (const MatrixPt& p : lines.line[d]) values[d].push_back(g.at(p.col, p.row));
        if (lines.line[d].empty()) continue;
        const MatrixPt& p = lines.line[d].back();
        nearest[d] = g.at(p.col, p.row);
        dist[d] = std::abs(p.col - x) + std::abs(p.row - y);
    }
    out.centreDir = MergeRules_PickCentre(nearest, dist);
    // Safe to index: some line holds a tile at this point, so a direction was found.
    int centreIdx = nearest[out.centreDir];
    // The chain shortens these lists in place; what remains in them is exactly the tiles that did
    // not fly.
    out.waves = MergeRules_Chain(values, out.centreDir);
    for (const MergeWave& w : out.waves) {
        out.gain += w.gain;
        // Without waves the centre keeps its own index and simply moves into the touched cell.
        centreIdx = w.newIdx;
    }

    // Every tile that flew in leaves its cell; what is left of each line closes up.
    for (int d = 0; d < 4; ++d) {
        // Lists lose tiles from the near end, so the entries from the remaining size onward are
        // those that flew in.
        for (size_t i = values[d].size(); i < lines.line[d].size(); ++i)
            g.at(lines.line[d][i].col, lines.line[d][i].row) = -1;
    }
    g.at(x, y) = centreIdx;
    for (int d = 0; d < 4; ++d) {
        int k = 0;
        // Goes from the nearest survivor outwards, so a target cell is never still held by a tile
        // waiting to move.
        for (size_t i = values[d].size(); i-- > 0;) {
            const MatrixPt& from = lines.line[d][i];
            MatrixPt to = MergeRules_Step(x, y, d, ++k);
            int v = g.at(from.col, from.row);
            // Emptied before the target is written, because a tile already in place has the same
            // cell for both.
            g.at(from.col, from.row) = -1;
            g.at(to.col, to.row) = v;
        }
    }
    return true;
}

// Each wave adds 0.2 s: three waves give 0.75 s.
float MergeRules_SpawnDelay(int n) { return n <= 0 ? 0.15f : 0.15f + n * 0.2f; }
