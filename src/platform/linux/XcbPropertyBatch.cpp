/*
 * Sends a property request for every window and atom pair at construction and collects all replies
 * on the first get. The table is row-major: one row per window, one column per atom. Replies never
 * collected are discarded in the destructor.
 */
#include "platform/linux/XcbPropertyBatch.h"

#include "platform/Immortal.h"

#include <algorithm>

XcbPropertyBatch::XcbPropertyBatch(const XcbConnection& connection,
                                   std::vector<xcb_window_t> windows, std::vector<xcb_atom_t> atoms)
    : connection_(connection), windows_(std::move(windows)), atoms_(std::move(atoms)) {
    cookies_.reserve(windows_.size() * atoms_.size());
    for (const xcb_window_t window : windows_) {
        for (const xcb_atom_t atom : atoms_) {
            cookies_.push_back(connection_.requestProperty(window, atom));
        }
    }
}

XcbPropertyBatch::~XcbPropertyBatch() {
    for (const xcb_get_property_cookie_t cookie : cookies_) {
        // After collect cookies_ is empty, so only replies nobody asked for are discarded.
        xcb_discard_reply(connection_.raw(), cookie.sequence);
    }
}

void XcbPropertyBatch::collect() const {
    values_.reserve(cookies_.size());
    for (const xcb_get_property_cookie_t cookie : cookies_) {
        values_.push_back(connection_.property(cookie));
    }
    // Clearing the cookies marks the batch as collected.
    cookies_.clear();
}

const std::optional<XProperty>& XcbPropertyBatch::get(size_t index, xcb_atom_t atom) const {
    if (!cookies_.empty()) {
        collect();
    }
    const auto column = std::find(atoms_.begin(), atoms_.end(), atom);
    static const Immortal<std::optional<XProperty>> none;
    if (column == atoms_.end() || index >= windows_.size()) {
        return *none;
    }
    // With three atoms, window 2 and the atom in column 1 sit at 2 * 3 + 1 = 7. An unknown atom or
    // index returns the shared empty value instead.
    return values_[index * atoms_.size() + static_cast<size_t>(column - atoms_.begin())];
}
