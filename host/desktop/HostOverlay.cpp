// The host's toast and dialogs, drawn in the director's overlay above the running scene. The
// dialogs are modal: they swallow every touch and key while they are shown.
#include "HostOverlay.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include "core/Action.h"
#include "core/Director.h"
#include "core/DrawNode.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "platform/Language.h"
#include "platform/Log.h"

namespace zolt {
namespace desktop {

// Builds the toast and the dialogs as node trees and hangs them in the director's overlay. No flag
// records what is open: a box counts as shown while the overlay has a visible child with its name.
// Closing therefore hides and renames the node at once and removes it later. Both dialogs come
// from makeDialog, which ties touch and key listeners to the dialog node; a choice first closes
// the dialog and then runs the action of the chosen button. The toast has no listeners and removes
// itself through its own action sequence.
const char* const kToastName = "host_toast";
const char* const kExitDialogName = "host_exit_dialog";
const char* const kShareDialogName = "host_share_dialog";

namespace {

const float kDesignW = 720;
const float kDesignH = 1280;
// The toast's higher order keeps it readable when it appears while a dialog is open.
const int kDialogZ = 1000;
const int kToastZ = 2000;

bool chinese() { return ze::Language::getCurrentLanguage() == ze::LANG_CHINESE; }

ze::Color4F toF(const ze::Color4B& c) { return ze::Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f); }

// A filled rectangle with round corners over (0,0)-(w,h) of the node's space.
ze::DrawNode* roundedRect(float w, float h, float r, const ze::Color4B& color) {
    // The shape is a full-height middle column, a strip on each side that stops short of the
    // corners, and four dots of radius r that fill the corners.
    ze::DrawNode* dn = ze::DrawNode::create();
    ze::Color4F c = toF(color);
    // A radius above half a side would turn the rectangles inside out, so it is cut down: a height
    // of 40 with r = 28 gives r = 20.
    if (r * 2 > w) r = w / 2;
    if (r * 2 > h) r = h / 2;
    dn->drawSolidRect(ze::Vec2(r, 0), ze::Vec2(w - r, h), c);
    dn->drawSolidRect(ze::Vec2(0, r), ze::Vec2(r, h - r), c);
    dn->drawSolidRect(ze::Vec2(w - r, r), ze::Vec2(w, h - r), c);
    dn->drawDot(ze::Vec2(r, r), r, c);
    dn->drawDot(ze::Vec2(w - r, r), r, c);
    dn->drawDot(ze::Vec2(r, h - r), r, c);
    dn->drawDot(ze::Vec2(w - r, h - r), r, c);
    dn->setContentSize(ze::Size(w, h));
    return dn;
}

// A boxWidth of 0 leaves the width to the text, which showToast uses for measuring; another value
// wraps the text at that width. The result is null when the label cannot be made, and callers must
// check for it.
ze::Label* makeLabel(const std::string& text, float size, float boxWidth, const std::string& name) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "", size, ze::Size(boxWidth, 0),
                                                       ze::TextHAlignment::CENTER, ze::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setName(name);
    label->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    label->setTextColor(ze::Color4B(255, 255, 255, 255));
    return label;
}

ze::Node* makeButton(const std::string& name, const std::string& title, float w, float h, const ze::Color4B& color) {
    ze::Node* button = ze::Node::create();
    button->setName(name);
    button->setContentSize(ze::Size(w, h));
    button->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    button->addChild(roundedRect(w, h, 18, color));
    if (ze::Label* label = makeLabel(title, 34, 0, name + "_text")) {
        label->setPosition(w / 2, h / 2);
        button->addChild(label, 1);
    }
    return button;
}

// The test runs in the node's own space, so the positions of its parents are already accounted
// for. The right and top edges are outside: a button 245 wide is hit at x = 0 but not at x = 245.
bool hits(ze::Node* node, const ze::Vec2& world) {
    ze::Vec2 p = node->convertToNodeSpace(world);
    const ze::Size& s = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
}

// A hidden node is reported as absent, so a dialog that is closing no longer blocks a new one.
ze::Node* overlayChild(const char* name) {
    ze::Node* overlay = ze::Director::getInstance()->getOverlay();
    if (!overlay) return nullptr;
    ze::Node* n = overlay->getChildByName(name);
    return n && n->isVisible() ? n : nullptr;
}

// Takes the node out of the overlay on the next frame: it may be the one whose listener is
// running right now.
void closeLater(ze::Node* node) {
    // Hiding takes effect at once: the dialog listeners test visibility and ignore further input,
    // so a choice cannot be made twice.
    node->setVisible(false);
    // The new name frees the old one for a successor in the same frame. showToast searches by name
    // without testing visibility and would otherwise find this node again.
    node->setName(std::string(node->getName()) + "_closed");
    // The queued function holds a bare pointer. The extra reference keeps the node alive until
    // then, even if a toast's own RemoveSelf runs first; the release below balances it.
    node->retain();
    ze::Director::getInstance()->runOnEngineThread([node]() {
        node->removeFromParent();
        node->release();
    });
}

struct DialogButton {
    ze::Node* node;
    std::function<void()> action;
};

// A modal dialog: a dimmed screen, a rounded panel with a title, a text and a row of buttons.
// `onBack` runs for the back key.
ze::Node* makeDialog(const std::string& name, const std::string& title, const std::string& text,
                     const std::vector<std::pair<std::string, std::string>>& buttons,
                     std::vector<std::function<void()>> actions, std::function<void()> onBack) {
    ze::LayerColor* modal = ze::LayerColor::create(ze::Color4B(0, 0, 0, 150));
    modal->setName(name);
    // The dimming is the layer's own alpha: the panel above it stays opaque.
    modal->setCascadeOpacityEnabled(false);

    const float panelW = 600;
    ze::Label* titleLabel = makeLabel(title, 44, panelW - 60, name + "_title");
    ze::Label* textLabel = text.empty() ? nullptr : makeLabel(text, 30, panelW - 60, name + "_message");
    float titleH = titleLabel ? titleLabel->getContentSize().height : 0;
    float textH = textLabel ? textLabel->getContentSize().height : 0;
    if (textH > 500) textH = 500;
    const float buttonH = 90, pad = 40;
    // Without a text the message part drops out: a title 50 high gives 40 + 50 + 50 + 90 + 40 =
    // 270. A text 100 high adds 130 and makes it 400.
    float panelH = pad + titleH + (textLabel ? 30 + textH : 0) + 50 + buttonH + pad;

    ze::Node* panel = ze::Node::create();
    panel->setName(name + "_panel");
    panel->setContentSize(ze::Size(panelW, panelH));
    panel->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    panel->setPosition(kDesignW / 2, kDesignH / 2);
    panel->addChild(roundedRect(panelW, panelH, 28, ze::Color4B(40, 44, 52, 255)));
    modal->addChild(panel);

    // y is the upper edge of the free space and moves down as parts are placed. Labels are
    // anchored at their middle, hence the half heights: with panelH 270 and a title 50 high, y
    // starts at 230 and the title sits at 205.
    float y = panelH - pad;
    if (titleLabel) {
        titleLabel->setPosition(panelW / 2, y - titleH / 2);
        panel->addChild(titleLabel, 1);
        y -= titleH;
    }
    if (textLabel) {
        y -= 30;
        textLabel->setTextColor(ze::Color4B(220, 220, 220, 255));
        textLabel->setPosition(panelW / 2, y - textH / 2);
        panel->addChild(textLabel, 1);
    }

    // Both listeners use the list after this function has returned, so they share its ownership.
    // The nodes in it are children of the panel and need no reference of their own.
    auto list = std::make_shared<std::vector<DialogButton>>();
    float gap = 30;
    // At least one button is required, since the count is a divisor and count - 1 is unsigned. Two
    // buttons get (600 - 80 - 30) / 2 = 245 each, with centres at 162.5 and 437.5.
    float bw = (panelW - 2 * pad - gap * (buttons.size() - 1)) / buttons.size();
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The first button gets the accent colour because it is also the one Enter and Space
        // choose; callers must put the affirmative answer first.
        ze::Color4B color = i == 0 ? ze::Color4B(64, 150, 110, 255) : ze::Color4B(96, 100, 110, 255);
        ze::Node* b = makeButton(buttons[i].first, buttons[i].second, bw, buttonH, color);
        b->setPosition(pad + bw / 2 + i * (bw + gap), pad + buttonH / 2);
        panel->addChild(b, 1);
        // A button without an action gets an empty function, and pressing it just closes the
        // dialog.
        list->push_back({b, i < actions.size() ? actions[i] : std::function<void()>()});
    }

    auto* touch = ze::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    // Claiming each touch while visible is what keeps it from the scene; once the dialog is
    // hidden, touches pass through again.
    touch->onTouchBegan = [modal](ze::Touch*, ze::Event*) { return modal->isVisible(); };
    touch->onTouchEnded = [modal, list](ze::Touch* t, ze::Event*) {
        if (!modal->isVisible()) return;
        for (const DialogButton& b : *list) {
            // Press and release must fall on the same button, so a player can slide off a button
            // to cancel.
            if (hits(b.node, t->getStartLocation()) && hits(b.node, t->getLocation())) {
                std::function<void()> action = b.action;
                // Closing comes before the action, so the action already sees the dialog as gone
                // and may open another of the same name.
                closeLater(modal);
                if (action) action();
                return;
            }
        }
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, modal);

    // Keys: Enter or Space takes the first (affirmative) button, Escape or Backspace the back
    // answer. While the dialog is shown no key reaches the scene behind it.
    auto* keys = ze::EventListenerKeyboard::create();
    // The press is only held back from the scene; the answer is taken on release.
    keys->onKeyPressed = [modal](int, ze::Event* ev) {
        if (modal->isVisible()) ev->stopPropagation();
    };
    keys->onKeyReleased = [modal, onBack, list](int code, ze::Event* ev) {
        if (!modal->isVisible()) return;
        ev->stopPropagation();
        if (code == ze::KEY_BACK || code == ze::KEY_BACKSPACE) {
            closeLater(modal);
            // The back answer is separate from the buttons and may be null, in which case the
            // dialog merely closes.
            if (onBack) onBack();
        } else if ((code == ze::KEY_ENTER || code == ze::KEY_SPACE) && !list->empty()) {
            std::function<void()> action = list->front().action;
            closeLater(modal);
            if (action) action();
        }
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, modal);
    return modal;
}

}  // namespace

void showToast(const std::string& text) {
    ze::Node* overlay = ze::Director::getInstance()->getOverlay();
    if (!overlay) return;
    // The old toast goes even if the new one turns out to be impossible to draw.
    if (ze::Node* old = overlay->getChildByName(kToastName)) closeLater(old);

    const float maxW = 600;
    // The first label measures the text on one line. Only a text wider than 600 is made again with
    // wrapping, so short toasts keep a narrow panel.
    ze::Label* label = makeLabel(text, 30, 0, std::string(kToastName) + "_text");
    if (label && label->getContentSize().width > maxW) {
        label = makeLabel(text, 30, maxW, std::string(kToastName) + "_text");
    }
    if (!label) {
        ze::log("host: the toast text could not be drawn");
        return;
    }
    ze::Size ts = label->getContentSize();
    // The margins are 32 at each side and 20 above and below. A label 600 wide gives a panel of
    // 664, which still fits the design width of 720.
    float w = ts.width + 64, h = ts.height + 40;
    ze::Node* toast = ze::Node::create();
    toast->setName(kToastName);
    toast->setContentSize(ze::Size(w, h));
    toast->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    toast->setPosition(kDesignW / 2, 260);
    // FadeOut acts on the toast node alone; cascading carries the fade to the panel and the label.
    toast->setCascadeOpacityEnabled(true);
    // Low toasts get fully round ends: a height of 76 gives radius 38, while a height of 112 gets
    // the fixed 30.
    toast->addChild(roundedRect(w, h, h < 80 ? h / 2 : 30, ze::Color4B(40, 40, 40, 255)));
    label->setPosition(w / 2, h / 2);
    toast->addChild(label, 1);
    overlay->addChild(toast, kToastZ);
    // RemoveSelf must come last, after 1.7 s of rest and 0.3 s of fading.
    toast->runAction(ze::Sequence::create(ze::DelayTime::create(1.7f), ze::FadeOut::create(0.3f),
                                          ze::RemoveSelf::create()));
}

bool isToastShown() { return overlayChild(kToastName) != nullptr; }

void showExitDialog() {
    ze::Node* overlay = ze::Director::getInstance()->getOverlay();
    if (!overlay || isExitDialogShown()) return;
    bool zh = chinese();
    std::string name = kExitDialogName;
    // The empty text leaves out the message label. The second button and the back key have no
    // action, so both only close the dialog.
    ze::Node* dialog = makeDialog(
        name, zh ? "退出游戏？" : "Leave the game?", "",
        {{name + "_yes", zh ? "退出" : "Quit"}, {name + "_no", zh ? "取消" : "Stay"}},
        {[]() {
             ze::log("host: the player chose to quit");
             ze::Director::getInstance()->end();
         },
         nullptr},
        nullptr);
    overlay->addChild(dialog, kDialogZ);
}

bool isExitDialogShown() { return overlayChild(kExitDialogName) != nullptr; }

bool showShareDialog(const std::string& title, const std::string& content, std::function<void(int)> done) {
    ze::Node* overlay = ze::Director::getInstance()->getOverlay();
    // When this returns false, done is not called, so the caller has to handle that case itself.
    if (!overlay || isShareDialogShown()) return false;
    bool zh = chinese();
    std::string name = kShareDialogName;
    // The callback is held by value because the choice comes long after this call has returned. An
    // empty one is allowed and drops the result.
    auto report = [done](int result) {
        if (!done) return;
        ze::Director::getInstance()->runOnEngineThread([done, result]() { done(result); });
    };
    std::string text = content;
    auto copy = [report, text]() {
        // The clipboard belongs to the window; a headless run has none, and the copy counts as
        // made all the same (the text was offered).
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_SetClipboardText(text.c_str()) != 0) ze::log("host: the clipboard refused the text");
        } else {
            ze::log("host: no window, the share text was not put on a clipboard");
        }
        // Reached on every path, so a clipboard that refuses the text still reports 1.
        report(1);
    };
    // The game passes its text as both title and content; shown twice it reads like a fault.
    bool plainTitle = title.empty() || title == content;
    // Actions pair with buttons by position: copy first, cancel second. The back key reports 0
    // just like Cancel.
    ze::Node* dialog = makeDialog(
        name, plainTitle ? (zh ? "分享" : "Share") : title, content,
        {{name + "_copy", zh ? "复制文字" : "Copy text"}, {name + "_cancel", zh ? "取消" : "Cancel"}},
        {copy, [report]() { report(0); }}, [report]() { report(0); });
    overlay->addChild(dialog, kDialogZ);
    return true;
}

bool isShareDialogShown() { return overlayChild(kShareDialogName) != nullptr; }

}  // namespace desktop
}  // namespace zolt
