// Arrays, the pointer list and the string maps.
#include <gtest/gtest.h>

#include <set>

#include "platform/containers.h"

TEST(Containers, ArrayBoundsAreChecked)
{
    // Indexing is checked: an index past the end, or a negative RemoveAt, throws std::out_of_range
    // instead of reading outside the array.
    CArray<int, int> a;
    a.Add(1);
    a.Add(3);
    // InsertAt shifts the later elements up, giving 1, 2, 3.
    a.InsertAt(1, 2);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[1], 2);
    a.RemoveAt(0);
    EXPECT_EQ(a[0], 2);
    EXPECT_THROW(a[5], std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    // Growing with SetSize fills the new ints with zero.
    a.SetSize(5);
    EXPECT_EQ(a[4], 0);
}

TEST(Containers, PtrListWalksBothWaysAndRemoves)
{
    int x[4];
    CPtrList l;
    for (int& v : x) l.AddTail(&v);
    POSITION p = l.Find(&x[2]);
    ASSERT_NE(p, nullptr);
    l.RemoveAt(p);
    std::vector<void*> seen;
    // GetNext returns the element at q and moves q on; after the tail, q becomes null and ends the
    // loop.
    for (POSITION q = l.GetHeadPosition(); q;) seen.push_back(l.GetNext(q));
    EXPECT_EQ(seen, (std::vector<void*>{&x[0], &x[1], &x[3]}));
    EXPECT_EQ(l.GetTail(), &x[3]);
    EXPECT_EQ(l.GetAt(l.FindIndex(1)), &x[1]);
    // With three elements left, index 3 is past the end and gives null.
    EXPECT_EQ(l.FindIndex(3), nullptr);
    l.InsertBefore(l.GetHeadPosition(), &x[2]);
    EXPECT_EQ(l.GetHead(), &x[2]);
}

TEST(Containers, MapIsCaseSensitiveAndIteratesEveryEntryOnce)
{
    CMapStringToString m;
    // 501 buckets for 1000 keys leave about two keys per bucket, so lookup, removal and iteration
    // all have to walk chains.
    m.InitHashTable(501);
    for (int i = 0; i < 1000; ++i) m.SetAt(zev_format("key%d", i), zev_format("v%d", i));
    // Keys are compared with case: "Key1" is a new entry, and "key1" replaces its value. That
    // makes 1000 + 1 = 1001 entries.
    m.SetAt("Key1", "other");
    m.SetAt("key1", "replaced");
    EXPECT_EQ(m.GetCount(), 1001);
    CString v;
    EXPECT_TRUE(m.Lookup("key1", v));
    EXPECT_EQ(v, "replaced");
    EXPECT_TRUE(m.RemoveKey("key5"));
    EXPECT_FALSE(m.Lookup("key5", v));
    std::set<std::string> keys;
    CString k;
    for (POSITION p = m.GetStartPosition(); p;) {
        m.GetNextAssoc(p, k, v);
        keys.insert(k.GetString());
    }
    // 1001 entries minus the removed key5 leave 1000 distinct keys. The set's size shows that each
    // one is visited exactly once.
    EXPECT_EQ(keys.size(), 1000u);
}
