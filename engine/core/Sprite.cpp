// Sprites: a texture or a rectangle of one, drawn with the node's transform, colour and opacity.
#include "core/Sprite.h"

#include "platform/Texture.h"
#include "render/Canvas.h"

namespace ze {

Sprite* Sprite::create() {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(fileName)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// initWithFile() first selects the whole image; the rectangle then narrows it and sets the content
// size to match.
Sprite* Sprite::create(const std::string& fileName, const Rect& rectInPixels) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(fileName)) {
        s->setTextureRect(rectInPixels);
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    if (!tex) return nullptr;
    return createWithTexture(tex, Rect(0, 0, (float)tex->getPixelsWide(), (float)tex->getPixelsHigh()));
}

Sprite* Sprite::createWithTexture(Texture* tex, const Rect& rect) {
    if (!tex) return nullptr;
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(tex, rect)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Gives back the reference taken in initWithTexture() or setTexture().
Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    Texture* tex = TextureCache::getInstance()->addImage(fileName);
    if (!tex) return false;
    m_fileName = fileName;
    return initWithTexture(tex, Rect(0, 0, (float)tex->getPixelsWide(), (float)tex->getPixelsHigh()));
}

bool Sprite::initWithTexture(Texture* tex, const Rect& rect) {
    if (!init()) return false;
    // Retain comes before release so that passing the texture already held cannot drop its last
    // reference in between.
    if (tex) tex->retain();
    if (m_texture) m_texture->release();
    m_texture = tex;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture* tex) {
    // Setting the current texture again keeps the chosen rectangle and file name; a different one
    // resets both.
    if (tex == m_texture) return;
    if (tex) tex->retain();
    if (m_texture) m_texture->release();
    m_texture = tex;
    m_fileName.clear();
    if (tex) setTextureRect(Rect(0, 0, (float)tex->getPixelsWide(), (float)tex->getPixelsHigh()));
    else setTextureRect(Rect());
}

bool Sprite::setTexture(const std::string& fileName) {
    Texture* tex = TextureCache::getInstance()->addImage(fileName);
    if (!tex) return false;
    setTexture(tex);
    // Must come after setTexture(tex), which clears the name when the texture changes. A failed
    // load returns earlier and leaves the sprite as it was.
    m_fileName = fileName;
    return true;
}

// The rectangle's pixel size becomes the content size one to one: a 64x32 rectangle gives a 64x32
// node, replacing any size set before.
void Sprite::setTextureRect(const Rect& rect) {
    m_rect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Canvas& canvas, const Affine& nodeToWorld) {
    // Covers a sprite made by plain create() and one whose texture was set to null, which leaves
    // an empty rectangle.
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    const Size& size = getContentSize();
    Affine m = nodeToWorld;
    if (m_flipX || m_flipY) {
        Affine flip;
        // Mirrors within the content box: x becomes width - x, so at width 100 the point 10 lands
        // on 90. Without the shift it would land on -10, outside the box. The y axis works the
        // same way with the height.
        if (m_flipX) { flip.a = -1; flip.tx = size.width; }
        if (m_flipY) { flip.d = -1; flip.ty = size.height; }
        m = nodeToWorld.concat(flip);
    }
    canvas.drawTexture(*m_texture, m_rect, m, size, getDisplayedColor(), getDisplayedOpacity());
}

}  // namespace ze
