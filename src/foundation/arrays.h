// The runner's growable arrays: cARRAY_CLASS (owns objects),
// cARRAY_CLASS_NO_DELETE (refers to objects), cARRAY_STRUCTURE (plain values)
// and cARRAY_MEMORY (owns heap blocks). One template; the kinds differ only in
// what releasing an element does. Storage is a managed block grown through
// ReAlloc, so new slots are always zero or null.
#pragma once

#include "foundation/memory_manager.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace array_detail {

enum class Ownership { Objects, None, Values, Blocks };

template <typename T, Ownership O>
class Array {
    static_assert(std::is_trivially_copyable_v<T>, "array elements are moved as bytes");
    static_assert(O == Ownership::None || O == Ownership::Values || std::is_pointer_v<T>,
                  "owning arrays hold pointers");

public:
    Array() = default;
    ~Array() { setLength(0); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    void setLength(int n)
    {
        if (n == m_length) return;
        if (n <= 0) {
            ReleaseAll();
            MemoryManager::Free(m_items);
            m_items = nullptr;
            m_length = 0;
            return;
        }
        m_items = static_cast<T*>(
            MemoryManager::ReAlloc(m_items, sizeof(T) * static_cast<size_t>(n), __FILE__, __LINE__, true));
        m_length = n;
    }

    // index from 0 to the length; returns the index.
    int Insert(int index, T value)
    {
        if (index < 0 || index > m_length) return -1;
        setLength(m_length + 1);
        MoveTail(index + 1, index, m_length - 1 - index);
        m_items[index] = value;
        return index;
    }

    // Releases the element as the kind says and closes the gap; an index
    // outside the array is ignored.
    void Remove(int index)
    {
        if (m_items == nullptr || index < 0 || index >= m_length) return;
        Release(m_items[index]);
        MoveTail(index, index + 1, m_length - 1 - index);
        setLength(m_length - 1);
    }

    int GetLength() const { return m_length; }
    int length() const { return m_length; }
    T* GetData() const { return m_items; }
    T& operator[](int index) { return m_items[index]; }
    const T& operator[](int index) const { return m_items[index]; }
    T Get(int index) const { return (index >= 0 && index < m_length) ? m_items[index] : T{}; }
    void Set(int index, T value)
    {
        if (index >= 0 && index < m_length) m_items[index] = value;
    }
    T* begin() { return m_items; }
    T* end() { return m_items + m_length; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_length; }

private:
    void MoveTail(int to, int from, int count)
    {
        if (count > 0) std::memmove(m_items + to, m_items + from, sizeof(T) * static_cast<unsigned>(count));
    }

    static bool MarkedFreed(const void* p)
    {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word == 0xFEEEFEEE;
    }

    static void Release(T element)
    {
        if constexpr (O == Ownership::Objects) {
            delete element;
        } else if constexpr (O == Ownership::Blocks) {
            MemoryManager::Free(const_cast<void*>(static_cast<const void*>(element)));
        }
    }

    void ReleaseAll()
    {
        if (m_items == nullptr) return;
        if constexpr (O == Ownership::Objects) {
            // Storage or objects already released carry the freed-memory mark.
            if (m_length * sizeof(T) >= 4 && MarkedFreed(m_items)) return;
            for (int i = 0; i < m_length; ++i)
                if (m_items[i] != nullptr && !(sizeof(*m_items[i]) >= 4 && MarkedFreed(m_items[i]))) delete m_items[i];
        } else if constexpr (O == Ownership::Blocks) {
            for (int i = 0; i < m_length; ++i)
                MemoryManager::Free(const_cast<void*>(static_cast<const void*>(m_items[i])));
        }
    }

    int m_length = 0;
    T* m_items = nullptr;
};

}  // namespace array_detail

template <typename T>
using cARRAY_CLASS = array_detail::Array<T, array_detail::Ownership::Objects>;
template <typename T>
using cARRAY_CLASS_NO_DELETE = array_detail::Array<T, array_detail::Ownership::None>;
template <typename T>
using cARRAY_STRUCTURE = array_detail::Array<T, array_detail::Ownership::Values>;
template <typename T>
using cARRAY_MEMORY = array_detail::Array<T, array_detail::Ownership::Blocks>;
