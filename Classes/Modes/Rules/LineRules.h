// The rules of the line board as plain functions over a grid of value indexes: how a drawn path
// grows, is cut back or ignores a cell, what a path of n equal tiles becomes and scores, the
// hop-by-hop growth of the travelling tile, the merge on the grid and the test for a live board.
#pragma once
#include <vector>

#include "Board/Rules/BoardRules.h"
#include "Shell/GameDefine.h"

// What offering a cell to the path did.
enum LinePathStep {
    LINE_PATH_STARTED = 0,   // the path was empty: the cell begins it
    LINE_PATH_APPENDED = 1,  // an equal orthogonal neighbour of the last cell joined the end
    LINE_PATH_CUT = 2,       // the cell was already in the path: everything after it was dropped
    LINE_PATH_IGNORED = 3,   // the last cell again, not a neighbour of it, a different value or no tile
};

// Offers (c, r) to the path. The path grows only by an orthogonal neighbour of its last cell
// holding the same value; an earlier cell of the path that is such a neighbour cuts the path back
// so that it ends there (the caller still knows the old length, and so the dropped entries).
LinePathStep LineRules_Offer(const BoardGrid& g, std::vector<MatrixPt>& path, int c, int r);

// k with 2^k the largest power of two not above n (0 for n <= 1).
int LineRules_PowerSteps(int n);
// The value index a path of n tiles of index v produces: v + LineRules_PowerSteps(n), at most 16.
int LineRules_ResultIndex(int v, int n);
// The points of a path of n tiles of index v: n times the value of the produced tile.
int LineRules_Score(int v, int n);

// One hop of the travelling tile: it holds index cur, started at index base and has now taken in
// n tiles (itself included). Returns the index after the hop: one lower when n is below the
// threshold of its current step, one higher when n reaches the next threshold (thresholds are
// NUMBER_VALS2), else unchanged; never above 16. From n = 1 at base, one call per n yields
// LineRules_ResultIndex(base, n).
int LineRules_StepIndex(int cur, int base, int n);

// Applies a released path of two or more tiles to the grid: every cell of the path is emptied
// and the last one receives the produced index. Returns the produced index, or -1 (grid
// untouched) for a path of fewer than two cells.
int LineRules_Merge(BoardGrid& g, const std::vector<MatrixPt>& path);

// True while some tile has an equal upper or right neighbour (a path of two can be drawn).
bool LineRules_HasMove(const BoardGrid& g);
