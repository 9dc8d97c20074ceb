// The leaderboard screen: tabs, rows, medals and the rename dialog; lists come from the ranking
// service's result lists, polled once per frame while one is awaited, and a message takes the
// list's place when none can come.
#include "Rank/RankScene.h"

#include <mutex>

#include "BaseHelper/BaseHelper.h"
#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "PubFunc/PUB_Function.h"
#include "RankProto.h"
#include "Rank/CursorTextField.h"
#include "Rank/RankService.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Sprite.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "ui/LayoutReader.h"
#include "ui/TextFit.h"
#include "ui/Widgets.h"

namespace {

using TouchType = ze::ui::TouchEventType;

// Turns a missing language string into an empty one, because building a std::string from a null
// pointer is undefined.
const char* Txt(const char* s) { return s ? s : ""; }

// The player's own row gets plain white, every other row a warmer tint; getItem chooses by the
// entry's own flag.
const ze::Color4B kRowText(255, 244, 224, 255);  // rows are a light veil over the dark panel
const ze::Color4B kOwnRowText(255, 255, 255, 255);

// Looks a widget up by name and type below root. The result is tested before use: initUI refuses
// to start without the widgets it depends on and skips captions that are absent.
template <typename T>
T* Find(ze::Node* root, const char* name) {
    return ze::ui::seekWidgetAs<T>(root, name, "RankLayer.json");
}

// Starting and smallest font for row text. RowLabel and the refit of the player's name in update
// share them, so a renamed row keeps the look of a freshly built one.
const float kRowFont = 26, kRowMinFont = 20;
const float kMyNameFont = 32, kMyNameMinFont = 22;

// A row's text fitted to its column: names and numbers come from the server.
ze::Label* RowLabel(const std::string& text, const ze::Color4B& color, float maxWidth) {
    // Created empty, since fitLabel supplies the text together with the font size that suits
    // maxWidth.
    ze::Label* l = ze::Label::createWithSystemFont("", "", kRowFont);
    ze::fitLabel(l, text, kRowFont, kRowMinFont, maxWidth);
    l->setTextColor(color);
    return l;
}

bool Chinese() { return velmora::common::getSystemLanguage() == 1; }

// Rows are split in thirds: rank or medal, name, score.
float NameColumn(float rowWidth) { return rowWidth / 3 - 8; }

}  // namespace

// The scene comes back even when the layer cannot be created; it then has no child.
ze::Scene* RankScene::createScene() {
    ze::Scene* scene = ze::Scene::create();
    scene->setTag(kSceneTag);
    scene->setName("RankScene");
    if (RankScene* layer = RankScene::create()) scene->addChild(layer);
    return scene;
}

// Two-step creation: the object joins the autorelease pool only after init succeeds, so a failed
// one is deleted directly here and the caller gets null.
RankScene* RankScene::create() {
    RankScene* r = new (std::nothrow) RankScene();
    if (r && r->init()) {
        r->autorelease();
        return r;
    }
    delete r;
    return nullptr;
}

// Installs the key handler and puts the state at rest before initUI builds the widgets. The
// handler tests the dialog and field pointers before use because they are filled in only by
// initUI.
bool RankScene::init() {
    if (!ze::Layer::init()) return false;
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code, ze::Event*) {
        // Backspace belongs to the text field while the keyboard is attached to it.
        if (code == ze::KEY_BACKSPACE && m_pTextField && m_pTextField->isAttachedWithIME()) return;
        // The rename dialog: Enter submits the name, Escape closes the dialog (Space is typed).
        if (m_pModifyNamePanel && m_pModifyNamePanel->isVisible()) {
            // The key is passed on as a finished touch, because the button callbacks ignore every
            // touch type but ENDED.
            if (code == ze::KEY_ENTER) sureModifyNameCallback(m_pBtnSure, TouchType::ENDED);
            else if (code == ze::KEY_BACK || code == ze::KEY_BACKSPACE)
                cancelModifyNameCallback(m_pBtnCancel, TouchType::ENDED);
            // While the dialog is open no key gets past this point, so Back closes the dialog and
            // leaves the screen itself in place.
            return;
        }
        if (code == ze::KEY_BACK || code == ze::KEY_BACKSPACE) ze::Director::getInstance()->popScene();
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // -1 stands for no tab yet, so the first showTab(0) from onEnter is not mistaken for a tap on
    // the tab already shown.
    m_curTab = -1;
    // -100 is the resting value of the request status; it is put back whenever rows or a message
    // end a wait.
    m_requestStatus = -100;
    m_bLoading = false;
    return initUI();
}

// Loads the layout, collects its widgets, adds the name field, sets texts and listeners, then
// shows the stored name. Returning false makes init fail, and create then returns null.
bool RankScene::initUI() {
    std::string error;
    ze::ui::Widget* root = ze::ui::LayoutReader::widgetFromJsonFile("RankLayer.json", &error);
    if (!root) {
        ze::log("RankScene: %s", error.c_str());
        return false;
    }
    addChild(root);

    ze::ui::Button* back = Find<ze::ui::Button>(root, "btn_back");
    m_pRankPanel = Find<ze::ui::Layout>(root, "RankPanel");
    m_pModifyNamePanel = Find<ze::ui::Layout>(root, "ModifyNamePanel");
    ze::ui::Widget* strPanel = Find<ze::ui::Widget>(m_pRankPanel, "StrPanel");
    ze::ui::Widget* gridPanel = Find<ze::ui::Widget>(m_pRankPanel, "GridPanel");
    m_pListPanel = Find<ze::ui::Layout>(m_pRankPanel, "ListPanel");
    ze::ui::Text* myNameStr = Find<ze::ui::Text>(strPanel, "lab_myNameStr");
    ze::ui::Text* myRankStr = Find<ze::ui::Text>(strPanel, "lab_myRankStr");
    ze::ui::Text* myScoreStr = Find<ze::ui::Text>(strPanel, "lab_myScoreStr");
    m_pBtnModifyName = Find<ze::ui::Button>(strPanel, "btn_modifyName");
    m_pBtnMyRank = Find<ze::ui::Button>(strPanel, "btn_myRank");
    m_pBtnTotalRank = Find<ze::ui::Button>(strPanel, "btn_totalRank");
    m_pLabMyName = Find<ze::ui::Text>(strPanel, "lab_myName");
    m_pLabMyRank = Find<ze::ui::Text>(strPanel, "lab_myRank");
    m_pLabMyScore = Find<ze::ui::Text>(strPanel, "lab_myScore");
    ze::ui::Text* nameStr = Find<ze::ui::Text>(gridPanel, "lab_nameStr");
    ze::ui::Text* rankStr = Find<ze::ui::Text>(gridPanel, "lab_rankStr");
    ze::ui::Text* scoreStr = Find<ze::ui::Text>(gridPanel, "lab_scoreStr");
    m_pModifyDialog = Find<ze::ui::Widget>(m_pModifyNamePanel, "modify_dialog");
    ze::ui::ImageView* newNameStr = Find<ze::ui::ImageView>(m_pModifyDialog, "img_newNameStr");
    ze::ui::Layout* inputPanel = Find<ze::ui::Layout>(m_pModifyDialog, "InputPanel");
    m_pBtnSure = Find<ze::ui::Button>(m_pModifyDialog, "btn_sure");
    m_pBtnCancel = Find<ze::ui::Button>(m_pModifyDialog, "btn_cancel");
    // Widgets that later code uses without a test must all exist. The captions and the new-name
    // picture are left out of this check and are tested where they are used.
    if (!back || !m_pRankPanel || !m_pModifyNamePanel || !m_pListPanel || !m_pBtnModifyName || !m_pBtnMyRank ||
        !m_pBtnTotalRank || !m_pLabMyName || !m_pLabMyRank || !m_pLabMyScore || !m_pModifyDialog || !inputPanel ||
        !m_pBtnSure || !m_pBtnCancel)
        return false;
    m_pBtnModifyName->setScale(1.2f);

    if (newNameStr) {
        if (velmora::common::getSystemLanguage() == 1) {
            newNameStr->loadTexture("ranklist/rename/newname.png");
        } else {
            newNameStr->loadTexture("ranklist/rename/newname_en.png");
            // The English picture is placed 15 units higher than the layout says.
            newNameStr->setPositionY(newNameStr->getPositionY() + 15);
        }
    }

    // The input panel is passed in so that the cursor becomes its child and its width limits the
    // text. The field itself is not attached by this call; that is done below, at order 5, under
    // the cursor's 10. The length limit stays at the field's default of 30 bytes.
    m_pTextField = CursorTextField::createCursorTextField("", "", 30, inputPanel, "ranklist/rename/cursor.png",
                                                          ze::Color3B(255, 255, 255));
    if (!m_pTextField) return false;
    m_pTextField->setName("rank_textField");
    m_pTextField->setInputColor(ze::Color4B(255, 255, 255, 255));
    const ze::Size& inSize = inputPanel->getContentSize();
    m_pTextField->setPosition(inSize.width / 2, inSize.height / 2);
    inputPanel->addChild(m_pTextField, 5);
    m_pModifyNamePanel->setVisible(false);

    if (myNameStr) myNameStr->setString(Txt(Ln_MyName));
    if (myRankStr) myRankStr->setString(Txt(Ln_MyRanking));
    if (myScoreStr) myScoreStr->setString(Txt(Ln_MyScore));
    if (rankStr) rankStr->setString(Txt(Ln_RankingStr));
    if (nameStr) nameStr->setString(Txt(Ln_NameStr));
    if (scoreStr) scoreStr->setString(Txt(Ln_ScoreStr));
    m_pBtnModifyName->setTitleText(Txt(Ln_modifyStr));
    m_pBtnMyRank->setTitleText(Txt(Ln_UserRanking));
    m_pBtnTotalRank->setTitleText(Txt(Ln_TotalRanking));
    m_pBtnSure->setTitleText(Txt(Ln_SureStr));
    m_pBtnCancel->setTitleText(Txt(Ln_CancleStr));
    // These tags run opposite to the tab numbers of showTab, where 0 is the player's list and 1
    // the total list. The callbacks choose the tab by themselves and do not read the tags.
    m_pBtnMyRank->setTag(1);
    m_pBtnTotalRank->setTag(0);

    back->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankBackCallback(s, t); });
    m_pBtnMyRank->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankMyRankCallback(s, t); });
    m_pBtnTotalRank->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankTotalRankCallback(s, t); });
    m_pBtnModifyName->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankModifyNameCallback(s, t); });
    m_pBtnSure->addTouchEventListener([this](ze::Ref* s, TouchType t) { sureModifyNameCallback(s, t); });
    m_pBtnCancel->addTouchEventListener([this](ze::Ref* s, TouchType t) { cancelModifyNameCallback(s, t); });
    // A tap on the input box brings up the keyboard; a tap on the panel around it puts the
    // keyboard away but leaves the dialog open.
    inputPanel->setTouchEnabled(true);
    inputPanel->addTouchEventListener([this](ze::Ref* s, TouchType t) { pushAttachWithIME(s, t); });
    m_pModifyNamePanel->setTouchEnabled(true);
    m_pModifyNamePanel->addTouchEventListener([this](ze::Ref* s, TouchType t) { popAttachWithIME(s, t); });

    // A stored name means the rename is already done, so the button goes. Its pointer is cleared
    // before setMyName, because myNameWidth gives the name the wider room only when the pointer is
    // null.
    std::string name = ze::Settings::getInstance()->getStringForKey("GameUserName", "");
    if (!name.empty()) {
        m_pBtnModifyName->removeFromParent();
        m_pBtnModifyName = nullptr;
        setMyName(name);
    } else {
        setMyName("----");
    }
    return true;
}

// The promise to retry holds because showMessage sets m_bMessage, which lets showTab ask again
// even for the current tab.
const char* RankScene::networkMessage() {
    return Chinese() ? "网络不可用，点击标签重试" : "Network unavailable, tap a tab to retry";
}

const char* RankScene::noRankingMessage() {
    return Chinese() ? "暂无排名" : "No ranking yet";
}

float RankScene::myNameWidth() const {
    // From the name's left edge to the rename button, or to the panel's inner edge without it.
    float left = m_pLabMyName->getPositionX();
    float right = m_pRankPanel->getContentSize().width - 20;
    // With the button's left edge at 500 and the name starting at 200, the name may take 500 - 16
    // - 200 = 284 units.
    if (m_pBtnModifyName) right = m_pBtnModifyName->getBoundingBox().getMinX() - 16;
    return right - left;
}

// Every change of the name in the header passes here, so the width is measured anew each time,
// with or without the rename button.
void RankScene::setMyName(const std::string& name) {
    ze::fitLabel(m_pLabMyName, name, kMyNameFont, kMyNameMinFont, myNameWidth());
}

// Asks for the player's list. If the layer is entered again with that list already shown, showTab
// returns at once and the rows stay.
void RankScene::onEnter() {
    ze::Layer::onEnter();
    showMyRank();
}

// Drops answers that nobody has collected. The lists belong to the shared CNetOper object, so they
// are touched only under its lock.
void RankScene::onExit() {
    CNetOper* op = CNetOper::GetInstance();
    {
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        op->m_myRankList.clear();
        op->m_totalRankList.clear();
        op->m_rankOutcomes.clear();
    }
    ze::Layer::onExit();
}

// Tab 0 is the player's surroundings list, tab 1 the total list; m_curTab uses the same numbers.
void RankScene::showMyRank() { showTab(0); }
void RankScene::showTotalRank() { showTab(1); }

void RankScene::showTab(int tab) {
    // One request at a time: taps are ignored until rows or a message end the current wait.
    if (m_bLoading) return;
    // After a message either tab asks again, the current one included.
    if (m_curTab == tab && !m_bMessage) return;
    requestTab(tab);
}

// Starts a request without the checks of showTab. repostBest relies on this: it runs while
// m_bLoading is still true, when showTab would refuse.
void RankScene::requestTab(int tab) {
    m_pListPanel->removeAllChildren();
    ze::Label* loading = ze::Label::createWithSystemFont(Txt(Ln_Loading), "", 30);
    loading->setName("lab_loading");
    loading->setPosition(m_pRankPanel->getContentSize().width / 2, 355);
    m_pListPanel->addChild(loading);

    int kind = tab == 0 ? NET_OPER_GET_MYRANK : NET_OPER_GET_TOTALRANK;
    // This clearing must come before the send further down; done afterwards, it could wipe out a
    // quick answer to the new request.
    CNetOper* op = CNetOper::GetInstance();
    {
        // What is left of an earlier request of this tab belongs to that one.
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        (tab == 0 ? op->m_myRankList : op->m_totalRankList).clear();
        // Only outcomes of this tab's kind are removed; those of the other kind stay in the list.
        op->m_rankOutcomes.remove_if([kind](const _net_res_outcome& o) { return o.kind == kind; });
    }
    m_curTab = tab;
    // From here update polls once per frame, until it finds nothing left to wait for and
    // unschedules itself.
    scheduleUpdate();
    m_bLoading = true;
    m_bMessage = false;
    // The deadline counts from this request, so a list asked for again after a repost gets the
    // full time.
    m_fWaited = 0;
    if (tab == 0)
        m_requestStatus = CGameBaseInfo::SendCmdForGetMyRank(CurGameSet.rankId, 0, 7, "rank");
    else
        m_requestStatus = CGameBaseInfo::SendCmdForGetTotalRank(CurGameSet.rankId, 0, 7, "rank");
    m_pBtnMyRank->loadTextureNormal(tab == 0 ? "ranklist/rankingPress.png" : "ranklist/rankingNormal.png");
    m_pBtnTotalRank->loadTextureNormal(tab == 1 ? "ranklist/rankingPress.png" : "ranklist/rankingNormal.png");
}

// Serves two waits, one for a list and one for the server's acceptance of a new name, and keeps
// running while either is open.
void RankScene::update(float dt) {
    if (m_bLoading) {
        m_fWaited += dt;
        // Polled before the deadline is tested, so an answer that arrives in the last frame still
        // counts. The call may end the wait or start a new request, which is why m_bLoading and
        // m_fWaited are read again afterwards.
        RecvResult();
        // Nothing came in time (a silent server, a worker busy with a slow exchange).
        if (m_bLoading && m_fWaited >= kListDeadline) showMessage(networkMessage());
    }
    std::string stored = ze::Settings::getInstance()->getStringForKey("GameUserName", "");
    // Once a name is stored the rename button is no longer offered. It is cleared before setMyName
    // so that the name gets the freed width.
    if (m_pBtnModifyName && !stored.empty()) {
        m_pBtnModifyName->removeFromParent();
        m_pBtnModifyName = nullptr;
        setMyName(stored);
    }
    // The server took the new name: the player's own row shows it at once.
    if (!m_pendingName.empty() && stored == m_pendingName) {
        // Written again although the dialog already showed it, because a list arriving in between
        // may have put its own name there through getItem.
        setMyName(stored);
        for (ze::Node* row : m_pListPanel->getChildren()) {
            if (row->getName() != "rank_myItem") continue;
            if (auto* label = dynamic_cast<ze::Label*>(row->getChildByName("rank_name")))
                ze::fitLabel(label, stored, kRowFont, kRowMinFont, NameColumn(row->getContentSize().width));
        }
        m_pendingName.clear();
    }
    // Both waits must be over: stopping after the list alone would leave a pending name unnoticed.
    if (!m_bLoading && m_pendingName.empty()) unscheduleUpdate();
}

// Takes what has arrived for the current tab under the lock, then builds the rows after releasing
// it, so the network side is not held up by the drawing work.
void RankScene::RecvResult() {
    if (m_curTab < 0 || !m_bLoading) return;
    int kind = m_curTab == 0 ? NET_OPER_GET_MYRANK : NET_OPER_GET_TOTALRANK;
    CNetOper* op = CNetOper::GetInstance();
    std::list<_cmd_res_rank> rows;
    // An outcome of 0 means that nothing has been reported yet.
    _net_res_outcome outcome{kind, 0, 0};
    {
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        // The swap empties the shared list in one step, so the same rows cannot be taken twice.
        rows.swap(m_curTab == 0 ? op->m_myRankList : op->m_totalRankList);
        for (auto it = op->m_rankOutcomes.begin(); it != op->m_rankOutcomes.end(); ++it) {
            if (it->kind != kind) continue;
            outcome = *it;
            op->m_rankOutcomes.erase(it);
            break;
        }
    }
    // Rows win over an outcome collected in the same pass, which is then dropped.
    if (!rows.empty()) {
        m_pListPanel->removeAllChildren();
        int index = 0;
        for (const _cmd_res_rank& e : rows) getItem(index++, e);
        m_bLoading = false;
        m_requestStatus = -100;
        return;
    }
    // With neither rows nor an outcome the wait simply goes on, and the next frame polls again.
    if (outcome.outcome != 0) takeOutcome(outcome.outcome, outcome.code);
}

// Ends a wait that brought no rows, either with a message or, through repostBest, with a new
// request.
void RankScene::takeOutcome(int outcome, int code) {
    switch (outcome) {
        case RANK_OUTCOME_FAILED:
            showMessage(networkMessage());
            return;
        case RANK_OUTCOME_CODE:
            // Not this device's flag (a new server store) or no value of ours on the board (a best
            // made offline): the stored best goes up, then the list is asked for again.
            if ((code == SRV_CODE_FOREIGN_FLAG || code == SRV_CODE_NOT_RANKED) &&
                repostBest(code == SRV_CODE_FOREIGN_FLAG))
                return;
            // Reached for any other code, and also when repostBest declines because there is no
            // best to send or it has already been sent once.
            showMessage(noRankingMessage());
            return;
        default:
            // An empty top list: the server does not know the board yet.
            if (m_curTab == 1 && repostBest(false)) return;
            showMessage(noRankingMessage());
            return;
    }
}

// Returns true when a new request is under way. The caller must then show no message, since that
// would end the wait just begun.
bool RankScene::repostBest(bool newIdentity) {
    // One repost per layer. Without this, a server that keeps giving the same answer would cause
    // an endless round of posts and requests.
    if (m_bReposted) return false;
    int best = ze::Settings::getInstance()->getIntegerForKey(CurGameSet.keyBestScore, 0);
    // Nothing worth sending. The flag is not yet set here, so a later attempt is still possible.
    if (best <= 0) return false;
    m_bReposted = true;
    // The best is posted before the list is requested again, so that the new list can include it.
    Rank_PostBest(CurGameSet.rankId, best, newIdentity);
    requestTab(m_curTab);
    return true;
}

// Replaces the rows or the loading text and ends the wait. Clearing m_bLoading makes the tabs
// respond again, and m_bMessage lets the current one repeat its request.
void RankScene::showMessage(const char* text) {
    m_pListPanel->removeAllChildren();
    ze::Label* label = ze::Label::createWithSystemFont("", "", 30);
    ze::fitLabel(label, text, 30, 20, m_pRankPanel->getContentSize().width - 40);
    label->setName("lab_rankMessage");
    label->setPosition(m_pRankPanel->getContentSize().width / 2, 355);
    m_pListPanel->addChild(label);
    m_bLoading = false;
    m_bMessage = true;
    m_requestStatus = -100;
}

// Builds one row from a server entry; the player's own entry also fills the name, rank and score
// in the header.
void RankScene::getItem(int index, const _cmd_res_rank& entry) {
    // The flag is the character '1', not the number 1.
    bool own = entry.own == '1';
    ze::Sprite* row = ze::Sprite::create(own ? "ranklist/myItemBg.png" : "ranklist/itemBg.png");
    // Without its background picture the row is left out, header update included. The caller still
    // counts it, so its place in the list stays empty.
    if (!row) return;
    row->setName(own ? "rank_myItem" : "rank_item");
    // Rows go downwards in steps of 75: index 0 at 505, index 1 at 430, index 6 at 55.
    row->setPosition(m_pRankPanel->getContentSize().width / 2, 505 - 75 * index);
    const ze::Size& size = row->getContentSize();
    float w = size.width, h = size.height;
    ze::Color4B color = own ? kOwnRowText : kRowText;
    if (own) {
        setMyName(entry.userName);
        m_pLabMyRank->setString(PUB_strformat("%d", entry.rank));
        m_pLabMyScore->setString(PUB_strformat("%d", entry.value));
    }
    // The first three ranks show a medal instead of a number, so rank 2 loads ranklist/no2.png.
    // Rank 4 and above, and also 0 or less, are written as text.
    if (entry.rank >= 1 && entry.rank <= 3) {
        ze::Sprite* medal = ze::Sprite::create(PUB_strformat("ranklist/no%d.png", entry.rank));
        if (medal) {
            medal->setName("rank_medal");
            medal->setAnchorPoint(ze::Vec2(0, 0.5f));
            medal->setPosition(5, h / 2);
            row->addChild(medal);
        }
    } else {
        // Anchored at its left edge. In a row 600 wide it may take 600 / 3 - 40 = 160 units, from
        // 15 to 175.
        ze::Label* rank = RowLabel(PUB_strformat("%d", entry.rank), color, w / 3 - 40);
        rank->setName("rank_rank");
        rank->setAnchorPoint(ze::Vec2(0, 0.5f));
        rank->setPosition(15, h / 2);
        row->addChild(rank);
    }
    // Centred in the middle third. For a row 600 wide the limit is 192 units around 300, so from
    // 204 to 396, clear of the rank and score columns.
    ze::Label* name = RowLabel(entry.userName, color, NameColumn(w));
    name->setName("rank_name");
    // The cast drops any fraction, so the label stands on a whole unit: a width of 601 gives 300.
    name->setPosition(static_cast<int>(w * 3 / 6), h / 2);
    row->addChild(name);
    ze::Label* value = RowLabel(PUB_strformat("%d", entry.value), color, w / 3 - 16);
    // The name "rank_name" above is what update looks for after a rename; the score is centred in
    // the last third, for a 600-wide row at 500 with at most 184 units.
    value->setName("rank_value");
    value->setPosition(static_cast<int>(w * 5 / 6), h / 2);
    row->addChild(value);
    m_pListPanel->addChild(row);
}

void RankScene::rankBackCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) ze::Director::getInstance()->popScene();
}

void RankScene::rankMyRankCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED && !m_bLoading) showMyRank();
}

void RankScene::rankTotalRankCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED && !m_bLoading) showTotalRank();
}

// The dialog is made visible first, then the keyboard is attached and the dialog lifted.
void RankScene::rankModifyNameCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    m_pModifyNamePanel->setVisible(true);
    pushAttachWithIMEAction();
}

void RankScene::pushAttachWithIME(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) pushAttachWithIMEAction();
}

void RankScene::popAttachWithIME(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) popAttachWithIMEAction(false);
}

// Runs for the button and for the Enter key alike. An empty name only brings a toast, and the
// dialog stays open for another try.
void RankScene::sureModifyNameCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    std::string text = m_pTextField->getText();
    if (text.empty()) {
        velmora::common::showToast(Txt(Ln_EmptyNewName));
        return;
    }
    CGameBaseInfo::SendCmdForModifyName(text.c_str());
    popAttachWithIMEAction(true);
    // Shown at once; the stored name and the player's row follow when the server accepts it.
    setMyName(text);
    // Remembered so that update can tell when the stored name has become this one.
    m_pendingName = text;
    // Needed because update unschedules itself once the list is in, which is usually before a name
    // has been typed.
    scheduleUpdate();
}

void RankScene::cancelModifyNameCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) popAttachWithIMEAction(true);
}

void RankScene::calcel_modify_callBack() { m_pModifyNamePanel->setVisible(false); }

void RankScene::pushAttachWithIMEAction() {
    m_pTextField->attachWithIME();
    // In a view 1280 high, a dialog 400 high moves its centre from 640 to 640 + 200 = 840.
    ze::Size vis = ze::Director::getInstance()->getVisibleSize();
    // Also cancels a closing sequence still in progress, whose last step would otherwise hide the
    // dialog that was just reopened.
    m_pModifyDialog->stopAllActions();
    // Lifted so that the keyboard, rising from the bottom, leaves the dialog in view.
    m_pModifyDialog->runAction(ze::MoveTo::create(
        0.2f, ze::Vec2(vis.width / 2, vis.height / 2 + m_pModifyDialog->getContentSize().height / 2)));
}

// Puts the keyboard away and moves the dialog back to the centre; with close set, it is hidden
// afterwards.
void RankScene::popAttachWithIMEAction(bool close) {
    m_pTextField->detachWithIME();
    ze::Size vis = ze::Director::getInstance()->getVisibleSize();
    m_pModifyDialog->stopAllActions();
    ze::Action* move = ze::MoveTo::create(0.2f, ze::Vec2(vis.width / 2, vis.height / 2));
    if (close) {
        // The panel is hidden 0.4 seconds after the call, 0.2 for the move and 0.2 for the pause.
        // Until then it counts as visible, so the key handler still treats the dialog as open.
        m_pModifyDialog->runAction(ze::Sequence::create(move, ze::DelayTime::create(0.2f),
                                                        ze::CallFunc::create([this]() { calcel_modify_callBack(); })));
    } else {
        m_pModifyDialog->runAction(move);
    }
}
