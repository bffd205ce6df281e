#pragma once

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The user's preferences: a settings file in the user's config folder, with registered defaults
// and a signal for every change, so every view bound to a key follows changes made elsewhere.
class Defaults : public QObject {
    Q_OBJECT

public:
    template <class T>
    class Key;

    // The application's own preferences ($XDG_CONFIG_HOME/keepsnap/keepsnap.conf).
    static Defaults& standard();

    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    // The user's value, else the registered default, else an invalid variant.
    QVariant value(const QString& name) const;
    // Stores the value and writes the file at once; tells every binding when it changed.
    void setValue(const QString& name, const QVariant& value);
    // A default never overwrites a value the user has set.
    void registerDefault(const QString& name, const QVariant& value);
    // Shows `value` over the stored one, in memory only, until releaseValue() or the next
    // setValue(): a passing state that must not outlive the process, while the file keeps the
    // user's own value. Tells every binding as setValue() does.
    void holdValue(const QString& name, const QVariant& value);
    void releaseValue(const QString& name);

signals:
    void valueChanged(const QString& name);

private:
    std::unique_ptr<QSettings> settings_;
    QHash<QString, QVariant> registered_;
    QHash<QString, QVariant> held_;
};

// A typed key: registers its default when made.
template <class T>
class Defaults::Key {
public:
    Key(QString name, T defaultValue, Defaults& store = Defaults::standard())
        : name_(std::move(name)), default_(std::move(defaultValue)), store_(&store) {
        store_->registerDefault(name_, QVariant::fromValue(default_));
    }

    const QString& name() const { return name_; }
    Defaults& store() const { return *store_; }

    T get() const {
        const QVariant stored = store_->value(name_);
        if (!stored.isValid() || !stored.canConvert<T>()) {
            return default_;
        }
        return stored.value<T>();
    }

    void set(const T& value) const { store_->setValue(name_, QVariant::fromValue(value)); }
    // In memory only, until release() or the next set(): see Defaults::holdValue.
    void hold(const T& value) const { store_->holdValue(name_, QVariant::fromValue(value)); }
    void release() const { store_->releaseValue(name_); }

    // Calls `onChange(newValue)` on `context`'s thread after every change of this key.
    template <class Callback>
    QMetaObject::Connection observe(QObject* context, Callback onChange) const {
        return QObject::connect(store_, &Defaults::valueChanged, context,
                                [name = name_, key = *this, onChange](const QString& changed) {
                                    if (changed == name) {
                                        onChange(key.get());
                                    }
                                });
    }

private:
    QString name_;
    T default_;
    Defaults* store_;
};
