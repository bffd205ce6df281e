/*
 * Runs at most one check at a time. checkForUpdates clears canCheckForUpdates, checks the feed
 * address and starts a GET whose reply is watched for size and completion. readFeed turns the
 * finished reply into an UpdateCheckResult, and finish emits it and enables checking again. Every
 * failure path also goes through finish.
 */
#include "app/Updater.h"

#include "app/BuildInfo.h"
#include "app/UpdateFeed.h"
#include "platform/Defaults.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A feed is a few kilobytes; anything much larger is not one.
constexpr qint64 maximumFeedSize = 1024 * 1024;

}  // namespace

Updater::Configuration Updater::buildConfiguration() {
    const QString configured =
        Defaults::standard().value(QStringLiteral("updateFeed")).toString().trimmed();
    // A settings value that is non-empty after trimming overrides the built-in address. When both
    // are empty, the URL is empty and checkForUpdates reports that.
    const QString address =
        configured.isEmpty() ? QString::fromUtf8(keepsnapUpdateFeed).trimmed() : configured;
    return Configuration{QUrl(address),
                         QVersionNumber::fromString(QString::fromUtf8(keepsnapVersion)),
                         Configuration{}.timeout};
}

Updater::Updater(Configuration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)) {}

Updater::~Updater() {
    // Disconnecting first keeps the abort's signals from reaching this half-destroyed object.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void Updater::start() {
    // A second call returns here, so it cannot re-enable checking in the middle of a running
    // check.
    if (started_) {
        return;
    }
    started_ = true;
    setCanCheckForUpdates(true);
}

void Updater::checkForUpdates() {
    if (!canCheckForUpdates_) {
        return;
    }
    setCanCheckForUpdates(false);

    const QUrl& feed = configuration_.feedUrl;
    if (feed.isEmpty()) {
        finish(failure(tr("This build of Keepsnap has no update feed address.")));
        return;
    }
    if (!feed.isValid() ||
        (feed.scheme() != QLatin1String("https") && feed.scheme() != QLatin1String("http"))) {
        finish(failure(tr("The update feed address “%1” is not an http or https address.")
                           .arg(feed.toString())));
        return;
    }

    QNetworkRequest request(feed);
    // The transfer timeout aborts only when no data arrives for that long, so a slow but steady
    // feed is not cut off.
    request.setTransferTimeout(static_cast<int>(configuration_.timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Keepsnap/%1").arg(configuration_.currentVersion.toString()));
    reply_ = network_.get(request);
    QNetworkReply* reply = reply_;
    // The flag is reset for each check, so an oversized earlier feed does not fail this one.
    feedTooLarge_ = false;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // The size is checked as data arrives, so an oversized body is stopped after about 1 MiB
        // instead of being read whole. The flag lets readFeed tell this abort apart from a
        // timeout.
        if (received > maximumFeedSize) {
            feedTooLarge_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater keeps the reply alive for the readFeed call on the next line.
        reply->deleteLater();
        readFeed(*reply);
    });
}

void Updater::readFeed(QNetworkReply& reply) {
    if (feedTooLarge_) {
        finish(failure(tr("The update feed is larger than %1 bytes.").arg(maximumFeedSize)));
        return;
    }
    // The transfer timeout is the only abort left: ours for a large feed was handled above,
    // and one at destruction no longer reaches this object.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::duration<double>>(configuration_.timeout);
        finish(failure(tr("The check for updates timed out: the update feed sent nothing for "
                          "%1 seconds.")
                           .arg(seconds.count())));
        return;
    }
    if (reply.error() != QNetworkReply::NoError) {
        finish(failure(tr("The update feed could not be fetched: %1").arg(reply.errorString())));
        return;
    }
    QString error;
    const auto newest = UpdateFeed::newestRelease(reply.readAll(), error);
    if (!newest) {
        finish(failure(error));
        return;
    }
    UpdateCheckResult result;
    result.currentVersion = configuration_.currentVersion.toString();
    result.latestVersion = newest->versionText;
    result.downloadLink = newest->downloadLink;
    // Only a strictly newer feed version counts as an update. A feed whose newest release is older
    // than the running build is also reported as up to date.
    result.outcome = newest->version > configuration_.currentVersion
                         ? UpdateCheckResult::Outcome::updateAvailable
                         : UpdateCheckResult::Outcome::upToDate;
    finish(result);
}

UpdateCheckResult Updater::failure(const QString& reason) const {
    UpdateCheckResult result;
    result.outcome = UpdateCheckResult::Outcome::failed;
    result.currentVersion = configuration_.currentVersion.toString();
    result.failureReason = reason;
    return result;
}

void Updater::finish(UpdateCheckResult result) {
    emit checkFinished(result);
    setCanCheckForUpdates(true);
}

void Updater::setCanCheckForUpdates(bool value) {
    if (canCheckForUpdates_ == value) {
        return;
    }
    canCheckForUpdates_ = value;
    emit canCheckForUpdatesChanged(value);
}
