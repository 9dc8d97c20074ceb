// The rename dialog's text field: its length limit, the blinking cursor after the text, and a long
// name shrunk to the input box or shown by its end. The dialog itself is RankScene's.
#include "Rank/CursorTextField.h"

#include "BaseHelper/BaseHelper.h"
#include "Shell/LangDict.h"
#include "core/Action.h"
#include "core/Sprite.h"
#include "ui/TextFit.h"

namespace {

// Room kept free at each side of the input box, and the smallest font a long name shrinks to.
const float kFieldMargin = 12;
const float kFieldMinFont = 18;

}  // namespace

CursorTextField* CursorTextField::createCursorTextField(const std::string& placeholder, const std::string& fontName,
                                                        float fontSize, ze::Node* parent,
                                                        const std::string& cursorFile,
                                                        const ze::Color3B& cursorColor) {
    CursorTextField* field = new (std::nothrow) CursorTextField();
    if (!field || !field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    field->m_pParent = parent;
    field->m_fontSize = fontSize;
    if (!placeholder.empty()) field->setPlaceHolder(placeholder);
    field->m_pCursor = ze::Sprite::create(cursorFile);
    if (field->m_pCursor && parent) {
        field->m_pCursor->setColor(cursorColor);
        const ze::Size& s = parent->getContentSize();
        field->m_pCursor->setPosition(s.width / 2, s.height / 2);
        parent->addChild(field->m_pCursor, 10);
        field->m_pCursor->runAction(ze::RepeatForever::create(
            ze::Sequence::create(ze::FadeOut::create(0.5f), ze::FadeIn::create(0.5f))));
    }
    return field;
}

void CursorTextField::setMaxStringLength(int bytes) {
    if (bytes >= 1 && bytes <= 80) m_maxLength = bytes;
}

void CursorTextField::setString(const std::string& text) {
    if (static_cast<int>(text.size()) > m_maxLength) {
        velmora::common::showToast(Ln_Rank_MaxNewName ? Ln_Rank_MaxNewName : "");
        return;
    }
    // A long name shrinks to fit the input box; one still too wide at the smallest size shows
    // its end, where the typing goes on. The text itself is kept whole.
    ze::TextStyle style;
    style.fontName = getSystemFontName();
    style.fontSize = m_fontSize;
    style.box = getDimensions();
    float room = fieldRoom();
    ze::TextFitResult fit = ze::fitText(text, style, room, 0, kFieldMinFont);
    setSystemFontSize(fit.fontSize);
    ze::TextInput::setString(text);
    if (fit.cut && !text.empty()) {
        style.fontSize = fit.fontSize;
        ze::Label::setString(ze::fitTextTail(text, style, room));
    }
    placeCursor();
}

float CursorTextField::fieldRoom() const {
    if (!m_pParent) return 0;  // no box to fit: anything goes
    float cursor = m_pCursor ? m_pCursor->getContentSize().width + 2 : 0;
    return m_pParent->getContentSize().width - 2 * kFieldMargin - 2 * cursor;
}

void CursorTextField::placeCursor() {
    if (!m_pCursor) return;
    // The field is centred on its position, so this is just past the end of the text.
    m_pCursor->setPosition(getPositionX() + getContentSize().width / 2 + 2, getPositionY());
}
