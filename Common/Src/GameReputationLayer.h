// The rate-the-app prompt: a modal dialog shown after enough game-overs, at most once a day, and
// only a few more times once the player has visited the rating page. Enter or Space rates, Escape
// answers no.
#pragma once
#include <string>

#include "core/Scene.h"

namespace ze {
class EventListenerTouchOneByOne;
}

class GameReputationLayer : public ze::Layer {
public:
    ZE_CREATE_FUNC(GameReputationLayer)
    bool init() override;
    void initView();

    // 1 when the dialog was added to parent, 0 otherwise. minReq: requests since the last showing
    // before it may show again; maxShow: showings counted after a rating visit before it stops.
    static int showReputationDialog(ze::Node* parent, int minReq, int maxShow);

    void menuYesCallback(ze::Ref* sender);
    void menuNoCallback(ze::Ref* sender);

    // Picture names in the current language; the yes picture turns into its yes2 form once the
    // player has visited the rating page or the edition gives no comment reward.
    static std::string pictureName(const char* base);
    static std::string yesPictureName();

    // Tests only: forget the in-memory counters so that the next use reads the store again.
    static void ResetForTests();

    static int m_ReputationReqTimes;
    static int m_ReputationShowTimes;
    static int m_ReputationShowTime;

protected:
    GameReputationLayer() = default;
    ~GameReputationLayer() override;
    ze::EventListenerTouchOneByOne* m_pListener = nullptr;
    bool m_bHasButtons = false;
};
