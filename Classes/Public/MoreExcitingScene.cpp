// The more-apps screen: its rows fitted to the server's texts, the picture downloads with their
// header checks, and the picture cache (SQLite file in the writable folder). The list exchange is
// CommendApp's and AppListQuery's; decoding runs on PictureLoader's thread.
#include "Public/MoreExcitingScene.h"

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "BaseHelper/BaseHelper.h"
#include "Shell/GameDefine.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Sprite.h"
#include "platform/FileUtils.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Texture.h"
#include "ui/TextFit.h"
#include "Public/AppListQuery.h"
#include "Public/PictureLoader.h"
#include "Shell/LangDict.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    // A stat that fails for whatever reason counts as a missing file. Success says nothing about
    // the content: a cached picture that is empty or broken passes here and is turned down later
    // by the decoder.
    return stat(path.c_str(), &st) == 0;
}

// snprintf ends the text with a zero and cuts what does not fit: a 300-byte name keeps 255 bytes
// in a 256-byte field. A null source, which is how SQLite hands back a NULL column, becomes an
// empty text.
void copyText(char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src ? src : ""); }

// The decimal value after "Content-Length:" in the header text (any letter case), or -1 when the
// header is missing or its value holds anything but letters and digits or is not a number.
long contentLength(const std::vector<std::string>& headers) {
    std::string text;
    // The line ends put back here stop the value scan below at '\r', so the value of one header
    // never runs into the next.
    for (const std::string& h : headers) text += h + "\r\n";
    // Lowercasing byte by byte keeps the length, so a position found in the lowered copy is valid
    // in the original text too.
    std::string lower(text);
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    size_t at = lower.find("content-length:");
    if (at == std::string::npos) return -1;
    size_t i = at + strlen("content-length:");
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    for (; i < text.size() && text[i] != '\r'; ++i) {
        // With "Content-Length: 5120" the scan collects "5120". A space or sign inside or after
        // the number ends in -1, as in "51 20".
        if (!std::isalnum((unsigned char)text[i])) return -1;
        value += text[i];
    }
    // Twelve digits are the most accepted, so 999999999999 is the largest value. That fits a
    // 64-bit long; where long has 32 bits, strtol returns LONG_MAX for a value too large.
    if (value.empty() || value.size() > 12) return -1;
    // Letters got through the scan above, so "12ab" is turned down here.
    for (char c : value)
        if (!std::isdigit((unsigned char)c)) return -1;
    return strtol(value.c_str(), nullptr, 10);
}

// A picture name that stays a plain file in the picture folder.
bool usablePicName(const std::string& name) { return !name.empty() && name[0] != '.'; }

// A body the transport decoded (gzip, deflate, ...) no longer has the length the header gave: the
// transfer itself checked that length on the wire, so only a plain body is compared with it.
bool contentEncoded(const std::vector<std::string>& headers) {
    for (const std::string& h : headers) {
        std::string lower(h);
        for (char& c : lower) c = (char)std::tolower((unsigned char)c);
        // The 17 characters are the length of "content-encoding:" with its colon. Comparing from
        // position 0 matches the header's name only, not the same words inside another header's
        // value.
        if (lower.compare(0, 17, "content-encoding:") != 0) continue;
        size_t i = 17;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
        std::string value = lower.substr(i);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        // An empty value or "identity" means the body was sent as it is. The loop then goes on,
        // since a later header of the same name may still name a real encoding.
        if (!value.empty() && value != "identity") return true;
    }
    return false;
}

// A texture of pixels a loader thread decoded, not through the texture cache: a picture downloaded
// again under the same name must show its new content.
ze::Texture* textureOf(SDecodedPicture& pic) {
    if (!pic.ok) return nullptr;
    // The move gives the pixel buffer away, so this can be called once per decoded picture, and
    // pic.rgba must not be read afterwards.
    return ze::Texture::createWithPixels(pic.width, pic.height, std::move(pic.rgba));
}

}  // namespace

// ---- scene ----------------------------------------------------------------------------------

bool CMoreExcitingScene::init() {
    if (!ze::Scene::init()) return false;
    setName("more_scene");
    m_pLayer = CMoreExcitingLayer::create();
    if (!m_pLayer) return false;
    addChild(m_pLayer);
    return true;
}

// ---- layer ----------------------------------------------------------------------------------

CMoreExcitingLayer::~CMoreExcitingLayer() {
    // The rows' and buttons' user data and the pending picture requests point into these records.
    // They therefore have to live as long as the layer, and nothing may remove one from the list
    // while its row exists.
    ReleaseAppList(m_appList);
    ReleaseCommendList(m_commendList);
}

// Sets the screen up in dependent steps: the cache file must exist before the list arrives and is
// read, and the background must exist before the title and the back button, which become its
// children. When the cache file cannot be created, init fails and the scene's init fails with it.
bool CMoreExcitingLayer::init() {
    if (!ze::Layer::init()) return false;
    setName("more_layer");
    m_visible = ze::Director::getInstance()->getVisibleSize();
    m_dbPath = ze::FileUtils::getInstance()->getWritablePath() + COMMEND_DB_FILE;
    if (CreateDbIfMissing(m_dbPath) != 0) return false;
    velmora::common::onEvent("MoreExcitingScene");
    CreateBgLayout();
    CreateTitle();
    CreateBackBtn();
    // The screen is up at once; the list follows from the worker, or the deadline passes first.
    m_pLoading = ze::Label::createWithSystemFont(Ln_Loading ? Ln_Loading : "Loading...", "", 30);
    m_pLoading->setName("more_loading");
    m_pLoading->setTextColor(ze::Color4B(82, 88, 87, 255));
    m_pLoading->setPosition(m_visible.width / 2, MORE_LIST_HEIGHT / 2);
    addChild(m_pLoading);
    // The query gets a weak pointer as its owner and tests it on the engine thread before calling
    // back. This is what allows the callback to hold a plain this.
    std::weak_ptr<int> alive = m_alive;
    m_query = CAppListQuery::Start(alive, [this](AppInfoList& list, bool ok) { onAppList(list, ok); });
    // The per-frame update serves the deadline alone and is stopped again by removeLoadingText.
    scheduleUpdate();
    return true;
}

// Ends the waiting state. A null m_pLoading is the mark that the wait is over: update and
// onAppList both test it, so whichever of the deadline and the answer comes first settles the
// matter and the other does nothing.
void CMoreExcitingLayer::removeLoadingText() {
    if (m_pLoading) m_pLoading->removeFromParent();
    m_pLoading = nullptr;
    unscheduleUpdate();
}

void CMoreExcitingLayer::update(float dt) {
    if (!m_query || !m_pLoading) return;
    // Real time since Start is compared, not a sum of dt, so slow or skipped frames do not stretch
    // the limit. At 7999 ms the wait goes on, at 8000 ms it ends.
    if (m_query->ElapsedMs() < CAppListQuery::DEADLINE_MS) return;
    // Whatever the server still sends is dropped: a failed list shows an empty screen.
    m_query->Cancel();
    ze::log("more apps: no list within %d ms", CAppListQuery::DEADLINE_MS);
    removeLoadingText();
}

// Takes the answer on the engine thread. A failure or an empty list leaves the background, title
// and back button without a scroll view, which is why rowPicture has to cope with a null
// m_pScrollView.
void CMoreExcitingLayer::onAppList(AppInfoList& list, bool ok) {
    if (!m_pLoading) return;
    removeLoadingText();
    if (!ok) return;
    // The splice moves the list nodes without copying, so the records now belong to the layer. The
    // query's list is left empty, and its release afterwards finds nothing to free.
    m_appList.splice(m_appList.end(), list);
    if (!m_appList.empty()) {
        // The cache has to be read before the rows are built, since buildRow looks its pictures up
        // in m_commendList. A failed read is not fatal: without cached records the pictures are
        // simply downloaded.
        ReadRecommentFromDb(m_dbPath, COMMEND_DB_TABLE);
        CreateScrollView();
    }
}

void CMoreExcitingLayer::onEnter() {
    ze::Layer::onEnter();
    RegisterListenOnKey();
}

void CMoreExcitingLayer::onExit() {
    // After this an answer still under way is dropped on the engine thread, so no rows are built
    // for a screen that was left.
    if (m_query) m_query->Cancel();
    UnRegisterListenOnKey();
    ze::Layer::onExit();
}

void CMoreExcitingLayer::CreateBgLayout() {
    m_pBgLayout = ze::ui::Layout::create();
    m_pBgLayout->setName("more_bg");
    m_pBgLayout->setBackGroundImage("MoreExciting/Bg.jpg");
    // The image is asked for once more to learn its size. When it cannot be loaded, the layout
    // takes the visible size, so it still has an area.
    ze::Texture* bg = ze::TextureCache::getInstance()->addImage("MoreExciting/Bg.jpg");
    m_pBgLayout->setContentSize(bg ? bg->getContentSize() : m_visible);
    addChild(m_pBgLayout);
}

void CMoreExcitingLayer::CreateTitle() {
    ze::Sprite* title = ze::Sprite::create("MoreExciting/Title.png");
    if (!title) return;
    title->setName("more_title");
    title->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    title->setPosition(m_visible.width / 2, m_visible.height * 11 / 12);
    m_pBgLayout->addChild(title);
}

void CMoreExcitingLayer::CreateBackBtn() {
    ze::ui::Button* back = ze::ui::Button::create("MoreExciting/Back.png");
    if (!back) return;
    back->setName("btn_back");
    back->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    back->setPosition(90, m_visible.height * 11 / 12);
    back->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { touchEventBack(s, t); });
    m_pBgLayout->addChild(back);
}

// Builds one row per record, in the server's order. Needs m_appList and m_commendList filled,
// since nothing here updates rows for records that come later.
void CMoreExcitingLayer::CreateScrollView() {
    m_pScrollView = ze::ui::ScrollView::create();
    m_pScrollView->setName("more_list");
    m_pScrollView->setContentSize(ze::Size(m_visible.width, MORE_LIST_HEIGHT));
    m_pScrollView->setPosition(0, 0);
    m_pScrollView->setClippingEnabled(true);
    addChild(m_pScrollView);
    m_pScrollView->setInnerContainerSize(ze::Size(m_visible.width, MORE_ROW_HEIGHT * m_appList.size()));
    // The engine keeps the container at least as high as the view, so a short list is counted
    // from the container's real top and starts under the title.
    float y = m_pScrollView->getInnerContainerSize().height - MORE_ROW_HEIGHT;
    // y is a row's bottom edge and steps down from the container's top. In a container 600 high
    // with rows of 200, three rows would sit at 400, 200 and 0.
    for (app_info* info : m_appList) {
        buildRow(info, y, m_visible.width);
        y -= MORE_ROW_HEIGHT;
    }
}

// Builds one row and starts getting its picture, from the cache file if that is still right,
// otherwise by download. Either way the picture arrives later and finds its place by name, so the
// row must be in the scroll view under the app's name.
void CMoreExcitingLayer::buildRow(app_info* info, float y, float width) {
    ze::ui::Layout* row = ze::ui::Layout::create();
    row->setContentSize(ze::Size(width, MORE_ROW_HEIGHT));
    row->setName(info->AppName);
    // The address is not copied: the user data points into the record that m_appList owns, and the
    // touch handler reads it from there.
    row->setUserData(info->AppUrl);
    row->setTouchEnabled(true);
    row->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { touchEventDownLoadLayout(s, t); });
    row->setPosition(0, y);
    m_pScrollView->addChild(row);

    // The server's texts can be of any length: each is fitted into its place, shrunk and then cut.
    ze::ui::Text* name = ze::ui::Text::create(info->AppName, "", 35);
    // Starting at x 200, a width of 355 ends the name at 555, just before the size text, whose 150
    // units around x 640 begin at 565.
    ze::fitLabel(name, info->AppName, 35, 26, 355);
    name->setName("txt_app_name");
    name->setAnchorPoint(ze::Vec2(0, 0));
    name->setTextColor(ze::Color4B(0, 0, 0, 255));
    // Computed after the fitting, because a shrunk name is less high. The name's top edge stays 24
    // units below the row's top, and nameY is its bottom edge, from which the description is
    // placed.
    float nameY = MORE_ROW_HEIGHT - name->getContentSize().height - 24;
    name->setPosition(200, nameY);
    row->addChild(name);

    // The size sits under the download button, so that a long name keeps the row's width.
    ze::ui::Text* size = ze::ui::Text::create(info->AppSize, "", 28);
    ze::fitLabel(size, info->AppSize, 28, 20, 150);
    size->setName("txt_app_size");
    size->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    size->setTextColor(ze::Color4B(132, 132, 132, 255));
    size->setPosition(640, 48);
    row->addChild(size);

    ze::ui::Button* get = ze::ui::Button::create("MoreExciting/DownLoad.png");
    if (get) {
        get->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        get->setPosition(640, 103.5f);
        // The button carries the same address and name as the row, because the shared touch
        // handler reads both from whichever node was touched.
        get->setUserData(info->AppUrl);
        get->setName(info->AppName);
        get->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { touchEventDownLoad(s, t); });
        row->addChild(get);
    }

    // Three lines of 26 fit the 96-unit box under the name, and 340 units stop short of the button.
    ze::Label* desc = ze::Label::createWithSystemFont(info->AppDescribe, "", 26, ze::Size(340, 96),
                                                      ze::TextHAlignment::LEFT, ze::TextVAlignment::TOP);
    ze::fitLabel(desc, info->AppDescribe, 26, 20, 340, 96);
    desc->setName("txt_app_desc");
    desc->setAnchorPoint(ze::Vec2(0, 0));
    // The box is 96 high with its anchor at the bottom left, so starting 100 below nameY leaves a
    // gap of 4 under the name.
    desc->setPosition(200, nameY - 100);
    desc->setTextColor(ze::Color4B(82, 88, 87, 255));
    row->addChild(desc);

    ze::Sprite* line = ze::Sprite::create("MoreExciting/Line.png");
    if (line) {
        line->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        line->setPosition(width / 2, 5);
        row->addChild(line);
    }

    // The placeholder holds the place until a picture is decoded, and stays when none comes.
    ze::Sprite* pic = ze::Sprite::create(MORE_NO_PICTURE);
    // An empty sprite stands in when the placeholder image is missing, so the calls below have a
    // node and rowPicture still finds one to give the downloaded texture to.
    if (!pic) pic = ze::Sprite::create();
    pic->setName(s_pBtnName_Litimg);
    pic->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    pic->setPosition(50, 103.5f);
    // Replaces the x of 50 set above but keeps the y. A sprite without a size stays at 50 until it
    // gets a texture.
    placePicture(pic, MORE_PICTURE_SIDE);
    row->addChild(pic);

    CCommendApp* cached = FindCommendAppBy(info);
    // Records are found by app name, so the picture address is compared as well: when the server
    // gives an app a new picture, the old file is passed over and the new one is downloaded.
    if (cached && strcmp(cached->PicUrl, info->PicUrl) == 0) {
        std::string path = ze::FileUtils::getInstance()->getWritablePath() + cached->LocalPicName;
        if (fileExists(path)) {
            loadCachedPicture(info->AppName, path);
            return;
        }
        // The file went missing: fetch it again.
    }

    ze::HttpRequest req;
    req.url = info->PicUrl;
    req.tag = info->AppName;
    // A plain pointer to the record the layer owns. It may be followed only after the callback's
    // test of alive.
    req.userData = info;
    req.maxBodyBytes = PICTURE_MAX_BYTES;
    std::weak_ptr<int> alive = m_alive;
    req.callback = [this, alive](const ze::HttpResponse& resp) {
        if (alive.expired()) return;  // the screen is gone
        onHttpResponse(ze::HttpClient::getInstance(), resp);
    };
    ze::HttpClient::getInstance()->send(req);
}

// The sprite is looked up again at delivery instead of being held by the callbacks. The result is
// null before the list is built or when no row has this name, and callers skip the picture then.
ze::Sprite* CMoreExcitingLayer::rowPicture(const std::string& appName) const {
    if (!m_pScrollView) return nullptr;
    ze::Node* row = m_pScrollView->getInnerContainer()->getChildByName(appName);
    return row ? dynamic_cast<ze::Sprite*>(row->getChildByName(s_pBtnName_Litimg)) : nullptr;
}

void CMoreExcitingLayer::loadCachedPicture(const std::string& appName, const std::string& path) {
    std::weak_ptr<int> alive = m_alive;
    CPictureLoader::GetInstance()->DecodeFile(path, [this, alive, appName, path](SDecodedPicture& decoded) {
        if (alive.expired()) return;
        ze::Texture* tex = textureOf(decoded);
        if (!tex) {
            // A broken or oversized cached file: the placeholder stays, the next visit fetches it anew.
            ze::log("more apps: the cached picture %s is refused (%s)", path.c_str(), decoded.why.c_str());
            unlink(path.c_str());
            return;
        }
        if (ze::Sprite* pic = rowPicture(appName)) {
            pic->setTexture(tex);
            placePicture(pic, MORE_PICTURE_SIDE);
        }
    });
}

// Scales width and height separately, so a picture of any shape fills a square. For a side of 100,
// a 200 by 50 picture is scaled by 0.5 and 2, and its centre goes to x 100. The scale comes from
// the current content size, so this has to follow a change of texture.
void CMoreExcitingLayer::placePicture(ze::Sprite* sprite, float side) {
    const ze::Size& cs = sprite->getContentSize();
    // A sprite without a texture has no size, and the divisions below need one above zero.
    if (cs.width <= 0 || cs.height <= 0) return;
    sprite->setScale(side / cs.width, side / cs.height);
    // Half the shown width from a 50-unit margin, so that the picture ends before the texts at 200.
    sprite->setPositionX(side / 2 + 50);
}

// Takes a downloaded picture through its checks, the decoding, the cache file and the cache table,
// and only then shows it. A response that fails on the way leaves the row's placeholder in place.
void CMoreExcitingLayer::onHttpResponse(ze::HttpClient* client, const ze::HttpResponse& response) {
    if (!response.tag.empty()) ze::log("%s ", response.tag.c_str());
    if (response.responseCode != 200) return;
    if (!response.succeed) {
        ze::log("response failed");
        ze::log("error buffer: %s", response.error.c_str());
        return;
    }
    long length = contentLength(response.headers);
    // A response without a usable length is dropped, even with status 200.
    if (length < 0) return;
    // A plain body must match the announced length exactly: 4000 bytes received for 5120 announced
    // are dropped as a broken transfer.
    if (!contentEncoded(response.headers) && (size_t)length != response.body.size()) return;
    app_info* info = static_cast<app_info*>(response.userData);
    if (!info) return;
    std::string picName = GetPicNameFromUrl(info->PicUrl);
    if (!usablePicName(picName)) return;
    // The callback keeps its own copy of the undecoded bytes, since these, not the pixels, are
    // written to the cache file once the decoding has succeeded.
    std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
    std::string appName = info->AppName;
    std::weak_ptr<int> alive = m_alive;
    // The header check and the decoding run on the loader thread; only the pixels come back.
    CPictureLoader::GetInstance()->Decode(bytes, [this, alive, info, appName, picName, bytes](SDecodedPicture& decoded) {
        // Comes first because this and info are both plain pointers that are valid only while the
        // layer lives.
        if (alive.expired()) return;
        ze::Texture* tex = textureOf(decoded);
        // Tested before any file is touched, so bytes that do not decode are not written to the
        // cache.
        if (!tex) {
            ze::log("more apps: the picture of %s is refused (%s)", appName.c_str(), decoded.why.c_str());
            return;
        }
        std::string folder = ze::FileUtils::getInstance()->getWritablePath() + COMMEND_PIC_FOLDER;
        ze::FileUtils::createDirectories(folder);
        // The two parts are joined as they are, so COMMEND_PIC_FOLDER has to end with a separator.
        std::string path = folder + picName;
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) {
            ze::log("more apps: cannot write %s", path.c_str());
            return;
        }
        bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands on
        // the left of && so that the file is closed even after a short write.
        written = fclose(f) == 0 && written;
        if (!written) {
            ze::log("more apps: cannot write %s", path.c_str());
            return;
        }
        // Follows the complete write, so the table does not name a file that was never finished.
        // The name is stored relative to the writable folder, which buildRow puts in front again.
        // If the update fails, the picture is still shown now.
        UpdateDb(m_dbPath, info, (std::string(COMMEND_PIC_FOLDER) + picName).c_str());
        if (ze::Sprite* pic = rowPicture(appName)) {
            pic->setTexture(tex);
            placePicture(pic, MORE_PICTURE_SIDE);
        }
    });
}

void CMoreExcitingLayer::touchEventDownLoad(ze::Ref* sender, ze::ui::TouchEventType type) {
    touchEventDownLoadLayout(sender, type);
}

void CMoreExcitingLayer::touchEventDownLoadLayout(ze::Ref* sender, ze::ui::TouchEventType type) {
    // A touch reports several phases; acting on the end alone opens the page once per tap and not
    // for a cancelled touch.
    if (type != ze::ui::TouchEventType::ENDED) return;
    ze::Node* node = dynamic_cast<ze::Node*>(sender);
    if (!node || !node->getUserData()) return;
    velmora::common::onEvent("ClickMoreExciting", node->getName().c_str());
    velmora::common::openUrl(static_cast<const char*>(node->getUserData()));
}

void CMoreExcitingLayer::touchEventBack(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) HandleBack();
}

void CMoreExcitingLayer::onKeyReleased(int keyCode, ze::Event* event) {
    if (keyCode == ze::KEY_BACK || keyCode == ze::KEY_BACKSPACE) HandleBack();
}

void CMoreExcitingLayer::HandleBack() { ze::Director::getInstance()->popScene(); }

void CMoreExcitingLayer::RegisterListenOnKey() {
    // Keeps a second call from adding another listener, which would handle one key press twice.
    if (m_pKeyListener) return;
    m_pKeyListener = ze::EventListenerKeyboard::create();
    m_pKeyListener->onKeyReleased = [this](int code, ze::Event* e) { onKeyReleased(code, e); };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_pKeyListener, this);
}

void CMoreExcitingLayer::UnRegisterListenOnKey() {
    if (!m_pKeyListener) return;
    ze::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pKeyListener);
    // Cleared so that the next onEnter registers a new listener.
    m_pKeyListener = nullptr;
}

// ---- picture cache --------------------------------------------------------------------------

int CMoreExcitingLayer::CreateDbIfMissing(const std::string& dbPath) {
    // An existing file is taken as it is, without looking for the table in it; a file lacking the
    // table shows up as a failed query in ReadRecommentFromDb.
    if (fileExists(dbPath)) return 0;
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) {
        ze::log("sqlite3_open err %s, %d", __FILE__, __LINE__);
        // SQLite usually hands out a connection even when the open fails, and it has to be closed
        // as well. Closing a null one does nothing.
        sqlite3_close(db);
        return -1;
    }
    char sql[512];
    // A table name cannot be a bound parameter, so it is written into the text. The primary key on
    // AppName is what makes UpdateDb's INSERT OR REPLACE overwrite an app's earlier row.
    snprintf(sql, sizeof sql,
             "CREATE TABLE `%s` (`AppName` TEXT,`AppSize` TEXT, `AppDescribe` TEXT, `PicUrl` TEXT, `AppUrl` TEXT, "
             "`LocalPicName` TEXT, PRIMARY KEY(AppName));",
             COMMEND_DB_TABLE);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        ze::log("sqlite3_exec err %s, %d", __FILE__, __LINE__);
        unlink(dbPath.c_str());  // a file without its table would be kept forever
        return -1;
    }
    return 0;
}

// Appends the table's rows to m_commendList without clearing it first, so a second call on the
// same layer would double them.
int CMoreExcitingLayer::ReadRecommentFromDb(const std::string& dbPath, const std::string& table) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error here, not a new, empty database.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ze::log("sqlite3_open err, %s, %d", __FILE__, __LINE__);
        sqlite3_close(db);
        return -1;
    }
    std::string sql = "select * from `" + table + "`";
    char** result = nullptr;
    int rows = 0, cols = 0;
    char* err = nullptr;
    if (sqlite3_get_table(db, sql.c_str(), &result, &rows, &cols, &err) != SQLITE_OK) {
        ze::log("sqlite3_get_table err, %s, %d", __FILE__, __LINE__);
        sqlite3_free(err);
        sqlite3_close(db);
        return -1;
    }
    if (rows == 0) {
        ze::log("sqlite3_get_table have no data");
    } else if (cols >= 6) {
        // The first cols texts are the column names; rows follow, column by column in order.
        for (int r = 1; r <= rows; ++r) {
            // Skips the column names: with 6 columns, row 1 begins at result[6] and row 2 at
            // result[12].
            char** v = result + r * cols;
            // Has to come from calloc, since ReleaseCommendList gives the records back with free.
            CCommendApp* app = static_cast<CCommendApp*>(calloc(1, sizeof(CCommendApp)));
            if (!app) break;
            copyText(app->AppName, sizeof app->AppName, v[0]);
            copyText(app->AppSize, sizeof app->AppSize, v[1]);
            copyText(app->AppDescribe, sizeof app->AppDescribe, v[2]);
            copyText(app->PicUrl, sizeof app->PicUrl, v[3]);
            copyText(app->AppUrl, sizeof app->AppUrl, v[4]);
            copyText(app->LocalPicName, sizeof app->LocalPicName, v[5]);
            m_commendList.push_back(app);
        }
    }
    // The texts belong to this table, so it is freed only after they have been copied into the
    // records.
    sqlite3_free_table(result);
    if (sqlite3_close(db) != SQLITE_OK) {
        ze::log("sqlite3_close err, %s, %d", __FILE__, __LINE__);
        return -1;
    }
    return 0;
}

// Writes the app's row to the table but leaves m_commendList alone, so the new picture is found
// when a later screen reads the table.
int CMoreExcitingLayer::UpdateDb(const std::string& dbPath, const app_info* info, const char* localPicName) {
    if (!info) return -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ze::log("sqlite3_open err, %s, %d", __FILE__, __LINE__);
        sqlite3_close(db);
        return -1;
    }
    std::string sql = std::string("INSERT OR REPLACE INTO `") + COMMEND_DB_TABLE + "` VALUES (?, ?, ?, ?, ?, ?)";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        // The insert names no columns, so this order must stay that of the CREATE TABLE statement.
        // Binding keeps quotes in the server's texts from being read as SQL.
        const char* values[6] = {info->AppName, info->AppSize, info->AppDescribe,
                                 info->PicUrl,  info->AppUrl,  localPicName ? localPicName : ""};
        // SQLite counts parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it take its own
        // copy of the text.
        for (int i = 0; i < 6 && rc == SQLITE_OK; ++i) rc = sqlite3_bind_text(st, i + 1, values[i], -1, SQLITE_TRANSIENT);
        // An insert returns no rows, so success is SQLITE_DONE and not SQLITE_OK.
        if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    // Must come before the close, which refuses a connection with an open statement. After a
    // failed prepare st is null, and finalizing null does nothing.
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        ze::log("sqlite3_exec err, %s, %d", __FILE__, __LINE__);
        sqlite3_close(db);
        return -1;
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        ze::log("sqlite3_close err, %s, %d", __FILE__, __LINE__);
        return -1;
    }
    return 0;
}

// The record found stays the property of m_commendList, so the caller must not free it. Null means
// the app has no cached picture.
CCommendApp* CMoreExcitingLayer::FindCommendAppBy(const app_info* info) {
    if (!info) return nullptr;
    for (CCommendApp* app : m_commendList)
        if (strcmp(app->AppName, info->AppName) == 0) return app;
    return nullptr;
}

std::string CMoreExcitingLayer::GetPicNameFromUrl(const char* url) {
    std::string u = url ? url : "";
    size_t slash = u.rfind('/');
    // "pics/a.png" gives "a.png", and an address without a slash is taken whole. One ending in a
    // slash gives an empty name, which usablePicName then turns down.
    std::string name = slash == std::string::npos ? u : u.substr(slash + 1);
    if (name.size() > 255) name.resize(255);
    return name;
}
