#include "foundation/storage/s3/configuration.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace foundation::storage::s3 {
namespace {

using Texts = std::map<std::string, std::string>;

Configuration configurationOf(Texts variables, Texts const& files, vfs::ObjectStoreSettings const& settings = {}) {
  variables.emplace("AWS_EC2_METADATA_DISABLED", "true");
  auto const in = [](Texts const& texts) {
    return [&](std::string const& name) { return texts.contains(name) ? std::optional(texts.at(name)) : std::nullopt; };
  };
  return makeConfiguration([&](char const* name) { return in(variables)(name).value_or(""); }, in(files), settings);
}

// "key|secret|token @region endpoint ca attempts", or "unsigned" for no credentials, so that a case fits on one line.
std::string summary(Configuration const& c) {
  std::string text = "unsigned";
  if (auto const keys = c.credentials ? c.credentials->current() : nullptr)
    text = keys->accessKey + '|' + keys->secret + '|' + keys->sessionToken;
  return text + " @" + c.region + ' ' + c.endpoint + ' ' + c.connection.caBundle + ' ' +
         std::to_string(c.maximumAttempts);
}

constexpr char credentialsFile[] =
    "# comment\n[default]\naws_access_key_id = fk\naws_secret_access_key=a+b/c= #;\n"
    "[other]\r\nAWS_ACCESS_KEY_ID=ok\r\naws_secret_access_key =os\r\naws_session_token=ot\r\n"
    "[half]\naws_access_key_id=hk\n";
constexpr char configFile[] =
    "[default]\nregion = eu-1\nendpoint_url = http://file:1/\ns3 =\n  region = wrong\n"
    "[profile other]\nregion=eu-2\nca_bundle=/ca\nmax_attempts=3\nservices = far\ncli_read_timeout=0\n"
    "cli_connect_timeout = 7\ns3 =\n addressing_style = virtual\n"
    "[ profile   \"two words\" ]\naws_access_key_id=ck\naws_secret_access_key=cs\n"
    "[services far]\nec2 =\n  endpoint_url = http://wrong\ns3 =\n  endpoint_url = https://far/base\n";

TEST(S3Configuration, EachSettingComesFromItsFirstSource) {
  Texts const files{
      {"/h/.aws/credentials", credentialsFile}, {"/h/.aws/config", configFile}, {"/h/mine", "[default]\nregion=mine"}};
  std::pair<Texts, std::string> const cases[] = {
      {{{"HOME", "/h"}}, "fk|a+b/c= #;| @eu-1 http://file:1  0"},
      {{{"HOME", "/h"}, {"AWS_PROFILE", "two words"}}, "ck|cs| @us-east-1   0"},
      // Credentials come from one source: the file's token isn't combined with the environment's key.
      {{{"HOME", "/h"}, {"AWS_PROFILE", "other"}, {"AWS_ACCESS_KEY_ID", "ek"}, {"AWS_SECRET_ACCESS_KEY", "e s"}},
       "ek|e s| @eu-2 https://far/base /ca 3"},
      {{{"HOME", "/h"}, {"AWS_DEFAULT_REGION", "d"}, {"AWS_ENDPOINT_URL", "HTTP://all//"}, {"AWS_CA_BUNDLE", "/e"}},
       "fk|a+b/c= #;| @d http://all /e 0"},
      {{{"AWS_REGION", "r"},
        {"AWS_DEFAULT_REGION", "d"},
        {"AWS_ENDPOINT_URL_S3", "http://s3:9"},
        {"AWS_ENDPOINT_URL", "http://all"}},
       "unsigned @r http://s3:9  0"},
      {{{"HOME", "/h"},
        {"AWS_CONFIG_FILE", "~/mine"},
        {"AWS_SHARED_CREDENTIALS_FILE", "/none"},
        {"AWS_MAX_ATTEMPTS", "1"}},
       "unsigned @mine   1"},
  };
  for (auto const& [variables, expected] : cases) EXPECT_EQ(summary(configurationOf(variables, files)), expected);
}

TEST(S3Configuration, TheHostsSettingsComeFirst) {
  Texts const files{{"/h/.aws/credentials", credentialsFile}, {"/h/.aws/config", configFile}};
  Texts const variables{{"HOME", "/h"},      {"AWS_ACCESS_KEY_ID", "ek"},          {"AWS_SECRET_ACCESS_KEY", "es"},
                        {"AWS_REGION", "r"}, {"AWS_ENDPOINT_URL_S3", "http://s3"}, {"AWS_PROFILE", "half"}};
  EXPECT_EQ(summary(configurationOf(variables, files, {"http://set", "set", "other", false, false})),
            "ok|os|ot @set http://set /ca 3");
  EXPECT_EQ(summary(configurationOf(variables, files, {"", "", "", true, false})), "unsigned @r http://s3  0");
}

TEST(S3Configuration, AddressingAndTimeouts) {
  Texts const files{{"/h/.aws/config", configFile}};
  Texts variables{{"HOME", "/h"}, {"AWS_PROFILE", "other"}, {"AWS_CLI_CONNECT_TIMEOUT", "8"}, {"http_proxy", "p"}};
  Configuration const found = configurationOf(variables, files);
  EXPECT_EQ(std::tuple(found.addressing, found.connection.connectTimeout, found.connection.readTimeout),
            std::tuple(Addressing::virtualHost, 8u, 0u));
  EXPECT_EQ(found.proxies, std::vector<std::string>{"p"});
  variables["AWS_S3_ADDRESSING_STYLE"] = "path";
  EXPECT_EQ(configurationOf(variables, files).addressing, Addressing::path);
}

TEST(S3Configuration, ErrorsContainNoSecret) {
  Texts const files{{"/h/.aws/credentials", credentialsFile}};
  Texts const cases[] = {
      {{"AWS_SECRET_ACCESS_KEY", "hush"}},
      {{"HOME", "/h"}, {"AWS_PROFILE", "half"}},
      {{"AWS_ENDPOINT_URL", "store.example"}},
      {{"AWS_ENDPOINT_URL", "http://user:hush@store"}},
      {{"AWS_ENDPOINT_URL", {"http://store\0hush", 17}}},
      {{"AWS_ENDPOINT_URL", "http://:hush@store"}},
      {{"AWS_ENDPOINT_URL", "http://store/?key=hush"}},
      {{"AWS_ENDPOINT_URL", "http://store/#hush"}},
      {{"AWS_ENDPOINT_URL", "http://store:99999"}},
      {{"AWS_ENDPOINT_URL", "ftp://store"}},
      {{"AWS_MAX_ATTEMPTS", "5x"}},
      {{"AWS_CLI_READ_TIMEOUT", "-1"}},
      {{"AWS_CLI_CONNECT_TIMEOUT", "99999999"}},
      {{"AWS_S3_ADDRESSING_STYLE", "hush"}},
      {{"AWS_NO_SIGN_REQUEST", "hush"}},
      {{"AWS_REQUEST_PAYER", "hush"}},
      {{"AWS_REGION", "evil.com/"}},
  };
  for (Texts const& variables : cases) {
    try {
      ADD_FAILURE() << variables.rbegin()->second << " was accepted: " << summary(configurationOf(variables, files));
    } catch (ConfigurationError const& error) {
      EXPECT_EQ(std::string(error.what()).find("hush"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace foundation::storage::s3
