/*
 * Checks StringList as a list of lines, a sorted set, a table of name=value pairs, an owner of
 * objects and a delimited text. Most tests fill a list, change one setting and compare toVector().
 * The settings stay on the list, so the order of the calls within a test matters.
 */
#include "pf/rtl/stringlist.h"

#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

TEST(StringList, TextWithAndWithoutTrailingBreak) {
  struct Case {
    const char* text;
    // A break ends a line and does not start another, so "a\r\n" is one item and "\r\n" is one
    // empty item, while empty text has no items.
    std::vector<std::string> items;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}}, {"a\r\nb", {"a", "b"}}, {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\n", {"a", ""}},   {"", {}},               {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    StringList l(c.text);
    EXPECT_EQ(l.toVector(), c.items) << c.text;
  }
  StringList l("x\ny");
  // Text is written with CRLF after each item, the last included, whatever breaks were read.
  EXPECT_EQ(l.text(), "x\r\ny\r\n");
}

TEST(StringList, SortedIgnoresDuplicatesCaseInsensitively) {
  StringList l;
  l.setSorted(true);
  // BETA and alpha are dropped without an error, and the spelling added first stays.
  for (const char* s : {"beta", "Alpha", "BETA", "gamma", "alpha"}) l.add(s);
  EXPECT_EQ(l.toVector(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(l.indexOf("GAMMA"), 2);
  l.setDuplicates(Duplicates::Error);
  try {
    l.add("Beta");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  // A sorted list decides positions itself, so inserting at a given index is refused.
  EXPECT_THROW(l.insert(0, "x"), EStringListError);
  l.setCaseSensitive(true);
  l.setDuplicates(Duplicates::Accept);
  l.add("Beta");
  // Three items were left, and Beta is now accepted beside beta: 3 + 1 = 4.
  EXPECT_EQ(l.count(), 4);
}

TEST(StringList, NameValuePairs) {
  StringList l("Host=db1\nPORT=5432\nflag\n");
  EXPECT_EQ(l.values("port"), "5432");
  EXPECT_EQ(l.names(0), "Host");
  EXPECT_EQ(l.names(2), "");
  l.setValue("host", "db2");
  EXPECT_EQ(l[0], "host=db2");  // the name as given replaces the stored one
  l.setValue("New", "1");
  EXPECT_EQ(l[3], "New=1");
  // Setting an empty value removes the whole line.
  l.setValue("PORT", "");
  EXPECT_EQ(l.indexOfName("port"), -1);
  EXPECT_EQ(l.valueFromIndex(0), "db2");
}

TEST(StringList, IndexErrorsAndObjects) {
  StringList l;
  try {
    l.strings(3);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  int deleted = 0;
  // The list calls this for each object it lets go: once for remove and once for the item left at
  // clear.
  l.setOwnsObjects([&](void* p) {
    ++deleted;
    delete static_cast<int*>(p);
  });
  l.addObject("a", new int(1));
  l.addObject("b", new int(2));
  EXPECT_EQ(*static_cast<int*>(l.objects(1)), 2);
  l.remove(0);
  EXPECT_EQ(deleted, 1);
  l.clear();
  EXPECT_EQ(deleted, 2);
}

TEST(StringList, DelimitedAndCommaText) {
  StringList l;
  // A doubled quote inside quotes stands for one quote, and two commas in a row give an empty
  // item.
  l.setCommaText("a, \"b c\",\"d\"\"e\",,f");
  EXPECT_EQ(l.toVector(), (std::vector<std::string>{"a", "b c", "d\"e", "", "f"}));
  EXPECT_EQ(l.commaText(), "a,\"b c\",\"d\"\"e\",,f");
  // Without strict mode a blank also separates items, and "x y" would fall apart.
  l.setStrictDelimiter(true);
  l.setDelimiter(';');
  l.setDelimitedText("x y;z");
  EXPECT_EQ(l.toVector(), (std::vector<std::string>{"x y", "z"}));
}

TEST(StringList, AssignCopiesAndRefusesOtherClasses) {
  StringList a("x\ny"), b;
  b.assign(&a);
  EXPECT_EQ(b.toVector(), a.toVector());
  Component c;
  try {
    b.assign(&c);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TStringList");
  }
}

TEST(StringList, ChangeEventsRespectUpdates) {
  StringList l;
  int changes = 0;
  l.onChange = [&](StringList*) { ++changes; };
  l.add("a");
  l.beginUpdate();
  l.add("b");
  l.add("c");
  l.endUpdate();
  // One event for the first add and one for endUpdate, which covers both adds inside the update.
  EXPECT_EQ(changes, 2);
}
