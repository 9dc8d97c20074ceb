// The current language: 1 Chinese, 0 English.
#pragma once
#include <string>

namespace ze {

enum LanguageType { LANG_ENGLISH = 0, LANG_CHINESE = 1 };

class Language {
public:
    // From --lang when set by the host, else the environment's locale (LC_ALL, LC_MESSAGES, LANG).
    static int getCurrentLanguage();
    static void setOverride(int code);  // -1 clears
    static int fromLocale(const std::string& locale);  // "zh_CN.UTF-8" -> 1, anything else 0
};

}  // namespace ze
