#pragma once

#include <QIcon>
#include <QUrl>
#include <QWidget>

// The workspace's icon for the file at a URL, drawn in its own colours, as large as fits in the
// space the layout gives it with its aspect ratio kept. Decoration only: assistive technologies do
// not see it (see URLIcon.cpp).
class URLIcon : public QWidget {
    Q_OBJECT

public:
    explicit URLIcon(QUrl url, QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    const QIcon& icon() const { return icon_; }
    // The width the icon takes at a height, following its aspect ratio.
    QSize sizeForHeight(int height) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize iconAspect() const;

    QUrl url_;
    QIcon icon_;
};
