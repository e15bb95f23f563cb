// The framework's collection classes: arrays, the pointer list and the string-keyed maps.
#pragma once

#include <cassert>
#include <list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/cstring.h"

struct __POSITION {};
typedef __POSITION* POSITION;
// Marks a map walk that has not yet yielded an entry; GetStartPosition returns it and GetNextAssoc
// resolves it to the first non-empty bucket.
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)

// A growable array. Out-of-range access throws std::out_of_range rather than corrupting memory.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    virtual ~CArray() = default;

    int GetSize() const { return int(m_data.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_data.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    // grow_by is ignored; a size of zero or less empties the array, and growing value-initializes
    // the new elements.
    void SetSize(int n, int /*grow_by*/ = -1) { m_data.resize(n > 0 ? size_t(n) : 0); }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    // Each indexed accessor goes through check, so a negative or too-large index throws before the
    // vector is touched.
    const TYPE& GetAt(int i) const { return m_data.at(check(i)); }
    TYPE& GetAt(int i) { return m_data.at(check(i)); }
    void SetAt(int i, ARG_TYPE v) { m_data.at(check(i)) = v; }
    TYPE& ElementAt(int i) { return m_data.at(check(i)); }
    const TYPE& ElementAt(int i) const { return m_data.at(check(i)); }
    TYPE& operator[](int i) { return ElementAt(i); }
    const TYPE& operator[](int i) const { return GetAt(i); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    // Unlike SetAt, a high index grows the array, value-initializing any gap: on size 2,
    // SetAtGrow(5, v) leaves size 6.
    void SetAtGrow(int i, ARG_TYPE v)
    {
        if (i < 0) throw std::out_of_range("CArray::SetAtGrow");
        if (size_t(i) >= m_data.size()) m_data.resize(size_t(i) + 1);
        m_data[size_t(i)] = v;
    }
    // Returns the new element's index; Append returns the index of the first copied element.
    int Add(ARG_TYPE v) { m_data.push_back(v); return GetSize() - 1; }
    int Append(const CArray& o) { int at = GetSize(); m_data.insert(m_data.end(), o.m_data.begin(), o.m_data.end()); return at; }
    void Copy(const CArray& o) { m_data = o.m_data; }
    // An index past the end first pads with default elements: on size 2, InsertAt(5, v, 2) pads to
    // 5 and then inserts, giving size 7; a count of zero or less inserts nothing.
    void InsertAt(int i, ARG_TYPE v, int count = 1)
    {
        if (i < 0) throw std::out_of_range("CArray::InsertAt");
        if (size_t(i) > m_data.size()) m_data.resize(size_t(i));
        m_data.insert(m_data.begin() + i, size_t(count > 0 ? count : 0), v);
    }
    // The start index must be valid, but the count is cut at the end: on size 5, RemoveAt(3, 10)
    // removes elements 3 and 4.
    void RemoveAt(int i, int count = 1)
    {
        check(i);
        size_t end = std::min(m_data.size(), size_t(i) + size_t(count > 0 ? count : 0));
        m_data.erase(m_data.begin() + i, m_data.begin() + long(end));
    }

    // Iteration for range-for in new code.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }
    // Direct access to the storage, past the range checks.
    std::vector<TYPE>& vec() { return m_data; }
    const std::vector<TYPE>& vec() const { return m_data; }

private:
    size_t check(int i) const
    {
        if (i < 0 || size_t(i) >= m_data.size()) throw std::out_of_range("CArray index out of range");
        return size_t(i);
    }
    std::vector<TYPE> m_data;
};

// ARG_TYPE is const char*, so Add and SetAt build a CString from it, a null pointer giving the
// empty text.
class CStringArray : public CArray<CString, const char*> {};
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// A pointer array of one element type; does not own its elements.
template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    TYPE GetAt(int i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    // Reinterprets the stored void* slot as a TYPE reference, so writes through it land in the
    // base array.
    TYPE& ElementAt(int i) { return reinterpret_cast<TYPE&>(BASE::ElementAt(i)); }
    TYPE operator[](int i) const { return GetAt(i); }
    TYPE& operator[](int i) { return ElementAt(i); }
    int Add(TYPE p) { return BASE::Add(p); }
    void SetAt(int i, TYPE p) { BASE::SetAt(i, p); }
};

// A doubly-linked list of pointers, walked with POSITION values.
class CPtrList {
public:
    explicit CPtrList(int /*block_size*/ = 10) {}
    virtual ~CPtrList() = default;
    // Copying is deleted because each copied node would keep its self iterator pointing into the
    // source list.
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    int GetCount() const { return int(m_list.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_list.empty(); }

    // Returns the new node's POSITION, which stays valid until that node is removed, since
    // std::list never moves its nodes.
    POSITION AddHead(void* p) { m_list.push_front(p); return to_pos(m_list.begin()); }
    POSITION AddTail(void* p) { m_list.push_back(p); return to_pos(std::prev(m_list.end())); }
    // Head and tail access and removal throw std::out_of_range on an empty list.
    void*& GetHead() { check_not_empty(); return m_list.front(); }
    void*& GetTail() { check_not_empty(); return m_list.back(); }
    void* RemoveHead() { check_not_empty(); void* p = m_list.front(); m_list.pop_front(); return p; }
    void* RemoveTail() { check_not_empty(); void* p = m_list.back(); m_list.pop_back(); return p; }
    void RemoveAll() { m_list.clear(); }

    // Null on an empty list, which ends a GetNext walk at once.
    POSITION GetHeadPosition() const { return m_list.empty() ? nullptr : to_pos(m_list.begin()); }
    POSITION GetTailPosition() const { return m_list.empty() ? nullptr : to_pos(std::prev(m_list.end())); }
    void*& GetNext(POSITION& pos);
    void*& GetPrev(POSITION& pos);
    // A null POSITION throws std::invalid_argument through node; any other value is taken as a
    // live node address without checking.
    void*& GetAt(POSITION pos) { return node(pos)->value; }
    void SetAt(POSITION pos, void* p) { node(pos)->value = p; }
    void RemoveAt(POSITION pos);
    POSITION InsertBefore(POSITION pos, void* p);
    POSITION InsertAfter(POSITION pos, void* p);
    POSITION Find(void* p, POSITION after = nullptr) const;
    POSITION FindIndex(int index) const;

private:
    struct Node;
    using List = std::list<Node>;
    struct Node {
        void* value;
        // The node's own iterator, so a POSITION, which is only the node's address, turns back
        // into an iterator for erase, insert and stepping in constant time.
        List::iterator self;
    };
    // A POSITION is the address of the node inside the std::list, which is stable.
    static POSITION to_pos(List::const_iterator it) { return reinterpret_cast<POSITION>(const_cast<Node*>(&*it)); }
    static Node* node(POSITION pos)
    {
        if (!pos) throw std::invalid_argument("CPtrList: null POSITION");
        return reinterpret_cast<Node*>(pos);
    }
    void check_not_empty() const
    {
        if (m_list.empty()) throw std::out_of_range("CPtrList is empty");
    }

    // std::list<Node> where each node remembers its own iterator.
    class NodeList {
    public:
        using iterator = List::iterator;
        using const_iterator = List::const_iterator;
        bool empty() const { return l.empty(); }
        size_t size() const { return l.size(); }
        iterator begin() { return l.begin(); }
        iterator end() { return l.end(); }
        const_iterator begin() const { return l.begin(); }
        const_iterator end() const { return l.end(); }
        void*& front() { return l.front().value; }
        void*& back() { return l.back().value; }
        void clear() { l.clear(); }
        void pop_front() { l.pop_front(); }
        void pop_back() { l.pop_back(); }
        // self can be set only once the iterator exists; both pushes go through here, so each node
        // gets it.
        iterator insert(const_iterator at, void* p)
        {
            auto it = l.insert(at, Node{p, {}});
            it->self = it;
            return it;
        }
        void push_front(void* p) { insert(l.begin(), p); }
        void push_back(void* p) { insert(l.end(), p); }
        void erase(iterator it) { l.erase(it); }
        List l;
    };
    NodeList m_list;
};

// A string-keyed hash map with the framework's chaining and iteration order:
// buckets in index order, and within a bucket the newest entry first. Keys are case-sensitive.
template <class VALUE>
class CMapStringTo {
public:
    explicit CMapStringTo(int /*block_size*/ = 10) {}
    // The map owns its entries and frees them on destruction.
    virtual ~CMapStringTo() { RemoveAll(); }
    CMapStringTo(const CMapStringTo&) = delete;
    CMapStringTo& operator=(const CMapStringTo&) = delete;

    // Takes effect only while the map is empty, since existing entries sit in buckets chosen for
    // the old size; a size of zero is ignored.
    void InitHashTable(UINT size, bool = true)
    {
        if (m_count == 0 && size > 0) m_buckets.assign(size, nullptr);
    }
    UINT GetHashTableSize() const { return UINT(m_buckets.size()); }
    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Copies the value out; on FALSE, out is left unchanged.
    BOOL Lookup(const char* key, VALUE& out) const
    {
        const Assoc* a = find(key);
        if (!a) return FALSE;
        out = a->value;
        return TRUE;
    }
    // The pointer stays valid until that key is removed or the map emptied, since entries are
    // never moved.
    VALUE* PLookup(const char* key)
    {
        Assoc* a = const_cast<Assoc*>(find(key));
        return a ? &a->value : nullptr;
    }
    // Inserts a default-constructed value when the key is absent, so reading an unknown key adds
    // it.
    VALUE& operator[](const char* key) { return assoc_for(key)->value; }
    void SetAt(const char* key, const VALUE& v) { assoc_for(key)->value = v; }
    BOOL RemoveKey(const char* key)
    {
        if (m_buckets.empty()) return FALSE;
        // link points at the pointer holding the current entry, so unlinking a bucket head and a
        // later entry is the same assignment.
        Assoc** link = &m_buckets[hash(key) % m_buckets.size()];
        for (Assoc* a = *link; a; link = &a->next, a = a->next) {
            if (a->key == key) {
                *link = a->next;
                delete a;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        // Heads are nulled as they are freed; the bucket count is kept, so a later InitHashTable
        // still applies.
        for (Assoc*& head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        m_count = 0;
    }

    // Null for an empty map, so a walk on pos runs no rounds.
    POSITION GetStartPosition() const { return m_count ? BEFORE_START_POSITION : nullptr; }
    void GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const
    {
        const Assoc* a;
        if (pos == BEFORE_START_POSITION) {
            a = first_from(0);
        } else {
            a = reinterpret_cast<const Assoc*>(pos);
            if (!a) throw std::invalid_argument("CMap: null POSITION");
        }
        if (!a) { pos = nullptr; return; }
        key = a->key;
        value = a->value;
        // After a chain's last entry, moves to the first non-empty bucket after this one, found by
        // rehashing the key; null past the last bucket ends the walk.
        const Assoc* next = a->next ? a->next : first_from(hash(a->key) % m_buckets.size() + 1);
        pos = reinterpret_cast<POSITION>(const_cast<Assoc*>(next));
    }

    // The key hash: h = h * 33 + c over the signed bytes of the key.
    static UINT hash(const char* key)
    {
        UINT h = 0;
        // Example: for "ab", h is 97 after a and 97 * 33 + 98 = 3299 after b; a byte above 0x7F
        // counts as negative and wraps in the unsigned sum.
        for (const signed char* p = reinterpret_cast<const signed char*>(key); *p; ++p) h = (h << 5) + h + UINT(int(*p));
        return h;
    }

private:
    struct Assoc {
        Assoc* next;
        CString key;
        VALUE value;
    };
    const Assoc* find(const char* key) const
    {
        if (m_buckets.empty()) return nullptr;
        for (const Assoc* a = m_buckets[hash(key) % m_buckets.size()]; a; a = a->next)
            if (a->key == key) return a;
        return nullptr;
    }
    // Creates 17 buckets on first insertion if InitHashTable was not called, and links a new entry
    // at the bucket head, which gives the newest-first order within a bucket.
    Assoc* assoc_for(const char* key)
    {
        if (Assoc* a = const_cast<Assoc*>(find(key))) return a;
        if (m_buckets.empty()) m_buckets.assign(17, nullptr);
        Assoc*& head = m_buckets[hash(key) % m_buckets.size()];
        head = new Assoc{head, CString(key), VALUE()};
        ++m_count;
        return head;
    }
    // The head of the first non-empty bucket at or after bucket, or null.
    const Assoc* first_from(size_t bucket) const
    {
        for (size_t b = bucket; b < m_buckets.size(); ++b)
            if (m_buckets[b]) return m_buckets[b];
        return nullptr;
    }

    std::vector<Assoc*> m_buckets;
    // Kept beside the buckets so counting needs no walk.
    int m_count = 0;
};

// Concrete maps for pointer and text values; the using line keeps the block-size constructor.
class CMapStringToPtr : public CMapStringTo<void*> {
public:
    using CMapStringTo<void*>::CMapStringTo;
};
class CMapStringToString : public CMapStringTo<CString> {
public:
    using CMapStringTo<CString>::CMapStringTo;
};

// Casts each value to VALUE on the way out and to void* on the way in; deleting an entry frees
// only the entry, not what its pointer points to.
template <class BASE, class KEY, class VALUE>
class CTypedPtrMap : public BASE {
public:
    using BASE::BASE;
    BOOL Lookup(const char* key, VALUE& out) const
    {
        void* p = nullptr;
        if (!BASE::Lookup(key, p)) return FALSE;
        out = static_cast<VALUE>(p);
        return TRUE;
    }
    void SetAt(const char* key, VALUE v) { BASE::SetAt(key, v); }
    void GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const
    {
        void* p = nullptr;
        BASE::GetNextAssoc(pos, key, p);
        value = static_cast<VALUE>(p);
    }
};
