/*
 * Runs isRateLimitAnswer over a table of host answers: a refusal is a JSON object whose own
 * top-level member message, once its escapes are decoded, equals the limit text exactly, so one
 * trailing space or a nested object makes it false.
 */
#include "monitor/delivery/rate_limit.h"

#include <gtest/gtest.h>

namespace corvalin::monitor {
namespace {

TEST(RateLimitAnswer, OnlyTheMemberMessageOfAJsonAnswerCounts) {
  const struct {
    const char* answer;
    bool limited;
  } cases[] = {
      {"{\"code\":22,\"message\":\"接口调用超过频率限制\"}", true},
      {"{ \"message\" : \"接口调用超过频率限制\", \"code\": 22 }", true},
      {"{\"message\":\"\\u63a5\\u53e3\\u8c03\\u7528\\u8d85\\u8fc7\\u9891\\u7387\\u9650\\u5236\"}", true},
      {"{\"code\":0,\"message\":\"ok\",\"id\":\"x\"}", false},
      {"接口调用超过频率限制", false},  // not JSON
      {"{\"data\":{\"message\":\"接口调用超过频率限制\"}}", false},
      {"{\"message\":\"接口调用超过频率限制 \"}", false},
      {"{\"msg\":\"接口调用超过频率限制\"}", false},
      {"{\"message\":\"\\u4f60\\u597d\"}", false},
      {"", false},
  };
  // The answer is printed on a failure, since the cases share this one expectation.
  for (const auto& c : cases) EXPECT_EQ(isRateLimitAnswer(c.answer), c.limited) << c.answer;
}

}  // namespace
}  // namespace corvalin::monitor
