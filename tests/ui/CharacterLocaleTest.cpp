/*
 * Checks that UseUtf8CharacterLocale makes the character type UTF-8 through the environment while
 * time, collation and number formats keep their values. Each case sets the locale variables, notes
 * the effective categories, makes the call and reads them again. The fixture restores the
 * environment and the process locale afterwards.
 */
#include "ui/CharacterLocale.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <map>
#include <string>

namespace {

const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LC_TIME", "LC_COLLATE", "LC_NUMERIC", "LANG"};

// The locale variables of the environment, put back as they were when the test ends.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            if (const char* value = std::getenv(name)) {
                saved_[name] = value;
            }
        }
    }
    void TearDown() override {
        // Clears all the variables first, so that one set by a test but absent before does not
        // survive.
        Set({});
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::setlocale(LC_ALL, "");
    }

    static void Set(const std::map<std::string, std::string>& variables) {
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        for (const auto& [name, value] : variables) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

    // What a program started now would take from the environment for one part of the locale.
    static std::string Effective(int category) {
        // Rereads the environment, in which LC_ALL beats the variable of a single category and
        // that beats LANG. With LC_ALL=C and LC_CTYPE=C.UTF-8 the character type is therefore C.
        std::setlocale(LC_ALL, "");
        const char* name = std::setlocale(category, nullptr);
        // Copied into a string, since a later setlocale may overwrite the buffer.
        return name ? name : "";
    }

private:
    std::map<std::string, std::string> saved_;
};

} // namespace

TEST_F(LocaleEnvironment, TheCharacterTypeBecomesUtf8AndTheRestStaysAsSet) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
    };
    const Case cases[] = {
        {"nothing set", {}},
        {"LC_ALL=C", {{"LC_ALL", "C"}}},
        {"LC_ALL=C over a UTF-8 character type", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"LC_ALL=C over a UTF-8 LANG", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}},
        {"LANG=C beside a UTF-8 time format", {{"LANG", "C"}, {"LC_TIME", "C.UTF-8"}}},
        {"LC_CTYPE=POSIX", {{"LC_CTYPE", "POSIX"}, {"LANG", "C.UTF-8"}}},
        {"already UTF-8", {{"LC_ALL", "C.UTF-8"}}},
        {"UTF-8 by LANG", {{"LANG", "C.UTF-8"}, {"LC_NUMERIC", "C"}}},
    };
    for (const auto& c : cases) {
        Set(c.variables);
        // Taken before the call, because the expected values depend on the case: under LC_ALL=C
        // they are C and must stay so even though LC_ALL hides any LC_CTYPE.
        const std::string time = Effective(LC_TIME);
        const std::string collate = Effective(LC_COLLATE);
        const std::string numeric = Effective(LC_NUMERIC);
        UseUtf8CharacterLocale();
        // Called for its side effect: nl_langinfo describes the locale in force, so the changed
        // environment has to be loaded first.
        Effective(LC_CTYPE);
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8") << c.name;
        EXPECT_EQ(Effective(LC_TIME), time) << c.name;
        EXPECT_EQ(Effective(LC_COLLATE), collate) << c.name;
        EXPECT_EQ(Effective(LC_NUMERIC), numeric) << c.name;
    }
}
