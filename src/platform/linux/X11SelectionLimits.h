#pragma once

#include <QtGlobal>

#include <chrono>

// How long and how much the clipboard reader waits for and takes from another client.
struct X11SelectionLimits {
    // An owner has this long to answer one target, and to send each next part of a transfer
    // in increments.
    std::chrono::milliseconds answerWait{1000};
    // A text larger than this is listed without its text. Far beyond any text worth keeping
    // in a history, well above a whole log file or source tree pasted at once.
    qsizetype targetBytes = qsizetype(32) << 20;
    // All texts of one snapshot together; the types beyond it are listed without text. An
    // owner offering the same large text in several encodings costs this much at most.
    qsizetype snapshotBytes = qsizetype(64) << 20;
    // How long a snapshot waits for its owner to be identified, which takes a few
    // milliseconds unless a read of the owner's files is stuck; past it, it goes without.
    std::chrono::milliseconds ownerWait{1000};
};
