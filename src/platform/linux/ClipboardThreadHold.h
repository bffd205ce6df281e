#pragma once

// A test seam: holds the clipboard thread for good at one of the places where it is busy for
// a while, so that the tests can end the application while it is there. The place is named
// once, at start, by KEEPSNAP_HOLD_CLIPBOARD_THREAD ("identification", "offer" or
// "conversion"); the thread says "clipboard thread held in PLACE" on standard error when it
// gets there. Builds made without KEEPSNAP_TEST_SEAMS have no seam at all.
namespace ClipboardThreadHold {

enum class Place {
    identification,  // learning who the new owner is
    offer,           // making the snapshot of what the owner offered
    conversion,      // converting RTF to plain text for a requestor
};

#ifdef KEEPSNAP_TEST_SEAMS
void at(Place place);
#else
inline void at(Place) {}
#endif

}  // namespace ClipboardThreadHold
