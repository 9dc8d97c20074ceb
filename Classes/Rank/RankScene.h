// The leaderboard of the current mode: the seven players around this one or the top seven, and
// the one-time choice of a leaderboard name.
#pragma once
#include <string>

#include "NetOper/NetOperCmd.h"
#include "core/Scene.h"
#include "ui/Widget.h"

namespace ze {
class Label;
namespace ui {
class Button;
class Layout;
class Text;
class ImageView;
}  // namespace ui
}  // namespace ze

class CursorTextField;

class RankScene : public ze::Layer {
public:
    static const int kSceneTag = 8;
    static ze::Scene* createScene();
    static RankScene* create();

    bool init() override;
    virtual bool initUI();
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void showMyRank();
    void showTotalRank();
    void RecvResult();
    void getItem(int index, const _cmd_res_rank& entry);

    void rankBackCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void rankMyRankCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void rankTotalRankCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void rankModifyNameCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void pushAttachWithIME(ze::Ref* sender, ze::ui::TouchEventType type);
    void popAttachWithIME(ze::Ref* sender, ze::ui::TouchEventType type);
    void sureModifyNameCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void cancelModifyNameCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void calcel_modify_callBack();
    void pushAttachWithIMEAction();
    void popAttachWithIMEAction(bool close);

    int getCurrentTab() const { return m_curTab; }
    int getRequestStatus() const { return m_requestStatus; }
    bool isLoading() const { return m_bLoading; }
    // True while a message stands in the list's place (no answer, or no entries).
    bool isShowingMessage() const { return m_bMessage; }
    CursorTextField* getTextField() const { return m_pTextField; }

    // The longest wait for a list before the screen gives up on it: the exchange's own limit of
    // 5 s and a margin.
    static constexpr float kListDeadline = 6.0f;
    // The texts shown instead of a list.
    static const char* networkMessage();
    static const char* noRankingMessage();

protected:
    RankScene() = default;
    ~RankScene() override = default;
    void showTab(int tab);
    // Sends the tab's request and shows the loading text; earlier answers of that tab are dropped.
    void requestTab(int tab);
    // The list's outcome when it is not a list: a message, or a repost of the stored best.
    void takeOutcome(int outcome, int code);
    void showMessage(const char* text);
    // A server that does not know this device or board while a best is stored: the best is
    // posted and the list asked for once more. False when that was done already or there is no best.
    bool repostBest(bool newIdentity);
    void setMyName(const std::string& name);
    float myNameWidth() const;

    ze::ui::Layout* m_pRankPanel = nullptr;
    ze::ui::Text* m_pLabMyName = nullptr;
    ze::ui::Text* m_pLabMyRank = nullptr;
    ze::ui::Text* m_pLabMyScore = nullptr;
    ze::ui::Button* m_pBtnModifyName = nullptr;
    ze::ui::Button* m_pBtnMyRank = nullptr;
    ze::ui::Button* m_pBtnTotalRank = nullptr;
    ze::ui::Button* m_pBtnSure = nullptr;
    ze::ui::Button* m_pBtnCancel = nullptr;
    ze::ui::Layout* m_pListPanel = nullptr;
    ze::ui::Layout* m_pModifyNamePanel = nullptr;
    CursorTextField* m_pTextField = nullptr;
    ze::ui::Widget* m_pModifyDialog = nullptr;
    int m_curTab = -1;
    int m_requestStatus = -100;
    bool m_bLoading = false;
    bool m_bMessage = false;
    bool m_bReposted = false;
    float m_fWaited = 0;
    // A name sent to the server, until the server has accepted it.
    std::string m_pendingName;
};
