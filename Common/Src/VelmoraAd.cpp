// The ads facade: banner, interstitial (shown every n-th request), ads wall and banner offset, each a
// host call. The ads themselves are the host's.
#include "VelmoraAd.h"

#include <string>

#include "BaseHelper/BaseHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "BaseHelperAndroid/HostCall.h"
#include "PubFunc/PUB_Function.h"
#include "platform/Log.h"

using velmora::common::android::callHostMethod;
using velmora::common::android::HOST_CLASS_ADS_MANAGER;

// Forwards each ad request to a static method of the host's ads manager and keeps one piece of
// state, this request counter. showInterstitial counts up to its threshold before it calls
// showInterstitialExc, which shows an ad at once and leaves the counter alone. The banner offset
// is read from the online parameters instead of the ads manager.
unsigned int VelmoraAd::m_InterstitialReqTimes = 0;

void VelmoraAd::showBanner(int position) {
    // Only a missing method is reported for the banner.
    if (!callHostMethod(HOST_CLASS_ADS_MANAGER, "showBannerStatic", "(I)V", nullptr,
                        {ze::HostValue::integer(position)}))
        ze::log("jni:showBannerStatic false");
}

void VelmoraAd::hideBanner() {
    callHostMethod(HOST_CLASS_ADS_MANAGER, "hideBannerStatic", "()V", "hideBannerStatic", {});
}

void VelmoraAd::showInterstitial(int n) {
    if (m_InterstitialReqTimes > 9999) m_InterstitialReqTimes = 0;
    m_InterstitialReqTimes++;
    // With n = 3 the first two requests end here; the third shows the ad and starts the count
    // again at 0.
    if (int(m_InterstitialReqTimes) < n) return;
    showInterstitialExc();
    m_InterstitialReqTimes = 0;
}

void VelmoraAd::showInterstitialExc() {
    callHostMethod(HOST_CLASS_ADS_MANAGER, "showInterstitialStatic", "()V", "showInterstitialStatic", {});
}

bool VelmoraAd::isSupportAdsWall() {
    ze::HostValue r;
    if (!callHostMethod(HOST_CLASS_ADS_MANAGER, "isSupportAdsWallStatic", "()Z", "isSupportAdsWall", {}, &r))
        return false;
    // An answer of another kind than Bool counts as no support.
    return r.kind == ze::HostValue::Kind::Bool && r.b;
}

void VelmoraAd::showAdsWall() {
    callHostMethod(HOST_CLASS_ADS_MANAGER, "showAdsWallStatic", "()V", "showAdsWall", {});
}

int VelmoraAd::getAdBannerOffset(int index) {
    std::string name = index <= 0 ? std::string("AdOffset") : PUB_strformat("AdOffset%d", index);
    const char* value = velmora::common::getOnlineConfigParams(name.c_str());
    int offset = 0;
    // A missing or non-decimal parameter means no offset.
    if (value == nullptr || PUB_atoi(value, &offset) != 0) return 0;
    return offset;
}
