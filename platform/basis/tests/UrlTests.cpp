#include "basis/url/PercentEncoding.h"
#include "basis/url/Url.h"
#include "basis/url/UrlComponents.h"

#include <QDir>

#include <gtest/gtest.h>

using basis::Url;
using basis::UrlCharacterSet;
using basis::UrlComponents;
using basis::UrlQueryItem;

namespace {

std::optional<QString> none() {
  return std::nullopt;
}
std::optional<QString> some(const char* text) {
  return QString::fromUtf8(text);
}

Url url(const char* text) {
  auto parsed = Url::fromString(QString::fromUtf8(text));
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(*Url::fromString(QStringLiteral("invalid:")));
}

} // namespace

TEST(Url, ParsesComponentsStrictly) {
  struct Row {
    const char* text;
    const char* proves;
    std::optional<QString> scheme, host;
    std::optional<int> port;
    std::optional<QString> user, password;
    const char* path;
    std::optional<QString> query, fragment;
  };
  const Row rows[] = {
      {"https://us%40er:pa%20ss@example.com:8080/a/b%20c/?x=1&y#frag",
       "every component; path decoded, trailing / dropped", some("https"), some("example.com"),
       8080, some("us@er"), some("pa ss"), "/a/b c", some("x=1&y"), some("frag")},
      {"http://example.com",
       "no path at all",
       some("http"),
       some("example.com"),
       {},
       none(),
       none(),
       "",
       none(),
       none()},
      {"http://h:/p?",
       "empty port is no port; empty query is a query",
       some("http"),
       some("h"),
       {},
       none(),
       none(),
       "/p",
       some(""),
       none()},
      {"http://[::1]:80/x", "IPv6 host without brackets", some("http"), some("::1"), 80, none(),
       none(), "/x", none(), none()},
      {"mailto:someone@example.com",
       "no authority: the rest is the path",
       some("mailto"),
       none(),
       {},
       none(),
       none(),
       "someone@example.com",
       none(),
       none()},
      {"file:///tmp/a%20b.txt",
       "empty host reads as none",
       some("file"),
       none(),
       {},
       none(),
       none(),
       "/tmp/a b.txt",
       none(),
       none()},
      {"h/p?q=1",
       "relative reference (a URL with its scheme dropped)",
       none(),
       none(),
       {},
       none(),
       none(),
       "h/p",
       some("q=1"),
       none()},
      {"//g/x",
       "network-path reference",
       none(),
       some("g"),
       {},
       none(),
       none(),
       "/x",
       none(),
       none()},
      {"HTTP://Example.COM/",
       "scheme and host keep their case",
       some("HTTP"),
       some("Example.COM"),
       {},
       none(),
       none(),
       "/",
       none(),
       none()},
      {"?q#f",
       "query and fragment only",
       none(),
       none(),
       {},
       none(),
       none(),
       "",
       some("q"),
       some("f")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    const auto parsed = Url::fromString(QString::fromUtf8(row.text));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme(), row.scheme);
    EXPECT_EQ(parsed->host(), row.host);
    EXPECT_EQ(parsed->port(), row.port);
    EXPECT_EQ(parsed->user(), row.user);
    EXPECT_EQ(parsed->password(), row.password);
    EXPECT_EQ(parsed->path(), QString::fromUtf8(row.path));
    EXPECT_EQ(parsed->query(), row.query);
    EXPECT_EQ(parsed->fragment(), row.fragment);
    EXPECT_EQ(parsed->absoluteString(), QString::fromUtf8(row.text)) << "parsing loses nothing";
  }
}

TEST(Url, RejectsInvalidText) {
  const char* rows[] = {
      "",                      // the empty text is no URL
      "http://exa mple.com/",  // space in the host
      "http://h/a b",          // space in the path
      "http://h/\xc3\xa4",     // non-ASCII letter unencoded
      "http://h/%ZZ",          // broken escape
      "http://h/%4",           // truncated escape
      "http://h/a#b#c",        // a second "#"
      "http://h:port/",        // port that is no number
      "http://h:99999999999/", // port out of range
      "http://h/[x]",          // brackets outside a host
      "http://h/a|b",          // character RFC 3986 never allows
      "1a:b",                  // no scheme, ":" in the first segment
      "http://[::1/",          // unclosed IP literal
      "http://us er@h/",       // space in user
  };
  for (const char* text : rows) EXPECT_FALSE(Url::fromString(QString::fromUtf8(text))) << text;
}

TEST(Url, ResolvesAgainstBaseAsRfc3986) {
  const Url base = url("http://a/b/c/d;p?q");
  const std::pair<const char*, const char*> rows[] = {
      {"g:h", "g:h"}, // a scheme makes it absolute
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"}, // network-path reference takes the base's scheme only
      {"//g/x?y", "http://g/x?y"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../../../g", "http://a/g"}, // cannot climb above the root
      {"/./g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
  };
  for (const auto& [reference, expected] : rows) {
    const auto resolved = Url::fromString(QString::fromUtf8(reference), base);
    ASSERT_TRUE(resolved) << reference;
    EXPECT_EQ(resolved->absoluteString(), QString::fromUtf8(expected)) << reference;
    EXPECT_EQ(resolved->relativeString(), QString::fromUtf8(reference));
  }
  const Url relative = *Url::fromString(QStringLiteral("g"), base);
  EXPECT_EQ(relative.baseUrl(), base);
  EXPECT_EQ(relative.host(), some("a"));
  EXPECT_FALSE(Url::fromString(QStringLiteral("g:h"), base)->baseUrl())
      << "an absolute reference drops its base";
  EXPECT_EQ(url("http://h").absoluteString(),
            Url::fromString(QStringLiteral("http://h"), base)->absoluteString());
  EXPECT_EQ(Url::fromString(QStringLiteral("x"), url("http://h"))->absoluteString(),
            QStringLiteral("http://h/x"))
      << "a base without a path merges under /";
}

TEST(Url, PathComponentsAndOperations) {
  struct Row {
    const char* text;
    QStringList components;
    const char* last;
    const char* extension;
    bool directory;
  };
  const Row rows[] = {
      {"http://h/a/b%20c.tar.gz", {"/", "a", "b c.tar.gz"}, "b c.tar.gz", "gz", false},
      {"http://h/a/b/", {"/", "a", "b"}, "b", "", true},
      {"http://h/", {"/"}, "/", "", true},
      {"http://h", {}, "", "", false},
      {"file:///home/u/.profile", {"/", "home", "u", ".profile"}, ".profile", "", false},
      {"a/b.txt", {"a", "b.txt"}, "b.txt", "txt", false},
      {"http://h/a%2Fb", {"/", "a/b"}, "a/b", "", false},
      {"http://h/a.b%2Fc", {"/", "a.b/c"}, "a.b/c", "", false},
      {"http://h/a%2Fb.c", {"/", "a/b.c"}, "a/b.c", "c", false},
      {"file:///tmp/x.", {"/", "tmp", "x."}, "x.", "", false},
  };
  for (const Row& row : rows) {
    const Url u = url(row.text);
    EXPECT_EQ(u.pathComponents(), row.components) << row.text;
    EXPECT_EQ(u.lastPathComponent(), QString::fromUtf8(row.last)) << row.text;
    EXPECT_EQ(u.pathExtension(), QString::fromUtf8(row.extension)) << row.text;
    EXPECT_EQ(u.hasDirectoryPath(), row.directory) << row.text;
  }

  using Op = Url (*)(const Url&);
  struct OpRow {
    const char* text;
    Op op;
    const char* expected;
    const char* proves;
  };
  const OpRow ops[] = {
      {"http://h/a", [](const Url& u) { return u.appendingPathComponent(QStringLiteral("b c")); },
       "http://h/a/b%20c", "encoded, one /"},
      {"http://h/a/", [](const Url& u) { return u.appendingPathComponent(QStringLiteral("b")); },
       "http://h/a/b", "no double /"},
      {"http://h", [](const Url& u) { return u.appendingPathComponent(QStringLiteral("b")); },
       "http://h/b", "empty path gets /"},
      {"http://h/a",
       [](const Url& u) { return u.appendingPathComponent(QStringLiteral("d"), true); },
       "http://h/a/d/", "directory"},
      {"http://h/a", [](const Url& u) { return u.appendingPathComponent(QStringLiteral("x;y")); },
       "http://h/a/x%3By", "; escaped"},
      {"http://h/a/b", [](const Url& u) { return u.deletingLastPathComponent(); }, "http://h/a/",
       "drops last"},
      {"http://h/a/b/?q", [](const Url& u) { return u.deletingLastPathComponent(); },
       "http://h/a/?q", "trailing / and query"},
      {"http://h/a", [](const Url& u) { return u.deletingLastPathComponent(); }, "http://h/",
       "down to the root"},
      {"http://h/", [](const Url& u) { return u.deletingLastPathComponent(); }, "http://h/",
       "root stays"},
      {"http://h/a.b/c.txt", [](const Url& u) { return u.deletingPathExtension(); },
       "http://h/a.b/c", "only the last component"},
      {"http://h/c.txt/", [](const Url& u) { return u.deletingPathExtension(); }, "http://h/c/",
       "keeps trailing /"},
      {"http://h/.profile", [](const Url& u) { return u.deletingPathExtension(); },
       "http://h/.profile", "leading dot is no extension"},
      {"file:///tmp/x.", [](const Url& u) { return u.deletingPathExtension(); }, "file:///tmp/x.",
       "a trailing dot is no extension"},
      {"http://h/a.b%2Fc", [](const Url& u) { return u.deletingPathExtension(); },
       "http://h/a.b%2Fc", "an extension never holds a /"},
      {"http://h/a%2Fb.c", [](const Url& u) { return u.deletingPathExtension(); }, "http://h/a%2Fb",
       "an encoded / before the extension stays"},
      {"http://h/c",
       [](const Url& u) { return u.appendingPathExtension(QStringLiteral("tar gz")); },
       "http://h/c.tar%20gz", "extension encoded"},
      {"http://h/", [](const Url& u) { return u.appendingPathExtension(QStringLiteral("txt")); },
       "http://h/", "nothing to extend"},
      {"http://h/a/./b/../c", [](const Url& u) { return u.standardized(); }, "http://h/a/c",
       "dot segments removed"},
      {"a/../../b", [](const Url& u) { return u.standardized(); }, "../b",
       "relative keeps what it cannot climb"},
  };
  for (const OpRow& row : ops)
    EXPECT_EQ(row.op(url(row.text)).absoluteString(), QString::fromUtf8(row.expected))
        << row.proves;

  const Url base = url("http://h/dir/");
  const Url appended =
      Url::fromString(QStringLiteral("sub"), base)->appendingPathComponent(QStringLiteral("f"));
  EXPECT_EQ(appended.relativeString(), QStringLiteral("sub/f")) << "operations keep the base";
  EXPECT_EQ(appended.absoluteString(), QStringLiteral("http://h/dir/sub/f"));
  EXPECT_EQ(
      Url::fromString(QStringLiteral("a"), base)->deletingLastPathComponent().absoluteString(),
      QStringLiteral("http://h/dir/"));
}

TEST(Url, FileUrls) {
  const Url file = Url::fromFilePath(QStringLiteral("/tmp/a b#1.txt"), false);
  EXPECT_EQ(file.absoluteString(), QStringLiteral("file:///tmp/a%20b%231.txt"));
  EXPECT_TRUE(file.isFileUrl());
  EXPECT_EQ(file.filePath(), QStringLiteral("/tmp/a b#1.txt"));
  EXPECT_EQ(file.pathExtension(), QStringLiteral("txt"));

  const QString dir = QDir::tempPath();
  const Url folder = Url::fromFilePath(dir);
  EXPECT_TRUE(folder.hasDirectoryPath()) << "an existing folder gets a trailing /";
  EXPECT_EQ(folder.filePath(), dir);
  EXPECT_EQ(Url::fromFilePath(QStringLiteral("rel/x"), false).filePath(),
            QDir::current().absoluteFilePath(QStringLiteral("rel/x")));
  EXPECT_EQ(Url::fromFilePath(QString::fromUtf8("/\xc3\xa9"), false).absoluteString(),
            QStringLiteral("file:///%C3%A9"));
  EXPECT_FALSE(url("https://h/x").isFileUrl());
  EXPECT_TRUE(url("FILE:///x").isFileUrl());
}

TEST(UrlComponents, QueryItemsKeepAbsentAndEmptyValuesApart) {
  const auto components =
      UrlComponents::fromString(QStringLiteral("http://h/p?a=1&b=&c&d=x%20y+z&a=2&e=f=g"));
  ASSERT_TRUE(components);
  const QList<UrlQueryItem> expected = {{"a", QStringLiteral("1")}, {"b", QString()},
                                        {"c", std::nullopt},        {"d", QStringLiteral("x y+z")},
                                        {"a", QStringLiteral("2")}, {"e", QStringLiteral("f=g")}};
  EXPECT_EQ(components->queryItems(), expected);
  EXPECT_EQ(components->queryItems()->at(1).value, some("")) << "empty value is a value";
  EXPECT_FALSE(UrlComponents::fromString(QStringLiteral("http://h/p"))->queryItems())
      << "no query: none";
  EXPECT_EQ(UrlComponents::fromString(QStringLiteral("http://h/p?"))->queryItems(),
            QList<UrlQueryItem>{})
      << "empty query";

  UrlComponents built = *UrlComponents::fromString(QStringLiteral("http://h/p?x=1"));
  auto items = *built.queryItems();
  items.append({QStringLiteral("q"), QStringLiteral("a b&c=d+e")});
  items.append({QStringLiteral("flag"), std::nullopt});
  items.append({QStringLiteral("empty"), QString()});
  built.setQueryItems(items);
  EXPECT_EQ(built.percentEncodedQuery(), some("x=1&q=a%20b%26c=d%2Be&flag&empty="));
  EXPECT_EQ(built.queryItems(), items) << "items read back as given";
}

TEST(UrlComponents, BuildsAndRefusesInconsistentUrls) {
  UrlComponents c;
  EXPECT_TRUE(c.setScheme(QStringLiteral("https")));
  c.setHost(QStringLiteral("graph.example.com"));
  c.setPath(QStringLiteral("/beta/users/a b@x;y/contactFolders"));
  c.setQueryItems(
      QList<UrlQueryItem>{{QStringLiteral("$expand"), QStringLiteral("children($top=1)")}});
  c.setFragment(QStringLiteral("f g"));
  EXPECT_EQ(c.string(), some("https://graph.example.com/beta/users/a%20b@x%3By/"
                             "contactFolders?$expand=children($top=1)#f%20g"));
  ASSERT_TRUE(c.url());
  EXPECT_EQ(c.url()->path(), QStringLiteral("/beta/users/a b@x;y/contactFolders"));
  EXPECT_EQ(c.path(), QStringLiteral("/beta/users/a b@x;y/contactFolders"));

  c.setHost(QStringLiteral("::1"));
  EXPECT_EQ(c.percentEncodedHost(), some("[::1]"));
  EXPECT_EQ(c.host(), some("::1"));
  EXPECT_TRUE(c.setPort(8443));
  c.setUser(QStringLiteral("me@x"));
  c.setPassword(QStringLiteral("p:w"));
  EXPECT_EQ(c.url()->absoluteString().section(QLatin1Char('/'), 0, 3),
            QStringLiteral("https://me%40x:p%3Aw@[::1]:8443/beta"));
  EXPECT_EQ(c.url()->password(), some("p:w"));

  // Components that form no URL.
  UrlComponents hostRelativePath;
  hostRelativePath.setHost(QStringLiteral("h"));
  hostRelativePath.setPath(QStringLiteral("relative"));
  EXPECT_FALSE(hostRelativePath.url()) << "host with a path that does not start with /";
  UrlComponents doubleSlash;
  doubleSlash.setPath(QStringLiteral("//x"));
  EXPECT_FALSE(doubleSlash.url()) << "// without a host would read as a host";
  UrlComponents colon;
  colon.setPath(QStringLiteral("a:b"));
  EXPECT_FALSE(colon.url()) << "would read as a scheme";
  EXPECT_FALSE(UrlComponents().url()) << "nothing at all";

  // A user, password or port without a host still forms an authority, with an empty host.
  UrlComponents noHost;
  ASSERT_TRUE(noHost.setScheme(QStringLiteral("http")));
  noHost.setUser(QStringLiteral("u"));
  EXPECT_EQ(noHost.string(), some("http://u@"));
  noHost.setPassword(QStringLiteral("p"));
  ASSERT_TRUE(noHost.setPort(8080));
  noHost.setPath(QStringLiteral("/x"));
  EXPECT_EQ(noHost.string(), some("http://u:p@:8080/x"));
  noHost.setPath(QStringLiteral("x"));
  EXPECT_FALSE(noHost.string()) << "an authority needs a path starting with /";
  UrlComponents portOnly;
  ASSERT_TRUE(portOnly.setPort(1));
  EXPECT_EQ(portOnly.string(), some("//:1"));

  // Encoded setters refuse text the component may not hold.
  UrlComponents s;
  EXPECT_FALSE(s.setScheme(QStringLiteral("1http")));
  EXPECT_FALSE(s.setPercentEncodedPath(QStringLiteral("a b")));
  EXPECT_FALSE(s.setPercentEncodedQuery(QStringLiteral("a=%G1")));
  EXPECT_FALSE(s.setPercentEncodedHost(QStringLiteral("h/x")));
  EXPECT_TRUE(s.setPercentEncodedPath(QStringLiteral("/a%20b")));
  EXPECT_EQ(s.path(), QStringLiteral("/a b"));
  EXPECT_FALSE(s.setPort(-1));

  // From a URL, with and without resolving.
  const Url relative = *Url::fromString(QStringLiteral("x?y=1"), url("http://h/d/"));
  EXPECT_EQ(UrlComponents::fromUrl(relative, false).string(), some("x?y=1"));
  EXPECT_EQ(UrlComponents::fromUrl(relative, true).string(), some("http://h/d/x?y=1"));
  EXPECT_FALSE(UrlComponents::fromString(QStringLiteral("http://h/ x")));
  EXPECT_EQ(UrlComponents::fromString(QString())->string(), some(""))
      << "the empty reference parses";
}

TEST(UrlComponents, PercentEncodingSets) {
  struct Row {
    const char* text;
    const UrlCharacterSet& set;
    const char* expected;
  };
  const Row rows[] = {
      {"a b/c", UrlCharacterSet::urlHostAllowed(), "a%20b%2Fc"},
      {"[::1]:8", UrlCharacterSet::urlHostAllowed(), "[::1]:8"},
      {"a b&c=d?/", UrlCharacterSet::urlQueryAllowed(), "a%20b&c=d?/"},
      {"a;b/c@d", UrlCharacterSet::urlPathAllowed(), "a%3Bb/c@d"},
      {"u:s@r", UrlCharacterSet::urlUserAllowed(), "u%3As%40r"},
      {"p:w", UrlCharacterSet::urlPasswordAllowed(), "p%3Aw"},
      {"#x?y", UrlCharacterSet::urlFragmentAllowed(), "%23x?y"},
      {"\xc3\xa9-1 \xe2\x82\xac", UrlCharacterSet::alphanumerics(), "\xc3\xa9%2D1%20%E2%82%AC"},
      {"\xf0\x9f\x91\x8d%", UrlCharacterSet::urlQueryAllowed(), "%F0%9F%91%8D%25"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(basis::percentEncoded(QString::fromUtf8(row.text), row.set), some(row.expected))
        << row.text;
    EXPECT_EQ(basis::percentDecoded(QString::fromUtf8(row.expected)), some(row.text))
        << row.expected;
  }
  EXPECT_FALSE(basis::percentEncoded(QString(QChar(0xd800)), UrlCharacterSet::urlQueryAllowed()))
      << "lone surrogate";
  for (const char* broken : {"a%ZZ", "%", "%4", "%FF", "%C3"})
    EXPECT_FALSE(basis::percentDecoded(QString::fromUtf8(broken))) << broken;
}
