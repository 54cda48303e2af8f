// Callback lists of UI components (a button's click, a slider's value change): owners attach
// listeners, the component invokes them in the order they were added.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { _listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) {
        // A listener may add or clear listeners; it runs against the list as it stood.
        const std::vector<Listener> snapshot = _listeners;
        for (const Listener& l : snapshot)
            if (l) l(args...);
    }

private:
    std::vector<Listener> _listeners;
};

}  // namespace engine
