// Element text, attribute values and document decoding, as real feeds write them.
#include <gtest/gtest.h>

#include "podcasts/xml_text.h"

namespace kestrel::podcasts {
namespace {

TEST(XmlText, ElementTextUnwrapsCdataAndDecodesEntities) {
  struct Case {
    const char* text;
    const char* tag;
    const char* expected;
  };
  const Case cases[] = {
      {"<title>Plain</title>", "title", "Plain"},
      {"<title><![CDATA[Q&amp;A: <b>bold</b>]]></title>", "title", "Q&A: <b>bold</b>"},
      {"<title>Rock &amp; Roll &#8217;n&#x2019; more</title>", "title", "Rock & Roll \xE2\x80\x99n\xE2\x80\x99 more"},
      // doubly encoded text ends fully decoded, as each rule is rescanned
      {"<title>a &amp;lt;b&amp;gt; &amp;amp;amp; c</title>", "title", "a <b> & c"},
      {"<title>x&nbsp;y &quot;q&quot; &apos;s&apos;</title>", "title", "x y \"q\" 's'"},
      // a reference to a lone surrogate becomes U+FFFD instead of broken text
      {"<title>a&#xD800;b&#55296;c</title>", "title", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
      // the ";" must lie within 7 characters of the "&": longer references stay as written
      {"<title>&#x1F600; &#0; &#12x;</title>", "title", "&#x1F600; &#0; &#12x;"},
      {"<title>&#65536;</title>", "title", "\xF0\x90\x80\x80"},
      {"<title attr=\"1\">  spaced  </title>", "title", "  spaced  "},
      // "<title" also starts a longer tag name: the first such tag wins
      {"<titleX>first</titleX><title>second</title>", "title", "first</titleX><title>second"},
      {"<title>unclosed", "title", ""},
      {"no element here", "title", ""},
      {"<title>short</title>", "description", ""},
      // the text between the first CDATA start and the last CDATA end
      {"<d><![CDATA[one]]> and <![CDATA[two]]></d>", "d", "one]]> and <![CDATA[two"},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementText(c.text, c.tag), c.expected) << c.text;
}

TEST(XmlText, AttributeValuesAreDecodedOnce) {
  EXPECT_EQ(AttributeValue("<enclosure url=\"https://cdn/x.mp3?a=1&amp;b=2\"/>", "url"),
            "https://cdn/x.mp3?a=1&b=2");
  EXPECT_EQ(AttributeValue("<outline xmlUrl='https://f/a?x=&amp;amp;'/>", "xmlUrl"), "https://f/a?x=&amp;");
  EXPECT_EQ(AttributeValue("<o text=\"A &#38; B &#x263A; &bogus;\"/>", "text"), "A & B \xE2\x98\xBA &bogus;");
  EXPECT_EQ(AttributeValue("<o text=\"unterminated/>", "text"), "");
  EXPECT_EQ(AttributeValue("<o title=\"t\"/>", "text"), "");
  // attributes are walked one by one: neither a longer name ending in the same letters nor a
  // value holding `name="` is taken for the attribute
  EXPECT_EQ(AttributeValue("<o htmlUrl=\"page\" xmlUrl=\"feed\"/>", "Url"), "");
  EXPECT_EQ(AttributeValue("<o htmlUrl=\"page\" xmlUrl=\"feed\"/>", "xmlUrl"), "feed");
  EXPECT_EQ(AttributeValue("<o text=\"a xmlUrl=\" xmlUrl=\"real\"/>", "xmlUrl"), "real");
  EXPECT_EQ(AttributeValue("<o  text = 'spaced' bare=unquoted>", "bare"), "unquoted");
  EXPECT_EQ(AttributeValue("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "encoding"), "ISO-8859-1");
}

TEST(XmlText, DocumentsAreDecodedByWhatTheyDeclare) {
  const std::string latin1_title = "<title>S\xE8ries</title>";
  struct Case {
    std::string bytes;
    std::string http_charset;
    std::string expected;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin1_title, "",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><title>S\xC3\xA8ries</title>"},
      {"<?xml version='1.0' encoding='windows-1252'?><t>\x93q\x94</t>", "",
       "<?xml version='1.0' encoding='windows-1252'?><t>\xE2\x80\x9Cq\xE2\x80\x9D</t>"},
      // the server's charset counts when the document declares none
      {latin1_title, "ISO-8859-1", "<title>S\xC3\xA8ries</title>"},
      // the declaration wins over the server's charset
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>\xC3\xA8</t>", "iso-8859-1",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>\xC3\xA8</t>"},
      // Latin-1 declared over bytes that are UTF-8 throughout: read as UTF-8
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\xC3\xA8</t>", "",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\xC3\xA8</t>"},
      // UTF-8 with a byte-order mark, the mark dropped
      {"\xEF\xBB\xBF<t>\xC3\xA8</t>", "", "<t>\xC3\xA8</t>"},
      // UTF-16 with its mark
      {std::string("\xFF\xFE<\0t\0>\0\xE8\0", 10), "", "<t>\xC3\xA8"},
      // undeclared bytes that are not UTF-8 become U+FFFD; the text ends at a NUL
      {std::string("<t>\xE8</t>\0after", 14), "", "<t>\xEF\xBF\xBD</t>"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentText(c.bytes, c.http_charset), c.expected) << c.bytes;
}

}  // namespace
}  // namespace kestrel::podcasts
