// The rename dialog's text field: a single-line input with a blinking cursor picture beside the
// text and a limit on the length of the text in bytes.
#pragma once
#include <string>

#include "core/Types.h"
#include "ui/TextInput.h"

namespace ze {
class Node;
class Sprite;
}  // namespace ze

class CursorTextField : public ze::TextInput {
public:
    // Placeholder, font name, font size, parent (which receives the cursor), cursor picture and
    // colour. Null when the field cannot be set up.
    static CursorTextField* createCursorTextField(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize, ze::Node* parent, const std::string& cursorFile,
                                                  const ze::Color3B& cursorColor);
    // 1 to 80 bytes; other values are ignored.
    void setMaxStringLength(int bytes);
    int getMaxStringLength() const { return m_maxLength; }
    // Every change of the text passes here: a text longer than the limit is refused with a toast.
    void setString(const std::string& text) override;
    ze::Sprite* getCursor() const { return m_pCursor; }

    // The keyboard's arrival and departure need nothing of this field.
    void onTextFieldAttachWithIME() override {}
    void onTextFieldDetachWithIME() override {}

protected:
    CursorTextField() = default;
    ~CursorTextField() override = default;
    void placeCursor();
    // Width the text may take inside the parent's box, the cursor included (0: no limit).
    float fieldRoom() const;

    ze::Sprite* m_pCursor = nullptr;
    ze::Node* m_pParent = nullptr;
    int m_maxLength = 30;
    float m_fontSize = 30;  // the size asked for at creation; long names shrink below it
};
