// The line-up mode's rules over a grid of value indexes: the path, the preview, the release, the
// spawn and start cells and the dead board. No engine: LineUpScene animates what these return.
#include "Modes/Rules/LineUpRules.h"

#include <cstdlib>

#include "PubFunc/PUB_Function.h"

namespace {

// Grows a path that starts on a tile and climbs one index at a time, with empty cells allowed
// between. Offers keep track of the entry holding the highest tile so far, which decides what may
// be added next and what the preview shows. A release walks the same path, records a hop for each
// entry after the first and updates the grid. The remaining functions test for a dead board and
// choose cells for new tiles.
bool samePt(MatrixPt a, MatrixPt b) { return a.col == b.col && a.row == b.row; }

bool neighbours(MatrixPt a, MatrixPt b) {
    return (a.col == b.col && std::abs(a.row - b.row) == 1) || (a.row == b.row && std::abs(a.col - b.col) == 1);
}

int clampIdx(int idx) { return idx > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : idx; }

}  // namespace

LineUpOffer LineUpRules_Offer(const BoardGrid& g, LineUpPath& path, MatrixPt cell) {
    if (!g.inside(cell.col, cell.row)) return LINEUP_IGNORED;
    if (path.cells.empty()) {
        path.cells.push_back(cell);
        path.top = 0;
        return LINEUP_APPENDED;
    }
    MatrixPt last = path.cells.back();
    if (samePt(cell, last) || !neighbours(cell, last)) return LINEUP_IGNORED;

    for (size_t i = 0; i < path.cells.size(); ++i) {
        if (!samePt(path.cells[i], cell)) continue;
        // Only the entry before the last one may be stepped back onto.
        if (i + 2 != path.cells.size()) return LINEUP_IGNORED;
        path.cells.pop_back();
        // The dropped entry may have been the top, so the search runs back to the last entry with
        // a tile. For 3, empty, 4 the top is entry 2; stepping back from the 4 returns it to entry
        // 0.
        path.top = 0;
        for (size_t k = path.cells.size(); k-- > 0;) {
            if (g.at(path.cells[k].col, path.cells[k].row) >= 0) {
                path.top = int(k);
                break;
            }
        }
        return LINEUP_STEPPED_BACK;
    }

    int v = g.at(cell.col, cell.row);
    if (v >= 0) {
        MatrixPt top = path.cells[size_t(path.top)];
        if (v != g.at(top.col, top.row) + 1) return LINEUP_IGNORED;
        // The size before the push is the entry number the new cell is about to get.
        path.top = int(path.cells.size());
    }
    path.cells.push_back(cell);
    return LINEUP_APPENDED;
}

int LineUpRules_PreviewIndex(const BoardGrid& g, const LineUpPath& path) {
    if (path.cells.empty() || path.top < 0) return -1;
    MatrixPt top = path.cells[size_t(path.top)];
    int v = g.at(top.col, top.row);
    return path.top == 0 ? v : clampIdx(v + 1);
}

LineUpRelease LineUpRules_Release(BoardGrid& g, const LineUpPath& path) {
    LineUpRelease out;
    if (path.cells.size() < 2 || path.top < 0) return out;
    out.from = path.cells.front();
    out.to = path.cells.back();
    // The start cell must hold a tile, because its index is used directly to look up a value in
    // the next line.
    out.startIdx = g.at(out.from.col, out.from.row);
    out.gain = NUMBER_VALS[out.startIdx];
    out.merged = path.top > 0;
    int idx = out.startIdx;
    for (size_t k = 1; k < path.cells.size(); ++k) {
        MatrixPt c = path.cells[k];
        int v = g.at(c.col, c.row);
        // Starts as an empty hop that shows the index unchanged; the branch below corrects it for
        // a tile.
        LineUpHop hop{c, LINEUP_HOP_EMPTY, idx};
        if (v >= 0) {
            hop.kind = int(k) == path.top ? LINEUP_HOP_TOP : LINEUP_HOP_TILE;
            // The extra step falls on the top tile alone. A path 3, 4, 5 goes from 3 to 4 on the
            // first hop and to 6 on the second.
            idx = clampIdx(idx + (hop.kind == LINEUP_HOP_TOP ? 2 : 1));
            hop.shownIdx = idx;
            // Adds the value the tile had on the board, not that of the growing tile.
            out.gain += NUMBER_VALS[v];
            g.at(c.col, c.row) = -1;
        }
        out.hops.push_back(hop);
    }
    out.finalIdx = idx;
    g.at(out.from.col, out.from.row) = -1;
    // Written last, since the loop may just have emptied this cell.
    g.at(out.to.col, out.to.row) = idx;
    return out;
}

bool LineUpRules_IsOver(const BoardGrid& g) {
    for (int c = 0; c < g.cols; ++c) {
        for (int r = 0; r < g.rows; ++r) {
            int v = g.at(c, r);
            if (v < 0) return false;
            // The test for a tile is needed: an empty neighbour holds -1, which differs from index
            // 0 by exactly one and would pass for a move.
            if (r + 1 < g.rows && g.at(c, r + 1) >= 0 && std::abs(g.at(c, r + 1) - v) == 1) return false;
            if (c + 1 < g.cols && g.at(c + 1, r) >= 0 && std::abs(g.at(c + 1, r) - v) == 1) return false;
        }
    }
    return true;
}

std::vector<MatrixPt> LineUpRules_SpawnCells(const BoardGrid& g, int want) {
    // Each empty cell is packed into one number, column times rows plus row, so the list can be
    // shuffled as plain integers.
    std::vector<int> free;
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r)
            if (g.at(c, r) < 0) free.push_back(c * g.rows + r);
    // The same partial shuffle as the draw pile's.
    if (free.size() > 2) BoardRules_ShufflePile(free);
    std::vector<MatrixPt> out;
    // Unpacks the number: with 5 rows, 13 gives column 2, row 3. A want of zero or less gives no
    // cells.
    for (size_t i = 0; i < free.size() && int(i) < want; ++i)
        out.push_back(MatrixPt{free[i] / g.rows, free[i] % g.rows});
    return out;
}

std::vector<MatrixPt> LineUpRules_StartCells(const BoardGrid& g, int want) {
    // A working copy records the cells already drawn, so none comes up twice and the caller's grid
    // stays as it was.
    BoardGrid taken = g;
    std::vector<MatrixPt> out;
    int n = g.cols * g.rows;
    // The test for an empty cell also guards the inner loop, which would never end on a full
    // board.
    for (int k = 0; k < want && taken.emptyCount() > 0; ++k) {
        int idx;
        do {
            idx = int(PUB_GetRandWithRange(0, unsigned(n - 1)));
        } while (taken.cells[size_t(idx)] >= 0);
        taken.cells[size_t(idx)] = 0;
        out.push_back(MatrixPt{idx / g.rows, idx % g.rows});
    }
    return out;
}
