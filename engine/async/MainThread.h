// The one way another thread reaches game state: post work to the main thread, where it runs at
// the start of the next frame, oldest first.
#pragma once

#include <functional>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> work);
    static bool IsMainThread();
};

}  // namespace engine
