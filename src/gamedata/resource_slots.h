// A resource table: slots of owned resources with a parallel array of owned names. A
// resource's index is its slot; a deleted resource leaves an empty slot and slots are
// never reused, so indices held by game code never come to name another resource (only
// Erase, the timelines' removal, moves later resources down).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

template <class T>
class ResourceSlots {
public:
    int Number() const { return int(m_items.size()); }
    bool InRange(int index) const { return index >= 0 && index < Number(); }
    bool Exists(int index) const { return InRange(index) && m_items[size_t(index)] != nullptr; }
    T* Data(int index) const { return InRange(index) ? m_items[size_t(index)].get() : nullptr; }

    // The name, "<undefined>" when the slot holds nothing, null for a nameless resource.
    const char* Name(int index) const
    {
        if (!Exists(index)) return "<undefined>";
        const std::unique_ptr<std::string>& name = m_names[size_t(index)];
        return name ? name->c_str() : nullptr;
    }

    // The lowest index holding a resource of exactly that name; nameless ones never match.
    int Find(const char* name) const
    {
        if (name == nullptr) return -1;
        for (int i = 0; i < Number(); ++i)
            if (m_items[size_t(i)] && m_names[size_t(i)] && *m_names[size_t(i)] == name) return i;
        return -1;
    }

    // A new last slot holding item and named prefix + its index; returns the index.
    int Append(std::unique_ptr<T> item, const char* prefix)
    {
        const int index = Number();
        m_items.push_back(std::move(item));
        m_names.push_back(std::make_unique<std::string>(std::string(prefix) + std::to_string(index)));
        return index;
    }
    // A slot from the game file: the item (or null for an empty slot) and its name.
    void Push(std::unique_ptr<T> item, const char* name)
    {
        m_items.push_back(std::move(item));
        m_names.push_back(name && m_items.back() ? std::make_unique<std::string>(name) : nullptr);
    }
    // Drops the slots from count on (a failed add gives its slot back).
    void Shrink(int count)
    {
        if (count < 0 || count >= Number()) return;
        m_items.resize(size_t(count));
        m_names.resize(size_t(count));
    }
    // Puts an item into an existing slot, destroying what was there; the name stays.
    void Put(int index, std::unique_ptr<T> item)
    {
        if (InRange(index)) m_items[size_t(index)] = std::move(item);
    }
    void SetName(int index, const char* name)
    {
        if (InRange(index)) m_names[size_t(index)] = name ? std::make_unique<std::string>(name) : nullptr;
    }
    // Destroys the resource and its name; false for an index outside or an empty slot.
    bool Delete(int index)
    {
        if (!Exists(index)) return false;
        m_items[size_t(index)].reset();
        m_names[size_t(index)].reset();
        return true;
    }
    // Removes the slot itself, the later resources moving down one index, and hands its
    // resource over; null for an index outside or an empty slot.
    std::unique_ptr<T> Erase(int index)
    {
        if (!Exists(index)) return nullptr;
        std::unique_ptr<T> item = std::move(m_items[size_t(index)]);
        m_items.erase(m_items.begin() + index);
        m_names.erase(m_names.begin() + index);
        return item;
    }
    void FreeItems() { m_items.clear(); }
    void Clear()
    {
        m_items.clear();
        m_names.clear();
    }

    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (const std::unique_ptr<T>& item : m_items)
            if (item) fn(*item);
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::unique_ptr<std::string>> m_names;
};
