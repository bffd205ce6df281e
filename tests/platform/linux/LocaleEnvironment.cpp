/*
 * Saves LANGUAGE, LC_ALL, LC_MESSAGES and LANG on construction and restores each on destruction,
 * unsetting those that were unset, so a test can change them through set. present_ tells an unset
 * variable apart from one set to an empty value.
 */
#include "LocaleEnvironment.h"

#include <QtGlobal>

namespace {

const char* const localeVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

}  // namespace

LocaleEnvironment::LocaleEnvironment() {
    for (const char* name : localeVariables) {
        saved_.append(qgetenv(name));
        present_.append(qEnvironmentVariableIsSet(name));
    }
}

LocaleEnvironment::~LocaleEnvironment() {
    for (qsizetype i = 0; i < saved_.size(); ++i) {
        if (present_[i]) {
            qputenv(localeVariables[i], saved_[i]);
        } else {
            qunsetenv(localeVariables[i]);
        }
    }
}

void LocaleEnvironment::set(const char* language, const char* lang) {
    for (const char* name : localeVariables) {
        qunsetenv(name);
    }
    if (*language != '\0') {
        qputenv("LANGUAGE", language);
    }
    qputenv("LANG", lang);
}
