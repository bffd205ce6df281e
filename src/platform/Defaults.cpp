#include "platform/Defaults.h"

#include <QDir>
#include <QStandardPaths>

Defaults& Defaults::standard() {
    static Defaults defaults(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/keepsnap/keepsnap.conf"));
    return defaults;
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    // An unreadable or corrupt file reads as empty, so every key falls back to its default.
    if (settings_->status() != QSettings::NoError) {
        settings_->clear();
    }
}

Defaults::~Defaults() = default;

QVariant Defaults::value(const QString& name) const {
    if (const auto held = held_.constFind(name); held != held_.constEnd()) {
        return *held;
    }
    const QVariant stored = settings_->value(name);
    return stored.isValid() ? stored : registered_.value(name);
}

void Defaults::setValue(const QString& name, const QVariant& value) {
    const QVariant before = this->value(name);
    held_.remove(name);  // the user's choice replaces a passing state
    settings_->setValue(name, value);
    // Written at once: a quit right after the write must not lose it.
    settings_->sync();
    if (before != this->value(name)) {
        emit valueChanged(name);
    }
}

void Defaults::registerDefault(const QString& name, const QVariant& value) {
    registered_.insert(name, value);
}

void Defaults::holdValue(const QString& name, const QVariant& value) {
    const QVariant before = this->value(name);
    held_.insert(name, value);
    if (before != value) {
        emit valueChanged(name);
    }
}

void Defaults::releaseValue(const QString& name) {
    const QVariant before = this->value(name);
    if (held_.remove(name) > 0 && before != this->value(name)) {
        emit valueChanged(name);
    }
}
