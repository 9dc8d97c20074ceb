// The line-up mode's rules as plain functions over a grid of value indexes: growing and stepping
// back a drawn path, what a release makes of it, the spawn and start cells and the dead board.
#pragma once
#include <vector>

#include "Board/Rules/BoardRules.h"
#include "Shell/GameDefine.h"

// A path drawn over the board: cells in the order entered. The first cell holds the tile the
// path began on; further cells are empty cells or tiles each one doubling above the chain top
// (the last tile of the path).
struct LineUpPath {
    std::vector<MatrixPt> cells;
    int top = -1;  // entry of `cells` holding the chain top; -1 for an empty path

    bool empty() const { return cells.empty(); }
    size_t size() const { return cells.size(); }
    void clear() {
        cells.clear();
        top = -1;
    }
};

// What offering a cell to the path did.
enum LineUpOffer {
    LINEUP_IGNORED = 0,   // the cell does not fit; the path is unchanged
    LINEUP_APPENDED = 1,  // the cell is the path's new last entry
    LINEUP_STEPPED_BACK = 2,  // the cell was the second-to-last entry; the last one was dropped
};

// Offers the cell under the finger to the path. An empty path takes any cell (the caller starts
// paths on tiles only). Otherwise the cell must be an orthogonal neighbour of the last entry and
// either the second-to-last entry (stepping back), or a cell not yet in the path that is empty or
// holds the chain top's index plus one.
LineUpOffer LineUpRules_Offer(const BoardGrid& g, LineUpPath& path, MatrixPt cell);

// Value index the path would produce: the start tile's while the chain top is the start tile,
// otherwise the chain top's plus one (at most MAX_VALUE_INDEX). -1 for an empty path.
int LineUpRules_PreviewIndex(const BoardGrid& g, const LineUpPath& path);

// One hop of the travelling start tile onto the path's next entry.
enum LineUpHopKind {
    LINEUP_HOP_EMPTY = 0,  // an empty cell, crossed
    LINEUP_HOP_TOP = 1,    // the chain top: the travelling tile grows by two
    LINEUP_HOP_TILE = 2,   // another tile: the travelling tile grows by one
};

struct LineUpHop {
    MatrixPt cell;
    LineUpHopKind kind;
    int shownIdx;  // the travelling tile's value index once it has landed on this entry
};

struct LineUpRelease {
    std::vector<LineUpHop> hops;  // entries 1 .. n-1 of the path, in order
    MatrixPt from{-1, -1};        // the start tile's cell
    MatrixPt to{-1, -1};          // the last cell, where the start tile ends
    int startIdx = -1;
    int finalIdx = -1;
    int gain = 0;          // the values of every tile of the path, the start tile's included
    bool merged = false;   // false when the path crossed empty cells only (a plain move)
};

// Applies a release of a path of two or more entries to the grid: the start tile's and every
// swallowed tile's cells empty, the last cell holds the final index. A path a, a+1, ..., a+m of
// indexes ends as a+m+1 (at most MAX_VALUE_INDEX). A path of fewer than two entries changes
// nothing and returns a release without hops.
LineUpRelease LineUpRules_Release(BoardGrid& g, const LineUpPath& path);

// True when the board is full and no tile and its upper or right neighbour differ by exactly one
// index (so no path of two tiles can be drawn anywhere).
bool LineUpRules_IsOver(const BoardGrid& g);

// Cells for the new tiles after a move: the empty cells, column by column from column 0 and row
// 0 up, shuffled when there are more than two (entry i, for i up to count - 3, swapped with one
// drawn from i + 1 .. count - 1 by PUB_GetRandWithRange); the first `want` of them (all when fewer).
std::vector<MatrixPt> LineUpRules_SpawnCells(const BoardGrid& g, int want);

// Cells of a new game's `want` tiles: for each, a cell index drawn uniformly over the board with
// PUB_GetRandWithRange until a free one comes up (column = index / rows, row = index % rows).
// Stops early on a full board.
std::vector<MatrixPt> LineUpRules_StartCells(const BoardGrid& g, int want);
