#pragma once

#include <QByteArray>
#include <QList>

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment();
    ~LocaleEnvironment();
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // LANGUAGE (none when empty) and LANG; LC_ALL and LC_MESSAGES unset.
    void set(const char* language, const char* lang);

private:
    QList<QByteArray> saved_;
    QList<bool> present_;
};
