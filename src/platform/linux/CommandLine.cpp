#include "platform/linux/CommandLine.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isWrapper(const QString& argument) {
    static const QSet<QString> wrappers = {
        u"sh"_qs,   u"bash"_qs,   u"dash"_qs,   u"zsh"_qs,    u"ksh"_qs,    u"mksh"_qs,
        u"csh"_qs,  u"tcsh"_qs,   u"fish"_qs,   u"env"_qs,    u"python"_qs, u"pypy"_qs,
        u"perl"_qs, u"ruby"_qs,   u"java"_qs,   u"node"_qs,   u"nodejs"_qs, u"gjs"_qs,
        u"lua"_qs,  u"luajit"_qs, u"mono"_qs,   u"dotnet"_qs, u"php"_qs,    u"tclsh"_qs,
        u"wish"_qs, u"nice"_qs,   u"ionice"_qs, u"nohup"_qs,  u"setsid"_qs, u"stdbuf"_qs,
    };
    // "python3.11", "perl5.36.0", "lua5.4" are their interpreters too.
    static const QRegularExpression version(QStringLiteral("[0-9.]+$"));
    QString name = argument.section(u'/', -1);
    name.remove(version);
    return wrappers.contains(name);
}

bool isShell(const QString& argument) {
    static const QRegularExpression shell(QStringLiteral("^(ba|da|z|k|mk|tc|c)?sh$|^fish$"));
    return shell.match(argument.section(u'/', -1)).hasMatch();
}

bool isAssignment(const QString& argument) {
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    return assignment.match(argument).hasMatch();
}

bool isNumber(const QString& argument) {
    bool number = false;
    argument.toLongLong(&number);
    return number;
}

}  // namespace

QString launchedProgram(const QStringList& arguments) {
    QString wrapper;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty()) {
            continue;
        }
        if (argument == u"-c" && isShell(wrapper)) {
            // sh -c "exec tool --x": the command string's first word.
            QStringList words = arguments.value(i + 1).split(u' ', Qt::SkipEmptyParts);
            while (!words.isEmpty() && (words.front() == u"exec" || isAssignment(words.front()))) {
                words.removeFirst();
            }
            return words.isEmpty() ? QString() : launchedProgram(words);
        }
        if (!wrapper.isEmpty() &&
            (argument.startsWith(u'-') || isAssignment(argument) || isNumber(argument))) {
            continue;
        }
        if (isWrapper(argument)) {
            wrapper = argument;
            continue;
        }
        return argument;
    }
    return {};
}
