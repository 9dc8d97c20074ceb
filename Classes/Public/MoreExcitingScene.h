// The more-apps screen: the recommendation server's list as a scrolling list of rows (picture,
// name, size, description, download button); pictures are downloaded once and kept in a cache.
// The list is fetched on a worker and the pictures decoded off the engine thread, so the screen
// answers at once and the back key works at every moment.
#pragma once
#include <memory>
#include <string>

#include "Public/CommendApp.h"
#include "core/Scene.h"
#include "ui/Widgets.h"

namespace ze {
class EventListenerKeyboard;
class Label;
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

class CAppListQuery;

// Shown where a row's picture goes until it arrives, and kept when it is refused or fails.
#define MORE_NO_PICTURE "MoreExciting/NoPicture.png"

class CMoreExcitingLayer : public ze::Layer {
public:
    ZE_CREATE_FUNC(CMoreExcitingLayer)
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Gives up on the list once the query's deadline has passed.
    void update(float dt) override;
    // The query's answer (engine thread): the rows, or an empty screen after a failure.
    void onAppList(AppInfoList& list, bool ok);
    // Whether the list is still awaited (the loading text is on screen).
    bool isLoading() const { return m_pLoading != nullptr; }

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
    // The row's picture sprite, or null when the row is gone.
    ze::Sprite* rowPicture(const std::string& appName) const;
    // Decodes the picture of the row off the engine thread and shows it when it is good.
    void loadCachedPicture(const std::string& appName, const std::string& path);
    void removeLoadingText();

    ze::ui::Layout* m_pBgLayout = nullptr;
    ze::ui::ScrollView* m_pScrollView = nullptr;
    AppInfoList m_appList;
    CommendAppList m_commendList;
    ze::EventListenerKeyboard* m_pKeyListener = nullptr;
    ze::Size m_visible;
    std::string m_dbPath;
    std::shared_ptr<CAppListQuery> m_query;
    ze::Label* m_pLoading = nullptr;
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
