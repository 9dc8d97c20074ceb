// The single-line text field: keyboard attachment (one field at a time), typed text and
// deletions through the hooks and setString, and the placeholder shown while the text is empty.
#include "ui/TextInput.h"

#include "backend/Backend.h"
#include "platform/Application.h"

namespace ze {

namespace {
TextInput* s_attached = nullptr;
}

std::function<void(bool)> TextInput::s_keyboardHook;

TextInput* TextInput::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextInput* t = new (std::nothrow) TextInput();
    if (t && t->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TextInput::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize) {
    if (!Label::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    m_placeholder = placeholder;
    refresh();
    return true;
}

TextInput::~TextInput() {
    if (s_attached == this) {
        s_attached = nullptr;
        showKeyboard(false);
    }
}

TextInput* TextInput::getAttached() { return s_attached; }

bool TextInput::isAttachedWithIME() const { return s_attached == this; }

void TextInput::showKeyboard(bool on) {
    if (Backend* backend = Engine::getInstance()->getBackend()) {
        if (on) backend->startTextInput();
        else backend->stopTextInput();
    }
    if (s_keyboardHook) s_keyboardHook(on);
}

bool TextInput::attachWithIME() {
    if (s_attached == this) return true;
    if (s_attached) s_attached->detachWithIME();
    s_attached = this;
    showKeyboard(true);
    onTextFieldAttachWithIME();
    return true;
}

bool TextInput::detachWithIME() {
    if (s_attached != this) return false;
    s_attached = nullptr;
    showKeyboard(false);
    onTextFieldDetachWithIME();
    return true;
}

void TextInput::onExit() {
    detachWithIME();
    Label::onExit();
}

void TextInput::insertText(const std::string& text) {
    // A line break ends the input: the part before it is inserted, then the keyboard closes.
    size_t end = text.find_first_of("\r\n");
    std::string part = text.substr(0, end);
    if (!part.empty() && onTextFieldInsertText(part)) setString(m_input + part);
    if (end != std::string::npos) detachWithIME();
}

void TextInput::deleteBackward() {
    if (m_input.empty()) return;
    // Step back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character.
    size_t start = m_input.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(m_input[start]) & 0xC0) == 0x80) --start;
    std::string deleted = m_input.substr(start);
    if (!onTextFieldDeleteBackward(deleted)) return;
    setString(m_input.substr(0, start));
}

void TextInput::setString(const std::string& text) { setText(text); }

void TextInput::setText(const std::string& text) {
    m_input = text;
    refresh();
}

void TextInput::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    refresh();
}

void TextInput::refresh() {
    if (m_input.empty()) {
        Label::setString(m_placeholder);
        setTextColor(m_placeholderColor);
    } else {
        Label::setString(m_input);
        setTextColor(m_inputColor);
    }
}

}  // namespace ze
