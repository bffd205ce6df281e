#pragma once

#include "ui/BottomBar.h"
#include "ui/ClipListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QWidget>

// The window's first column, top to bottom: the search field, the "Keep Snap" section with one
// row per shown clip, a divider, and the bottom bar.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    SidebarView(ClipListModel& model, QWidget* parent = nullptr);

    QLineEdit& searchField() const { return *searchField_; }
    QLabel& sectionHeader() const { return *sectionHeader_; }
    QListView& list() const { return *list_; }
    BottomBar& bottomBar() const { return *bottomBar_; }

private:
    QLineEdit* searchField_;
    QLabel* sectionHeader_;
    QListView* list_;
    BottomBar* bottomBar_;
};
