// The application icon for desktop menus: the logo's "Z" tile over a small 2x2 board, drawn at
// each size of the hicolor icon theme (not scaled from one picture, so small sizes stay sharp).
#include "Catalogue.h"
#include "Widgets.h"

#include <string>

namespace resgen {

namespace {

Canvas appIcon(int n)
{
    float s = static_cast<float>(n);
    Canvas c(n, n);
    // A board of the game's colours, rounded like the tiles, filling the square with a margin
    // for the shadow, as the desktop's other icons do.
    float m = s * 0.06f;
    Shape board = roundRect(m, m, s - 2 * m, s - 2 * m, s * 0.16f);
    c.shadow(board, Col{0, 0, 0, 0.3f}, s * 0.03f, 0, s * 0.02f);
    c.fill(board, vgrad(m, shade(boardColor(), 0.08f), s - m, shade(boardColor(), -0.08f)));
    // Three small number tiles in the corners, the big "Z" tile across the fourth.
    float gap = s * 0.05f, cell = (s - 2 * m - 3 * gap) / 2;
    float x0 = m + gap, x1 = m + 2 * gap + cell;
    drawTileBody(c, x1, x0, cell, tileColor(1), cell * 0.14f);
    drawTileBody(c, x0, x1, cell, tileColor(2), cell * 0.14f);
    drawTileBody(c, x1, x1, cell, tileColor(5), cell * 0.14f);
    float big = cell * 1.35f;
    Shape tile = roundRect(x0 - s * 0.01f, x0 - s * 0.01f, big, big, big * 0.14f);
    c.shadow(tile, Col{0, 0, 0, 0.35f}, s * 0.025f, 0, s * 0.015f);
    drawTileBody(c, x0 - s * 0.01f, x0 - s * 0.01f, big, tileColor(3), big * 0.14f);
    TextStyle st;
    st.lang = Lang::En;
    st.size = static_cast<int>(big * 0.78f);
    st.color = Col{1, 1, 1, 1};
    st.outline = s >= 100 ? s * 0.012f : 1.0f;
    st.outlineColor = shade(tileColor(3), -0.4f);
    drawText(c, "Z", st, x0 - s * 0.01f + big / 2, x0 - s * 0.01f + big / 2);
    return c;
}

}  // namespace

void addIcons(Catalogue& cat)
{
    // Outside the game's own folders: the install puts these into the icon theme, not under
    // the game's resources.
    for (int n : {48, 128, 256}) {
        std::string size = std::to_string(n) + "x" + std::to_string(n);
        cat.png("icons/hicolor/" + size + "/apps/com.velmora.zolt.png", [n] { return appIcon(n); });
    }
}

}  // namespace resgen
