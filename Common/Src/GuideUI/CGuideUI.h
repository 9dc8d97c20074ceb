// The paged guide overlay: full-screen pictures the player taps through, with a row of page dots,
// and showGuidUI, which opens the current mode's guide in the player's language.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "core/Scene.h"
#include "ui/Widgets.h"

namespace ze {
class DrawNode;
}

typedef std::function<void()> GuideFinishCallback;

class CGuideUI : public ze::Layer {
public:
    // Null when the folder cannot be listed or holds no page.
    static CGuideUI* create(const std::string& folder, const GuideFinishCallback& callback,
                            const std::string& closeName, const std::string& extension);
    bool init(const std::string& folder, const GuideFinishCallback& callback, const std::string& closeName,
              const std::string& extension);

    void CreatePageView();
    void AddPage(const std::string& file, int index);
    void AddPageFlag(const ze::Vec2& pos, float radius, int index);
    void SetHighLightPageFlag();
    void touchEventLayout(ze::Ref* sender, ze::ui::TouchEventType type);
    void touchEventPageview(ze::Ref* sender, ze::ui::PageView::EventType type);

    ze::ui::Layout* getBackground() const { return m_pBackground; }
    void setBackground(ze::ui::Layout* l) { m_pBackground = l; }
    ze::ui::PageView* getPageView() const { return m_pPageView; }
    void setPageView(ze::ui::PageView* p) { m_pPageView = p; }
    int getPageCount() const { return m_nPageCount; }
    const std::string& getCloseName() const { return m_strCloseName; }
    ze::DrawNode* getHighLight() const { return m_pHighLight; }
    // Dot position of each page (tests, layout).
    const std::map<int, ze::Vec2>& getFlagPositions() const { return m_mapFlagPos; }

    // Colours of the page dots and of the current page's dot.
    static const ze::Color3B FLAG_COLOR;
    static const ze::Color3B FLAG_HIGHLIGHT_COLOR;

protected:
    CGuideUI() = default;

    GuideFinishCallback m_callback;
    std::string m_strCloseName;
    ze::ui::Layout* m_pBackground = nullptr;
    ze::ui::PageView* m_pPageView = nullptr;
    ze::DrawNode* m_pHighLight = nullptr;
    std::map<int, ze::Vec2> m_mapFlagPos;
    int m_nPageCount = 0;
};

// The guide folder of the current mode and language ("res-zolt/guide_classic_en/" ...); "" for a
// mode without one.
std::string getGuideFolder();
// Opens the current mode's guide over parent (local z-order 99999) and returns it; null, with
// nothing added, for a mode without a guide or a guide that cannot be built.
CGuideUI* showGuidUI(ze::Node* parent, const GuideFinishCallback& callback);
