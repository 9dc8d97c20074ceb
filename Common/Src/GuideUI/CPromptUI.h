// The prompt overlay: the screen darkened everywhere except one rectangular window, with a still or
// animated tip; touches outside the window are swallowed, touches inside reach the game.
#pragma once
#include <string>
#include <vector>

#include "core/Scene.h"

namespace ze {
class ClippingNode;
class Sprite;
class Touch;
class Event;
}  // namespace ze

class CPromptUI : public ze::Layer {
public:
    // tip may be null: no tip.
    static CPromptUI* create(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos, const char* tip);
    static CPromptUI* create(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos,
                             const std::vector<std::string>& frames, float delay, bool repeat);
    bool init(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos, const char* tip);
    bool init(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos,
              const std::vector<std::string>& frames, float delay, bool repeat);

    bool CreateClipNode(const ze::Vec2& center, const ze::Size& size);
    void CreateTip(const ze::Vec2& pos, const char* picture);
    void CreateAnimateTip(const ze::Vec2& pos, const std::vector<std::string>& frames, float delay, bool repeat);

    bool onTouchBeganHyline(ze::Touch* touch, ze::Event* event);
    void onTouchMovedHyline(ze::Touch* touch, ze::Event* event);
    void onTouchEndedHyline(ze::Touch* touch, ze::Event* event);
    bool onTouchBeganBox(ze::Touch* touch, ze::Event* event);
    void onTouchMovedBox(ze::Touch* touch, ze::Event* event);
    void onTouchEndedBox(ze::Touch* touch, ze::Event* event);

    ze::ClippingNode* getClipNode() const { return m_pClipNode; }
    void setClipNode(ze::ClippingNode* n) { m_pClipNode = n; }
    ze::Sprite* getSpriteHyaline() const { return m_pSpriteHyaline; }
    void setSpriteHyaline(ze::Sprite* s) { m_pSpriteHyaline = s; }
    ze::Sprite* getSpriteBox() const { return m_pSpriteBox; }
    void setSpriteBox(ze::Sprite* s) { m_pSpriteBox = s; }
    ze::Sprite* getSpriteTip() const { return m_pSpriteTip; }
    void setSpriteTip(ze::Sprite* s) { m_pSpriteTip = s; }

    static const char* const HYALINE_PICTURE;  // "guide/bantouming.png"

protected:
    CPromptUI() = default;
    // The touch lies inside the window, measured in the window sprite's own coordinates.
    bool isInsideWindow(ze::Touch* touch) const;

    ze::ClippingNode* m_pClipNode = nullptr;
    ze::Sprite* m_pSpriteHyaline = nullptr;
    ze::Sprite* m_pSpriteBox = nullptr;
    ze::Sprite* m_pSpriteTip = nullptr;
};
