// The rate-the-app prompt: when it may show (request, show and day counters kept in the settings) and
// the modal dialog with its two answers. The comment itself is the host's, through the services facade.
#include "GameReputationLayer.h"

#include "BaseHelper/BaseHelper.h"
#include "BaseHelper/ShareHelper.h"
#include "PubFunc/PUB_Function.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Menu.h"
#include "core/Sprite.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// Decides whether the rating dialog may appear, builds it and carries out the player's answer.
// showReputationDialog passes three gates in turn (requests, showings, one day), each on a static
// counter where -1 means not yet loaded from the settings. Creating the dialog runs init, which
// lets initView build the pictures and then adds listeners that hold touches and keys. Either
// answer, by button or key, ends in a menu callback that removes the layer.
int GameReputationLayer::m_ReputationReqTimes = -1;
int GameReputationLayer::m_ReputationShowTimes = -1;
int GameReputationLayer::m_ReputationShowTime = -1;

namespace {
const char* const kReqTimesKey = "reputation_req_times";
const char* const kShowTimesKey = "reputation_times";
const char* const kShowTimeKey = "reputation_time";

// The store is read once per counter and a missing key counts as 0. Later calls trust the member,
// so a change made to the settings elsewhere goes unnoticed until the member is -1 again.
void loadCounter(int& member, const char* key) {
    if (member == -1) member = ze::Settings::getInstance()->getIntegerForKey(key, 0);
}
void storeCounter(int& member, const char* key, int v) {
    member = v;
    ze::Settings::getInstance()->setIntegerForKey(key, v);
}
}  // namespace

void GameReputationLayer::ResetForTests() {
    m_ReputationReqTimes = -1;
    m_ReputationShowTimes = -1;
    m_ReputationShowTime = -1;
}

int GameReputationLayer::showReputationDialog(ze::Node* parent, int minReq, int maxShow) {
    loadCounter(m_ReputationReqTimes, kReqTimesKey);
    // Counted before any gate, so refused requests add up too. With minReq 3 and a stored 0, the
    // first two calls give 1 and 2 and return 0; the third gives 3 and goes on.
    storeCounter(m_ReputationReqTimes, kReqTimesKey, m_ReputationReqTimes + 1);
    if (m_ReputationReqTimes < minReq) return 0;

    loadCounter(m_ReputationShowTimes, kShowTimesKey);
    if (m_ReputationShowTimes >= maxShow) return 0;

    loadCounter(m_ReputationShowTime, kShowTimeKey);
    long now = PUB_GetCurrentTime();
    // One day in seconds, with the boundary still refused: after a showing at 1000000, a request
    // at 1086400 fails and one at 1086401 passes. The request counter stays as it is, so the next
    // call reaches this gate again.
    if (long(m_ReputationShowTime) + 86400 >= now) return 0;

    // A dialog that cannot be shown is not counted as shown: the counters wait for the next request.
    if (!parent) return 0;
    GameReputationLayer* dialog = GameReputationLayer::create();
    if (!dialog) return 0;
    dialog->setPosition(ze::Vec2(0, 0));
    parent->addChild(dialog, 999);

    storeCounter(m_ReputationShowTime, kShowTimeKey, int(now));
    // While the comment count is 0 the showings do not grow, so maxShow cannot stop the prompt
    // yet; only the day and the requests space it out.
    if (velmora::common::getCommentCount() > 0)
        storeCounter(m_ReputationShowTimes, kShowTimesKey, m_ReputationShowTimes + 1);
    // The next showing needs minReq fresh requests as well as the day.
    storeCounter(m_ReputationReqTimes, kReqTimesKey, 0);
    return 1;
}

std::string GameReputationLayer::pictureName(const char* base) {
    // Language 1 takes the Chinese pictures and every other value the English ones, so
    // "pass_barrier_reputation_no" becomes "reputation/pass_barrier_reputation_no_en.png".
    const char* lang = velmora::common::getSystemLanguage() == 1 ? "_zh" : "_en";
    return std::string("reputation/") + base + lang + ".png";
}

std::string GameReputationLayer::yesPictureName() {
    std::string yes = "pass_barrier_reputation_yes";
    // The digit must go in before the language suffix, giving "..._yes2_en.png".
    if (velmora::common::getCommentCount() >= 1 || velmora::common::isLimitComment()) yes += "2";
    return pictureName(yes.c_str());
}

bool GameReputationLayer::init() {
    if (!ze::Layer::init()) return false;
    setName("reputation_dialog");
    initView();
    // Without both buttons the modal dialog could never be closed and would lock the screen below.
    if (!m_bHasButtons) {
        ze::log("rate prompt: button pictures missing, no dialog");
        return false;
    }
    // Modal: every touch stops here.
    m_pListener = ze::EventListenerTouchOneByOne::create();
    // Our own reference keeps the pointer valid until the destructor, which removes the listener
    // and releases it.
    m_pListener->retain();
    m_pListener->setSwallowTouches(true);
    m_pListener->onTouchBegan = [](ze::Touch*, ze::Event*) { return true; };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_pListener, this);
    // And every key: Enter or Space rates, Escape answers no.
    auto* keys = ze::EventListenerKeyboard::create();
    keys->onKeyPressed = [](int, ze::Event* ev) { ev->stopPropagation(); };
    keys->onKeyReleased = [this](int code, ze::Event* ev) {
        // Stopped first, because the answer removes the dialog and nothing here may use it
        // afterwards.
        ev->stopPropagation();
        if (code == ze::KEY_ENTER || code == ze::KEY_SPACE) menuYesCallback(this);
        else if (code == ze::KEY_BACK || code == ze::KEY_BACKSPACE) menuNoCallback(this);
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

GameReputationLayer::~GameReputationLayer() {
    // Still null when init gave up before creating the listener.
    if (m_pListener) {
        ze::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pListener);
        m_pListener->release();
    }
}

void GameReputationLayer::initView() {
    ze::Size vis = ze::Director::getInstance()->getVisibleSize();
    ze::Vec2 origin = ze::Director::getInstance()->getVisibleOrigin();
    std::string bgName = pictureName("pass_barrier_reputation_bg");
    std::string yesName = yesPictureName();
    std::string noName = pictureName("pass_barrier_reputation_no");

    ze::LayerColor* dim = ze::LayerColor::create(ze::Color4B(10, 10, 10, 160), vis.width, vis.height);
    dim->setName("reputation_dim");
    addChild(dim, -1);

    // A missing background is tolerated; the dialog then shows just the dimming and its buttons.
    if (ze::Sprite* bg = ze::Sprite::create(bgName)) {
        bg->setName("reputation_bg");
        bg->setPosition(ze::Vec2(vis.width / 2, vis.height / 2));
        addChild(bg);
    }

    ze::MenuItemImage* no = ze::MenuItemImage::create(noName, "", [this](ze::Ref* s) { menuNoCallback(s); });
    ze::MenuItemImage* yes = ze::MenuItemImage::create(yesName, "", [this](ze::Ref* s) { menuYesCallback(s); });
    ze::Menu* menu = ze::Menu::create();
    menu->setName("reputation_menu");
    if (yes) {
        yes->setName("reputation_yes");
        // With a visible height of 960 and origin.y 0, yes sits at y 344 and no at 444.
        yes->setPosition(ze::Vec2(vis.width / 2, vis.height / 2 + origin.y - 136));
        menu->addItem(yes);
    }
    if (no) {
        no->setName("reputation_no");
        no->setPosition(ze::Vec2(vis.width / 2, vis.height / 2 + origin.y - 36));
        menu->addItem(no);
    }
    menu->setPosition(ze::Vec2(0, 0));
    addChild(menu, 1);
    // init reads this right after initView and refuses the dialog when either button is missing.
    m_bHasButtons = yes && no;
}

void GameReputationLayer::menuYesCallback(ze::Ref* sender) {
    // The sender is not used, which lets the key listener pass the dialog itself.
    velmora::common::showComment();
    removeFromParent();
}

void GameReputationLayer::menuNoCallback(ze::Ref* sender) { removeFromParent(); }
