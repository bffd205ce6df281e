/*
 * Hands out one shared DesktopEntries and rebuilds its index lazily. Monitor connects to GIO's
 * application-info monitor on a private main context. index() drains that context so that queued
 * "changed" signals set the flag before it decides whether the kept index is stale. It rebuilds
 * only when no index exists yet, the flag is set, or GLib's language list no longer matches the
 * one the index was built for.
 */
#include "platform/linux/DesktopEntries.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

struct DesktopEntries::Monitor {
    GMainContext* context = g_main_context_new();
    GAppInfoMonitor* monitor = nullptr;
    gulong handler = 0;
    bool changed = true;

    Monitor() {
        // The monitor reports on the context that is the thread's default when it is made.
        g_main_context_push_thread_default(context);
        monitor = g_app_info_monitor_get();
        g_main_context_pop_thread_default(context);
        handler = g_signal_connect(monitor, "changed", G_CALLBACK(&Monitor::onChanged), this);
    }
    ~Monitor() {
        g_signal_handler_disconnect(monitor, handler);
        g_object_unref(monitor);
        // Runs whatever is still queued on the private context before the context is released.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_unref(context);
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    static void onChanged(GAppInfoMonitor*, gpointer self) {
        static_cast<Monitor*>(self)->changed = true;
    }
};

std::shared_ptr<DesktopEntries> DesktopEntries::shared() {
    // Weak, so the instance lives only while someone holds it; after the last holder lets go, the
    // next call builds a fresh one with a new monitor.
    static std::weak_ptr<DesktopEntries> instance;
    std::shared_ptr<DesktopEntries> entries = instance.lock();
    if (!entries) {
        entries.reset(new DesktopEntries());
        instance = entries;
    }
    return entries;
}

DesktopEntries::DesktopEntries() : monitor_(std::make_unique<Monitor>()) {}

DesktopEntries::~DesktopEntries() = default;

DesktopEntryIndexPtr DesktopEntries::index() const {
    while (g_main_context_iteration(monitor_->context, FALSE)) {
    }
    if (!index_ || monitor_->changed ||
        index_->languages() != DesktopEntryIndex::currentLanguages()) {
        // Cleared first: a change reported while the index is built makes the next call rebuild.
        monitor_->changed = false;
        index_ = DesktopEntryIndex::build();
    }
    return index_;
}
