// The prompt overlay: the dimmed screen with a clear window cut by inverted clipping, a still or
// animated tip, and its two touch listeners (outside swallowed, inside passed on to the board). Where
// and when a prompt shows is the board's choice.
#include "GuideUI/CPromptUI.h"

#include "core/Action.h"
#include "core/ClippingNode.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Sprite.h"
#include "platform/Log.h"
#include "platform/Texture.h"

const char* const CPromptUI::HYALINE_PICTURE = "guide/bantouming.png";

CPromptUI* CPromptUI::create(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos, const char* tip) {
    CPromptUI* p = new (std::nothrow) CPromptUI();
    if (p && p->init(center, size, tipPos, tip)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

CPromptUI* CPromptUI::create(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos,
                             const std::vector<std::string>& frames, float delay, bool repeat) {
    CPromptUI* p = new (std::nothrow) CPromptUI();
    if (p && p->init(center, size, tipPos, frames, delay, repeat)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CPromptUI::init(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos, const char* tip) {
    if (!ze::Layer::init() || !CreateClipNode(center, size)) return false;
    CreateTip(tipPos, tip);
    return true;
}

bool CPromptUI::init(const ze::Vec2& center, const ze::Size& size, const ze::Vec2& tipPos,
                     const std::vector<std::string>& frames, float delay, bool repeat) {
    if (!ze::Layer::init() || !CreateClipNode(center, size)) return false;
    CreateAnimateTip(tipPos, frames, delay, repeat);
    return true;
}

bool CPromptUI::CreateClipNode(const ze::Vec2& center, const ze::Size& size) {
    ze::ClippingNode* clip = ze::ClippingNode::create();
    clip->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    clip->setPosition(ze::Vec2(0, 0));
    clip->setName("prompt_clip");
    addChild(clip);
    setClipNode(clip);

    ze::Texture* tex = ze::TextureCache::getInstance()->addImage(HYALINE_PICTURE);
    if (!tex) {
        ze::log("prompt: %s is missing", HYALINE_PICTURE);
        return false;
    }
    ze::Size vis = ze::Director::getInstance()->getVisibleSize();
    ze::Vec2 origin = ze::Director::getInstance()->getVisibleOrigin();
    ze::Sprite* hyaline = ze::Sprite::createWithTexture(tex);
    hyaline->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    hyaline->setPosition(ze::Vec2(origin.x + vis.width / 2, origin.y + vis.height / 2));
    hyaline->setName("prompt_hyaline");
    clip->addChild(hyaline);
    setSpriteHyaline(hyaline);

    // Outside the window the dimmed picture takes the touch and keeps it from the game.
    ze::EventListenerTouchOneByOne* block = ze::EventListenerTouchOneByOne::create();
    block->setSwallowTouches(true);
    block->onTouchBegan = [this](ze::Touch* t, ze::Event* e) { return onTouchBeganHyline(t, e); };
    block->onTouchMoved = [this](ze::Touch* t, ze::Event* e) { onTouchMovedHyline(t, e); };
    block->onTouchEnded = [this](ze::Touch* t, ze::Event* e) { onTouchEndedHyline(t, e); };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(block, hyaline);

    ze::Sprite* box = ze::Sprite::createWithTexture(tex, ze::Rect(0, 0, size.width, size.height));
    box->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    box->setPosition(center);
    clip->setStencil(box);
    clip->setInverted(true);
    setSpriteBox(box);

    // Inside the window a listener claims the touch without swallowing it, so the game below
    // still hears it. The stencil is not part of the drawn tree, so the listener is bound to the
    // prompt itself and tests the window's rectangle.
    ze::EventListenerTouchOneByOne* pass = ze::EventListenerTouchOneByOne::create();
    pass->setSwallowTouches(false);
    pass->onTouchBegan = [this](ze::Touch* t, ze::Event* e) { return onTouchBeganBox(t, e); };
    pass->onTouchMoved = [this](ze::Touch* t, ze::Event* e) { onTouchMovedBox(t, e); };
    pass->onTouchEnded = [this](ze::Touch* t, ze::Event* e) { onTouchEndedBox(t, e); };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(pass, this);
    return true;
}

void CPromptUI::CreateTip(const ze::Vec2& pos, const char* picture) {
    if (!picture) return;
    ze::Sprite* tip = ze::Sprite::create(picture);
    if (!tip) {
        ze::log("prompt: tip picture %s is missing", picture);
        return;
    }
    tip->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    tip->setPosition(pos);
    tip->setName("prompt_tip");
    addChild(tip);
    setSpriteTip(tip);
}

void CPromptUI::CreateAnimateTip(const ze::Vec2& pos, const std::vector<std::string>& frames, float delay,
                                 bool repeat) {
    ze::Sprite* tip = ze::Sprite::create();
    tip->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    tip->setPosition(pos);
    tip->setName("prompt_tip");
    addChild(tip);
    setSpriteTip(tip);
    if (frames.empty()) return;
    ze::Animate* anim = ze::Animate::create(frames, delay, false);
    if (!anim) return;
    if (repeat) tip->runAction(ze::RepeatForever::create(anim));
    else tip->runAction(anim);
}

bool CPromptUI::isInsideWindow(ze::Touch* touch) const {
    if (!m_pSpriteBox || !m_pClipNode) return false;
    // The stencil is drawn in the clipping node's space; bring the touch there, then into the
    // window sprite's own coordinates.
    ze::Vec2 inClip = m_pClipNode->convertToNodeSpace(touch->getLocation());
    ze::Vec2 local = m_pSpriteBox->getNodeToParentTransform().inverse().apply(inClip);
    ze::Size s = m_pSpriteBox->getContentSize();
    return ze::Rect(0, 0, s.width, s.height).containsPoint(local);
}

bool CPromptUI::onTouchBeganHyline(ze::Touch* touch, ze::Event* event) { return !isInsideWindow(touch); }
void CPromptUI::onTouchMovedHyline(ze::Touch* touch, ze::Event* event) {}
void CPromptUI::onTouchEndedHyline(ze::Touch* touch, ze::Event* event) {}
bool CPromptUI::onTouchBeganBox(ze::Touch* touch, ze::Event* event) { return isInsideWindow(touch); }
void CPromptUI::onTouchMovedBox(ze::Touch* touch, ze::Event* event) {}
void CPromptUI::onTouchEndedBox(ze::Touch* touch, ze::Event* event) {}
