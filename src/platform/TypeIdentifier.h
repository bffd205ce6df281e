#pragma once

#include <QString>

#include <cstddef>

// A uniform type identifier ("public.file-url", "dyn.ah62d4rv4ge80c2xd"): the names the system
// gives to pasteboard types, whatever the desktop calls them.
class TypeIdentifier {
public:
    explicit TypeIdentifier(QString identifier) : identifier_(std::move(identifier)) {}

    const QString& identifier() const { return identifier_; }

    bool operator==(const TypeIdentifier&) const = default;

private:
    QString identifier_;
};

inline size_t qHash(const TypeIdentifier& type, size_t seed = 0) {
    return qHash(type.identifier(), seed);
}
