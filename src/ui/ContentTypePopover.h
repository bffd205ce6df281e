#pragma once

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

// The popover of the information bar: the pasteboard types a clip was offered in, one row each,
// in order, under the heading "Content Type". It hangs on an anchor widget and closes as a popup
// does, on a click elsewhere or Escape; a click on the anchor closes it without pressing the
// anchor again.
class ContentTypePopover : public QFrame {
    Q_OBJECT

public:
    ContentTypePopover(const QStringList& types, QWidget* anchor);

    // A row's text: a bullet, a space, then the type as it stands.
    static QString contentTypeRow(const QString& type);

    // Shows the popover below its anchor, or above it when there is no room below.
    void present();

    const QLabel& sectionTitle() const { return *sectionTitle_; }
    QStringList rows() const;

signals:
    // The popover closed, by whatever means.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> anchor_;
    QLabel* sectionTitle_;
    QListWidget* list_;
};
