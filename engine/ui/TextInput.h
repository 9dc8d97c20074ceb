// A single-line text input field: attaches to the keyboard, passes every text change through an
// overridable hook, shows a placeholder while empty.
#pragma once
#include <functional>
#include <string>

#include "core/Label.h"

namespace ze {

class TextInput : public Label {
public:
    static TextInput* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Opens the keyboard (desktop: SDL text input; driver: `type TEXT`) and routes typed text here.
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;
    // The field attached to the keyboard, if any.
    static TextInput* getAttached();

    // Hooks: return false to refuse the change. insertText gets the typed UTF-8 text; deleteBackward
    // removes the last UTF-8 character.
    virtual bool onTextFieldInsertText(const std::string& text) { return true; }
    virtual bool onTextFieldDeleteBackward(const std::string& deleted) { return true; }
    virtual void onTextFieldAttachWithIME() {}
    virtual void onTextFieldDetachWithIME() {}

    // Called by the keyboard.
    void insertText(const std::string& text);
    void deleteBackward();

    const std::string& getText() const { return m_input; }
    // Sets the typed text (no hook); getString() shows the placeholder while the text is empty.
    void setText(const std::string& text);
    // Typed text and deletions arrive here too, so a subclass can vet every change in one place.
    void setString(const std::string& text) override;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setPlaceHolderColor(const Color4B& c) { m_placeholderColor = c; refresh(); }
    void setInputColor(const Color4B& c) { m_inputColor = c; refresh(); }
    void onExit() override;

    // Told true when a field attaches to the keyboard and false when it detaches, in addition to
    // the backend's start/stopTextInput (runners and tests may observe the keyboard here).
    static std::function<void(bool)> s_keyboardHook;

protected:
    void showKeyboard(bool on);
    TextInput() = default;
    ~TextInput() override;
    void refresh();
    std::string m_input, m_placeholder;
    Color4B m_placeholderColor{127, 127, 127, 255};
    Color4B m_inputColor{255, 255, 255, 255};
};

}  // namespace ze
