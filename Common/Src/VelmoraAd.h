// The ads facade: banner, interstitials on every n-th request, the offer wall and the remotely
// configured banner offset.
#pragma once

class VelmoraAd {
public:
    virtual ~VelmoraAd() {}

    static void showBanner(int position);
    static void hideBanner();
    // Shows an interstitial on every n-th request (every request for n <= 1).
    static void showInterstitial(int n);
    static void showInterstitialExc();
    static bool isSupportAdsWall();
    static void showAdsWall();
    // Remote parameter "AdOffset" (index <= 0) or "AdOffset<index>" as a whole decimal; else 0.
    static int getAdBannerOffset(int index);

    // Requests since the last interstitial shown.
    static unsigned int m_InterstitialReqTimes;
};
