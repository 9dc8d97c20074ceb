// The text field: placeholder, hooks that refuse changes, a byte limit vetted in setString,
// UTF-8 backspace, and the one-field-at-a-time keyboard.
#include "UiFixture.h"

using namespace ze;
using zetest::UiTest;

namespace {

class TextInputTest : public UiTest {
protected:
    void TearDown() override {
        TextInput::s_keyboardHook = nullptr;
        UiTest::TearDown();
    }
};

// Refuses typed text containing a digit and refuses deleting a '!'.
class PickyField : public TextInput {
public:
    static PickyField* create() {
        auto* f = new PickyField();
        f->initWithPlaceHolder("", "", 30);
        f->autorelease();
        return f;
    }
    bool onTextFieldInsertText(const std::string& text) override {
        inserted.push_back(text);
        return text.find_first_of("0123456789") == std::string::npos;
    }
    bool onTextFieldDeleteBackward(const std::string& deleted) override {
        this->deleted.push_back(deleted);
        return deleted != "!";
    }
    void onTextFieldAttachWithIME() override { ++attaches; }
    void onTextFieldDetachWithIME() override { ++detaches; }
    std::vector<std::string> inserted, deleted;
    int attaches = 0, detaches = 0;
};

// Every change, typed or set, passes setString, which keeps the old text past 30 bytes (the
// leaderboard's name field works this way).
class LimitedField : public TextInput {
public:
    static LimitedField* create() {
        auto* f = new LimitedField();
        f->initWithPlaceHolder("", "", 30);
        f->autorelease();
        return f;
    }
    void setString(const std::string& text) override {
        if (text.size() > 30) {
            ++refused;
            return;
        }
        TextInput::setString(text);
    }
    int refused = 0;
};

TEST_F(TextInputTest, PlaceholderShowsWhileEmpty) {
    TextInput* f = TextInput::create("Your name", "", 30);
    ASSERT_NE(f, nullptr);
    f->setPlaceHolderColor(Color4B(1, 2, 3, 255));
    f->setInputColor(Color4B(250, 250, 250, 255));
    EXPECT_EQ(f->getText(), "");
    EXPECT_EQ(f->getString(), "Your name");
    EXPECT_EQ(f->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(f->getSystemFontSize(), 30);
    f->insertText("Al");
    EXPECT_EQ(f->getText(), "Al");
    EXPECT_EQ(f->getString(), "Al");
    EXPECT_EQ(f->getTextColor(), Color4B(250, 250, 250, 255));
    f->deleteBackward();
    f->deleteBackward();
    EXPECT_EQ(f->getString(), "Your name");
    EXPECT_EQ(f->getTextColor(), Color4B(1, 2, 3, 255));
    f->setPlaceHolder("Name?");
    EXPECT_EQ(f->getString(), "Name?");
}

TEST_F(TextInputTest, HooksRefuseChanges) {
    PickyField* f = PickyField::create();
    f->insertText("ab");
    f->insertText("c4");
    f->insertText("!");
    EXPECT_EQ(f->getText(), "ab!");
    EXPECT_EQ(f->inserted, (std::vector<std::string>{"ab", "c4", "!"}));
    f->deleteBackward();
    EXPECT_EQ(f->getText(), "ab!");
    EXPECT_EQ(f->deleted, (std::vector<std::string>{"!"}));
    // Setting the text directly bypasses the hooks.
    f->setText("xy");
    f->deleteBackward();
    EXPECT_EQ(f->getText(), "x");
    // Deleting from an empty field asks nobody.
    f->setText("");
    f->deleted.clear();
    f->deleteBackward();
    EXPECT_TRUE(f->deleted.empty());
}

TEST_F(TextInputTest, ByteLimitCountsUtf8Bytes) {
    LimitedField* f = LimitedField::create();
    const std::string han = "\xe5\x90\x8d";  // one CJK character, three bytes
    for (int i = 0; i < 10; ++i) f->insertText(han);
    EXPECT_EQ(f->getText().size(), 30u);
    EXPECT_EQ(f->refused, 0);
    f->insertText(han);
    f->insertText("a");
    EXPECT_EQ(f->refused, 2);
    EXPECT_EQ(f->getText().size(), 30u);
    f->deleteBackward();
    f->insertText("abc");
    EXPECT_EQ(f->getText().size(), 30u);
    EXPECT_EQ(f->refused, 2);
}

TEST_F(TextInputTest, BackspaceRemovesOneCharacter) {
    TextInput* f = TextInput::create("", "", 30);
    f->insertText("a\xc3\xa9\xe5\x90\x8d\xf0\x9f\x98\x80");  // a, e-acute, CJK, emoji: 1+2+3+4 bytes
    ASSERT_EQ(f->getText().size(), 10u);
    const size_t after[] = {6, 3, 1, 0, 0};
    for (size_t expect : after) {
        f->deleteBackward();
        EXPECT_EQ(f->getText().size(), expect);
    }
}

TEST_F(TextInputTest, OneFieldAtATimeHoldsTheKeyboard) {
    std::vector<bool> keyboard;
    TextInput::s_keyboardHook = [&](bool on) { keyboard.push_back(on); };
    PickyField* a = PickyField::create();
    PickyField* b = PickyField::create();
    m_scene->addChild(a);
    m_scene->addChild(b);
    EXPECT_EQ(TextInput::getAttached(), nullptr);
    EXPECT_TRUE(a->attachWithIME());
    EXPECT_TRUE(a->attachWithIME());  // again: nothing changes
    EXPECT_EQ(TextInput::getAttached(), a);
    EXPECT_TRUE(a->isAttachedWithIME());
    b->attachWithIME();
    EXPECT_EQ(TextInput::getAttached(), b);
    EXPECT_FALSE(a->isAttachedWithIME());
    EXPECT_EQ(a->attaches, 1);
    EXPECT_EQ(a->detaches, 1);
    EXPECT_FALSE(a->detachWithIME());  // not attached
    EXPECT_EQ(a->detaches, 1);

    // A line break ends the input: the text before it is kept and the keyboard closes.
    b->insertText("ok\n");
    EXPECT_EQ(b->getText(), "ok");
    EXPECT_EQ(TextInput::getAttached(), nullptr);
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));

    // Leaving the scene detaches; so does destruction.
    a->attachWithIME();
    a->removeFromParent();
    EXPECT_EQ(TextInput::getAttached(), nullptr);
    {
        TextInput* c = TextInput::create("", "", 20);
        c->retain();
        c->attachWithIME();
        ze::AutoreleasePool::drain();
        c->release();
    }
    EXPECT_EQ(TextInput::getAttached(), nullptr);
    EXPECT_EQ(keyboard.back(), false);
}

}  // namespace
