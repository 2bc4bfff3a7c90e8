/*
 * Pins down how XML is written, parsed and walked. XmlWriter builds one line of text through
 * chained calls, XmlDocument parses text into a tree, and XmlNode values move through that tree.
 * Some tests close the loop by writing a value, parsing it back and comparing the two. The fixture
 * tests share one small document, with element names that differ only in letter case and with
 * loose text. Parse failures are checked for the exception, its position and the empty document
 * left behind.
 */
#include "pf/xml/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace pf::xml;

TEST(XmlWriterTest, WritesOneLineWithEscapedTextsAndValues) {
  XmlWriter w;
  w.startElement("TABLE").attribute("name", "KV_SETARI").attribute("filter", "a<b & c>\"d\" 'e'");
  // ROW gets no content before endElement, so it is written in the short self-closing form; NOTE
  // has text and therefore gets a full end tag.
  w.startElement("ROW").attribute("ID", "1").endElement();
  w.startElement("NOTE").text("x < y && y > z 'q' \"r\"").endElement();
  w.endElement();
  EXPECT_EQ(w.str(),
            "<TABLE name=\"KV_SETARI\" filter=\"a&lt;b &amp; c&gt;&quot;d&quot; &apos;e&apos;\">"
            "<ROW ID=\"1\"/>"
            "<NOTE>x &lt; y &amp;&amp; y &gt; z &apos;q&apos; &quot;r&quot;</NOTE>"
            "</TABLE>");
  EXPECT_EQ(w.depth(), 0);
}

TEST(XmlWriterTest, MisplacedCallsRaise) {
  XmlWriter w;
  // No element is open yet, so there is nothing to end.
  EXPECT_THROW(w.endElement(), pf::rtl::EInvalidOperation);
  w.startElement("a").text("t");
  // Writing text has already completed the start tag, so an attribute can no longer go into it.
  // The refused call must also leave the output as it was.
  EXPECT_THROW(w.attribute("late", "1"), pf::rtl::EInvalidOperation);
  EXPECT_EQ(w.str(), "<a>t");
}

TEST(XmlWriterTest, ADocumentHandedOverInPiecesIsTheSameDocument) {
  // The same calls run twice: with a null pieces pointer the writer keeps all its text, otherwise
  // the text so far is taken out at three points while elements are still open.
  const auto write = [](XmlWriter& w, std::vector<std::string>* pieces) {
    w.startElement("sqlscript").startElement("declare_section").attribute("n", "1");
    // The piece ends with a complete start tag, yet both elements stay open in the writer, so the
    // later endElement calls still write the right names.
    if (pieces) pieces->push_back(w.takeWritten());
    w.startElement("statement").text("a").endElement();
    if (pieces) pieces->push_back(w.takeWritten());
    // An element without content must keep its short form even when it directly follows a cut.
    w.startElement("statement").endElement();
    if (pieces) pieces->push_back(w.takeWritten());
    w.endElement().startElement("tail").endElement().endElement();
  };
  XmlWriter whole;
  write(whole, nullptr);
  XmlWriter cut;
  std::vector<std::string> pieces;
  write(cut, &pieces);
  std::string joined;
  for (const std::string& p : pieces) joined += p;
  // What was written after the last cut is still in the writer; without it the joined text would
  // lack the closing tags and the tail element.
  joined += cut.take();
  EXPECT_EQ(pieces.front(), "<sqlscript><declare_section n=\"1\">");
  EXPECT_EQ(joined, whole.take());
  EXPECT_EQ(joined,
            "<sqlscript><declare_section n=\"1\"><statement>a</statement><statement/></declare_section><tail/>"
            "</sqlscript>");
}

TEST(XmlWriterTest, ValuesSurviveAReadBack) {
  // By the XML standard a parser turns raw tabs and line breaks in an attribute into spaces, and
  // CR LF in text into a single LF. This value therefore comes back unchanged only if the writer
  // and the parser both keep such characters, along with the markup characters and the non-ASCII
  // letters.
  const std::string value = "line 1\r\nline 2\ttab <&>\"' ş ţ";
  XmlWriter w;
  w.startElement("r").attribute("v", value).startElement("t").text(value).endElement().endElement();
  XmlDocument doc;
  doc.loadFromString(w.str());
  EXPECT_EQ(doc.documentElement().attribute("v"), value);
  EXPECT_EQ(doc.documentElement().firstChild("t").text(), value);
}

TEST(XmlWriterTest, ControlCharactersAreNeverWrittenRaw) {
  // The explicit length of 6 keeps the zero byte, which would otherwise end the string after four
  // characters. The literal is split because b and c are hex digits and would be read as part of
  // the escape before them.
  const std::string value = std::string("a\x01" "b\x1F" "\x00" "c", 6);
  XmlWriter w;
  w.startElement("r").attribute("v", value).text(value).endElement();
  const std::string out = w.str();
  for (char c : out) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << out;
  EXPECT_EQ(out, "<r v=\"a&#x01;b&#x1F;&#x00;c\">a&#x01;b&#x1F;&#x00;c</r>");
}

class XmlDocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The root keeps five children: header, the three statement elements in their two spellings,
    // and the loose text. The comment and the line breaks between elements give no nodes. The b
    // element inside name splits its text into three parts.
    doc.loadFromString(
        "<?xml version=\"1.0\"?>\n"
        "<root>\n"
        "  <!-- parser output -->\n"
        "  <header/>\n"
        "  <statement type=\"select\"><query><name>T<b>AB</b>LE</name></query></statement>\n"
        "  <Statement type=\"other\"/>\n"
        "  <statement type=\"insert\"/>\n"
        "  loose text\n"
        "</root>\n");
  }
  XmlDocument doc;
};

TEST_F(XmlDocumentTest, FindsChildrenByExactNameAndWalksSiblings) {
  XmlNode root = doc.documentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.name(), "root");
  EXPECT_FALSE(root.parent());
  EXPECT_EQ(root.countChildren("statement"), 2);
  EXPECT_EQ(root.countChildren("Statement"), 1);

  std::vector<std::string> walk;
  // Only firstChild filters by name. nextSibling takes whatever follows, so the walk starts after
  // header and goes on to the differently spelled element and to the text node.
  for (XmlNode n = root.firstChild("statement"); n; n = n.nextSibling())
    walk.push_back(n.isElement() ? n.name() + ":" + n.attribute("type") : "text");
  EXPECT_EQ(walk, (std::vector<std::string>{"statement:select", "Statement:other", "statement:insert", "text"}));
  EXPECT_EQ(root.children().size(), 5u);
  EXPECT_EQ(root.firstChild().name(), "header");
}

TEST_F(XmlDocumentTest, TextIsTheWholeContentAndMissingPartsAreEmpty) {
  XmlNode statement = doc.documentElement().firstChild("statement");
  XmlNode name = statement.firstChild("query").firstChild("name");
  // The text is collected through the nested b element as well: T, AB and LE give TABLE.
  EXPECT_EQ(name.text(), "TABLE");
  EXPECT_EQ(name.parent().parent(), statement);
  EXPECT_EQ(statement.attribute("missing"), "");
  EXPECT_EQ(statement.attributeView("missing"), "");
  EXPECT_EQ(statement.attributeView("type"), statement.attribute("type"));
  EXPECT_EQ(statement.attributeView("type"), "select");
  // A failed lookup gives a null node, and the queries below answer it with an empty string or
  // zero, so lookups can be chained without a check after each step.
  XmlNode none = statement.firstChild("where");
  EXPECT_TRUE(none.isNull());
  EXPECT_EQ(none.firstChild("x").attribute("type"), "");
  EXPECT_EQ(none.attributeView("type"), "");
  EXPECT_EQ(none.text(), "");
  EXPECT_EQ(none.countChildren("x"), 0);
}

// A node reached by two ways is one key of a hash table; its name reads alike without a copy.
TEST_F(XmlDocumentTest, FactsAreKeptByNodeInAHashTable) {
  const XmlNode statement = doc.documentElement().firstChild("statement");
  const XmlNode query = statement.firstChild("query");
  std::unordered_map<XmlNode, std::string> facts{{statement, "first"}, {query, "inner"}};
  EXPECT_EQ(facts.at(query.firstChild("name").parent().parent()), "first");
  EXPECT_EQ(facts.count(statement.nextSibling()), 0u);
  EXPECT_EQ(statement.nameView(), "statement");
  EXPECT_EQ(statement.nextSibling().nameView(), "Statement");
  EXPECT_EQ(doc.documentElement().children().back().nameView(), "");  // the loose text
  EXPECT_EQ(XmlNode().nameView(), "");
}

// A whole tree read in document order, elements only, the parts passed over left unread; a tree nested deeper than
// calls may nest is read as well; a text or a null node has no elements to visit.
TEST_F(XmlDocumentTest, VisitsElementsInDocumentOrderPassingOverWhatItIsToldTo) {
  const auto Visited = [](const XmlNode& From, const std::string& Skip) {
    std::vector<std::string> Names;
    // The callback returns whether to go down into the element. The element itself is recorded
    // either way, and since no element has an empty name, an empty Skip passes over nothing.
    From.visitElements([&](const XmlNode& N, std::string_view Name) {
      EXPECT_EQ(N.nameView(), Name);
      Names.emplace_back(Name);
      return Name != Skip;
    });
    return Names;
  };
  const XmlNode root = doc.documentElement();
  EXPECT_EQ(Visited(root, ""),
            (std::vector<std::string>{"root", "header", "statement", "query", "name", "b", "Statement", "statement"}));
  // Passing over query leaves out name and b below it, but the walk goes on with the siblings that
  // follow its parent.
  EXPECT_EQ(Visited(root, "query"), (std::vector<std::string>{"root", "header", "statement", "query", "Statement",
                                                              "statement"}));
  EXPECT_EQ(Visited(root, "root"), (std::vector<std::string>{"root"}));
  // A node visited alone stays within itself: its following siblings are no part of it.
  EXPECT_EQ(Visited(root.firstChild("statement"), ""), (std::vector<std::string>{"statement", "query", "name", "b"}));
  EXPECT_TRUE(Visited(root.children().back(), "").empty());
  EXPECT_TRUE(Visited(XmlNode(), "").empty());

  // A visit that called itself once per level would run out of stack here. Each level also has an
  // f after its nested child, so the walk must find its way back up through all the levels. The
  // total is 200000 e, 200000 f and one leaf, which makes 400001.
  const int Depth = 200000;
  std::string Deep;
  for (int I = 0; I < Depth; ++I) Deep += "<e>";
  Deep += "<leaf/>";
  for (int I = 0; I < Depth; ++I) Deep += "<f/></e>";
  XmlDocument deep;
  deep.loadFromString(Deep);
  int Elements = 0, Leaves = 0;
  deep.documentElement().visitElements([&](const XmlNode&, std::string_view Name) {
    ++Elements;
    Leaves += Name == "leaf";
    return true;
  });
  EXPECT_EQ(Leaves, 1);
  EXPECT_EQ(Elements, 2 * Depth + 1);
}

TEST(XmlDocumentParseTest, MalformedTextRaisesWithItsPosition) {
  XmlDocument doc;
  // This load must succeed first, so that the failed one below can show that the earlier tree is
  // dropped rather than kept.
  doc.loadLines({"<root>", "  <a/>", "</root>"});
  ASSERT_TRUE(doc.documentElement().firstChild("a"));
  try {
    doc.loadFromString("<root>\n  <a>\n  </b>\n</root>");
    FAIL() << "mismatched tags must not parse";
  } catch (const EXmlParseError& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_GT(e.column(), 1);
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(doc.documentElement());
  // Text without any element and a declaration on its own are errors, while an entirely empty
  // string loads without one and gives a document without a root.
  EXPECT_THROW(doc.loadFromString("just text"), EXmlParseError);
  EXPECT_THROW(doc.loadFromString("<?xml version=\"1.0\"?>"), EXmlParseError);
  doc.loadFromString("");
  EXPECT_FALSE(doc.documentElement());
}

// A large answer is written once and read where it stands: the writer hands its text over, the document reads it
// in place and gives the same tree (and the same errors) as a copied text.
TEST(XmlDocumentParseTest, ATextReadInPlaceGivesTheSameTreeAndErrors) {
  const std::string value = "line 1\r\nline 2\ttab <&>\"' ş ţ";
  XmlWriter w;
  // The declaration goes in through raw because text would escape its angle brackets.
  w.raw("<?xml version=\"1.0\"?>\n");
  w.startElement("r").attribute("v", value).startElement("t").text(value).endElement().endElement();
  std::string text = w.take();
  EXPECT_EQ(w.str(), "");
  EXPECT_EQ(w.depth(), 0);
  XmlDocument copied;
  copied.loadFromString(text);
  XmlDocument inPlace;
  // The move must come after the copying load above, since the content of text is unspecified once
  // it has been moved from.
  inPlace.adoptText(std::move(text));
  for (const XmlDocument* doc : {&copied, &inPlace}) {
    EXPECT_EQ(doc->documentElement().attribute("v"), value);
    EXPECT_EQ(doc->documentElement().firstChild("t").text(), value);
  }
  try {
    inPlace.adoptText("<root>\n  <a>\n  </b>\n</root>");
    FAIL() << "mismatched tags must not parse";
  } catch (const EXmlParseError& e) {
    EXPECT_EQ(e.line(), 3);
  }
  EXPECT_FALSE(inPlace.documentElement());
  inPlace.adoptText("");
  EXPECT_FALSE(inPlace.documentElement());
}
