#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <chrono>

class QNetworkReply;

// What one check for updates found.
struct UpdateCheckResult {
    enum class Outcome { upToDate, updateAvailable, failed };

    Outcome outcome = Outcome::failed;
    QString currentVersion;
    // The newest version the feed announces (upToDate, updateAvailable).
    QString latestVersion;
    QUrl downloadLink;
    // Why the check failed (failed).
    QString failureReason;
};

// Looks for a newer version of Keepsnap in an RSS update feed. Checks only when asked and one at
// a time: `canCheckForUpdates` is false until the updater is started and while a check runs.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    struct Configuration {
        QUrl feedUrl;
        QVersionNumber currentVersion;
        std::chrono::milliseconds timeout{std::chrono::seconds(20)};
    };

    // The running build: its version, and the feed address of the settings file ("updateFeed"),
    // else the one it was built with; an empty address when there is neither.
    static Configuration buildConfiguration();

    explicit Updater(Configuration configuration, QObject* parent = nullptr);
    ~Updater() override;

    // From now on a check may be started.
    void start();
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    // Starts a check when one may be started; its result comes as checkFinished.
    void checkForUpdates();

    const Configuration& configuration() const { return configuration_; }

signals:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);
    void checkFinished(const UpdateCheckResult& result);

private:
    void setCanCheckForUpdates(bool value);
    void readFeed(QNetworkReply& reply);
    void finish(UpdateCheckResult result);
    UpdateCheckResult failure(const QString& reason) const;

    Configuration configuration_;
    bool started_ = false;
    bool canCheckForUpdates_ = false;
    bool feedTooLarge_ = false;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
};
