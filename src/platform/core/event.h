#pragma once
// Events that scenes bind to handlers: a button's click, a toggle's value-changed and the like.
// A listener bound to a component keeps that component as its target, so that copying an object
// also moves the binding to the copy's own component (as a designer expects of a template).
#include <functional>
#include <utility>
#include <vector>

namespace tf {

class Component;

template <class... Args>
class Event {
public:
    struct Listener {
        Component* target = nullptr;
        std::function<void(Component*, Args...)> call;
        bool persistent = true;
    };

    // Binds a handler method of a component, with fixed arguments when the handler takes them
    // from the binding (as `OnClickHomeButton(0)`).
    template <class T, class... Fixed>
    void bind(T* target, void (T::*method)(Fixed...),
              std::decay_t<Fixed>... fixed) requires(sizeof...(Args) == 0) {
        listeners_.push_back(
            {target, [method, fixed...](Component* c, Args...) { (static_cast<T*>(c)->*method)(fixed...); }});
    }
    // Binds a handler that takes the event's own argument (a toggle's new value, a slider's value).
    template <class T>
    void bindValue(T* target, void (T::*method)(Args...)) {
        listeners_.push_back(
            {target, [method](Component* c, Args... a) { (static_cast<T*>(c)->*method)(a...); }});
    }
    // A listener added while the game runs; it is not carried over to copies.
    void addListener(std::function<void(Args...)> fn) {
        listeners_.push_back({nullptr, [fn = std::move(fn)](Component*, Args... a) { fn(a...); }, false});
    }
    void removeAllListeners() { listeners_.clear(); }
    bool empty() const { return listeners_.empty(); }

    void invoke(Args... args) {
        // Handlers may add listeners; walk a copy so that the walk stays valid.
        auto copy = listeners_;
        for (auto& l : copy) l.call(l.target, args...);
    }

    template <class Remap>
    void remap(Remap& r) {
        std::vector<Listener> kept;
        for (auto& l : listeners_) {
            if (!l.persistent) continue;
            r(l.target);
            kept.push_back(l);
        }
        listeners_ = std::move(kept);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace tf
