// The slide-and-merge rules, the board text and the spawn draws over plain value-index grids. No
// engine and no tiles: the scenes animate what these return.
#include "Board/Rules/BoardRules.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "PubFunc/PUB_Function.h"

int BoardGrid::emptyCount() const {
    int n = 0;
    for (int v : cells)
        if (v < 0) ++n;
    return n;
}

namespace {

// Position p of line l, counted from the edge the tiles slide towards.
template <MOVE_DIR D>
inline void linePoint(int cols, int rows, int l, int p, int& c, int& r) {
    switch (D) {
        case MOVE_TOP: c = l; r = rows - 1 - p; break;
        case MOVE_BOTTOM: c = l; r = p; break;
        case MOVE_LEFT: c = p; r = l; break;
        case MOVE_RIGHT: c = cols - 1 - p; r = l; break;
    }
}

// Every direction is the same walk over lines of cells: base is the array index of the edge
// cell of line l, stride the step inwards.
template <MOVE_DIR D>
int slideAll(BoardGrid& g, SlideResult& out) {
    const int cols = g.cols, rows = g.rows;
    const bool vertical = (D == MOVE_TOP || D == MOVE_BOTTOM);
    const int lines = vertical ? cols : rows;
    const int len = vertical ? rows : cols;
    int* cells = g.cells.data();
    for (int l = 0; l < lines; ++l) {
        int base, stride;
        switch (D) {
            case MOVE_TOP: base = l * rows + rows - 1; stride = -1; break;
            case MOVE_BOTTOM: base = l * rows; stride = 1; break;
            case MOVE_LEFT: base = l; stride = rows; break;
            default: base = (cols - 1) * rows + l; stride = -rows; break;
        }
        int t = 0;
        while (t < len) {
            // The nearest tile beyond the target.
            int k = t + 1;
            while (k < len && cells[base + k * stride] < 0) ++k;
            if (k >= len) break;  // nothing left to pull towards this or any later target
            int& target = cells[base + t * stride];
            int& source = cells[base + k * stride];
            SlideStep st;
            linePoint<D>(cols, rows, l, k, st.fromC, st.fromR);
            linePoint<D>(cols, rows, l, t, st.toC, st.toR);
            if (target < 0) {
                target = source;
                source = -1;
                st.merged = false;
                out.steps.push_back(st);
                ++out.moves;
                // Same target: the tile that just arrived may still take the next one.
            } else if (target == source && target != MAX_VALUE_INDEX) {
                if (target > 0) ++target;  // two 0 tiles stay a 0 tile
                out.gain += NUMBER_VALS[target];
                source = -1;
                st.merged = true;
                out.steps.push_back(st);
                ++out.merges;
                ++t;  // a merged tile does not merge again in this slide
            } else {
                ++t;  // the source comes up next to the target on the next round
            }
        }
    }
    return out.moves + out.merges;
}

}  // namespace

int BoardRules_Slide(BoardGrid& g, MOVE_DIR dir, SlideResult& out) {
    out.clear();
    if (g.cols <= 0 || g.rows <= 0 || g.cells.size() != size_t(g.cols * g.rows)) return 0;
    if (out.steps.capacity() < g.cells.size()) out.steps.reserve(g.cells.size());
    switch (dir) {
        case MOVE_TOP: return slideAll<MOVE_TOP>(g, out);
        case MOVE_BOTTOM: return slideAll<MOVE_BOTTOM>(g, out);
        case MOVE_LEFT: return slideAll<MOVE_LEFT>(g, out);
        case MOVE_RIGHT: return slideAll<MOVE_RIGHT>(g, out);
    }
    return 0;
}

SlideResult BoardRules_Slide(BoardGrid& g, MOVE_DIR dir) {
    SlideResult r;
    BoardRules_Slide(g, dir, r);
    return r;
}

int BoardRules_EqualNeighbours(const BoardGrid& g, int c, int r) {
    if (!g.inside(c, r)) return 0;
    const int v = g.at(c, r);
    if (v < 0) return 0;
    int n = 0;
    if (g.inside(c, r + 1) && g.at(c, r + 1) == v) ++n;
    if (g.inside(c, r - 1) && g.at(c, r - 1) == v) ++n;
    if (g.inside(c - 1, r) && g.at(c - 1, r) == v) ++n;
    if (g.inside(c + 1, r) && g.at(c + 1, r) == v) ++n;
    return n;
}

bool BoardRules_IsDead(const BoardGrid& g) {
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            const int v = g.at(c, r);
            if (v < 0) return false;
            // Two 65536 tiles never merge, so they do not keep the game going: counting them
            // would leave a board of them stuck for ever, with no swipe able to change it.
            if (v < MAX_VALUE_INDEX && BoardRules_EqualNeighbours(g, c, r) > 0) return false;
        }
    return true;
}

std::string BoardRules_ToText(const BoardGrid& g) {
    std::vector<std::string> parts;
    parts.reserve(g.cells.size());
    char num[16];
    for (int v : g.cells) {
        snprintf(num, sizeof num, "%d", v);
        parts.emplace_back(num);
    }
    return PUB_vecto2str(parts, ",");
}

void BoardRules_FromText(const std::string& text, BoardGrid& g, std::vector<std::string>& parts) {
    const size_t n = size_t(g.cols > 0 && g.rows > 0 ? g.cols * g.rows : 0);
    g.cells.assign(n, -1);
    if (text.empty()) {
        parts.assign(n, "-1");
        return;
    }
    PUB_Split(text, ",", parts);
    parts.resize(n);
    for (size_t i = 0; i < n; ++i) {
        int v = -1;
        if (PUB_atoi(parts[i].c_str(), &v) != 0 || v < -1 || v > MAX_VALUE_INDEX) v = -1;
        g.cells[i] = v;
        if (v == -1) parts[i] = "-1";
    }
}

void BoardRules_FromText(const std::string& text, BoardGrid& g) {
    std::vector<std::string> parts;
    BoardRules_FromText(text, g, parts);
}

void BoardRules_ShufflePile(std::vector<int>& pile) {
    const int n = int(pile.size());
    for (int i = 0; i < n - 2; ++i) {
        const int j = int(PUB_GetRandWithRange(unsigned(i + 1), unsigned(n - 1)));
        std::swap(pile[size_t(i)], pile[size_t(j)]);
    }
}

int BoardRules_DrawFromPile(std::vector<int>& pile) {
    if (pile.empty()) {
        static const int kFresh[10] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
        pile.assign(kFresh, kFresh + 10);
        BoardRules_ShufflePile(pile);
    }
    const int v = pile.back();
    pile.pop_back();
    return v;
}

int BoardRules_DrawSpawn(SPAWN_RULE rule, int zeroTiles, std::vector<int>& lineUpPile) {
    switch (rule) {
        case SPAWN_DROP:  // 2 .. 64 equally likely
            return int(PUB_GetRandWithRange(1, 6));
        case SPAWN_MERGE: {
            const unsigned r = PUB_GetRandWithRange(1, 20);
            if (r <= 16) return 1;
            if (r <= 18) return 2;
            return r == 19 ? 3 : 4;
        }
        case SPAWN_ONE_TO_THREE:
            return int(PUB_GetRandWithRange(1, 3));
        case SPAWN_PILE:
            return BoardRules_DrawFromPile(lineUpPile);
        case SPAWN_CLASSIC:
        default: {
            const unsigned r = PUB_GetRandWithRange(0, 9);
            if (r >= 8) return 2;
            if (r >= 1) return 1;
            return zeroTiles == 1 ? 0 : 1;
        }
    }
}

bool BoardRules_PickSpawnCell(const BoardGrid& g, int* c, int* r) {
    const int count = g.emptyCount();
    if (count == 0) return false;
    int pick = int(double(lrand48()) * (1.0 / 2147483648.0) * count);
    if (pick >= count) pick = count - 1;
    for (size_t i = 0; i < g.cells.size(); ++i) {
        if (g.cells[i] >= 0) continue;
        if (pick-- == 0) {
            *c = int(i) / g.rows;
            *r = int(i) % g.rows;
            return true;
        }
    }
    return false;
}

bool BoardRules_PickFirstCell(const BoardGrid& g, int* c, int* r) {
    if (g.cells.empty() || g.emptyCount() == 0) return false;
    const unsigned last = unsigned(g.cells.size() - 1);
    for (;;) {
        const unsigned i = PUB_GetRandWithRange(0, last);
        if (g.cells[i] < 0) {
            *c = int(i) / g.rows;
            *r = int(i) % g.rows;
            return true;
        }
    }
}
