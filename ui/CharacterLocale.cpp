/*
 * Makes the environment ask for a UTF-8 character type when its present one is not UTF-8, and
 * keeps the other categories as they were. Only environment variables change, so the call has to
 * come before the program sets its locale from them. Outside Unix it does nothing.
 */
#include "ui/CharacterLocale.h"

#if defined(__unix__)
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <string_view>

namespace {

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool IsUtf8(const char* name) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
    if (locale == locale_t{}) {
        return false;
    }
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return utf8;
}

} // namespace

void UseUtf8CharacterLocale() {
    const char* all = Setting("LC_ALL");
    const char* ctype = all ? all : Setting("LC_CTYPE") ? Setting("LC_CTYPE") : Setting("LANG") ? Setting("LANG") : "C";
    constexpr const char* kUtf8 = "C.UTF-8";
    // Where C.UTF-8 is not installed either, the environment stays untouched.
    if (IsUtf8(ctype) || !IsUtf8(kUtf8)) {
        return;
    }
    if (all != nullptr) {
        // LC_ALL would override the character type: each other part takes its value instead.
        const std::string value = all;
        // Works from a copy, since changing the environment may invalidate the pointer that getenv
        // returned.
        for (const char* category : {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
                                     "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
            setenv(category, value.c_str(), 1);
        }
        unsetenv("LC_ALL");
    }
    setenv("LC_CTYPE", kUtf8, 1);
}

#else

void UseUtf8CharacterLocale() {}

#endif
