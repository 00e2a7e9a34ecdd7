// Hash<T>: a chained hash of item pointers keyed by unsigned 32-bit integers.
// The bucket count is a power of two chosen by the owner; keys need not be
// unique. Iteration visits buckets by ascending index, each chain in insertion
// order.
#pragma once

#include "foundation/delete_type.h"
#include "foundation/memory_manager.h"

#include <cstdint>

template <typename T>
class Hash {
public:
    struct Node {
        Node* prev;
        Node* next;
        uint32_t key;
        T* item;
    };
    struct Bucket {
        Node* first;
        Node* last;
    };

    explicit Hash(int bucketCount)
        : m_buckets(static_cast<Bucket*>(
              MemoryManager::Alloc(sizeof(Bucket) * static_cast<size_t>(bucketCount), __FILE__, __LINE__, true))),
          m_mask(bucketCount - 1)
    {}
    ~Hash()
    {
        Clear(eDelete_Delete);
        MemoryManager::Free(m_buckets);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Appends a node at the end of bucket key AND mask.
    void Add(uint32_t key, T* item)
    {
        Node* node = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), __FILE__, __LINE__, true));
        node->key = key;
        node->item = item;
        Bucket& b = m_buckets[key & static_cast<uint32_t>(m_mask)];
        node->prev = b.last;
        if (b.last != nullptr)
            b.last->next = node;
        else
            b.first = node;
        b.last = node;
        ++m_count;
    }

    // The node first added with this key, or null.
    Node* FindNode(uint32_t key) const
    {
        for (Node* n = m_buckets[key & static_cast<uint32_t>(m_mask)].first; n != nullptr; n = n->next)
            if (n->key == key) return n;
        return nullptr;
    }
    T* Find(uint32_t key) const
    {
        Node* n = FindNode(key);
        return n != nullptr ? n->item : nullptr;
    }

    // The first node of the bucket that this key falls in, whatever its key:
    // for owners that tell items apart by more than the key (walk on by next).
    Node* BucketFirst(uint32_t key) const { return m_buckets[key & static_cast<uint32_t>(m_mask)].first; }

    // Removes the node first added with this key, disposing of its item.
    bool Delete(uint32_t key, eDeleteType deleteType)
    {
        Node* n = FindNode(key);
        if (n == nullptr) return false;
        DeleteNode(n, deleteType);
        return true;
    }

    // Removes one node of this hash (found through FindNode, BucketFirst or an
    // iterator), disposing of its item.
    void DeleteNode(Node* n, eDeleteType deleteType)
    {
        Bucket& b = m_buckets[n->key & static_cast<uint32_t>(m_mask)];
        (n->prev != nullptr ? n->prev->next : b.first) = n->next;
        (n->next != nullptr ? n->next->prev : b.last) = n->prev;
        DisposeItem(n->item, deleteType);
        MemoryManager::Free(n);
        --m_count;
    }

    void Clear(eDeleteType deleteType)
    {
        for (int i = m_mask; i >= 0; --i) {
            Node* n = m_buckets[i].first;
            m_buckets[i].first = m_buckets[i].last = nullptr;
            while (n != nullptr) {
                Node* next = n->next;
                DisposeItem(n->item, deleteType);
                MemoryManager::Free(n);
                --m_count;
                n = next;
            }
        }
    }

    int GetCount() const { return m_count; }
    int GetBucketCount() const { return m_mask + 1; }

    // Spreads the nodes over a new power-of-two number of buckets. Nodes of one key keep
    // the order they came in, so a lookup finds the same node as before.
    void Rehash(int bucketCount)
    {
        Bucket* old = m_buckets;
        const int oldMask = m_mask;
        m_buckets = static_cast<Bucket*>(
            MemoryManager::Alloc(sizeof(Bucket) * static_cast<size_t>(bucketCount), __FILE__, __LINE__, true));
        m_mask = bucketCount - 1;
        for (int i = 0; i <= oldMask; ++i) {
            for (Node* n = old[i].first; n != nullptr;) {
                Node* next = n->next;
                Bucket& b = m_buckets[n->key & static_cast<uint32_t>(m_mask)];
                n->prev = b.last;
                n->next = nullptr;
                if (b.last != nullptr)
                    b.last->next = n;
                else
                    b.first = n;
                b.last = n;
                n = next;
            }
        }
        MemoryManager::Free(old);
    }

    class iterator {
    public:
        explicit iterator(const Hash* hash) : m_hash(hash)
        {
            for (int i = 0; i <= hash->m_mask; ++i)
                if (hash->m_buckets[i].first != nullptr) {
                    m_bucket = i;
                    m_node = hash->m_buckets[i].first;
                    return;
                }
        }
        // The item of the current node, or null when finished.
        T* Current() const { return m_node != nullptr ? m_node->item : nullptr; }
        Node* CurrentNode() const { return m_node; }
        bool Done() const { return m_node == nullptr; }
        // Moves to the next node and returns its item; null when none is left.
        T* Next()
        {
            if (m_node == nullptr) return nullptr;
            if (m_node->next != nullptr) {
                m_node = m_node->next;
                return m_node->item;
            }
            for (int i = m_bucket + 1; i <= m_hash->m_mask; ++i)
                if (m_hash->m_buckets[i].first != nullptr) {
                    m_bucket = i;
                    m_node = m_hash->m_buckets[i].first;
                    return m_node->item;
                }
            m_bucket = -1;
            m_node = nullptr;
            return nullptr;
        }

    private:
        int m_bucket = -1;
        Node* m_node = nullptr;
        const Hash* m_hash;
    };
    iterator GetIterator() const { return iterator(this); }

private:
    Bucket* m_buckets;
    int m_mask;
    int m_count = 0;
};
