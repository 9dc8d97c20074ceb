// The rules of the merge board as plain functions over a grid of value indexes: the four lines
// seen from a touched empty cell, the choice of the tile that flies in first, the chain of merge
// waves and the cells the rest of each line closes up to.
#pragma once
#include <vector>

#include "Board/Rules/BoardRules.h"

// Directions from the touched cell, in the order every step visits them.
enum MERGE_DIR_IDX { MERGE_LEFT = 0, MERGE_UP = 1, MERGE_RIGHT = 2, MERGE_DOWN = 3 };

// The tiles of the touched cell's row and column, one list per direction, each ordered from the
// far edge towards the touched cell (the last entry is the nearest tile). Empty cells are skipped.
struct MergeLines {
    std::vector<MatrixPt> line[4];
    bool empty() const { return line[0].empty() && line[1].empty() && line[2].empty() && line[3].empty(); }
    int total() const { return int(line[0].size() + line[1].size() + line[2].size() + line[3].size()); }
};

// One wave of the chain: the lines whose nearest tile joined the centre (the centre's own line is
// not among them), the centre's index after the wave and the points it scores.
struct MergeWave {
    std::vector<int> joined;
    int newIdx = 0;
    int gain = 0;
};

// A whole touch on a grid: the centre's line, the merge waves (their count is the n of the move)
// and the points; the grid after it holds the merged centre and the closed-up lines.
struct MergeOutcome {
    int centreDir = -1;
    std::vector<MergeWave> waves;
    int gain = 0;
    int waveCount() const { return int(waves.size()); }
};

// Fills the four lines of the cell (x, y). Out-of-board cells give four empty lines.
void MergeRules_Search(const BoardGrid& g, int x, int y, MergeLines& out);

// The line whose nearest tile becomes the centre: nearest[d] is the value index of line d's
// nearest tile (-1 for an empty line), dist[d] its distance in cells. The lowest value held by
// two or more nearest tiles wins (the first such line); without a pair the nearest tile, then the
// lower value, then the earlier line. -1 when every line is empty.
int MergeRules_PickCentre(const int nearest[4], const int dist[4]);

// The chain of merges. values[d] holds the value indexes of line d (far to near) and is consumed
// from its end exactly as the tiles fly: wave 0 takes the centre (the end of values[centreDir])
// and every nearest tile equal to it; each later wave takes the nearest tiles equal to the
// centre's new index. Stops at the first wave nobody else joins; the waves returned are those
// with joiners (none when the centre only moves in). The index never passes 16.
std::vector<MergeWave> MergeRules_Chain(std::vector<int> values[4], int centreDir);

// The cell at distance k from (x, y) in direction dir.
MatrixPt MergeRules_Step(int x, int y, int dir, int k);

// Plays a touch on (x, y) in the grid: an empty cell with at least one tile in its row or
// column. Returns false and leaves the grid alone otherwise.
bool MergeRules_Apply(BoardGrid& g, int x, int y, MergeOutcome& out);

// The new tile's delay after a move of n waves.
float MergeRules_SpawnDelay(int n);
