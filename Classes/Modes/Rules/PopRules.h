// The rules of the pop board as plain functions over a grid of value indexes: the equal
// neighbours of a tile, its connected group, the merge of a group into the touched tile, the
// fall that closes the columns, the cells left to refill and the test for a live board.
#pragma once
#include <vector>

#include "Board/Rules/BoardRules.h"
#include "Shell/GameDefine.h"

// The neighbours of (c, r) that exist, hold a tile and have its value index, in the order up
// (r + 1), down (r - 1), left (c - 1), right (c + 1). Empty when (c, r) is empty or outside.
std::vector<MatrixPt> PopRules_EqualNeighbours(const BoardGrid& g, int c, int r);

// The connected group of equal tiles around (c, r), found breadth first: the touched cell first,
// then every cell in the order it was discovered. Empty when (c, r) is empty or outside; a tile
// without an equal neighbour is a group of one.
std::vector<MatrixPt> PopRules_FindGroup(const BoardGrid& g, int c, int r);

// What a merge of a group of two or more makes: the points (group size times the touched tile's
// value before the merge) and the touched tile's new index (one higher, at most 16).
struct PopMerge {
    int points = 0;
    int newIndex = -1;
};
// Merges the group (as PopRules_FindGroup returns it, touched cell first) into its first cell:
// the other cells are emptied and the first one doubles once. Does nothing and returns a zero
// result for a group of fewer than two.
PopMerge PopRules_Merge(BoardGrid& g, const std::vector<MatrixPt>& group);

// One tile's fall inside its column.
struct PopFall {
    int col;
    int fromRow;
    int toRow;
};
// Closes every column towards row 0, keeping the order of its tiles: for x from 0, for y from 0,
// an empty cell takes the nearest tile above it. Returns the falls in that order; the grid holds
// the settled board.
std::vector<PopFall> PopRules_Settle(BoardGrid& g);

// The empty cells in refill order (x from 0, y from 0 within a column).
std::vector<MatrixPt> PopRules_EmptyCells(const BoardGrid& g);

// True while some tile has an equal upper or right neighbour, i.e. a group of two can be popped.
// Two 65536 tiles still count: the merge keeps them at 65536 but the board is not stuck.
bool PopRules_HasMove(const BoardGrid& g);
