// The rules of the slide-and-merge boards as plain functions over a grid of value indexes:
// the slide in four directions, the dead-board test, the board text and the spawn draws.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Shell/GameDefine.h"

// Column-major like the boards' cell arrays: cell (c, r) is entry c * rows + r, row 0 at the
// bottom. -1 is an empty cell, 0..16 a value index into NUMBER_VALS.
struct BoardGrid {
    int cols = 0;
    int rows = 0;
    std::vector<int> cells;

    BoardGrid() = default;
    BoardGrid(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c * r), -1) {}
    // New size, every cell empty.
    void reset(int c, int r) {
        cols = c;
        rows = r;
        cells.assign(static_cast<size_t>(c * r), -1);
    }
    bool inside(int c, int r) const { return c >= 0 && c < cols && r >= 0 && r < rows; }
    int at(int c, int r) const { return cells[static_cast<size_t>(c * rows + r)]; }
    int& at(int c, int r) { return cells[static_cast<size_t>(c * rows + r)]; }
    int emptyCount() const;
};

// One tile's travel in a slide, from cell to cell. merged: the source tile disappears into the
// tile at the target cell, which now holds the next index (a pair of 0 tiles stays 0). Every
// tile travels at most once per slide, but a merge can go into a tile that arrived at its cell
// earlier in the same slide: a scene that keeps its own tiles per cell replays the steps in order.
struct SlideStep {
    int fromC, fromR, toC, toR;
    bool merged;
};

struct SlideResult {
    int moves = 0;   // steps into an empty cell
    int merges = 0;  // steps into an equal tile
    int gain = 0;    // points: sum of NUMBER_VALS of the merged results (0 for two 0 tiles)
    // In the order the slide makes them: for each line (column for up/down, row for left/right,
    // from index 0 up), targets from the far edge inwards. The merged steps' target cells are
    // the tiles that got a new index (read it from the grid after the slide).
    std::vector<SlideStep> steps;

    int total() const { return moves + merges; }
    // Empties the counters and the steps, keeping the steps' capacity.
    void clear() {
        moves = merges = gain = 0;
        steps.clear();
    }
};

// Slides the grid in place towards dir: MOVE_TOP towards row rows-1, MOVE_BOTTOM towards row 0,
// MOVE_LEFT towards column 0, MOVE_RIGHT towards column cols-1. Equal tiles that meet merge
// once per slide; index 16 never merges. Returns the steps; total() is 0 when nothing moved.
SlideResult BoardRules_Slide(BoardGrid& g, MOVE_DIR dir);
// The same into a result the caller keeps between slides (no allocation once its steps vector
// has grown). Returns moves + merges.
int BoardRules_Slide(BoardGrid& g, MOVE_DIR dir, SlideResult& out);

// Number of the four neighbours of (c, r) inside the board holding the same value index as
// (c, r); 0 when (c, r) is empty or outside.
int BoardRules_EqualNeighbours(const BoardGrid& g, int c, int r);
// Full and no two equal neighbours that could merge: pairs of index 16 (65536) never merge, so
// a full board of them is dead although its tiles have equal neighbours.
bool BoardRules_IsDead(const BoardGrid& g);

// The board text: every cell in array order written with "%d" and joined with ",".
std::string BoardRules_ToText(const BoardGrid& g);
// Fills g.cells (g.cols and g.rows must be set) from a board text. An entry that does not parse,
// is missing, or lies outside -1..16 becomes -1 (so a damaged save can never index past the
// value tables); "" leaves every cell -1.
void BoardRules_FromText(const std::string& text, BoardGrid& g);
// The same, also handing back the board's pieces: exactly cols * rows texts, one per cell as
// loaded (the boards keep them for the next save).
void BoardRules_FromText(const std::string& text, BoardGrid& g, std::vector<std::string>& parts);

// Value index of a newly spawned tile under the rule, drawn with PUB_GetRandWithRange.
int BoardRules_DrawSpawn(SPAWN_RULE rule, int zeroTiles, std::vector<int>& lineUpPile);
// The line-up draw: when the pile is empty, refill it with 1,1,1,2,2,2,2,3,3,3 and shuffle it;
// then take its last entry off and return it.
int BoardRules_DrawFromPile(std::vector<int>& pile);
// For i from 0 while i < n - 2: swap entry i with a random entry j in [i + 1, n - 1].
void BoardRules_ShufflePile(std::vector<int>& pile);

// A spawn cell among the empty cells, collected column by column (row 0 up), picked with
// lrand48() * 2^-31 * count. False (c, r untouched) on a full board.
bool BoardRules_PickSpawnCell(const BoardGrid& g, int* c, int* r);
// The first tile of a new game: cell indexes drawn with PUB_GetRandWithRange over the whole
// board until an empty one comes up. False (c, r untouched) on a full board.
bool BoardRules_PickFirstCell(const BoardGrid& g, int* c, int* r);
