// The game's drawing vocabulary: tiles, boards, buttons, icons, arrows, the hand, backgrounds.
#pragma once

#include "Canvas.h"
#include "Text.h"

#include <functional>
#include <string>
#include <vector>

namespace resgen {

// Tile tint of a value index 0..16 and the board colours the game tints with.
Col tileColor(int idx);
int tileValue(int idx);
Col boardColor();  // 186, 174, 164
Col cellColor();   // 205, 190, 180

// The shaded, nearly white tile body, multiplied by tint (white tint gives the block picture).
void drawTileBody(Canvas& c, float x, float y, float size, const Col& tint, float radius);
// A tile as the game shows it: tinted body and its black number. idx < 0 draws an empty cell.
void drawNumberTile(Canvas& c, float x, float y, float size, int idx);

// A mini board: panel plus cells; vals are row-major from the top row, -1 for an empty cell.
struct Board {
    float x = 0, y = 0, cell = 0;
    int cols = 0, rows = 0;
    float cx(int col) const { return x + 8 + cell * (col + 0.5f); }
    float cy(int row) const { return y + 8 + cell * (row + 0.5f); }  // row 0 = top
    float w() const { return cols * cell + 16; }
    float h() const { return rows * cell + 16; }
};
Board drawBoard(Canvas& c, float x, float y, float cell, int cols, int rows, const std::vector<int>& vals);
// Draws a tile centred in a board cell (used for highlights and "after" pictures).
void drawBoardTile(Canvas& c, const Board& b, int col, int row, int idx);
// A glowing frame around a board cell.
void highlightCell(Canvas& c, const Board& b, int col, int row, const Col& col_);

// Raised button: gradient body, darker lip, gloss and soft shadow; fills the rectangle with margins.
void drawButton(Canvas& c, float x, float y, float w, float h, const Col& base, bool pressed, float radius);
// Button picture with a centred label.
Canvas textButton(int w, int h, const Col& base, const std::string& label, Lang lang, bool pressed,
                  int fontSize = 40);

// Square item button (undo, halve, pause time) with an icon drawn by the callback.
Canvas squareItemButton(const Col& base, const std::function<void(Canvas&)>& icon);

using IconFn = std::function<void(Canvas&, float cx, float cy, float s, const Col& col)>;
// Round button with an icon; s is the icon's half size.
Canvas roundIconButton(int size, const Col& base, const IconFn& icon);

// Icons drawn around (cx, cy) within +-s.
void iconSpeaker(Canvas& c, float cx, float cy, float s, const Col& col, bool on);
void iconQuestion(Canvas& c, float cx, float cy, float s, const Col& col);
void iconTrophy(Canvas& c, float cx, float cy, float s, const Col& col);
void iconPause(Canvas& c, float cx, float cy, float s, const Col& col);
void iconPlay(Canvas& c, float cx, float cy, float s, const Col& col);
void iconShare(Canvas& c, float cx, float cy, float s, const Col& col);
void iconBubble(Canvas& c, float cx, float cy, float s, const Col& col);
void iconHome(Canvas& c, float cx, float cy, float s, const Col& col);
void iconBack(Canvas& c, float cx, float cy, float s, const Col& col);
void iconUndo(Canvas& c, float cx, float cy, float s, const Col& col);
void iconHourglass(Canvas& c, float cx, float cy, float s, const Col& col);

void drawCoin(Canvas& c, float cx, float cy, float r);
void drawStar(Canvas& c, float cx, float cy, float r, const Col& col);
void drawMedal(Canvas& c, float cx, float cy, float r, const Col& metal, int number);
// Thick arrow from (x0, y0) to (x1, y1) with a white rim and shadow.
void drawArrow(Canvas& c, float x0, float y0, float x1, float y1, float width, const Col& col);
// Pointing hand with the fingertip at (tx, ty), pointing up-left; scale 1 is about 90 px tall.
void drawHand(Canvas& c, float tx, float ty, float scale, bool pressed);
// Light panel with a soft shadow, as used by dialogs.
void drawDialogBox(Canvas& c, float x, float y, float w, float h, float radius);

// Full-screen backgrounds.
Canvas bgPlay();
Canvas bgStart();
Canvas bgOver();
Canvas bgRank();
Canvas bgGuide(const Col& accent);

}  // namespace resgen
