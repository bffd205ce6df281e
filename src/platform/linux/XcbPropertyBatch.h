#pragma once

#include "platform/linux/XcbConnection.h"

#include <vector>

// Asks for some properties of many windows at once and collects the answers only when the first
// one is read, so that other requests sent in between share the same round trip.
class XcbPropertyBatch {
public:
    XcbPropertyBatch(const XcbConnection& connection, std::vector<xcb_window_t> windows,
                     std::vector<xcb_atom_t> atoms);
    ~XcbPropertyBatch();
    XcbPropertyBatch(const XcbPropertyBatch&) = delete;
    XcbPropertyBatch& operator=(const XcbPropertyBatch&) = delete;

    // The property `atom` (one of those asked for) of the window at `index`.
    const std::optional<XProperty>& get(size_t index, xcb_atom_t atom) const;

private:
    void collect() const;

    const XcbConnection& connection_;
    std::vector<xcb_window_t> windows_;
    std::vector<xcb_atom_t> atoms_;
    mutable std::vector<xcb_get_property_cookie_t> cookies_;
    mutable std::vector<std::optional<XProperty>> values_;
    // What is given for a property not asked for; the batch's own, as it may be used on a
    // thread that outlives the process's statics.
    const std::optional<XProperty> none_;
};
