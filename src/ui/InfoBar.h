#pragma once

#include "model/ClipboardItem.h"
#include "ui/ContentTypePopover.h"
#include "ui/URLIcon.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

// The strip at the foot of the detail pane: the info button with the content-type popover at the
// leading end; at the trailing end the application the clip was copied from (only when the clip
// names one) and the clip's age (only when it has a date). It keeps nothing between refreshes:
// each one works the name and the age out afresh.
class InfoBar : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit InfoBar(const ClipboardItem& item, QWidget* parent = nullptr);
    ~InfoBar() override;

    // Brings the bar up to date: the popover open while `showInfo` holds, the application's name
    // looked up again and the age measured against `now`.
    void refresh(bool showInfo, const Clock& now);

    // The name to show for the application at `location`: its localized name, else the last
    // component of its path; either without a trailing ".app".
    static QString sourceAppName(const QUrl& location);

    QToolButton& infoButton() const { return *infoButton_; }
    // Null while the popover is closed.
    ContentTypePopover* popover() const { return popover_; }
    // Null when the clip names no application.
    const QLabel* sourceAppLabel() const { return sourceAppName_; }
    const URLIcon* sourceAppIcon() const { return sourceAppIcon_; }
    // Null when the clip has no date.
    const QLabel* ageLabel() const { return ageText_; }

signals:
    void infoButtonClicked();
    // The popover closed by itself (a click elsewhere, Escape).
    void popoverDismissed();

private:
    void buildSourceApp(QHBoxLayout& row, const QUrl& location);
    void buildAge(QHBoxLayout& row);
    void showPopover(bool show);
    void styleInfoButton(bool showInfo);

    QStringList types_;
    std::optional<QUrl> sourceAppURL_;
    std::optional<QDateTime> date_;

    QToolButton* infoButton_;
    QPointer<ContentTypePopover> popover_;
    std::optional<bool> styledFor_;
    URLIcon* sourceAppIcon_ = nullptr;
    QLabel* sourceAppName_ = nullptr;
    QLabel* ageText_ = nullptr;
};
