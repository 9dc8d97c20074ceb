// The more-apps screen: the recommendation server's list as a scrolling list of rows (picture,
// name, size, description, download button); pictures are downloaded once and kept in a cache.
#pragma once
#include <memory>
#include <string>

#include "Public/CommendApp.h"
#include "core/Scene.h"
#include "ui/Widgets.h"

namespace ze {
class EventListenerKeyboard;
struct HttpResponse;
class HttpClient;
}  // namespace ze

// Cache database in the writable folder, its table, and the folder (inside the writable one)
// that the downloaded pictures go to.
#define COMMEND_DB_FILE "CommendApp.db"
#define COMMEND_DB_TABLE "RecommendApp"
#define COMMEND_PIC_FOLDER "CommendPic/"

const float MORE_ROW_HEIGHT = 207.0f;
// The list ends under the title band of the background picture.
const float MORE_LIST_HEIGHT = 1060.0f;
// Side of a row's picture, the same whether it was just downloaded or read from the cache.
const float MORE_PICTURE_SIDE = 150.0f;

class CMoreExcitingLayer : public ze::Layer {
public:
    ZE_CREATE_FUNC(CMoreExcitingLayer)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void CreateBgLayout();
    void CreateTitle();
    void CreateBackBtn();
    void CreateScrollView();

    void touchEventDownLoad(ze::Ref* sender, ze::ui::TouchEventType type);
    void touchEventDownLoadLayout(ze::Ref* sender, ze::ui::TouchEventType type);
    void touchEventBack(ze::Ref* sender, ze::ui::TouchEventType type);
    void onKeyReleased(int keyCode, ze::Event* event);
    void HandleBack();
    void RegisterListenOnKey();
    void UnRegisterListenOnKey();
    void onHttpResponse(ze::HttpClient* client, const ze::HttpResponse& response);

    // The picture cache. Each returns 0, or -1 after logging the failure.
    static int CreateDbIfMissing(const std::string& dbPath);
    int ReadRecommentFromDb(const std::string& dbPath, const std::string& table);
    int UpdateDb(const std::string& dbPath, const app_info* info, const char* localPicName);
    // The cached row with the same AppName (exact), or null.
    CCommendApp* FindCommendAppBy(const app_info* info);
    // The text after the last "/" (the whole URL when there is none), at most 255 characters.
    static std::string GetPicNameFromUrl(const char* url);

    ze::ui::Layout* getBgLayout() const { return m_pBgLayout; }
    void setBgLayout(ze::ui::Layout* l) { m_pBgLayout = l; }
    ze::ui::ScrollView* getScrollView() const { return m_pScrollView; }
    void setScrollView(ze::ui::ScrollView* s) { m_pScrollView = s; }
    ze::EventListenerKeyboard* getkeyListener() const { return m_pKeyListener; }
    void setkeyListener(ze::EventListenerKeyboard* l) { m_pKeyListener = l; }
    const AppInfoList& getAppList() const { return m_appList; }
    const CommendAppList& getCommendList() const { return m_commendList; }

protected:
    CMoreExcitingLayer() = default;
    ~CMoreExcitingLayer() override;
    void buildRow(app_info* info, float y, float width);
    // Shows the picture file on the row's sprite, scaled to side x side units, 50 units from the
    // row's left edge.
    static void placePicture(ze::Sprite* sprite, float side);

    ze::ui::Layout* m_pBgLayout = nullptr;
    ze::ui::ScrollView* m_pScrollView = nullptr;
    AppInfoList m_appList;
    CommendAppList m_commendList;
    ze::EventListenerKeyboard* m_pKeyListener = nullptr;
    ze::Size m_visible;
    std::string m_dbPath;
    // Picture answers that arrive after the layer is gone find this expired and are ignored.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class CMoreExcitingScene : public ze::Scene {
public:
    ZE_CREATE_FUNC(CMoreExcitingScene)
    bool init() override;
    CMoreExcitingLayer* getLayer() const { return m_pLayer; }

protected:
    CMoreExcitingScene() = default;
    CMoreExcitingLayer* m_pLayer = nullptr;
};
