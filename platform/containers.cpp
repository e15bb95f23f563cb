// CPtrList walking and editing.
#include "platform/containers.h"

void*& CPtrList::GetNext(POSITION& pos)
{
    // Returns the value at pos and moves pos to the next node, or to null after the tail, so a
    // walk runs while pos is non-null.
    Node* n = node(pos);
    auto next = std::next(n->self);
    pos = next == m_list.end() ? nullptr : to_pos(next);
    return n->value;
}

void*& CPtrList::GetPrev(POSITION& pos)
{
    Node* n = node(pos);
    pos = n->self == m_list.begin() ? nullptr : to_pos(std::prev(n->self));
    return n->value;
}

void CPtrList::RemoveAt(POSITION pos)
{
    // Any POSITION naming the removed node is left dangling.
    m_list.erase(node(pos)->self);
}

POSITION CPtrList::InsertBefore(POSITION pos, void* p)
{
    // A null position inserts at the head, as a null one in InsertAfter appends at the tail.
    if (!pos) return AddHead(p);
    return to_pos(m_list.insert(node(pos)->self, p));
}

POSITION CPtrList::InsertAfter(POSITION pos, void* p)
{
    if (!pos) return AddTail(p);
    return to_pos(m_list.insert(std::next(node(pos)->self), p));
}

POSITION CPtrList::Find(void* p, POSITION after) const
{
    auto it = m_list.begin();
    // The search starts just past after, so passing the previous hit finds the next one.
    if (after) it = std::next(List::const_iterator(node(after)->self));
    for (; it != m_list.end(); ++it)
        if (it->value == p) return to_pos(it);
    return nullptr;
}

POSITION CPtrList::FindIndex(int index) const
{
    // Walks index nodes from the head; an index out of range gives null.
    if (index < 0 || size_t(index) >= m_list.size()) return nullptr;
    auto it = m_list.begin();
    std::advance(it, index);
    return to_pos(it);
}
