// The shared state objects that commands receive, looked up by type. Each object guards its own
// data; the registry itself is filled once during set-up and only read afterwards.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace vornalith {

class StateRegistry {
public:
    // Registers `object` under its type. Answers false when an object of that type is already there.
    template <class T>
    bool manage(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        return objects_.emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(object))).second;
    }

    // The object of type T, or null when set-up has not registered one.
    template <class T>
    std::shared_ptr<T> try_get() const {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(std::type_index(typeid(T)));
        if (it == objects_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

    // Releases every object (outside the lock: destructors may wait for threads that look objects up).
    void clear() {
        std::unordered_map<std::type_index, std::shared_ptr<void>> released;
        {
            std::lock_guard lock(mutex_);
            released.swap(objects_);
        }
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace vornalith
