// A picture on screen: a whole texture or a rectangle of one, tinted by the node colour.
#pragma once
#include <string>

#include "core/Node.h"

namespace ze {

class Texture;

class Sprite : public Node {
public:
    // Empty sprite; give it a texture later.
    static Sprite* create();
    // Picture file found on the search paths; null when the file is missing or unreadable.
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rectInPixels);
    static Sprite* createWithTexture(Texture* tex);
    static Sprite* createWithTexture(Texture* tex, const Rect& rectInPixels);

    bool init() override;
    bool initWithFile(const std::string& fileName);
    bool initWithTexture(Texture* tex, const Rect& rect);

    // Replaces the picture; the content size becomes the picture's size.
    void setTexture(Texture* tex);
    bool setTexture(const std::string& fileName);
    Texture* getTexture() const { return m_texture; }
    void setTextureRect(const Rect& rectInPixels);
    const Rect& getTextureRect() const { return m_rect; }
    // File name given to create()/setTexture() ("" otherwise).
    const std::string& getFileName() const { return m_fileName; }
    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }

    void draw(Canvas& canvas, const Affine& nodeToWorld) override;

protected:
    Sprite() = default;
    ~Sprite() override;
    Texture* m_texture = nullptr;
    Rect m_rect;
    std::string m_fileName;
    bool m_flipX = false, m_flipY = false;
};

}  // namespace ze
