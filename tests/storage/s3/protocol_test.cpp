#include <gmock/gmock.h>

#include "foundation/core/text/bytes.hpp"
#include "foundation/storage/s3/error_mapping.hpp"
#include "foundation/storage/s3/list_page.hpp"
#include "foundation/storage/s3/object_location.hpp"
#include "foundation/storage/s3/redaction.hpp"
#include "foundation/storage/s3/url.hpp"
#include "foundation/storage/vfs/detail/iri_access.hpp"

namespace foundation::storage::s3 {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(S3Url, TheBucketIsInThePathOrTheHost) {
  struct Case {
    Addressing addressing;
    char const *endpoint, *region, *bucket, *url;
  };
  Case const cases[] = {
      {Addressing::automatic, "https://store/base", "eu-1", "My bucket", "https://store/base/My%20bucket"},
      {Addressing::automatic, "", "eu-1", "data-1", "https://data-1.s3.eu-1.amazonaws.com/"},
      {Addressing::automatic, "", "cn-north-1", "data-1", "https://data-1.s3.cn-north-1.amazonaws.com.cn/"},
      {Addressing::automatic, "", "us-isob-east-1", "d.a", "https://s3.us-isob-east-1.sc2s.sgov.gov/d.a"},
      {Addressing::automatic, "", "eu-1", "my.data", "https://s3.eu-1.amazonaws.com/my.data"},
      {Addressing::automatic, "", "eu-1", "evil.com/x", "https://s3.eu-1.amazonaws.com/evil.com%2Fx"},
      {Addressing::path, "", "eu-1", "data-1", "https://s3.eu-1.amazonaws.com/data-1"},
      {Addressing::virtualHost, "http://store:8080/base", "eu-1", "data-1", "http://data-1.store:8080/base/"},
      {Addressing::virtualHost, "http://store", "eu-1", "Data", "http://store/Data"},
      {Addressing::virtualHost, "http://127.0.0.1:80", "eu-1", "data-1", "http://127.0.0.1:80/data-1"},
      {Addressing::virtualHost, "http://[::1]:80", "eu-1", "data-1", "http://[::1]:80/data-1"},
  };
  for (Case const& c : cases) {
    Configuration configuration;
    configuration.endpoint = c.endpoint;
    configuration.addressing = c.addressing;
    EXPECT_EQ(bucketUrl(configuration, c.region, c.bucket), c.url);
  }
}

TEST(S3ObjectLocation, AnIRINamesABucketAndAKey) {
  struct Case {
    std::string iri, key;
    bool folderOnly, canExist;
  };
  std::string const longest(1024, 'k');
  Case const cases[] = {
      {"s3://b//a///c//", "a/c", true, true},
      {"s3://b/a/x/.././c", "a/c", false, true},
      {"s3://b/\xFF", "\xFF", false, false},
      {"s3://b/" + longest, longest, false, true},
      {"s3://b/" + longest + "k", longest + "k", false, false},
  };
  for (Case const& c : cases) {
    ObjectLocation const target = objectLocationOf(vfs::IRIAccess::fromWrittenForm(
        core::text::fromBytes(c.iri), 2, static_cast<std::uint32_t>(std::min(c.iri.find('/', 5), c.iri.size()))));
    EXPECT_EQ(std::tuple(target.bucket, target.key), std::tuple("b", c.key));
    EXPECT_EQ(std::tuple(target.folderOnly, target.canExist()), std::tuple(c.folderOnly, c.canExist)) << c.iri;
  }
}

std::string pageOf(std::string const& inside) {
  return "<?xml version='1.0'?>\n<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">" + inside +
         "</ListBucketResult>";
}

std::string const lastPage = "<IsTruncated>false</IsTruncated>";

TEST(S3ListPage, OrderEncodingAndUnknownElementsDoNotMatter) {
  ListPage const page = parseListPage(
      pageOf("<CommonPrefixes><Prefix>a%2Fd%2f</Prefix></CommonPrefixes>\n<EncodingType>url</EncodingType>"
             "<Strange><Key>no</Key></Strange><Contents><ETag>&quot;0&quot;</ETag><Key>a/%0A+%2B</Key></Contents>"
             "<IsTruncated>true</IsTruncated><NextContinuationToken>1+/=&amp;</NextContinuationToken>"));
  EXPECT_THAT(page.keys, ElementsAre("a/\n +"));
  EXPECT_THAT(page.commonPrefixes, ElementsAre("a/d/"));
  EXPECT_EQ(page.continuationToken, "1+/=&");
  EXPECT_THAT(parseListPage(pageOf("<Contents><Key>%+&#x1F600;&#49;</Key></Contents>" + lastPage)).keys,
              ElementsAre("%+\U0001F6001"));
}

TEST(S3ListPage, FactsThatCanBeUnderstoodAreKept) {
  struct Case {
    std::string object;
    vfs::EntryFacts facts;
  };
  Case const cases[] = {
      {"<Size>12345678901</Size><LastModified>2024-02-29T23:59:58.120Z</LastModified>"
       "<StorageClass>GLACIER</StorageClass><ETag>&quot;d4-2&quot;</ETag>",
       {.size = 12345678901,
        .modified = vfs::Timestamp{1709251198, 120000000},
        .etag = "d4-2",
        .storageClass = "GLACIER"}},
      {"<Size>0</Size><LastModified>1969-12-31T23:59:59.5+00:00</LastModified><ETag>d4</ETag>",
       {.size = 0, .modified = vfs::Timestamp{-1, 500000000}, .etag = "d4"}},
      {"<Size>-1</Size><LastModified>yesterday</LastModified><ETag>\"</ETag>", {.etag = "\""}},
      {"<Size>1 </Size><LastModified>2023-02-29T00:00:00Z</LastModified>", {}},
  };
  for (auto const& [object, facts] : cases) {
    ListPage const page = parseListPage(pageOf("<Contents><Key>a</Key>" + object + "</Contents>" + lastPage), true);
    EXPECT_THAT(page.facts, ElementsAre(facts)) << object;
  }
}

TEST(S3ListPage, MalformedPagesAreRefused) {
  std::string const bodies[] = {
      "<html><body>Sign in</body></html>",
      "<ListBucketResult><IsTruncated>false</IsTruncated></ListBucketResult",
      pageOf("<Contents><Key>a</Key></Contents>"),
      pageOf("<Contents><Size>1</Size></Contents>" + lastPage),
      pageOf("<EncodingType>url</EncodingType><Contents><Key>a%2</Key></Contents>" + lastPage),
      pageOf(lastPage) + "text",
      pageOf(lastPage) + "<ListBucketResult/>",
      "text" + pageOf(lastPage),
      pageOf(lastPage) + '\0',
  };
  for (std::string const& body : bodies) EXPECT_THROW(parseListPage(body), MalformedPage) << body;
  for (char const* const reference : {"&#0;", "&#x;", "&#xD800;", "&#4294967361;", "&#x110000;", "&foo;", "&amp", "& "})
    EXPECT_THROW(parseListPage(pageOf("<Contents><Key>a" + (reference + ("</Key></Contents>" + lastPage)))),
                 MalformedPage)
        << reference;
}

TEST(S3ListPage, PagesMustAgreeWithEachOther) {
  struct Case {
    ListPage first, second;
    bool delimited;
    char const* fault;
  };
  ListPage const empty{{}, {}, true, "0"};
  Case const cases[] = {
      {{{"d/a"}, {"d/b/"}, true, "1"}, {{"d/c"}, {"d/b/"}, false, ""}, true, ""},  // a common prefix may be repeated
      {empty, {{"d/b"}, {}, true, ""}, true, "no continuation token"},
      {{{"d/a"}, {}, true, "1"}, {{"d/a"}, {}, true, "2"}, true, "repeats the previous"},
      {empty, {{"e/a"}, {}, false, ""}, true, "begin with"},
      {empty, {{"d/a/x"}, {}, false, ""}, true, "delimiter"},
      {empty, {{}, {"d/a/"}, false, ""}, false, "delimiter"},
  };
  for (Case const& c : cases) {
    PageCheck check("d/", c.delimited);
    check.accept(c.first);
    std::string fault;
    try {
      check.accept(c.second);
    } catch (MalformedPage const& page) {
      fault = page.what();
    }
    EXPECT_THAT(fault, *c.fault == '\0' ? testing::Matcher<std::string>("") : HasSubstr(c.fault));
  }
  // A store that doesn't list in byte order is noticed; its listing goes on until nothing new comes.
  for (auto const& second : {ListPage{{"d/a"}, {}, true, "2"}, ListPage{{"d/d", "d/c"}, {}, true, "2"}}) {
    PageCheck check("d/", false);
    check.accept({{"d/b"}, {}, true, "1"});
    EXPECT_TRUE(check.isOrdered());
    check.accept(second);
    EXPECT_FALSE(check.isOrdered());
    EXPECT_THROW(check.accept({second.keys, {}, true, "3"}), MalformedPage);
  }
}

TEST(S3Redaction, SecretsAreRecognisedHoweverTheyAreWritten) {
  struct Case {
    std::vector<std::string> secrets;
    std::string text, expected;
  };
  Case const cases[] = {
      {{"hush+/", ""}, "a hush+/, hush%2B/ %68ush%2b%2F aHVzaCsv; hush%2", "a ***, *** *** ***; hush%2"},
      {userInformation("http://me:pa%24s@host"), "me:pa%24s me:pa$s pa$s pa%24s bWU6cGEkcw== m%65:pa%24s; me pa",
       "*** *** *** *** ***== ***; me pa"},
      {userInformation("me:pass@w@host"), "me:pass@w pass@w; host@", "*** ***; host@"},
      {userInformation("http://a@host"), "http://a@host; a", "http://***host; a"},
      {userInformation("http://host:99"), "http://host:99", "http://host:99"},
  };
  for (Case const& c : cases) {
    std::string text = c.text;
    redact(text, c.secrets);
    EXPECT_EQ(text, c.expected);
  }
}

vfs::Exception errorOf(long status, std::string body) {
  Configuration configuration;
  configuration.region = "eu-1";
  configuration.credentials = fixedCredentials("a test", {"key", "s3cret", "t0ken"});
  configuration.credentials->current();
  Response response;
  response.status = status;
  response.body = std::move(body);
  return exceptionFor({response, 1, {}}, configuration, vfs::IRIAccess::fromWrittenForm(u"s3://b/k", 2, 6));
}

TEST(S3ErrorMapping, CodesAndMessages) {
  struct Case {
    long status;
    std::string body;
    int code;
    std::string reason;
  };
  Case const cases[] = {
      {404, "<Error><Code>NoSuchBucket</Code><Message>not here</Message></Error>", 1,
       "HTTP 404 NoSuchBucket: not here"},
      {404, "<html><p>not here</html>", 3, "HTTP 404"},
      {400, "<Errors><Error><Code>InvalidToken</Code></Error></Errors>", 2, "HTTP 400 InvalidToken"},
      {400, "you sent s3cret and t0ken", 3, "HTTP 400: you sent *** and ***"},
      {412, " Bad\nURL \x1B[31m", 3, "HTTP 412: Bad URL \\x1B[31m"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(errorOf(c.status, c.body).getErrorCode(), c.code) << c.body;
    EXPECT_EQ(errorOf(c.status, c.body).reason(), c.reason);
  }
}

}  // namespace
}  // namespace foundation::storage::s3
