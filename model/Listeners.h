#pragma once
// Listener registrations that can be taken back. add() returns a handle;
// the listener stays registered while the handle lives (or until reset()),
// and a handle that outlives its list does nothing when it goes. Listeners
// run on the thread that made the change; the header of each class that
// offers them says which thread that is in practice.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tarvex {

class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ~ListenerHandle() { reset(); }
    ListenerHandle(ListenerHandle&& other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    ListenerHandle& operator=(ListenerHandle&& other) noexcept {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;

    // Removes the listener now.
    void reset() {
        if (auto remove = std::exchange(m_remove, {})) remove();
    }
    bool active() const { return bool(m_remove); }

private:
    std::function<void()> m_remove;
};

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    [[nodiscard]] ListenerHandle add(Listener listener) {
        const std::uint64_t id = m_entries->next++;
        m_entries->listeners.emplace(id, std::move(listener));
        std::weak_ptr<Entries> entries = m_entries;
        return ListenerHandle([entries, id] {
            if (auto e = entries.lock()) e->listeners.erase(id);
        });
    }

    // In the order added. A listener may remove itself or another one while
    // it runs; one removed before its turn is not called.
    void notify(Args... args) const {
        std::vector<std::uint64_t> ids;
        for (const auto& [id, l] : m_entries->listeners) ids.push_back(id);
        for (std::uint64_t id : ids) {
            auto it = m_entries->listeners.find(id);
            if (it == m_entries->listeners.end()) continue;
            Listener copy = it->second;  // survives its own removal
            copy(args...);
        }
    }

    bool empty() const { return m_entries->listeners.empty(); }

private:
    struct Entries {
        std::uint64_t next = 0;
        std::map<std::uint64_t, Listener> listeners;
    };
    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
};

}  // namespace tarvex
