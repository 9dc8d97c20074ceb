// The drop board's rules as plain functions over a grid of value indexes: the fall interval,
// equal neighbours of a block, settling the columns, the chain of combinations after a landing,
// and where a sideways drag, a tap or a drop takes the falling block.
#pragma once
#include <vector>

#include "Board/Rules/BoardRules.h"

// Blocks enter here: column 3, the top row, whatever the board size.
const int DROP_ENTRY_COL = 3;
const int DROP_ENTRY_ROW = 7;

// Time between fall ticks after n blocks were dealt; a negative n keeps current.
float DropRules_FallInterval(float dealt, float current);

// Equal neighbours of the block at (c, r), in the order above, below, left, right. Left and right
// count only when the block rests (bottom row or a block below it). Empty for an empty cell.
std::vector<MatrixPt> DropRules_EqualNeighbours(const BoardGrid& g, int c, int r);

// One block's fall while settling; round: the settling round of a chain it belongs to.
struct DropFall {
    int col, fromRow, toRow;
    int round = 0;
};
// Every empty cell takes the nearest block above it, column by column from the left and row by
// row from the bottom. Returns the falls in that order; their target cells are the cells to test
// for combining next.
std::vector<DropFall> DropRules_Settle(BoardGrid& g);

// One combination: the block at (col, row) took `joined` equal neighbours and now has newIndex;
// gain is the value of newIndex.
struct DropCombine {
    int col, row;
    std::vector<MatrixPt> joined;
    int newIndex;
    int gain;
    int round = 0;  // combinations of round k come before the falls of round k
};
struct DropChain {
    std::vector<DropCombine> combines;  // in the order they happen
    std::vector<DropFall> falls;        // every round's falls, in order
    int settles = 0;                    // settling rounds in which something fell
    int gain = 0;                       // sum of the gains
};
// Everything a landing sets off: test the changed cells in order (a block that grew is tested
// again), settle, and test the cells whose blocks fell, until nothing falls. Round k is the
// combinations on the cells changed by round k - 1's falls (the landed cell for round 0), then
// its own falls; a scene replays them in that order.
DropChain DropRules_Resolve(BoardGrid& g, std::vector<MatrixPt> changed);

// Whole cells a sideways drag of f cells makes: in the remembered direction f rounded down, in a
// new direction the number of steps k with f > k + 0.5.
int DropRules_DragCells(float f, int dir, int rememberedDir);
// The column a block at (c, r) reaches going n cells in dir (-1 or +1): it stops next to the
// first occupied cell of its row in that direction and at the board's edge.
int DropRules_DragTarget(const BoardGrid& g, int c, int r, int n, int dir);
// True when a tap on column t may move the block at (c, r) there: t and every cell of the row
// strictly between are empty. False for its own column.
bool DropRules_CanTapTo(const BoardGrid& g, int c, int r, int t);
// The lowest empty cell straight below (c, r) with nothing in between; r itself when the block
// cannot descend.
int DropRules_DropRow(const BoardGrid& g, int c, int r);
// True when the block at (c, r) rests: bottom row or a block below.
bool DropRules_Rests(const BoardGrid& g, int c, int r);
