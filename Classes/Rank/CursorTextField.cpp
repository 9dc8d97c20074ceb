// The rename dialog's text field.
#include "Rank/CursorTextField.h"

#include "BaseHelper/BaseHelper.h"
#include "Shell/LangDict.h"
#include "core/Action.h"
#include "core/Sprite.h"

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
    ze::TextInput::setString(text);
    placeCursor();
}

void CursorTextField::placeCursor() {
    if (!m_pCursor) return;
    // The field is centred on its position, so this is just past the end of the text.
    m_pCursor->setPosition(getPositionX() + getContentSize().width / 2 + 2, getPositionY());
}
