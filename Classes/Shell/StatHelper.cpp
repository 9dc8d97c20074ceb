// Analytics helpers of the game: play times, game-over counts and the daily report. Sending is the
// host's.
#include "Shell/StatHelper.h"

#include <cstdint>

#include "BaseHelper/BaseHelper.h"
#include "PubFunc/PUB_Function.h"
#include "platform/Settings.h"

int s_play_s_time = 0;

static const char* const kLastDayKey = "Stat_LastDay";

void Stat_GameStartTimes(const char* name) { velmora::common::onEvent("starttimes", name); }

void Stat_GameOverTimes(const char* name) { velmora::common::onEvent("overtimes", name); }

void Stat_GameStartTime(const char* name) { s_play_s_time = PUB_GetTickCount(); }

void Stat_GameStopTime(const char* name) {
    // The tick is never 0 but turns negative after 2^31 ms of uptime, so 0 alone means "not timed",
    // and the difference is taken modulo 2^32 so that a game across the turn keeps its length.
    if (s_play_s_time == 0) return;
    long diff = long(int32_t(uint32_t(PUB_GetTickCount()) - uint32_t(s_play_s_time)));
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
