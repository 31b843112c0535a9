/*
 * Checks actions against their JSON form: which keys are written, which inputs the parser refuses,
 * and that equality compares parsed content, not text.
 */
#include <gtest/gtest.h>

#include "core/action.h"

using namespace vesko;

TEST(Action, RoundTripKeepsOnlyTheKeysThatAreSet) {
    Action a("play");
    a.card = "garra";
    a.target = 2;
    a.extra = Json{{"as", "colmillo"}};
    const Json j = a.to_json();
    EXPECT_EQ(j, Json::parse(R"({"type":"play","card":"garra","target":2,"extra":{"as":"colmillo"}})"));
    EXPECT_EQ(Action::from_json(j), a);
    EXPECT_EQ(Action::pass().to_json(), (Json{{"type", "pass"}}));
}

TEST(Action, ParsingRefusesWhatNoActionCanBe) {
    const char* bad[] = {
        R"([])",
        R"({"card":"garra"})",
        R"({"type":3})",
        R"({"type":"pass","foo":1})",
        R"({"type":"play","card":7})",
        R"({"type":"play","target":"1"})",
        R"({"type":"play","target":1.5})",
        R"({"type":"play","extra":[1]})",
        R"({"type":"choose","value":null})",
    };
    // An empty result is the refusal. The literals themselves must stay valid JSON, since
    // Json::parse throws on malformed text before from_json runs.
    for (const char* s : bad) EXPECT_FALSE(Action::from_json(Json::parse(s))) << s;
}

TEST(Action, WholeRealsBecomeIntegersAndKeyOrderIsIgnored) {
    const auto a = Action::from_json(Json::parse(R"({"target":1.0,"type":"play","card":"garra"})"));
    const auto b = Action::from_json(Json::parse(R"({"card":"garra","type":"play","target":1})"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    const auto c = Action::from_json(Json::parse(R"({"type":"choose","value":{"bid":2.0,"face":5}})"));
    ASSERT_TRUE(c);
    // The conversion reaches inside nested objects: bid is written 2.0, one level below value, and
    // must still come out as an integer.
    EXPECT_TRUE((*c->value)["bid"].is_number_integer());
    // An extra key makes another action.
    Action with_card = Action::pass();
    with_card.card = "garra";
    EXPECT_NE(with_card, Action::pass());
}
