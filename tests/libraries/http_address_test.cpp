// Which addresses are taken, and what of them appears in messages.
#include <gtest/gtest.h>

#include <stdexcept>

#include "libraries/http/shared/HttpAddress.h"

namespace wncom::http {
namespace {

std::string RefusalOf(const char* text) {
    try {
        ParseServiceAddress(text);
    } catch (const std::invalid_argument& refusal) {
        return refusal.what();
    }
    return "none";
}

TEST(HttpAddress, IsTakenApart) {
    const HttpAddress plain = ParseHttpAddress("HTTP://Press4.Example/a@b?c#d");
    EXPECT_EQ(plain.scheme, "http");
    EXPECT_EQ(plain.host, "press4.example");
    EXPECT_EQ(plain.port, 80u);
    EXPECT_EQ(plain.path, "/a@b?c#d");
    EXPECT_FALSE(plain.loopback);
    const HttpAddress full = ParseHttpAddress("https://[::1]:8443");
    EXPECT_EQ(full.host, "[::1]");
    EXPECT_EQ(full.port, 8443u);
    EXPECT_EQ(full.path, "/");
    EXPECT_TRUE(full.loopback);
    EXPECT_EQ(ParseHttpAddress("https://a?b").port, 443u);
}

TEST(HttpAddress, ServiceAddressLosesItsTrailingSlashes) {
    const ServiceAddress address = ParseServiceAddress("http://127.0.0.1:8080/service//");
    EXPECT_EQ(address.base, "http://127.0.0.1:8080/service");
    EXPECT_EQ(address.origin, "http://127.0.0.1:8080");
    EXPECT_TRUE(address.loopback);
}

TEST(HttpAddress, OnlyRealLoopbackAddressesAreLoopback) {
    for (const char* host : {"localhost", "[::1]", "127.0.0.1", "127.255.10.0"})
        EXPECT_TRUE(IsLoopback(host)) << host;
    for (const char* host :
         {"", "127.", "127.0.0.1.example", "127.evil.example", "127.0.0", "127.0.0.256", "127.0.0.01", "127.0.0.1.",
          "127.0.0.1.1", "128.0.0.1", "localhost.example", "1127.0.0.1"}) {
        EXPECT_FALSE(IsLoopback(host)) << host;
    }
}

TEST(HttpAddress, BrokenAddressIsRefusedWithItsReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "the address \"\" does not begin with http:// or https://"},
        {"ftp://127.0.0.1/", "the address \"ftp://127.0.0.1/\" does not begin with http:// or https://"},
        {"http://", "the address \"http://\" has no valid host name"},
        {"http://[::1", "the address \"http://[::1\" has no valid host name"},
        {"http://a%20b/", "the address \"http://a%20b/\" has no valid host name"},
        {"http://a b/", "the address \"http://a b/\" contains a space, a backslash or a control character"},
        {"http://a\r\nb/", "the address \"http://a  b/\" contains a space, a backslash or a control character"},
        {"http://a\\b/", "the address \"http://a\\b/\" contains a space, a backslash or a control character"},
        {"http://a:/", "the address \"http://a:/\" has an invalid port"},
        {"http://a:0/", "the address \"http://a:0/\" has an invalid port"},
        {"http://a:65536/", "the address \"http://a:65536/\" has an invalid port"},
        {"http://a:1:2/", "the address \"http://a:1:2/\" has an invalid port"},
        {"http://a/?b", "the address \"http://a/?b\" has a query or a fragment, which a service address cannot have"},
    };
    for (const auto& [text, reason] : cases) EXPECT_EQ(RefusalOf(text), reason);
}

TEST(HttpAddress, PasswordIsRefusedAndNeverShown) {
    for (const char* text : {"http://user:secret@press/", "https://secret@press", "http://a:secret@b:80/?c"}) {
        EXPECT_EQ(RefusalOf(text),
                  "the address contains a user name or a password, which would appear in logs: remove it");
    }
    for (const char* text : {"http:user:secret@press", "ftp://user:secret@press/", "http://user: secret@press/"}) {
        EXPECT_EQ(RefusalOf(text).find("secret"), std::string::npos) << text;
        EXPECT_NE(RefusalOf(text), "none") << text;
    }
}

}  // namespace
}  // namespace wncom::http
