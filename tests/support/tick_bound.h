#pragma once
// How long a caller that must never wait for a disk may take at most: one
// tick of the view's timer (100 ms), and five in a build with sanitizers,
// which runs several times slower. A caller that waits for a slow flush
// takes far longer either way.

#include <chrono>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::milliseconds kTickBound{500};
#else
inline constexpr std::chrono::milliseconds kTickBound{100};
#endif
