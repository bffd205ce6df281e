#include "platform/RunningApplication.h"

namespace {

// "/usr/bin/python3.11" → "python3"; "/usr/share/applications/org.gnome.Maps.desktop/" →
// "org.gnome.Maps". A leading dot starts a hidden name, not an extension.
QString lastComponentWithoutExtension(const QUrl& url) {
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QString component = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? component.left(dot) : component;
}

}  // namespace

// An empty candidate is passed over, so the name is never empty.
QString RunningApplication::displayName() const {
    if (const std::optional<QString> name = localizedName(); name && !name->isEmpty()) {
        return *name;
    }
    // Asked one at a time: finding an application's desktop entry may cost a lookup.
    for (const auto location :
         {&RunningApplication::executableURL, &RunningApplication::bundleURL}) {
        if (const std::optional<QUrl> url = (this->*location)()) {
            const QString component = lastComponentWithoutExtension(*url);
            if (!component.isEmpty()) {
                return component;
            }
        }
    }
    if (const std::optional<QString> identifier = bundleIdentifier();
        identifier && !identifier->isEmpty()) {
        return *identifier;
    }
    const qint64 processIdentifier = this->processIdentifier();
    if (processIdentifier == -1) {
        return QStringLiteral("<Unknown>");
    }
    return QStringLiteral("PID") + QString::number(processIdentifier);
}
