#pragma once

#include <cstdlib>
#include <memory>

// Replies and events from xcb are malloc'ed and freed by the caller.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;
