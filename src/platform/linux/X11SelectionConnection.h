#pragma once

#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <optional>

// The clipboard thread's own X connection: a hidden window that owns and requests the
// CLIPBOARD selection and hears, through XFixes, of every change of its owner.
class X11SelectionConnection {
public:
    // None when there is no display or it lacks XFixes.
    static std::unique_ptr<X11SelectionConnection> open();
    ~X11SelectionConnection();

    X11SelectionConnection(const X11SelectionConnection&) = delete;
    X11SelectionConnection& operator=(const X11SelectionConnection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_window_t window() const { return window_; }
    xcb_atom_t clipboard() const { return clipboard_; }
    // The CLIPBOARD's owner just before the connection began to hear of its changes.
    xcb_window_t initialOwner() const { return initialOwner_; }
    // The response type of XFixes' selection notifications.
    uint8_t selectionNotifyEvent() const { return selectionNotifyEvent_; }
    // The largest property that one request may carry.
    size_t maximumPropertyBytes() const;
    bool failed() const { return xcb_connection_has_error(connection_) != 0; }

    // The atom named `name`, interned on first use.
    xcb_atom_t atom(const QString& name);
    // The names of `atoms`, asked for together; an atom the server does not know is skipped.
    QStringList atomNames(const QList<xcb_atom_t>& atoms);
    // How many names the connection remembers with their atoms.
    qsizetype rememberedNames() const { return recent_.atoms.size() + older_.atoms.size(); }
    // It remembers the names of the last this many atoms at least, and twice as many at most.
    static constexpr qsizetype rememberedBound = 512;

private:
    explicit X11SelectionConnection(xcb_connection_t* connection);
    bool setUp();

    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_window_t initialOwner_ = XCB_NONE;
    uint8_t selectionNotifyEvent_ = 0;
    // Names and atoms both ways, met lately: the names owners offer change with every copy,
    // and a name no longer remembered is asked for again. Two generations: when the recent one
    // is full it becomes the older one, and what is met in the older one moves back.
    struct Table {
        QHash<QString, xcb_atom_t> atoms;
        QHash<xcb_atom_t, QString> names;
    };
    void remember(const QString& name, xcb_atom_t atom);
    std::optional<xcb_atom_t> rememberedAtom(const QString& name);
    std::optional<QString> rememberedName(xcb_atom_t atom);

    Table recent_;
    Table older_;
};
