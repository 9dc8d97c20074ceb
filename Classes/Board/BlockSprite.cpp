// The number tile: its picture, tint and value text, its sizes on the grid boards and the drop
// board, and the spawn draw of a new tile. Where a tile goes and when is the board's business.
#include "Board/BlockSprite.h"

#include <new>

#include "Board/NZoltUI.h"
#include "Board/Rules/BoardRules.h"
#include "Shell/ModeTable.h"
#include "core/Action.h"
#include "platform/Log.h"

// Builds a tile for the mode CurGameSet names and repaints it as its value changes. The mode is
// read from CurGameSet when it is needed and not stored in the tile, so CurGameSet must be right
// before the first tile is made. The methods here that change a value end in modifyNumber, which
// keeps tint and text in step, while setMyIdx in the header stores an index without repainting.
// The draw pile and the drop geometry are static, shared by all tiles.
std::vector<int> BlockSprite::randNumberList;
BlockGeometry BlockSprite::s_dropGeometry;

static const int kDropGameId = 4;
static const int kPopGameId = 8;
static const int kMoveTag = 10;

bool BlockSprite::isDropMode() { return CurGameSet.gameId == kDropGameId; }

// Repeats the id test because a free function cannot reach the protected isDropMode.
static ze::Vec2 cellPositionFor(int col, int row) {
    if (CurGameSet.gameId == kDropGameId && BlockSprite::s_dropGeometry.cellPosition)
        return BlockSprite::s_dropGeometry.cellPosition(col, row);
    return NZoltUI::getCellPosition(col, row);
}

// The table is read without a range check, so the index must be 0 to MAX_VALUE_INDEX; createNumber
// and modifyNumber cap it and turn away negative ones first.
static std::string valueText(int index) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", NUMBER_VALS[index]);
    return buf;
}

BlockSprite* BlockSprite::createNumber(int index, int col, int row, bool canMove) {
    BlockSprite* tile = new (std::nothrow) BlockSprite();
    if (!tile) return nullptr;
    tile->m_nIdx = index;
    tile->m_point = MatrixPt{col, row};
    tile->m_bCanMove = canMove;
    bool drop = isDropMode();
    const char* picture = drop ? "block2.png" : "block.png";
    if (!tile->initWithFile(picture)) {
        // A missing picture must not cost the player the board: draw an untextured square.
        ze::log("BlockSprite: %s not found", picture);
        tile->init();
        tile->setContentSize(ze::Size(drop ? 120 : 160, drop ? 120 : 160));
    }
    tile->autorelease();

    if (!drop && CurGameSet.gameId == kPopGameId) {
        // The tile starts at row NZoltUI::m_row and drops into its own row; the time shrinks with
        // height, 0.5 s for row 0 and 0.1 s for row 4.
        tile->setPosition(cellPositionFor(col, NZoltUI::m_row));
        ze::Action* fall = ze::MoveTo::create(0.5f / float(row + 1), cellPositionFor(col, row));
        fall->setTag(kMoveTag);
        tile->runAction(fall);
    } else {
        tile->setPosition(cellPositionFor(col, row));
    }
    tile->imgAutoSize();
    tile->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    tile->setLocalZOrder(100);

    if (index < 0) {
        tile->setColor(drop ? BG_BLOCK_COLOR_TETRIS : BG_BLOCK_COLOR_ZOLT);
        return tile;
    }
    // Caps the local index and the stored one together, so colour, text and getMyIdx agree.
    if (index > MAX_VALUE_INDEX) index = tile->m_nIdx = MAX_VALUE_INDEX;
    tile->setColor(BLOCK_COLORS[index]);
    float size = index <= 13 ? 55.f : 50.f;
    if (drop) size -= 10.f;
    tile->m_pLabel = ze::Label::createWithSystemFont(valueText(index), "Arial", size);
    const ze::Size& cs = tile->getContentSize();
    tile->m_pLabel->setPosition(cs.width * 0.5f, cs.height * 0.5f);
    tile->m_pLabel->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    tile->m_pLabel->setTextColor(ze::Color4B(0, 0, 0, 255));
    tile->addChild(tile->m_pLabel);
    return tile;
}

BlockSprite* BlockSprite::createRandomNumber(int col, int row) {
    int index = Mode_DrawSpawnIndex(CurGameSet.gameId, CurGameSet.zeroTiles, randNumberList);
    return createNumber(index, col, row, true);
}

void BlockSprite::modifyNumber(int index) {
    if (index > MAX_VALUE_INDEX) index = MAX_VALUE_INDEX;
    m_nIdx = index;
    if (index < 0) return;  // an empty-cell tile has no value to show
    setColor(BLOCK_COLORS[index]);
    if (!m_pLabel) return;
    m_pLabel->setString(valueText(index));
    if (index >= 14) m_pLabel->setSystemFontSize(isDropMode() ? 45.f : 50.f);
}

void BlockSprite::addNumber(int delta) {
    int index = m_nIdx + delta;
    if (index > MAX_VALUE_INDEX) index = MAX_VALUE_INDEX;
    modifyNumber(index);
}

// The index changes at once, so code reading getMyIdx sees the new value during the delay; tint
// and text follow only when the tile pops to its larger scale.
void BlockSprite::runModifyNumberAction(int index, float delay) {
    float s = getScale();
    m_nIdx = index > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : index;
    runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::ScaleTo::create(0, s + 0.2f),
                                   ze::CallFunc::create([this, index]() { modifyNumber(index); }),
                                   ze::ScaleTo::create(0.1f, s)));
}

// Unlike runModifyNumberAction, value, tint and text change at once and only the pop waits for the
// delay.
void BlockSprite::runAddNumberAction(int delta, float delay) {
    float s = getScale();
    addNumber(delta);
    runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::ScaleTo::create(0, s + 0.2f),
                                   ze::ScaleTo::create(0.1f, s)));
}

void BlockSprite::selected() {
    m_bSelected = true;
    setColor(ze::Color3B(0, 0, 0));
    if (m_nIdx >= 0 && m_pLabel) m_pLabel->setTextColor(ze::Color4B(255, 255, 255, 255));
}

void BlockSprite::unselected() {
    m_bSelected = false;
    if (m_nIdx < 0) {
        setColor(BG_BLOCK_COLOR_ZOLT);
        return;
    }
    // setMyIdx stores an index unchecked, so it is capped again before the colour lookup.
    setColor(BLOCK_COLORS[m_nIdx > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : m_nIdx]);
    if (m_pLabel) m_pLabel->setTextColor(ze::Color4B(0, 0, 0, 255));
}

// Scales by width alone. A value tile is made 3 units narrower than its block, which leaves a rim
// of the empty tile behind it visible: with a 160-wide picture and a 120-wide block it gets
// 117/160, about 0.73, and the empty tile 0.75.
void BlockSprite::imgAutoSize() {
    ze::Size block = isDropMode() && s_dropGeometry.blockSize ? s_dropGeometry.blockSize() : NZoltUI::getBlockSize();
    float w = block.width - (m_nIdx >= 0 ? 3.f : 0.f);
    float cw = getContentSize().width;
    if (cw > 0) setScale(w / cw);
}

void BlockSprite::resetRandNumber() { randNumberList.clear(); }

void BlockSprite::resortRandNumber() { BoardRules_ShufflePile(randNumberList); }
