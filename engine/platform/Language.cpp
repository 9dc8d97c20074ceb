// The current language: the host's --lang override, else the locale environment.
#include "platform/Language.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace ze {

namespace {
std::atomic<int> g_override{-1};
}

int Language::fromLocale(const std::string& locale) {
    if (locale.size() >= 2 && std::tolower((unsigned char)locale[0]) == 'z' &&
        std::tolower((unsigned char)locale[1]) == 'h')
        return LANG_CHINESE;
    return LANG_ENGLISH;
}

void Language::setOverride(int code) { g_override.store(code < 0 ? -1 : (code == LANG_CHINESE ? 1 : 0)); }

int Language::getCurrentLanguage() {
    int o = g_override.load();
    if (o >= 0) return o;
    // The usual precedence: the first of these that is set and non-empty names the locale.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        if (v && *v) return fromLocale(v);
    }
    return LANG_ENGLISH;
}

}  // namespace ze
