// The routing call of a label: the manager its fourth line names, the home
// call of a guest or portable call, or the call; the country key it gives
// and the place in the chain, by country key, routing call and call.
#include "labrix/chain/route.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "support/harness.h"

namespace {

// Countries with a bureau and without (^), sorted by prefix.
cpx route_table[] = {{"3B8", "^3B8"}, {"3D2", "3D2"},    {"DA", "DL"}, {"DL", "DL"},   {"EA", "EA"},
                     {"EA8", "EA8"},  {"F", "F"},        {"K", "K"},   {"KH6", "KH6"}, {"OH", "OH"},
                     {"OH0", "OH0"},  {"VP2E", "^VP2E"}, {"W", "K"}};

class route_test : public chain_fixture {
 protected:
  prefix_table table{route_table};
};

struct routecase {
  const char* call;
  const char* q4;
  const char* route;  // the routing call
  const char* cty;    // its country key
  bool direct;
};

// In the order of the chain: country key, routing call, call.
const routecase cases[] = {
    {"3D2AB", "", "3D2AB", "3D2", false},
    // guests from Fiji (portable, two slashes) and Aland go to DL1A's bureau
    {"3D2/DL1A/P", "", "DL1A", "DL", false},
    {"OH0/DL1A", "", "DL1A", "DL", false},
    // every label bound for DL1ABC, ordered by the worked call
    {"/DL1ABC", "", "DL1ABC", "DL", false},                  // a slash at the front
    {"3B8CF", "via DL1ABC", "DL1ABC", "DL", false},          // a manager
    {"3D2XY", "  via EA8/DL1ABC  ", "DL1ABC", "DL", false},  // a manager's home call
    {"DL1ABC", "", "DL1ABC", "DL", false},
    {"DL1ABC/", "", "DL1ABC", "DL", false},  // a slash at the end
    {"DL1ABC//P", "", "DL1ABC", "DL", false},
    {"DL1ABC/EA8", "", "DL1ABC", "DL", false},
    {"DL1ABC/P", "", "DL1ABC", "DL", false},
    {"EA8/DL1ABC", "", "DL1ABC", "DL", false},
    {"5R8AB", "  VIA   dl2xyz ", "DL2XYZ", "DL", false},    // any case, blanks between
    {"DL5QQ", "PSE QSL via DL1ABC", "DL5QQ", "DL", false},  // "via" not first: a comment
    {"3B8CF", "via EA5XYZ", "EA5XYZ", "EA", false},
    {"EA5XYZ", "", "EA5XYZ", "EA", false},
    {"EA8ABC", "", "EA8ABC", "EA8", false},
    // the prefix is the shorter side, either way round
    {"K1ABC/VP2E", "", "K1ABC", "K", false},
    {"VP2E/K1ABC", "", "K1ABC", "K", false},
    {"W1ABC/4", "", "W1ABC", "K", false},
    {"W1ABC/KH6", "", "W1ABC", "K", false},
    {"W1ABC/MM", "", "W1ABC", "K", false},
    {"W1ABC/QRP", "", "W1ABC", "K", false},
    {"KH6ABC", "", "KH6ABC", "KH6", false},
    {"OH0Z", "", "OH0Z", "OH0", false},
    {"3B8CF", "via BUREAU", "3B8CF", "^3B8", false},  // a route word is no call
    {"3B8DX", "", "3B8DX", "^3B8", false},
    {"3B8XX", "via 1234", "3B8XX", "^3B8", false},  // nor are digits alone
    {"3B8YY", "via DL1ABC DL2XYZ", "3B8YY", "^3B8", false},
    {"VP2EE", "", "VP2EE", "^VP2E", false},
    // no bureau: direct only, or no home call to be found
    {"/P", "", "/P", "^^^", false},
    {"3B8CF", " via DL1ABC Direct ", "DL1ABC", "^^^", true},
    {"K1ABC", "direct", "K1ABC", "^^^", true},
    {"W1AW/VP2E", "", "W1AW/VP2E", "^^^", false},  // two sides alike: which is home?
};

// Fills a record as the entry form does and gives it its country key.
qsl* routed(const routecase& c) { return storecall(c.call, "", "", "", c.q4); }

}  // namespace

TEST_F(route_test, routing_call_country_key_and_place) {
  for (const routecase& c : cases) {
    char call[12] = {}, q4[36] = {};
    std::strcpy(call, c.call);
    std::strcpy(q4, c.q4);
    routing rt = routeof(call, q4);
    EXPECT_STREQ(rt.call, c.route) << c.call << " " << c.q4;
    EXPECT_EQ(rt.direct, c.direct) << c.call << " " << c.q4;
  }
  for (std::size_t i = std::size(cases); i-- > 0;) routed(cases[i]);
  std::vector<std::string> want, got;
  for (const routecase& c : cases) want.push_back(std::string(c.call) + "|" + c.q4 + "|" + c.cty);
  for (const qsl* r = head->next; r != tail; r = r->next)
    if (r != sep) got.push_back(std::string(r->call) + "|" + r->q4 + "|" + r->cty);
  EXPECT_EQ(got, want);
}

TEST(iscall, counts_letters_and_digits_with_one_slash_at_most) {
  for (const char* yes : {"DL1ABC", "3B8CF", "EA8/DL1ABC", "DL1ABC/P", "K1A", "4U1ITU", "dl1abc", "ABCDEFGHIJ1"})
    EXPECT_TRUE(iscall(yes, std::strlen(yes))) << yes;
  for (const char* no : {"", "BURO", "1234", "DL1ABC/", "/DL1ABC", "A/B/1", "DL1-ABC", "DL1 ABC", "ABCDEFGHIJ12"})
    EXPECT_FALSE(iscall(no, std::strlen(no))) << no;
}
