// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <cstdlib>
#include <memory>

namespace kestrelle::windowing {

// What xcb hands over to be freed (a reply, an error, an event) is malloc'd: held by this, it is
// freed on every way out of the scope that asked for it.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace kestrelle::windowing
