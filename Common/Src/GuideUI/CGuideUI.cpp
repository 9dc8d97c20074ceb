// The paged guide overlay and the guide folder of the current mode (from the table of modes). When
// a board shows it is the board's business.
#include "GuideUI/CGuideUI.h"

#include "BaseHelper/BaseHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/ModeTable.h"
#include "core/Director.h"
#include "core/DrawNode.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

// Turns a folder of numbered pictures into a tap-through guide and reports when the last page is
// tapped. showGuidUI takes the folder from getGuideFolder and hands it to create, whose init
// counts the files and builds the page view, the pages, the dots and the highlight. That order
// matters: AddPage needs the page view, and the highlight needs the stored dot positions.
// Afterwards taps scroll the page view, and its turning event moves the highlight.
const ze::Color3B CGuideUI::FLAG_COLOR(40, 40, 40);
const ze::Color3B CGuideUI::FLAG_HIGHLIGHT_COLOR(80, 80, 120);

static ze::Color4F opaque(const ze::Color3B& c) { return ze::Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f); }

CGuideUI* CGuideUI::create(const std::string& folder, const GuideFinishCallback& callback,
                           const std::string& closeName, const std::string& extension) {
    // The nothrow form yields null instead of an exception, hence the test of g. An object whose
    // init failed was never autoreleased, so it is deleted directly.
    CGuideUI* g = new (std::nothrow) CGuideUI();
    if (g && g->init(folder, callback, closeName, extension)) {
        g->autorelease();
        return g;
    }
    delete g;
    return nullptr;
}

bool CGuideUI::init(const std::string& folder, const GuideFinishCallback& callback, const std::string& closeName,
                    const std::string& extension) {
    if (!ze::Layer::init()) return false;
    std::string path = folder;
    // The folder may come with or without its final slash: pages are joined to the form with it,
    // the directory is listed by the form without.
    if (path.empty() || path.back() != '/') path += '/';
    ze::log("%s %d strPath=%s \n", __FILE__, __LINE__, path.c_str());

    std::string listed = path.substr(0, path.size() - 1);
    if (!ze::FileUtils::getInstance()->isDirectoryExist(listed)) {
        ze::log("%s %d guide folder %s cannot be listed\n", __FILE__, __LINE__, listed.c_str());
        return false;
    }
    // The number of files is taken as the number of pages, and pages are opened by number, not by
    // listed name. Three files mean 1, 2 and 3 with the given extension, so the numbering must
    // start at 1 and have no gaps.
    int n = (int)ze::FileUtils::getInstance()->listFiles(listed).size();
    ze::log("%s %d n=%d \n", __FILE__, __LINE__, n);
    ze::log("%s %d count = %d\n", __FILE__, __LINE__, n);
    if (n <= 0) {
        ze::log("%s %d guide folder %s has no page\n", __FILE__, __LINE__, listed.c_str());
        return false;
    }

    m_callback = callback;
    // Only the name is kept here, for getCloseName; no close button is built.
    m_strCloseName = closeName.empty() ? path + "CloseNormal." + extension : path + closeName;
    CreatePageView();

    m_nPageCount = n;
    for (int i = 1; i <= n; ++i) {
        char file[128];
        snprintf(file, sizeof file, "%s%d.%s", path.c_str(), i, extension.c_str());
        AddPage(file, i);
    }
    ze::Size vis = ze::Director::getInstance()->getVisibleSize();
    for (int i = 0; i < n; ++i) {
        // Dots stand 45 apart around the middle. With 3 pages and a width of 640, n / 2 is 1 and
        // the dots land at x 275, 320 and 365.
        ze::Vec2 pos(vis.width / 2 + float(i - n / 2) * 45, vis.height / 20);
        AddPageFlag(pos, 10, i);
    }
    SetHighLightPageFlag();
    return true;
}

void CGuideUI::CreatePageView() {
    ze::ui::PageView* pv = ze::ui::PageView::create();
    pv->setAnchorPoint(ze::Vec2(0, 0));
    pv->setPosition(ze::Vec2(0, 0));
    pv->setContentSize(ze::Director::getInstance()->getVisibleSize());
    pv->setName("guide_pages");
    pv->addEventListener([this](ze::Ref* sender, ze::ui::PageView::EventType type) { touchEventPageview(sender, type); });
    addChild(pv);
    setPageView(pv);
}

void CGuideUI::AddPage(const std::string& file, int index) {
    ze::ui::Layout* page = ze::ui::Layout::create();
    // Page tags count from 1 like the file names, while dots and the current page index count from
    // 0.
    page->setTag(index);
    page->setName(PUB_strformat("guide_page_%d", index));
    page->setContentSize(ze::Director::getInstance()->getVisibleSize());
    page->setBackGroundImage(file);
    page->setTouchEnabled(true);
    page->addTouchEventListener([this](ze::Ref* sender, ze::ui::TouchEventType type) { touchEventLayout(sender, type); });
    m_pPageView->addPage(page);
}

void CGuideUI::AddPageFlag(const ze::Vec2& pos, float radius, int index) {
    ze::DrawNode* dot = ze::DrawNode::create();
    dot->setTag(index);
    dot->drawDot(pos, radius, opaque(FLAG_COLOR));
    // Remembered so that the highlight can be drawn on the same spot later.
    m_mapFlagPos[index] = pos;
    addChild(dot);
}

void CGuideUI::SetHighLightPageFlag() {
    // The dot's position is part of its drawing, so the old highlight is dropped and a new one
    // drawn for each page.
    if (m_pHighLight) {
        m_pHighLight->removeFromParent();
        m_pHighLight = nullptr;
    }
    long current = m_pPageView ? m_pPageView->getCurrentPageIndex() : 0;
    ze::DrawNode* dot = ze::DrawNode::create();
    dot->setName("guide_highlight");
    dot->drawDot(m_mapFlagPos[(int)current], 10, opaque(FLAG_HIGHLIGHT_COLOR));
    // Local z-order 1 puts it over the plain dot, which has the same radius.
    addChild(dot, 1);
    m_pHighLight = dot;
}

void CGuideUI::touchEventPageview(ze::Ref* sender, ze::ui::PageView::EventType type) {
    if (type == ze::ui::PageView::EventType::TURNING) SetHighLightPageFlag();
}

void CGuideUI::touchEventLayout(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type != ze::ui::TouchEventType::ENDED) return;
    long current = m_pPageView->getCurrentPageIndex();
    // With 3 pages, a tap on index 0 or 1 scrolls on; a tap on index 2 finishes the guide.
    if (current < m_nPageCount - 1) {
        m_pPageView->scrollToPage(current + 1);
        return;
    }
    // The guide is hidden but stays attached to its parent; removing it is left to the caller.
    setVisible(false);
    // The caller may drop the guide from its callback; keep it alive until we are done here.
    retain();
    // Calling an empty std::function would throw, so a guide without a callback just hides.
    if (m_callback) m_callback();
    release();
}

std::string getGuideFolder() {
    const MODE_ENTRY* mode = Mode_Find(CurGameSet.gameId);
    if (!mode) return "";
    return std::string(RES_ROOT) + mode->guideFolder + (velmora::common::getSystemLanguage() == 1 ? "_zh/" : "_en/");
}

CGuideUI* showGuidUI(ze::Node* parent, const GuideFinishCallback& callback) {
    std::string folder = getGuideFolder();
    // Stops here because init would turn an empty folder into "/".
    if (folder.empty()) return nullptr;
    CGuideUI* guide = CGuideUI::create(folder, callback, "", "png");
    if (!guide) return nullptr;
    guide->setName("guide_ui");
    // Without a parent the guide is returned unattached and already autoreleased, so the caller
    // must add or retain it to keep it.
    if (parent) parent->addChild(guide, 99999);
    return guide;
}
