// Pictures that stand in for ones from outside: the more-apps row's "no picture" icon, shown until
// a picture arrives and kept when it is refused or its download fails.
#include "Catalogue.h"
#include "Widgets.h"

namespace resgen {

namespace {

// A rounded tile in the board's colours with a faded landscape (hills and a sun) crossed out.
Canvas noPicture(int n)
{
    float s = static_cast<float>(n);
    Canvas c(n, n);
    float m = s * 0.05f;
    Shape tile = roundRect(m, m, s - 2 * m, s - 2 * m, s * 0.14f);
    c.shadow(tile, Col{0, 0, 0, 0.22f}, s * 0.03f, 0, s * 0.02f);
    c.fill(tile, vgrad(m, shade(cellColor(), 0.18f), s - m, shade(cellColor(), 0.02f)));
    Shape frame = subtract(roundRect(s * 0.2f, s * 0.26f, s * 0.6f, s * 0.48f, s * 0.06f),
                           roundRect(s * 0.25f, s * 0.31f, s * 0.5f, s * 0.38f, s * 0.03f));
    Col ink = withAlpha(shade(boardColor(), -0.25f), 0.75f);
    c.fill(frame, ink);
    Shape hills = intersect(polygon({s * 0.25f, s * 0.69f, s * 0.4f, s * 0.47f, s * 0.5f, s * 0.6f, s * 0.58f, s * 0.52f,
                                     s * 0.75f, s * 0.69f}),
                            roundRect(s * 0.25f, s * 0.31f, s * 0.5f, s * 0.38f, s * 0.03f));
    c.fill(hills, withAlpha(ink, 0.55f));
    c.fill(circle(s * 0.62f, s * 0.41f, s * 0.045f), withAlpha(ink, 0.55f));
    // The stroke across says "nothing to show" without a word, in every language.
    Shape slash = capsule(s * 0.24f, s * 0.76f, s * 0.76f, s * 0.24f, s * 0.035f);
    c.fill(grow(slash, s * 0.025f), shade(cellColor(), 0.16f));
    c.fill(slash, ink);
    return c;
}

}  // namespace

void addPlaceholders(Catalogue& cat)
{
    cat.png("PublicRes/pub/MoreExciting/NoPicture.png", [] { return noPicture(150); });
}

}  // namespace resgen
