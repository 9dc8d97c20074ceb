// The number tile of every board: a tinted tile picture with its value written on it, or a plain
// tile in the background colour for an empty cell. Knows its value index, its cell and whether it
// may move; draws the value of a newly spawned tile for the current mode.
#pragma once
#include <functional>
#include <vector>

#include "Shell/GameDefine.h"
#include "core/Label.h"
#include "core/Sprite.h"

// Geometry of a board other than the board base's (the drop board). The drop screen sets both
// functions while it is the active board; unset, the board base's geometry is used.
struct BlockGeometry {
    std::function<ze::Size()> blockSize;
    std::function<ze::Vec2(int col, int row)> cellPosition;
};

class BlockSprite : public ze::Sprite {
public:
    // A new tile (auto-released, not yet added to a parent); index < 0 makes an empty-cell tile.
    static BlockSprite* createNumber(int index, int col, int row, bool canMove);
    // A tile whose value index is drawn for the current mode.
    static BlockSprite* createRandomNumber(int col, int row);

    virtual int getMyIdx() const { return m_nIdx; }
    virtual void setMyIdx(int idx) { m_nIdx = idx; }
    virtual MatrixPt getMyPoint() const { return m_point; }
    virtual void setMyPoint(MatrixPt pt) { m_point = pt; }
    virtual bool getMyCanMove() const { return m_bCanMove; }
    virtual void setMyCanMove(bool b) { m_bCanMove = b; }

    void modifyNumber(int index);
    void addNumber(int delta);
    void runModifyNumberAction(int index, float delay);
    void runAddNumberAction(int delta, float delay);
    void selected();
    void unselected();
    bool isSelected() const { return m_bSelected; }
    void imgAutoSize();
    ze::Label* getNumberLabel() const { return m_pLabel; }

    static void resetRandNumber();
    static void resortRandNumber();

    // Draw pile of the line-up mode.
    static std::vector<int> randNumberList;
    // Set by the drop screen while it runs.
    static BlockGeometry s_dropGeometry;

protected:
    BlockSprite() = default;
    static bool isDropMode();

    int m_nIdx = 0;
    MatrixPt m_point{0, 0};
    bool m_bCanMove = true;
    ze::Label* m_pLabel = nullptr;
    bool m_bSelected = false;
};
