// Analytics helpers of the game.
#include "Shell/StatHelper.h"

#include "BaseHelper/BaseHelper.h"
#include "PubFunc/PUB_Function.h"
#include "platform/Settings.h"

int s_play_s_time = 0;

static const char* const kLastDayKey = "Stat_LastDay";

void Stat_GameStartTimes(const char* name) { velmora::common::onEvent("starttimes", name); }

void Stat_GameOverTimes(const char* name) { velmora::common::onEvent("overtimes", name); }

void Stat_GameStartTime(const char* name) { s_play_s_time = PUB_GetTickCount(); }

void Stat_GameStopTime(const char* name) {
    if (s_play_s_time <= 0) return;
    long diff = long(PUB_GetTickCount()) - long(s_play_s_time);
    s_play_s_time = 0;
    velmora::common::onEventDuration("playtime", name, diff);
}

bool Stat_ByDay() {
    ze::Settings* st = ze::Settings::getInstance();
    int last = st->getIntegerForKey(kLastDayKey, 0);
    long now = PUB_GetCurrentTime();
    if (last < 1) {
        st->setIntegerForKey(kLastDayKey, int(now));
        return false;
    }
    if (PUB_TimeIntervalDay(last, now) > 0) {
        st->setIntegerForKey(kLastDayKey, int(now));
        return true;
    }
    return false;
}
