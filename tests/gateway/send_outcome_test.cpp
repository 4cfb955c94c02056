// The send's answer read as the script reader reads it: for every answer of the table, and for
// random edits of the rate-limit answer, isRateLimitAnswer equals loading the answer into a
// ScriptJson and reading its "message" as text. The readers: the plugin's own (Duktape with its
// JSON natively, the script control under Wine) and Duktape wherever it is built.
#include "gateway/send_outcome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "script/script_json.h"

namespace corvalin::gateway {
namespace {

struct Reader {
  const char* name;
  std::unique_ptr<script::ScriptComponent> (*make)();
};

const Reader kReaders[] = {
    {"the platform's reader", &script::platformScriptComponent},
    {"Duktape", &script::duktapeScriptComponent},
};

bool scriptReaderSaysRateLimit(const Reader& reader, const std::string& answer) {
  script::ScriptJson json(reader.make());
  json.load(answer);
  return json.getText("message") == kRateLimitMessage;
}

const std::string kLimit = kRateLimitMessage;
const std::string kAnswer = "{\"code\":22,\"message\":\"" + kLimit + "\"}";

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Case {
  const char* name;
  std::string answer;
  bool limited;
};

std::vector<Case> answerCases() {
  return {
      {"the host's refusal", kAnswer, true},
      {"spaced and broken lines", " \t\r\n{ \"message\" : \"" + kLimit + "\" ,\r\n \"code\" : 22 }\r\n", true},
      {"the text in escapes",
       "{\"message\":\"\\u63a5\\u53e3\\u8c03\\u7528\\u8d85\\u8fc7\\u9891\\u7387\\u9650\\u5236\"}", true},
      {"the key in escapes", "{\"mess\\u0061ge\":\"" + kLimit + "\"}", true},
      {"an array of the text", "{\"message\":[\"" + kLimit + "\"]}", true},
      {"an array of an array of the text", "{\"message\":[[\"" + kLimit + "\"]]}", true},
      {"an array of the text and more", "{\"message\":[\"" + kLimit + "\",\"\"]}", false},
      {"the last of two members counts", "{\"message\":\"ok\",\"message\":\"" + kLimit + "\"}", true},
      {"the last of two members counts, the other way", "{\"message\":\"" + kLimit + "\",\"message\":\"ok\"}", false},
      {"every kind of value beside it",
       "{\"message\":\"" + kLimit + "\",\"n\":-0.5e+3,\"z\":0,\"t\":true,\"f\":false,\"u\":null,\"a\":[1,{}],\"o\":{}}",
       true},
      {"escapes beside it", "{\"message\":\"" + kLimit + "\",\"s\":\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"}", true},
      {"a delivery", "{\"code\":0,\"message\":\"ok\",\"id\":\"x\"}", false},
      {"the text as the whole answer", kLimit, false},
      {"the text as a JSON string", "\"" + kLimit + "\"", false},
      {"the text in a top-level array", "[\"" + kLimit + "\"]", false},
      {"the text one level down", "{\"data\":{\"message\":\"" + kLimit + "\"}}", false},
      {"the text mentioned elsewhere", "{\"message\":\"ok\",\"note\":\"" + kLimit + "\"}", false},
      {"the text and a space", "{\"message\":\"" + kLimit + " \"}", false},
      {"the text and a NUL", "{\"message\":\"" + kLimit + "\\u0000\"}", false},
      {"the text and the backslash placeholder", "{\"message\":\"" + kLimit + "\\u2400\"}", false},
      {"a key with a space", "{\"message \":\"" + kLimit + "\"}", false},
      {"another key", "{\"msg\":\"" + kLimit + "\"}", false},
      {"an object with a text member", "{\"message\":{\"toString\":\"" + kLimit + "\"}}", false},
      {"null", "{\"message\":null}", false},
      {"a number", "{\"message\":22}", false},
      {"the prototype's member", "{\"__proto__\":{\"message\":\"" + kLimit + "\"}}", false},
      {"text after the object", kAnswer + " x", false},
      {"a second object", kAnswer + "{}", false},
      {"single quotes", "{'message':'" + kLimit + "'}", false},
      {"an unquoted key", "{message:\"" + kLimit + "\"}", false},
      {"a trailing comma", "{\"message\":\"" + kLimit + "\",}", false},
      {"a trailing comma in the array", "{\"message\":[\"" + kLimit + "\",]}", false},
      {"a missing colon", "{\"message\" \"" + kLimit + "\"}", false},
      {"an unclosed object", "{\"message\":\"" + kLimit + "\"", false},
      {"a form feed before it", "\f" + kAnswer, false},
      {"a raw tab in a string", "{\"message\":\"" + kLimit + "\",\"s\":\"a\tb\"}", false},
      {"a bad escape", "{\"message\":\"" + kLimit + "\",\"s\":\"\\x41\"}", false},
      {"a short unicode escape", "{\"message\":\"" + kLimit + "\",\"s\":\"\\u12G4\"}", false},
      {"a leading zero", "{\"message\":\"" + kLimit + "\",\"n\":01}", false},
      {"a bare fraction", "{\"message\":\"" + kLimit + "\",\"n\":.5}", false},
      {"a point without digits", "{\"message\":\"" + kLimit + "\",\"n\":1.}", false},
      {"an exponent without digits", "{\"message\":\"" + kLimit + "\",\"n\":1e}", false},
      {"a lone minus", "{\"message\":\"" + kLimit + "\",\"n\":-}", false},
      {"a plus sign", "{\"message\":\"" + kLimit + "\",\"n\":+1}", false},
      {"a cut literal", "{\"message\":\"" + kLimit + "\",\"t\":tru}", false},
      {"a capital literal", "{\"message\":\"" + kLimit + "\",\"t\":True}", false},
      // The converter takes the quote behind a lone lead byte into its "?", as the system's does.
      {"a byte the code page cannot decode", "{\"message\":\"" + kLimit + "\",\"s\":\"\x81\"}", false},
      {"512 levels in all", "{\"message\":\"" + kLimit + "\",\"x\":" + nested(511) + "}", true},
      {"513 levels in all", "{\"message\":\"" + kLimit + "\",\"x\":" + nested(512) + "}", false},
      {"the empty text", "", false},
      {"null document", "null", false},
      {"an empty object", "{}", false},
  };
}

TEST(SendOutcome, EveryAnswerOfTheTableReadsAsTheScriptReaderReadsIt) {
  for (const Case& c : answerCases()) {
    for (const Reader& reader : kReaders) {
      EXPECT_EQ(scriptReaderSaysRateLimit(reader, c.answer), c.limited) << c.name << ", " << reader.name;
    }
    EXPECT_EQ(isRateLimitAnswer(c.answer), c.limited) << c.name;
  }
}

// Random edits of the refusal: a character of the JSON grammar, a letter or a byte of the
// text inserted, deleted or replaced, one to three times.
TEST(SendOutcome, RandomEditsOfTheRefusalReadAsTheScriptReaderReadsThem) {
#ifdef _WIN32
  constexpr int kEdits = 200;  // the script control takes milliseconds per load
#else
  constexpr int kEdits = 600;  // each load sets a fresh engine up
#endif
  const std::string pieces[] = {"{",  "}",  "[", "]",   ",",       ":",    "\"",   "\\",   " ",
                                "\t", "\n", "0", "1",   "-",       ".",    "e",    "u",    "a",
                                "m",  "x",  "'", "\\u", "\\u0061", "null", "true", kLimit, "\x81"};
  std::mt19937 random(20250220);
  int limited = 0;
  for (int edit = 0; edit < kEdits; ++edit) {
    std::string answer = kAnswer;
    for (int step = 0, steps = 1 + static_cast<int>(random() % 3); step < steps; ++step) {
      const size_t at = random() % (answer.size() + 1);
      const std::string& piece = pieces[random() % std::size(pieces)];
      switch (random() % 3) {
        case 0:
          answer.insert(at, piece);
          break;
        case 1:
          if (at < answer.size()) answer.erase(at, 1);
          break;
        default:
          if (at < answer.size()) answer.replace(at, 1, piece);
      }
    }
    const bool ours = isRateLimitAnswer(answer);
    limited += ours ? 1 : 0;
    for (const Reader& reader : kReaders) {
      ASSERT_EQ(ours, scriptReaderSaysRateLimit(reader, answer)) << reader.name << ": " << answer;
    }
  }
  std::printf("figure rate_limit_edits %d, read as refusals %d\n", kEdits, limited);
  EXPECT_GT(limited, 0);
  EXPECT_LT(limited, kEdits);
}

}  // namespace
}  // namespace corvalin::gateway
